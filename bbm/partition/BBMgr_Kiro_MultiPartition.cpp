#include "bbm/partition/BBMgr_Kiro_MultiPartition.h"

#include <cstdio>

BBM_REGISTER_SCHEME(0x5d, "Kiro MultiPartition", BBMgr_KiroMP);

namespace {

constexpr bbm::SchemeFileNameText kFile = bbm::SchemeFileName(__FILE__);

struct RequiredSetting {
    const char* name;
    u32 BBMgr_KiroMP::* field;
    const char* missing;
};

// In the order they are read.
const RequiredSetting kSettings[] = {
    {"KMP: BootCode Parition MaxBB", &BBMgr_KiroMP::m_dwBootCodeMaxBB, "Missed Special Feature 'KMP: BootCode Parition MaxBB'"},
    {"KMP: Tokens Parition MaxBB", &BBMgr_KiroMP::m_dwTokensMaxBB, "Missed Special Feature 'KMP: Tokens Parition MaxBB'"},
    {"KMP: Tokens Parition Physical Block starts", &BBMgr_KiroMP::m_dwTokensPhyStartBlock,
     "Missed KMP: Tokens Parition Physical Block starts'"},
    {"KMP: OS Image Parition Physical Block starts", &BBMgr_KiroMP::m_dwOSImagePhyStartBlock,
     "Missed KMP: OS Image Parition Physical Block starts'"},
};

}  // namespace

BBMgr_KiroMP::BBMgr_KiroMP(BBM_SCHEME_CTOR_PARAMS) : BadBlockMgr(BBM_SCHEME_CTOR_ARGS) {
    DebugPrint("BBMgr_KiroMP: contruct\n");
}

BBMgr_KiroMP::~BBMgr_KiroMP() { DebugPrint("BBMgr_KiroMP: dtor\n"); }

void BBMgr_KiroMP::Initialize() {
    BadBlockMgr::Initialize();
    for (const RequiredSetting& r : kSettings)
        if (!m_flashapi_p->SFValueGet(r.name, &(this->*r.field))) ErrorRaise(553, __LINE__, kFile.text, r.missing);
    const u32 B = m_dwBootCodeMaxBB, T = m_dwTokensMaxBB, TK = m_dwTokensPhyStartBlock, OS = m_dwOSImagePhyStartBlock;
    if (TK < B) ErrorRaise(553, __LINE__, kFile.text, "ERROR: m_dwBootCodeMaxBB>m_dwTokensPhyStartBlock");
    // An OS image start below the tokens start leaves no tokens partition at all.
    if (OS < TK || OS - TK <= T)
        ErrorRaise(553, __LINE__, kFile.text, "ERROR: m_dwTokensMaxBB>=m_dwOSImagePhyStartBlock-m_dwTokensPhyStartBlock");
    // The reserves carry no image data.
    for (u32 b = TK - B; b < TK; ++b) m_flashapi_p->SectorSelectSet(1, b, 0);
    for (u32 b = OS - T; b < OS; ++b) m_flashapi_p->SectorSelectSet(1, b, 0);
    m_flashapi_p->SectorSelectApply();
    DebugPrint("BBMgr_KiroMP::Initialize ()\n");
    DebugPrint("BCPMAXBB=#%d, TPMAXBB=#%d,TPBS=#%d,OPBS=#%d\n", static_cast<int>(B), static_cast<int>(T), static_cast<int>(TK),
               static_cast<int>(OS));
}

u32 BBMgr_KiroMP::NumBlocksProgGet() {
    const u32 room = m_dev_blocks - m_blk_bad_max + m_dwTokensMaxBB + m_dwBootCodeMaxBB;
    return m_img_blocks < room ? m_img_blocks : room;
}

u32 BBMgr_KiroMP::NumBlocksReadGet() { return NumBlocksProgGet(); }

bool BBMgr_KiroMP::InReserve(u32 blk) const {
    const u32 TK = m_dwTokensPhyStartBlock, OS = m_dwOSImagePhyStartBlock;
    return (TK - m_dwBootCodeMaxBB <= blk && blk < TK) || (OS - m_dwTokensMaxBB <= blk && blk < OS);
}

u32 BBMgr_KiroMP::HighestCommonGood() const {
    u32 c = m_dev_blocks - 1;
    for (;;) {
        bool bad = false;
        for (int s = 0; s < MAX_SOCKET_NUM && !bad; ++s)
            for (u32 k = 0; k < m_bad_listed[s] && !bad; ++k) bad = m_bad_list[s][k].block == c;
        if (!bad || c == 0) return c;
        --c;
    }
}

void BBMgr_KiroMP::BlockNumTranslate(u32 logical, u32 phys[4]) {
    if (InReserve(logical)) {
        const u32 c = HighestCommonGood();
        if (c < NumBlocksReadGet()) ErrorRaise(553, __LINE__, kFile.text, "Too many BadBlocks ERROR: Please use another chip to load!");
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = c;
        return;
    }
    const u32 start = logical < m_dwTokensPhyStartBlock ? 0 : logical < m_dwOSImagePhyStartBlock ? m_dwTokensPhyStartBlock
                                                                                                 : m_dwOSImagePhyStartBlock;
    // Past the device only matters on a socket that takes part in the job.
    BlockNumTranslate_Skip(logical, phys, start);
}

bool BBMgr_KiroMP::BadBlocksReadNotify() {
    if (BadBlockMgr::BadBlocksReadNotify()) return true;
    bool stop = false;
    const u32 TK = m_dwTokensPhyStartBlock, OS = m_dwOSImagePhyStartBlock;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        u32 boot = 0, tokens = 0;
        for (u32 k = 0; k < m_bad_listed[s]; ++k) {
            const u32 b = m_bad_list[s][k].block;
            if (b < TK) ++boot;
            else if (b < OS) ++tokens;
        }
        char text[100];
        if (boot > m_dwBootCodeMaxBB)
            std::snprintf(text, sizeof text, "There are too many bad blocks#%d in bootcode partition on DUT%d \n", static_cast<int>(boot), s);
        else if (tokens > m_dwTokensMaxBB)
            std::snprintf(text, sizeof text, "There are too many bad blocks#%d in tokens partition on DUT%d \n", static_cast<int>(tokens), s);
        else
            continue;
        m_flashapi_p->EvtLogPost(text);
        if (m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << s), 0, 1) == 0) stop = true;
    }
    return stop;
}
