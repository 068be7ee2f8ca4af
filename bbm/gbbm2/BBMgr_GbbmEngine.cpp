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
    LeadingSettingsRead();
    m_UnlockedAreaStartBlk = Setting("Unlocked area: Start block", __LINE__);
    ListsAndBuffersInit(Setting("RBA area: Number of blocks", __LINE__));
    char line[100];
    m_usRBAStartNo = Setting("RBA area: Start block", __LINE__);
    m_usRBABlkAmount = Setting("RBA area: Number of blocks", __LINE__);
    std::snprintf(line, sizeof line, "m_usRBAStartNo=%d, m_usRBABlkAmount=%d", static_cast<int>(m_usRBAStartNo),
                  static_cast<int>(m_usRBABlkAmount));
    m_flashapi_p->EvtLogPost(line);
    m_usUBAStartNo = Setting("UBA area: Start block", __LINE__);
    std::snprintf(line, sizeof line, "m_usUBAStartNo=%d", static_cast<int>(m_usUBAStartNo));
    m_flashapi_p->EvtLogPost(line);
    if (m_layout.os_settings) {
        Setting("OS: Start block", __LINE__);
        Setting("OS: Number of blocks", __LINE__);
    }
    std::snprintf(line, sizeof line, "m_UnlockedAreaStartBlk=%d", static_cast<int>(m_UnlockedAreaStartBlk));
    m_flashapi_p->EvtLogPost(line);
    TrailingSettingsRead();
    CheckAreas();

    m_UBAImgBlocks = m_usUBAStartNo < m_usRBAStartNo ? m_img_blocks - m_usUBAStartNo - m_usRBABlkAmount
                                                      : m_img_blocks - m_usUBAStartNo;
    for (u32 i = 0; i < Pcbs(); ++i) {
        m_flashapi_p->SectorSelectSet(1, m_UBAImgBlocks + i, 1);
        m_flashapi_p->SectorSelectSet(0, (m_layout.erase_device_blocks ? m_usRBAStartNo : m_UBAImgBlocks) + i, 1);
    }
    m_flashapi_p->SectorSelectApply();
    PageGeometryCheck();
}

void BBMgr_GbbmEngine::ListsAndBuffersInit(u32 rbaBlocks) {
    // The base sizes its lists from the maximum: below the control blocks it would wrap.
    if (rbaBlocks < Pcbs()) {
        char line[100];
        std::snprintf(line, sizeof line, "RBA area: Number of blocks must be %u or more.", static_cast<unsigned>(Pcbs()));
        Raise(553, __LINE__, line);
    }
    m_blk_bad_max = rbaBlocks - Pcbs();
    BadBlockMgr::Initialize();
    BuffersAllocate();
}

void BBMgr_GbbmEngine::PageGeometryCheck() const {
    // The large-page assembly fills 2048 main bytes: other main areas cannot hold it.
    if (m_main_words == 1024 && m_dev_word_size == 1) Raise(552, __LINE__, kNoSpareArea);
    if (m_layout.pages != nullptr && m_main_words == 2048 && m_dev_word_size == 2) Raise(552, __LINE__, kNoSpareArea);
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
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) ok = (m_assembly[s] = page()) != nullptr && ok;
    if (!m_layout.work_space_structures) {
        for (int s = 0; s < MAX_SOCKET_NUM; ++s)
            for (u32 t = 0; t < m_layout.structures; ++t) ok = (m_struct[s][t] = page()) != nullptr && ok;
    }
    if (!ok) Raise(553, __LINE__, "Not enough memory for the control pages.");
    if (!m_layout.work_space_structures) return;
    // Slices by type in the order ULOCKPCH, XSRPARTI, unlocked map, locked map, LOCKPCHD,
    // EPIA, second ULOCKPCH; four sockets each.
    static const u8 kSliceOfType[kStructuresMax] = {0, 1, 4, 2, 3, 6, 5};
    void* base = nullptr;
    const u32 size = m_flashapi_p->WorkSpaceGet(&base);
    const u64 need = static_cast<u64>(n) * MAX_SOCKET_NUM * m_layout.structures;
    if (base == nullptr || size < need) {
        char text[100];
        std::snprintf(text, sizeof text, "Work space too small: %u pages of %u bytes needed.",
                      static_cast<unsigned>(MAX_SOCKET_NUM * m_layout.structures), static_cast<unsigned>(n));
        Raise(553, __LINE__, text);
    }
    u8* ws = static_cast<u8*>(base);
    for (int s = 0; s < MAX_SOCKET_NUM; ++s)
        for (u32 t = 0; t < m_layout.structures; ++t) {
            m_struct[s][t] = ws + static_cast<u64>(n) * (MAX_SOCKET_NUM * kSliceOfType[t] + s);
            std::memset(m_struct[s][t], 0xFF, n);
        }
}

