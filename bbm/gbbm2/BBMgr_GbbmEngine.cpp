#include "bbm/gbbm2/BBMgr_GbbmEngine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bbm/codes/EccGen.h"

namespace {

const char* const kUnderDevelopment = "Under development.";
const char* const kNoSpareArea = "Not defined spare area.";
const u8 kMapHeader[4] = {0xFE, 0xFC, 0x01, 0x00};

void Put16(u8* p, u32 v) {
    p[0] = static_cast<u8>(v);
    p[1] = static_cast<u8>(v >> 8);
}

// "ULOCKPCH" / "LOCKPCHD", version 1, the block it names, eight zero bytes.
void HeaderWrite(u8* buf, const char* signature, u32 blk) {
    std::memcpy(buf, signature, 8);
    Put16(buf + 8, 1);
    Put16(buf + 10, blk);
    std::memset(buf + 12, 0, 8);
}

}  // namespace

BBMgr_GbbmEngine::BBMgr_GbbmEngine(const GbbmLayout& layout, BBM_SCHEME_CTOR_PARAMS)
    : BadBlockMgr(BBM_SCHEME_CTOR_ARGS), m_layout(layout) {}

BBMgr_GbbmEngine::~BBMgr_GbbmEngine() {
    DebugPrint("%s: dtor\n", m_layout.class_name);
    BuffersFree();
}

void BBMgr_GbbmEngine::Raise(u32 code, u16 line, const char* text) const { ErrorRaise(code, line, m_layout.file.text, text); }

u32 BBMgr_GbbmEngine::Setting(const char* name, u16 line) {
    u32 v = 0;
    SFValueGetPrivate(name, &v, line, m_layout.file.text);
    return v;
}

// ---- Initialize

void BBMgr_GbbmEngine::Initialize() {
    m_UnlockedAreaStartBlk = Setting("Unlocked area: Start block", __LINE__);
    const u32 rba = Setting("RBA area: Number of blocks", __LINE__);
    // The base sizes its lists from the maximum: below 3 it would wrap.
    if (rba < kPcbs) Raise(553, __LINE__, "RBA area: Number of blocks must be 3 or more.");
    m_blk_bad_max = rba - kPcbs;
    BadBlockMgr::Initialize();
    BuffersAllocate();

    char line[100];
    m_usRBAStartNo = Setting("RBA area: Start block", __LINE__);
    m_usRBABlkAmount = Setting("RBA area: Number of blocks", __LINE__);
    std::snprintf(line, sizeof line, "m_usRBAStartNo=%d, m_usRBABlkAmount=%d", static_cast<int>(m_usRBAStartNo),
                  static_cast<int>(m_usRBABlkAmount));
    m_flashapi_p->EvtLogPost(line);
    m_usUBAStartNo = Setting("UBA area: Start block", __LINE__);
    std::snprintf(line, sizeof line, "m_usUBAStartNo=%d", static_cast<int>(m_usUBAStartNo));
    m_flashapi_p->EvtLogPost(line);
    Setting("OS: Start block", __LINE__);
    Setting("OS: Number of blocks", __LINE__);
    std::snprintf(line, sizeof line, "m_UnlockedAreaStartBlk=%d", static_cast<int>(m_UnlockedAreaStartBlk));
    m_flashapi_p->EvtLogPost(line);
    CheckAreas();

    m_UBAImgBlocks = m_usUBAStartNo < m_usRBAStartNo ? m_img_blocks - m_usUBAStartNo - m_usRBABlkAmount
                                                      : m_img_blocks - m_usUBAStartNo;
    for (u32 b = NumBlocksReadGet(); b < NumBlocksProgGet(); ++b) {
        m_flashapi_p->SectorSelectSet(1, b, 1);
        m_flashapi_p->SectorSelectSet(0, b, 1);
    }
    m_flashapi_p->SectorSelectApply();
    // The 1024-word assembly fills 2112 bytes: a 1056-byte page cannot hold it.
    if (m_main_words == 1024 && m_dev_word_size == 1) Raise(552, __LINE__, kNoSpareArea);
}

