// "Skip_iMX51_2Kpage": image blocks skip each socket's bad blocks from block 0 over the whole
// device; byte-addressed partitions decide which blocks carry data. The last two logical
// blocks carry in page 0 the socket's two-bit table ("1tbB" mirror, "Bbt0" main) with the
// i.MX51 controller's BCH code over its first 520 bytes, on the socket's highest good block
// (main) and the next good one below it (mirror). Nothing is read back.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "bbm/BBMgr_Skip.h"
#include "bbm/codes/BootAreaCodes.h"
#include "bbm/table/TopTableBlocks.h"
#include "bbm/table/TwoBitTable.h"

namespace {

const char* const kFile = "..\\BBMgr_Skip_iMX51_2Kpage";
const char* const kMallocText = "Malloc is not successful.";
const u32 kMaxPartitions = 16;
const u32 kMainBytes = 2048;
const u32 kTableBlocks = 2048;  // the 512 bitmap bytes
const u32 kCodedBytes = 520;
const u32 kNotMapped = 0xFFFFFFFFu;

constexpr bbm::TwoBitLayout kTable = {bbm::TwoBitLayout::kNoGaps, 512, 8};

}  // namespace

class BBMgr_Skip_iMX51_2Kpage : public BBMgr_Skip {
public:
    BBMgr_Skip_iMX51_2Kpage(BBM_SCHEME_CTOR_PARAMS);
    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32 phys[4]) override;
    u32 NumBlocksProgGet() override { return m_dev_blocks; }
    u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    void NewDevicesNotify() override { BadBlockMgr::NewDevicesNotify(); }
    bool BadBlocksReadNotify() override;
    ~BBMgr_Skip_iMX51_2Kpage() override;
    using BBMgr_Skip::BlockNumTranslate;

private:
    void ReadPartitions();
    void SelectBlocks();
    u8* MirrorPage(int s) const { return m_table_buf + 2 * m_page_sz_bytes * static_cast<u32>(s); }
    u8* MainPage(int s) const { return MirrorPage(s) + m_page_sz_bytes; }
    void BuildTables(int s);
    void PlaceTables(int s);
    bool Listed(int s, u32 blk) const;
    [[noreturn]] void Fail(const char* text) const { ErrorRaise(553, __LINE__, kFile, text); }

    u32 m_main_bytes, m_spare_bytes, m_page_bytes_all, m_block_bytes;
    u32* m_map[4] = {nullptr, nullptr, nullptr, nullptr};
    u32 m_part_start[kMaxPartitions] = {};
    u32 m_part_end[kMaxPartitions] = {};
    u32 m_part_length[kMaxPartitions] = {};
    u32 m_part_number = 0;
    u8* m_table_buf = nullptr;
    bbm::TopTableBlocks m_tables = {};
    bbm::TwoBitTable m_table{kTable};
};

BBM_REGISTER_SCHEME(0xc5, "Skip_iMX51_2Kpage", BBMgr_Skip_iMX51_2Kpage);

// The algorithm asks the mark offset before Initialize.
BBMgr_Skip_iMX51_2Kpage::BBMgr_Skip_iMX51_2Kpage(BBM_SCHEME_CTOR_PARAMS)
    : BBMgr_Skip(BBM_SCHEME_CTOR_ARGS),
      m_main_bytes(m_mainarea_sz_bytes),
      m_spare_bytes(m_spare_sz_bytes),
      m_page_bytes_all(m_page_sz_bytes),
      m_block_bytes(m_page_sz_bytes * m_pages_per_blk) {
    u32 offset = 0;
    if (m_flashapi_p->SFValueGet("Bad Block Marker Offset", &offset)) m_mark_offset = offset;
}

BBMgr_Skip_iMX51_2Kpage::~BBMgr_Skip_iMX51_2Kpage() {
    DebugPrint("BBMgr_Skip_iMX51_2Kpage: dtor\n");
    if (m_table_buf != nullptr) m_flashapi_p->MemFree(m_table_buf);
    m_table_buf = nullptr;
    for (auto& map : m_map) {
        if (map != nullptr) m_flashapi_p->MemFree(map);
        map = nullptr;
    }
}

void BBMgr_Skip_iMX51_2Kpage::Initialize() {
    BadBlockMgr::Initialize();
    ReadPartitions();
    if (m_main_bytes != kMainBytes) {
        DebugPrint("BBM Skip_iMX51_2Kpage only support device with 2048 bytes page size.\n");
        ErrorRaise(40, __LINE__, kFile, nullptr);
    }
    // Bitmap bytes past 511 would land on the signature and the code.
    if (m_dev_blocks > kTableBlocks) Fail("BB table holds at most 2048 blocks.");
    for (auto& map : m_map) {
        if (map == nullptr) map = static_cast<u32*>(m_flashapi_p->MemAlloc(m_dev_blocks * 4));
        if (map == nullptr) Fail(kMallocText);
    }
    SelectBlocks();
    const u32 bytes = 2 * m_page_sz_bytes * MAX_SOCKET_NUM;
    if (m_table_buf == nullptr) m_table_buf = static_cast<u8*>(m_flashapi_p->MemAlloc(bytes));
    if (m_table_buf == nullptr) Fail(kMallocText);
    std::memset(m_table_buf, 0xFF, bytes);
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) BuildTables(s);
}

