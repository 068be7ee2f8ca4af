#include "bbm/skip/BootAreaSkip.h"

#include <cstdio>
#include <cstring>

#include "bbm/skip/KwfRecord.h"

BBMgr_BootAreaSkip::BBMgr_BootAreaSkip(BBM_SCHEME_CTOR_PARAMS, const Layout& layout)
    : BBMgr_Skip(BBM_SCHEME_CTOR_ARGS),
      m_main_sz(m_main_words * m_dev_word_size),
      m_spare_sz(m_spare_words * m_dev_word_size),
      m_pg_sz(m_main_sz + m_spare_sz),
      m_blk_sz(m_pg_sz * m_pages_per_blk),
      m_layout(layout) {}

BBMgr_BootAreaSkip::~BBMgr_BootAreaSkip() {
    for (auto& map : m_blk_map) {
        if (map != nullptr) m_flashapi_p->MemFree(map);
        map = nullptr;
    }
}

u32 BBMgr_BootAreaSkip::EntryBlockRaw(u32 i) const { return kwf::EntryRaw(i, kwf::kEntryBlock, m_layout.record_gap); }

void BBMgr_BootAreaSkip::Initialize() {
    BadBlockMgr::Initialize();
    GeometryCheck();
    // The block field names the reserve's first block through the map.
    if (m_dev_blocks <= m_blk_bad_max + kBootBlocks)
        ErrorRaise(553, __LINE__, m_layout.file, "Device too small for the boot area and its reserve.");
    for (auto& map : m_blk_map)
        if (map == nullptr) {
            map = static_cast<u32*>(m_flashapi_p->MemAlloc(4 * m_dev_blocks));
            if (map == nullptr) ErrorRaise(553, __LINE__, m_layout.file, "No Enough memory allocated\n");
        }
    SelectProgrammedBlocks();
    ReadMasterCopy();
    InitializeMore();
}

void BBMgr_BootAreaSkip::SelectProgrammedBlocks() {
    const u32 reserve = ReserveStart();
    const u32 boot = m_dev_blocks - kBootBlocks;
    for (u32 b = 0; b < m_dev_blocks; ++b) m_flashapi_p->SectorSelectSet(1, b, b < reserve || b >= boot ? 1 : 0);
    m_flashapi_p->SectorSelectApply();
}

void BBMgr_BootAreaSkip::ReadMasterCopy() {
    void* ws = nullptr;
    const u32 ws_bytes = m_flashapi_p->WorkSpaceGet(&ws);
    m_ws = static_cast<u8*>(ws);
    if (m_ws == nullptr || ws_bytes < kCopies * m_layout.copy_bytes)
        ErrorRaise(545, __LINE__, m_layout.file, "Work space too small for the boot area copies.");
    const u32 offset = m_blk_sz * (m_dev_blocks - kBootBlocks);
    const u32 got = m_flashapi_p->ImageBufGet(offset, &ws, m_layout.copy_bytes);
    if (got != m_layout.copy_bytes) ErrorRaise(552, __LINE__, m_layout.file, "Image data too short for the boot area copy.");

    const u32 wrong = kwf::SignatureMismatch(m_ws);
    if (wrong < sizeof kwf::kSignature) SignatureMissing(wrong);

    for (u32 i = 0; i < kwf::kEntries; ++i) {
        KwfEntry& e = m_kwf_entry[i];
        e.type = kwf::Get32(m_ws + kwf::EntryRaw(i, kwf::kEntryType, m_layout.record_gap));
        e.block = kwf::Get32(m_ws + EntryBlockRaw(i));
        // Used entries index the maps.
        if (e.type != kwf::kUnusedType && e.block >= m_dev_blocks) {
            char text[100];
            std::snprintf(text, sizeof text, "KWF entry %u names block %u beyond the device.", static_cast<unsigned>(i),
                          static_cast<unsigned>(e.block));
            ErrorRaise(552, __LINE__, m_layout.file, text);
        }
    }
}

void BBMgr_BootAreaSkip::BlockNumTranslate(u32 logical, u32 phys[4]) {
    if (logical >= m_dev_blocks) ErrorRaise(40, __LINE__, m_layout.file, nullptr);
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = m_blk_map[s][logical];
}

void BBMgr_BootAreaSkip::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    BadBlockMgr::PageDataGet(blk, page, mode, data, window);
    if (blk < m_dev_blocks - kBootBlocks) {
        OtherPageData(blk, page, mode, data);
        return;
    }
    if (page >= m_layout.copy_pages) return;
    mode = DATA_MODE_SET;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = Copy(static_cast<u32>(s) + 1) + page * m_pg_sz;
}

void BBMgr_BootAreaSkip::NewDevicesNotify() {
    BadBlockMgr::NewDevicesNotify();
    for (u32 s = 1; s < kCopies; ++s) std::memcpy(Copy(s), Copy(0), m_layout.copy_bytes);
}

void BBMgr_BootAreaSkip::BuildMaps() {
    const u32 d = m_dev_blocks;
    for (auto* map : m_blk_map)
        for (u32 j = 0; j < d; ++j) map[j] = kUnmapped;
    for (u32 j = 0; j < d - m_blk_bad_max; ++j) {
        BBMgr_Skip::BlockNumTranslate(j, m_phys);
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) m_blk_map[s][j] = m_phys[s];
    }
    // The boot area from the device end: past the bad blocks between a candidate and the
    // blocks already looked at.
    for (int s = 0; s < MAX_SOCKET_NUM; ++s)
        for (u32 i = d; i-- > d - kBootBlocks;) {
            u32 phys = i, hi = d - 1, k;
            do {
                k = 0;
                for (u32 n = 0; n < m_bad_listed[s]; ++n)
                    if (m_bad_list[s][n].block >= phys && m_bad_list[s][n].block <= hi) ++k;
                hi = phys - 1;
                phys -= k;
            } while (k > 0);
            m_blk_map[s][i] = phys;
        }
}

bool BBMgr_BootAreaSkip::BadBlocksReadNotify() {
    if (BadBlockMgr::BadBlocksReadNotify()) return true;
    BuildMaps();
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) PatchCopy(s, Copy(static_cast<u32>(s) + 1));
    return false;
}

void BBMgr_BootAreaSkip::PatchRecordBlocks(int dut, u8* copy) const {
    kwf::Put32(copy + kwf::kBlockField, m_blk_map[dut][ReserveStart()]);
    kwf::Put32(copy + kwf::kBadCountField, m_bad_listed[dut]);
    for (u32 i = 0; i < kwf::kEntries; ++i)
        if (m_kwf_entry[i].type != kwf::kUnusedType)
            kwf::Put32(copy + EntryBlockRaw(i), m_blk_map[dut][m_kwf_entry[i].block]);
}