void BBMgr_GbbmEngine::CheckAreas() const {
    const u64 rbaEnd = static_cast<u64>(m_usRBAStartNo) + m_usRBABlkAmount;
    const char* text = nullptr;
    if (m_dev_blocks < m_img_blocks)
        text = "Image blks exceed device blks";
    else if (m_usUBAStartNo >= m_dev_blocks)
        text = "UBA area exceeds device size.";
    else if (rbaEnd > m_dev_blocks)
        text = "RBA area exceeds device size.";
    else if (rbaEnd != m_dev_blocks)
        text = "RBA area is not at the end of the device";
    else if (m_usRBAStartNo <= m_usUBAStartNo && m_usUBAStartNo <= rbaEnd)
        text = "UBA start block is in RBA area.";
    else if (m_UnlockedAreaStartBlk < m_usUBAStartNo)
        text = "Start of second partition is below UBA start";
    else if (m_UnlockedAreaStartBlk >= m_usRBAStartNo)
        text = "Start of second partition overlaps with RBA area";
    // Without these the image block count would wrap.
    else if (static_cast<u64>(m_img_blocks) < static_cast<u64>(m_usUBAStartNo) + m_usRBABlkAmount)
        text = "Image blks do not reach past UBA start and RBA area";
    if (text != nullptr) Raise(553, __LINE__, text);
}

void BBMgr_GbbmEngine::BuffersAllocate() {
    BuffersFree();
    const u32 n = m_page_sz_bytes;
    auto page = [n] {
        u8* p = static_cast<u8*>(std::malloc(n));
        if (p != nullptr) std::memset(p, 0xFF, n);
        return p;
    };
    bool ok = (m_ff_page = page()) != nullptr;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        for (auto& b : m_struct[s]) ok = (b = page()) != nullptr && ok;
        ok = (m_assembly[s] = page()) != nullptr && ok;
    }
    if (!ok) Raise(553, __LINE__, "Not enough memory for the control pages.");
}

void BBMgr_GbbmEngine::BuffersFree() {
    std::free(m_ff_page);
    m_ff_page = nullptr;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        for (auto& b : m_struct[s]) {
            std::free(b);
            b = nullptr;
        }
        std::free(m_assembly[s]);
        m_assembly[s] = nullptr;
    }
}

u32 BBMgr_GbbmEngine::NumWordsProgPerPageGet(u32 blk, u32) {
    return m_main_words + (m_spare_prog || blk >= m_UBAImgBlocks ? m_spare_words : 0);
}

u32 BBMgr_GbbmEngine::NumWordsReadPerPageGet(u32, u32) { return m_main_words + (m_spare_prog == 1 ? m_spare_words : 0); }

// ---- the scan

bool BBMgr_GbbmEngine::BadBlocksReadNotify() {
    if (BadBlockMgr::BadBlocksReadNotify()) return true;
    return PCBBufferGenerate();
}

bool BBMgr_GbbmEngine::SocketFail(int s, const char* format, u32 count) {
    char line[100];
    std::snprintf(line, sizeof line, format, static_cast<int>(count), s + 1);
    m_flashapi_p->EvtLogPost(line);
    return m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << s), 0, 1) != 0;
}

// PCB 2 the highest good block, PCB 0 and 1 the lowest good RBA blocks; the locked part's
// replacements below PCB 2 downwards, the unlocked part's above PCB 1 upwards.
bool BBMgr_GbbmEngine::CalculateReplacementBlks() {
    bool stop = false;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        const u32 n = m_bad_listed[s];
        BadBlkTable* list = m_bad_list[s];
        if (n > m_blk_bad_max) {
            if (!SocketFail(s, "Reserved block array too small, need:%d blocks on DUT%d \n", n)) stop = true;
            continue;
        }
        auto listed = [&](s64 b) {
            for (u32 j = 0; j < n; ++j)
                if (list[j].block == b) return true;
            return false;
        };
        s64 down = static_cast<s64>(m_dev_blocks) - 1;
        while (listed(down)) --down;
        m_pcb[s][2] = static_cast<u32>(down);
        --down;
        s64 up = m_usRBAStartNo;
        while (listed(up)) ++up;
        m_pcb[s][0] = static_cast<u32>(up);
        ++up;
        while (listed(up)) ++up;
        m_pcb[s][1] = static_cast<u32>(up);
        ++up;
        for (u32 j = 0; j < n; ++j) {
            const u32 b = list[j].block;
            if (b < m_UnlockedAreaStartBlk) {
                while (listed(down)) --down;
                list[j].replacement = static_cast<u32>(down--);
            } else if (b < m_usRBAStartNo) {
                while (listed(up)) ++up;
                list[j].replacement = static_cast<u32>(up++);
            } else {
                list[j].replacement = b;
            }
        }
        if (up - 1 >= down + 1) Raise(552, __LINE__, "RBA table overflow");
    }
    return stop;
}