void BBMgr_GbbmEngine::BuffersFree() {
    std::free(m_ff_page);
    m_ff_page = nullptr;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        for (auto& b : m_struct[s]) {
            if (!m_layout.work_space_structures) std::free(b);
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
        const u32 bottom = m_layout.bottom_pcbs;
        s64 down = static_cast<s64>(m_dev_blocks) - 1;
        for (u32 i = 0; i < m_layout.top_pcbs; ++i) {
            while (listed(down)) --down;
            m_pcb[s][bottom + i] = static_cast<u32>(down--);
        }
        s64 up = m_usRBAStartNo;
        for (u32 i = 0; i < bottom; ++i) {
            while (listed(up)) ++up;
            m_pcb[s][i] = static_cast<u32>(up++);
        }
        for (u32 j = 0; j < n; ++j) {
            const u32 b = list[j].block;
            if (m_layout.below_uba_unmapped && b < m_usUBAStartNo) continue;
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
        if (m_layout.pcb_debug_line)
            DebugPrint(" m_first_UPCB_blk[%d] = %d m_first_LPCB_blk[%d] = %d\n", s, static_cast<int>(m_pcb[s][2]), s,
                       static_cast<int>(m_pcb[s][bottom]));
    }
    return stop;
}

bool BBMgr_GbbmEngine::PCBBufferGenerate() {
    if (CalculateReplacementBlks()) return true;
    bool stop = false;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (m_bad_listed[s] > MapCapacity()) {
            if (!SocketFail(s, "Map table is too small for %d blocks on DUT%d \n", m_bad_listed[s])) stop = true;
            continue;
        }
        SocketStructuresBuild(s);
    }
    return stop;
}

void BBMgr_GbbmEngine::SocketStructuresBuild(int s) {
    u8** buf = m_struct[s];
    for (u32 t = 0; t < m_layout.structures; ++t) std::memset(buf[t], 0xFF, m_page_sz_bytes);
    // The unlocked header names the block after the bottom PCBs' first unlocked one, the
    // locked header the top's second (0x21: PCB 1 and PCB 2, the six-block layouts 3 and 5).
    const u32 bottom = m_layout.bottom_pcbs;
    HeaderWrite(buf[kUnlockedHeader], "ULOCKPCH", m_pcb[s][bottom - 1]);
    HeaderWrite(buf[kLockedHeader], "LOCKPCHD", m_pcb[s][m_layout.locked_header_pcb != 0 ? m_layout.locked_header_pcb : Pcbs() - 1]);
    if (m_layout.head_only_map)
        std::memcpy(buf[kHeadOnlyMap], kMapHeader, 4);
    else if (m_layout.structures > kSecondUnlockedHeader)
        HeaderWrite(buf[kSecondUnlockedHeader], "ULOCKPCH", m_pcb[s][bottom - 2]);
    const u32 sectors = MapSectors();
    for (u32 x = 0; x < sectors; ++x) {
        std::memcpy(buf[kUnlockedMap] + 512 * x, kMapHeader, 4);
        std::memcpy(buf[kLockedMap] + 512 * x, kMapHeader, 4);
        buf[kLockedMap][512 * x + 2] = m_layout.locked_map_version;
    }
    u32 unlocked = 0, locked = 0;
    for (u32 j = 0; j < m_bad_listed[s]; ++j) {
        const BadBlkTable& e = m_bad_list[s][j];
        if (e.block >= m_usRBAStartNo) continue;  // RBA blocks are in no map
        if (m_layout.below_uba_unmapped && e.block < m_usUBAStartNo) continue;
        const bool isLocked = e.block < m_UnlockedAreaStartBlk;
        u32& n = isLocked ? locked : unlocked;
        if (n < kMapEntriesPerSector * sectors) {
            u8* at = buf[isLocked ? kLockedMap : kUnlockedMap] + 512 * (n / kMapEntriesPerSector) + 4 + 4 * (n % kMapEntriesPerSector);
            Put16(at, e.block);
            Put16(at + 2, e.replacement - m_usRBAStartNo);
        }
        ++n;
    }
    ExtraStructuresWrite(s);
    for (u32 t = 0; t < m_layout.structures; ++t) StructureFinish(buf[t], static_cast<u8>(t));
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
    case 2048:
        SetSpareAreaValuesLargeDW(spare, type);
        if (m_layout.sector_codes) {
            const u32 sectors = type == kUnlockedMap || type == kLockedMap ? MapSectors() : 1;
            for (u32 x = 0; x < sectors; ++x) {
                u8* chunk = spare + 16 * x;
                if (x > 0) std::memcpy(chunk, spare, 8);
                if (m_layout.parity_codes)
                    EccGen_SParity(buf + 512 * x, chunk + 8);
                else if (m_layout.rotated_codes)
                    EccGen_SRotated(buf + 512 * x, chunk + 8, static_cast<u8>(m_bus_bits));
                else
                    EccGen_S(buf + 512 * x, chunk + 8);
            }
        }
        break;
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
        if (pcb >= Pcbs()) Raise(40, __LINE__, nullptr);
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = m_pcb[s][pcb];
        return;
    }
    u32 p = logical + m_usUBAStartNo;
    if (m_usUBAStartNo <= m_usRBAStartNo && p >= m_usRBAStartNo) p += m_usRBABlkAmount;
    ReplacedTranslate(p, phys);
}