// Byte addresses of main-area data; a partition's blocks must lie inside the device, in
// ascending order, with its data inside the blocks the skip places.
void BBMgr_Skip_iMX51_2Kpage::ReadPartitions() {
    SFValueGetPrivate("SMP Partition Number", &m_part_number, __LINE__, kFile);
    if (m_part_number > kMaxPartitions) Fail("SMP Partition Number exceeds 16.");
    const u32 unit = m_pages_per_blk * m_main_bytes;
    for (u32 i = 0; i < m_part_number; ++i) {
        char name[48];
        u32 start = 0, end = 0, length = 0;
        std::snprintf(name, sizeof name, "SMP Partition %u Start", static_cast<unsigned>(i + 1));
        SFValueGetPrivate(name, &start, __LINE__, kFile);
        std::snprintf(name, sizeof name, "SMP Partition %u End", static_cast<unsigned>(i + 1));
        SFValueGetPrivate(name, &end, __LINE__, kFile);
        std::snprintf(name, sizeof name, "SMP Partition %u Length", static_cast<unsigned>(i + 1));
        SFValueGetPrivate(name, &length, __LINE__, kFile);
        // An End below the first block's last byte, or all ones, gives end block -1.
        const u32 end_blocks = (end + 1) / unit;
        if (end_blocks == 0) Fail("Partition End Address is invalid value.");
        m_part_start[i] = start / unit;
        m_part_end[i] = end_blocks - 1;
        m_part_length[i] = static_cast<u32>((static_cast<u64>(length) + unit - 1) / unit);
        if (m_part_end[i] >= m_dev_blocks) Fail("Partition End Address exceeds device size.");
        if (static_cast<u64>(m_part_start[i]) + m_part_length[i] > m_dev_blocks - m_blk_bad_max)
            Fail("Partition Length is invalid value.");
        if (i > 0 && m_part_start[i] <= m_part_end[i - 1]) Fail("Partition overlap.");
    }
}

void BBMgr_Skip_iMX51_2Kpage::SelectBlocks() {
    u32 next = 0;
    for (u32 i = 0; i < m_part_number; ++i) {
        const u32 data_end = m_part_start[i] + m_part_length[i];
        for (u32 b = m_part_start[i]; b < data_end; ++b) m_flashapi_p->SectorSelectSet(1, b, 1);
        for (u32 b = data_end; b <= m_part_end[i]; ++b) m_flashapi_p->SectorSelectSet(1, b, 0);
        next = m_part_end[i] + 1;
    }
    for (u32 b = next; b < m_dev_blocks; ++b) m_flashapi_p->SectorSelectSet(1, b, b + 2 >= m_dev_blocks ? 1 : 0);
    m_flashapi_p->SectorSelectApply();
}

void BBMgr_Skip_iMX51_2Kpage::BlockNumTranslate(u32 logical, u32 phys[4]) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = m_map[s][logical];
}

bool BBMgr_Skip_iMX51_2Kpage::BadBlocksReadNotify() {
    if (BadBlockMgr::BadBlocksReadNotify()) return true;
    const u32 room = m_dev_blocks - m_blk_bad_max;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s)
        for (u32 b = 0; b < m_dev_blocks; ++b) m_map[s][b] = kNotMapped;
    for (u32 i = 0; i < room; ++i) {
        u32 phys[4];
        BBMgr_Skip::BlockNumTranslate(i, phys, 0);
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) m_map[s][i] = phys[s];
    }
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        PlaceTables(s);
        BuildTables(s);
    }
    const u32 count = m_img_blocks < room ? m_img_blocks : room;
    return bbm::FailTableClashes(m_flashapi_p, count, m_tables, [this](int s, u32 l) { return m_map[s][l]; });
}

// The main table on the socket's highest good block, the mirror on the next good one below.
void BBMgr_Skip_iMX51_2Kpage::PlaceTables(int s) {
    m_tables.logical[0] = m_dev_blocks - 1;
    m_tables.logical[1] = m_dev_blocks - 2;
    u32 n = 0;
    u32 found[2] = {kNotMapped, kNotMapped};
    for (u32 b = m_dev_blocks; b-- > 0 && n < 2;)
        if (!Listed(s, b)) found[n++] = b;
    for (u32 k = 0; k < 2; ++k) {
        m_tables.phys[s][k] = found[k];
        m_map[s][m_tables.logical[k]] = found[k];
    }
}

bool BBMgr_Skip_iMX51_2Kpage::Listed(int s, u32 blk) const {
    for (u32 k = 0; k < m_bad_listed[s]; ++k)
        if (m_bad_list[s][k].block == blk) return true;
    return false;
}

// Both pages of socket s from its list (none before the first scan).
void BBMgr_Skip_iMX51_2Kpage::BuildTables(int s) {
    for (u8* page : {MirrorPage(s), MainPage(s)}) {
        std::memset(page, 0xFF, m_page_sz_bytes);
        m_table.WriteSignature(page, page == MainPage(s));
        for (u32 k = 0; k < m_bad_listed[s]; ++k) m_table.MarkBad(page, m_bad_list[s][k].block);
        ECC_Skip_iMX51_8BYTE(page, page + kCodedBytes);
    }
}

void BBMgr_Skip_iMX51_2Kpage::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4],
                                          ImagePageInfo& window) {
    BadBlockMgr::PageDataGet(blk, page, mode, data, window);
    mode = DATA_MODE_GANG;
    if (page != 0 || blk + 2 < m_dev_blocks) return;
    mode = DATA_MODE_SET;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = blk == m_dev_blocks - 1 ? MainPage(s) : MirrorPage(s);
}