bool BBMgr_GbbmEngine::PCBBufferGenerate() {
    if (CalculateReplacementBlks()) return true;
    bool stop = false;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (m_bad_listed[s] > kMapEntriesMax) {
            if (!SocketFail(s, "Map table is too small for %d blocks on DUT%d \n", m_bad_listed[s])) stop = true;
            continue;
        }
        SocketStructuresBuild(s);
    }
    return stop;
}

void BBMgr_GbbmEngine::SocketStructuresBuild(int s) {
    u8** buf = m_struct[s];
    for (u32 t = 0; t < kStructures; ++t) std::memset(buf[t], 0xFF, m_page_sz_bytes);
    HeaderWrite(buf[kUnlockedHeader], "ULOCKPCH", m_pcb[s][1]);
    HeaderWrite(buf[kLockedHeader], "LOCKPCHD", m_pcb[s][2]);
    u8* unlocked = buf[kUnlockedMap] + 4;
    u8* locked = buf[kLockedMap] + 4;
    std::memcpy(buf[kUnlockedMap], kMapHeader, 4);
    std::memcpy(buf[kLockedMap], kMapHeader, 4);
    for (u32 j = 0; j < m_bad_listed[s]; ++j) {
        const BadBlkTable& e = m_bad_list[s][j];
        if (e.block >= m_usRBAStartNo) continue;  // RBA blocks are in no map
        u8*& at = e.block < m_UnlockedAreaStartBlk ? locked : unlocked;
        Put16(at, e.block);
        Put16(at + 2, e.replacement - m_usRBAStartNo);
        at += 4;
    }
    for (u32 t = 0; t < kStructures; ++t) StructureFinish(buf[t], static_cast<u8>(t));
}

// The structure's spare area, then the 16-bit byte order the host asks for.
void BBMgr_GbbmEngine::StructureFinish(u8* buf, u8 type) {
    u8* spare = buf + m_mainarea_sz_bytes;
    switch (m_main_words) {
    case 512:
        if (m_dev_word_size == 1) {
            SetSpareAreaValues(buf, spare, type);
        } else if (m_layout.small_wide_spare == GbbmLayout::kSpareSmallPage) {
            SetSpareAreaValues(buf, spare, type);
        } else if (m_layout.small_wide_spare == GbbmLayout::kSparePattern) {
            spare[5] = 0xFE;
            spare[21] = 0xFE;
        }
        break;
    case 1024:
    case 2048: SetSpareAreaValuesLargeDW(spare, type); break;
    case 256: Raise(552, __LINE__, kUnderDevelopment);
    default: UnsupportedPage();
    }
    if (m_dev_word_size == 2 && m_flashapi_p->OptionFlagGet(8) == 0) BBMgr_SwapEndian(buf, m_page_sz_bytes, nullptr, 16);
}

void BBMgr_GbbmEngine::UnsupportedPage() const {
    DebugPrint("m_page_size = %d\n", static_cast<int>(m_main_words));
    Raise(552, __LINE__, kNoSpareArea);
}

// ---- spare areas

void BBMgr_GbbmEngine::SetSpareAreaValues(const u8* structure, u8* spare, u8 type) const {
    EccGen3(structure, false);
    bool addressed = true;
    u32 address = 0;
    switch (type) {
    case kUnlockedHeader: address = m_usRBAStartNo * m_pages_per_blk; break;
    case kLockedHeader: address = (m_dev_blocks - 1) * m_pages_per_blk; break;
    case kUnlockedMap: address = m_usRBAStartNo * m_pages_per_blk + 2; break;
    case kNoStructure: return;
    default: addressed = false; break;
    }
    u32 at = 0;
    if (addressed)
        for (; at < 3; ++at) spare[at] = static_cast<u8>(address >> (8 * at));
    const u8 tail[13] = {0xFE, 0xFF, 0xFF, ecc_gen[0], ecc_gen[1], ecc_gen[2], 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    std::memcpy(spare + at, tail, sizeof tail);
}

void BBMgr_GbbmEngine::SetSpareAreaValuesLargeDW(u8* spare, u8 type) const {
    spare[0] = spare[1] = 0xFF;
    if (type > m_layout.large_max_type) {
        DebugPrint("special_block = %d\n", static_cast<int>(type));
        Raise(552, __LINE__, "Not a special block.");
    }
    const u8 rest[6] = {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF};
    std::memcpy(spare + 2, rest, sizeof rest);
}

// ---- translation and pages

void BBMgr_GbbmEngine::BlockNumTranslate(u32 logical, u32 phys[4]) {
    if (logical > NumBlocksProgGet()) Raise(40, __LINE__, nullptr);
    if (logical >= m_UBAImgBlocks) {
        const u32 pcb = logical - m_UBAImgBlocks;
        if (pcb >= kPcbs) Raise(40, __LINE__, nullptr);
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = m_pcb[s][pcb];
        return;
    }
    u32 p = logical + m_usUBAStartNo;
    if (m_usUBAStartNo <= m_usRBAStartNo && p >= m_usRBAStartNo) p += m_usRBABlkAmount;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        phys[s] = p;
        if (p >= m_dev_blocks) Raise(553, __LINE__, "effective block number exceeds device size");
        for (u32 j = 0; j < m_bad_listed[s]; ++j)
            if (m_bad_list[s][j].block == p) phys[s] = m_bad_list[s][j].replacement;
    }
}