void BBMgr_GbbmEngine::ReplacedTranslate(u32 p, u32 phys[4]) const {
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
    // Every pass starts from freshly built control pages; a failed socket fails again.
    if (m_layout.rebuild_at_first_page && blk == 0 && page == 0) PCBBufferGenerate();
    if (blk < m_UBAImgBlocks) {
        BadBlockMgr::PageDataGet(blk, page, mode, data, window);
        return;
    }
    const u32 pcb = blk - m_UBAImgBlocks;
    if (pcb >= Pcbs()) Raise(40, __LINE__, nullptr);
    if (m_layout.block511_debug_line && blk == 511) DebugPrint("block_num = 511, blk_num = %d\n", static_cast<int>(pcb));
    if (m_layout.pages != nullptr && (m_main_words == 512 || m_layout.large_from_table)) {
        TablePageGet(pcb, page, mode, data);
        return;
    }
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
            if (m_layout.large_partition_page) PartitionLargePageFinish(s, pcb, page);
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
        if (m_layout.large_partition_page) return;  // the partition page's sectors follow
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

// The partition layout's sectors 2-3 and the chunks' codes over the page as handed out:
// bytes 8-11 of chunk j = c1, c0, the former byte 11, c2.
void BBMgr_GbbmEngine::PartitionLargePageFinish(int s, u32 pcb, u32 page) {
    u8* a = m_assembly[s];
    if (page == 0) {
        for (u32 j = 2; j < 4; ++j) {
            if (pcb == 0) {
                std::memset(a + 512 * j, 0xFF, 512);
                std::memcpy(a + 512 * j + 4, "\x01\xF8\x00\x00", 4);
                std::memset(a + 2048 + 16 * j, 0xFF, 16);
                a[2048 + 16 * j + 4] = 0xFE;
            } else {
                std::memcpy(a + 512 * j, m_struct[s][kPartitionTable], 512);
                std::memcpy(a + 2048 + 16 * j, m_struct[s][kPartitionTable] + 2048, 16);
            }
        }
    }
    for (u32 j = 0; j < 4; ++j) {
        u8 c[3];
        ECC_GenM(a + 512 * j, c);
        u8* chunk = a + 2048 + 16 * j;
        chunk[8] = c[1];
        chunk[9] = c[0];
        chunk[10] = chunk[11];
        chunk[11] = c[2];
    }
}

// The layout's table: FF pages, a structure page, or two structure sectors assembled.
void BBMgr_GbbmEngine::TablePageGet(u32 pcb, u32 page, DATA_MODE_E& mode, u8* data[4]) {
    const bool large = m_main_words != 512;
    if (m_main_words == 256) Raise(552, __LINE__, kUnderDevelopment);
    if (m_main_words != 512 && m_main_words != 1024 && m_main_words != 2048) UnsupportedPage();
    const GbbmLayout::PageTable& t = large ? m_layout.pages->large : m_dev_word_size == 1 ? m_layout.pages->small8 : m_layout.pages->small16;
    u32 c = 0;
    while (c + 1 < 4 && t.first[c + 1] != 0 && page >= t.first[c + 1]) ++c;
    const GbbmLayout::Page& cell = t.cell[pcb][c];
    using P = GbbmLayout::Page;
    if (cell.a == P::kFFGang) {
        mode = DATA_MODE_GANG;
        data[0] = m_ff_page;
        return;
    }
    mode = DATA_MODE_SET;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (cell.a == P::kFFSet) {
            data[s] = m_ff_page;
            continue;
        }
        u8* a = m_assembly[s];
        data[s] = a;
        if (!large && m_dev_word_size == 1) {
            data[s] = m_struct[s][cell.a];
            continue;
        }
        std::memset(a, 0xFF, m_page_sz_bytes);
        if (!large) {
            const u8* st = m_struct[s][cell.a];
            std::memcpy(a, st, 512);
            std::memcpy(a + 512, st, 512);
            std::memcpy(a + m_mainarea_sz_bytes, st + m_mainarea_sz_bytes, m_spare_sz_bytes);
            continue;
        }
        const u8 type[2] = {cell.a, cell.b};
        const u8 sector[2] = {cell.a_sector, cell.b_sector};
        for (u32 h = 0; h < 2; ++h) {
            if (type[h] == P::kFFHalf) continue;
            const u8* st = m_struct[s][type[h]];
            if (sector[h] == P::kHeadOnly) {
                for (u32 j = 0; j < 2; ++j) {
                    std::memcpy(a + 1024 * h + 512 * j, st, 4);
                    std::memcpy(a + 2048 + 32 * h + 16 * j, st + 2048, 16);
                }
                continue;
            }
            for (u32 j = 0; j < 2; ++j) {
                std::memcpy(a + 1024 * h + 512 * j, st + 512 * sector[h], 512);
                std::memcpy(a + 2048 + 32 * h + 16 * j, st + 2048 + 16 * sector[h], 16);
            }
        }
    }
}
