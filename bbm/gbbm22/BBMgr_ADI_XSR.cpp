// "XSR with ADI solution": the six control blocks of v2.2 behind a boot area of eight blocks.
// Logical blocks 0-7 skip the socket's bad blocks (past the boot area if they must); from
// block 8 on an image block keeps its number, replaced where it is bad; boot-area blocks are
// neither replaced nor mapped. The structures are the GBBM2 five, the XSRPARTI page from the
// probed partitions and a map of its header alone, built once after the scan; large pages
// carry each sector's rotated code in its spare chunk.
#include <cstdio>

#include "bbm/gbbm2/BBMgr_GbbmEngine.h"
#include "bbm/gbbm2/XsrPartInfo.h"
#include "bbm/gbbm22/BBMgr_GBBM22_ORBE.h"

namespace {

constexpr u32 kBootBlocks = 8;
constexpr u32 kBootCodeMax = 7;

using P = GbbmLayout::Page;
constexpr P G{P::kFFGang, 0, 0, 0};
constexpr P S{P::kFFSet, 0, 0, 0};
constexpr u8 U = BBMgr_GbbmEngine::kUnlockedHeader, X = BBMgr_GbbmEngine::kPartitionTable,
             L = BBMgr_GbbmEngine::kLockedHeader, UM = BBMgr_GbbmEngine::kUnlockedMap,
             LM = BBMgr_GbbmEngine::kLockedMap, HM = BBMgr_GbbmEngine::kHeadOnlyMap, F = P::kFFHalf;

// 2048 main bytes on either bus; 512-word pages as v2.2.
constexpr GbbmLayout::PageTable kLarge = {
    {0, 1, 2, 0},
    {{G, G, G, G}, {G, G, G, G}, {{U, 0, F, 0}, {UM, 0, HM, 0}, S, S}, {S, S, S, S}, {{L, 0, X, 0}, {LM, 0, HM, 0}, S, S},
     {S, S, S, S}}};
const GbbmLayout::PageTables kPages = {kLarge, BBMgr_GBBM22_ORBE::Pages(false).small8, BBMgr_GBBM22_ORBE::Pages(false).small16};

GbbmLayout Layout() {
    GbbmLayout l{"BBMgr_ADI_XSR", bbm::SchemeFileName(__FILE__), 0xFF, GbbmLayout::kSparePattern};
    l.bottom_pcbs = 4;
    l.top_pcbs = 2;
    l.structures = 6;
    l.os_settings = false;
    l.sector_codes = true;
    l.rotated_codes = true;
    l.pages = &kPages;
    l.pcb_debug_line = true;
    l.block511_debug_line = true;
    l.read_covers_pcbs = true;
    l.below_uba_unmapped = true;
    l.head_only_map = true;
    return l;
}
const GbbmLayout kLayout = Layout();

}  // namespace

class BBMgr_ADI_XSR : public BBMgr_GbbmEngine {
public:
    BBMgr_ADI_XSR(BBM_SCHEME_CTOR_PARAMS) : BBMgr_GbbmEngine(kLayout, BBM_SCHEME_CTOR_ARGS) {}

    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32 phys[4]) override;
    bool BadBlocksReadNotify() override;

    bool PCBBufferGenerate() override {
        m_parts.StageConverted(*this, m_pages_per_blk * m_main_words * m_dev_word_size, __LINE__, kLayout.file.text);
        return BBMgr_GbbmEngine::PCBBufferGenerate();
    }

protected:
    void ExtraStructuresWrite(int s) override { m_parts.XsrPartiWrite(m_struct[s][kPartitionTable], 0x00010000); }

private:
    XsrPartInfo m_parts;
    u32 m_dwBootLoaderBlks = 0;
};