u8* BBMgr_GbbmEngine::PageOfStructure(int s, u32 pcb, u32 page) {
    if (pcb == 0) return page < 2 ? m_struct[s][kUnlockedHeader] : page < 4 ? m_ff_page : m_struct[s][kUnlockedMap];
    if (pcb == 2) return page < 2 ? m_struct[s][kLockedHeader] : page < 4 ? nullptr : m_struct[s][kLockedMap];
    return m_ff_page;
}

void BBMgr_GbbmEngine::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    if (blk > NumBlocksProgGet() || page > m_pages_per_blk) Raise(40, __LINE__, nullptr);
    if (blk < m_UBAImgBlocks) {
        BadBlockMgr::PageDataGet(blk, page, mode, data, window);
        return;
    }
    const u32 pcb = blk - m_UBAImgBlocks;
    if (pcb >= kPcbs) Raise(40, __LINE__, nullptr);
    switch (m_main_words) {
    case 512:
        if (PageOfStructure(0, pcb, page) == nullptr) {
            BadBlockMgr::PageDataGet(blk, page, mode, data, window);  // PCB 2's pages 2 and 3: the image's
            return;
        }
        mode = DATA_MODE_SET;
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = PageOfStructure(s, pcb, page);
        return;
    case 1024:
        mode = DATA_MODE_SET;
        if (pcb == 1 || page > 1) {
            for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_ff_page;
            return;
        }
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
            AssembleLargePage(s, pcb, page, blk, window);
            data[s] = m_assembly[s];
        }
        return;
    case 2048:
    case 256: Raise(552, __LINE__, kUnderDevelopment);
    default: UnsupportedPage();
    }
}

// Four 512-byte sectors and four 16-byte spare chunks: sectors 0-1 and chunks 0-1 the
// structure's first sector and spare chunk; sectors 2-3 and chunks 2-3 FFh with a map's first
// four bytes, or PCB 2's image page, or (header page 0 of PCB 0) FFh.
void BBMgr_GbbmEngine::AssembleLargePage(int s, u32 pcb, u32 page, u32 blk, ImagePageInfo& window) {
    const u8 type = pcb == 0 ? (page == 0 ? kUnlockedHeader : kUnlockedMap) : (page == 0 ? kLockedHeader : kLockedMap);
    const u8* st = m_struct[s][type];
    u8* a = m_assembly[s];
    std::memset(a, 0xFF, m_page_sz_bytes);
    for (u32 j = 0; j < 2; ++j) {
        std::memcpy(a + 512 * j, st, 512);
        std::memcpy(a + 2048 + 16 * j, st + 2048, 16);
    }
    if (type == kUnlockedHeader) return;
    if (type == kLockedHeader) {
        DATA_MODE_E m = DATA_MODE_GANG;
        u8* image[4] = {nullptr, nullptr, nullptr, nullptr};
        BadBlockMgr::PageDataGet(blk, 0, m, image, window);
        std::memcpy(a + 1024, image[0] + 1024, 1024);
        std::memcpy(a + 2080, image[0] + 2080, 32);
        return;
    }
    for (u32 j = 2; j < 4; ++j) {
        std::memcpy(a + 512 * j, st, 4);
        std::memcpy(a + 2048 + 16 * j, st + 2048, 16);
    }
}