void BBMgr_ADI_XSR::Initialize() {
    DebugPrint("BBMgr_ADI_XSR::Initialize\n");
    m_parts = XsrPartInfo();
    m_parts.Probe(*m_flashapi_p, true);
    m_UnlockedAreaStartBlk = Setting("Unlocked area: Start block", __LINE__);
    const u32 rbaBlocks = Setting("RBA area: Number of blocks", __LINE__);
    ListsAndBuffersInit(rbaBlocks);

    m_usRBAStartNo = Setting("RBA area: Start block", __LINE__);
    m_usRBABlkAmount = Setting("RBA area: Number of blocks", __LINE__);
    m_dwBootLoaderBlks = Setting("BootCode SizeBlock", __LINE__);
    char line[100];
    std::snprintf(line, sizeof line, "m_usRBAStartNo=%d, m_usRBABlkAmount=%d m_dwBootLoaderBlks = %d",
                  static_cast<int>(m_usRBAStartNo), static_cast<int>(m_usRBABlkAmount), static_cast<int>(m_dwBootLoaderBlks));
    m_flashapi_p->EvtLogPost(line);
    std::snprintf(line, sizeof line, "m_UnlockedAreaStartBlk=%d", static_cast<int>(m_UnlockedAreaStartBlk));
    m_flashapi_p->EvtLogPost(line);
    m_usUBAStartNo = kBootBlocks;
    m_UBAImgBlocks = m_img_blocks - m_usRBABlkAmount;  // the PCB base

    const u64 rbaEnd = static_cast<u64>(m_usRBAStartNo) + m_usRBABlkAmount;
    const char* text = nullptr;
    if (rbaBlocks != m_usRBABlkAmount)
        text = "RBA block number does not match";
    else if (m_dev_blocks < m_img_blocks)
        text = "Image blks exceed device blks";
    else if (rbaEnd > m_dev_blocks)
        text = "RBA area exceeds device size.";
    // Pages go out from the PCB base, translations from the RBA start: both must be one block.
    else if (rbaEnd != m_dev_blocks)
        text = "RBA area is not at the end of the device";
    else if (m_img_blocks != m_dev_blocks)
        text = "Image blks do not match device blks";
    else if (m_UnlockedAreaStartBlk < kBootBlocks)
        text = "Start of second partition is below UBA start";
    else if (m_UnlockedAreaStartBlk >= m_usRBAStartNo)
        text = "Start of second partition overlaps with RBA area";
    else if (m_dwBootLoaderBlks > kBootCodeMax)
        text = "bootloader block size overlaps with XSR area";
    if (text != nullptr) Raise(553, __LINE__, text);

    // The boot area past the boot code and the RBA past the control blocks carry nothing.
    for (u32 b = m_dwBootLoaderBlks; b < kBootBlocks; ++b) m_flashapi_p->SectorSelectSet(1, b, 0);
    for (u32 i = 0; i < Pcbs(); ++i) m_flashapi_p->SectorSelectSet(1, m_usRBAStartNo + i, 1);
    for (u32 b = m_usRBAStartNo + Pcbs(); b < m_dev_blocks; ++b) m_flashapi_p->SectorSelectSet(1, b, 0);
    m_flashapi_p->SectorSelectApply();
    PageGeometryCheck();
}

void BBMgr_ADI_XSR::BlockNumTranslate(u32 logical, u32 phys[4]) {
    if (logical > NumBlocksProgGet()) Raise(40, __LINE__, nullptr);
    if (logical < kBootBlocks) {
        // Block 0 is never skipped: the base check has failed a socket whose block 0 is bad.
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = SkipTranslateDut(s, logical, 1);
        return;
    }
    if (logical >= m_usRBAStartNo && logical <= m_dev_blocks) {
        const u32 pcb = logical - m_usRBAStartNo;
        if (pcb >= Pcbs()) Raise(40, __LINE__, nullptr);
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = m_pcb[s][pcb];
        return;
    }
    ReplacedTranslate(logical, phys);
}

bool BBMgr_ADI_XSR::BadBlocksReadNotify() {
    DebugPrint("BBMgr_ADI_XSR::Initialize\n");
    if (BadBlockMgr::BadBlocksReadNotify()) return true;
    bool stop = false;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        const u32 n = m_bad_listed[s];
        u32 boot = 0;
        for (u32 j = 0; j < n; ++j)
            if (m_bad_list[s][j].block < kBootBlocks) ++boot;
        const int socket = static_cast<int>(SocketNumChange(static_cast<u32>(s) + 1));
        char line[120];
        if (n > m_blk_bad_max)
            std::snprintf(line, sizeof line, "Found too many bad blocks: %d, on DUT%d, max allowed is %d \n", static_cast<int>(n),
                          socket, static_cast<int>(m_blk_bad_max));
        else if (boot > kBootBlocks - m_dwBootLoaderBlks)
            std::snprintf(line, sizeof line,
                          "There are too many bad blocks in BootLoader Area on the device need:%d blocks of padding on DUT%d \n", 2,
                          socket);
        else
            continue;
        m_flashapi_p->EvtLogPost(line);
        if (m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << s), 0, 1) == 0) stop = true;
    }
    return stop || PCBBufferGenerate();
}

BBM_REGISTER_SCHEME(0xac, "XSR with ADI solution", BBMgr_ADI_XSR);
