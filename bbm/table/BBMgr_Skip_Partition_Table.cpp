#include "bbm/table/BBMgr_Skip_Partition_Table.h"

#include <cstdio>
#include <cstring>

#include "bbm/codes/Bch8Gf13.h"

namespace {

const char* const kFile = "..\\BBMgr_Skip_Partition_Table";
const u32 kAllOnes = 0xFFFFFFFFu;
const u32 kTableBlocks = 8;
const u32 kSector = 512;
const u32 kSectorSpare = 16;
const u32 kCoveredSpare = 3;
const u32 kMainBytes = 4096;
// Byte offsets of the fields.
const u32 kPairsAt = 12, kPairs = 24, kFirstPair = 64;
const u32 kEntriesEvenAt = 1208, kEntriesOddAt = 16, kEntries = 8;
const u32 kOwnPairAt = 1804;
const u32 kFreeCountAt = 2256, kFreeListAt = 2260;
const u32 kGoodAt = 3284, kBadPairsAt = 3288;
// Sectors holding the fields of an even and an odd page.
const u32 kEvenSectors[] = {0, 2, 3, 6};

}  // namespace

BBM_REGISTER_SCHEME(0xb7, "Skip in Partitions with Table", BBMgr_Skip_Partition_Table);

BBMgr_Skip_Partition_Table::BBMgr_Skip_Partition_Table(BBM_SCHEME_CTOR_PARAMS)
    : BadBlockMgr(BBM_SCHEME_CTOR_ARGS), m_bus_width(bus_bits) {}

BBMgr_Skip_Partition_Table::~BBMgr_Skip_Partition_Table() {
    DebugPrint("BBMgr_Skip_Partition_Table: dtor\n");
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (m_map[s] != nullptr) m_flashapi_p->MemFree(m_map[s]);
        if (m_page[s] != nullptr) m_flashapi_p->MemFree(m_page[s]);
        m_map[s] = nullptr;
        m_page[s] = nullptr;
    }
}

void BBMgr_Skip_Partition_Table::UpdateInfo(u8* field, u32 value) {
    field[0] = static_cast<u8>(value);
    field[1] = static_cast<u8>(value >> 8);
    field[2] = field[3] = 0;
}

u32 BBMgr_Skip_Partition_Table::NumBlocksProgGet() {
    const u32 room = m_dev_blocks - m_free_blocks;
    return m_img_blocks < room ? m_img_blocks : room;
}

void BBMgr_Skip_Partition_Table::BlockNumTranslate(u32 logical, u32 phys[4]) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = m_map[s][logical];
}

void BBMgr_Skip_Partition_Table::Initialize() {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (m_page[s] == nullptr) m_page[s] = static_cast<u8*>(m_flashapi_p->MemAlloc(m_page_sz_bytes));
        if (m_map[s] == nullptr) m_map[s] = static_cast<u32*>(m_flashapi_p->MemAlloc(m_dev_blocks * 4));
        if (m_page[s] == nullptr || m_map[s] == nullptr) ErrorRaise(553, __LINE__, kFile, "Not enough memory for the maps and page buffers.");
        std::memset(m_map[s], 0xFF, m_dev_blocks * 4);
    }
    m_dwDevPartitionSt[0] = 0;
    m_dwDevPartitionLen[0] = 0;
    m_dwDevPartitionSt[1] = 64;
    m_dwDevPartitionLen[1] = 3776;
    m_data_start = 112;
    m_free_blocks = 208;
    m_flashapi_p->SFValueGet("GRVQ:Table Partition Start Block", &m_dwDevPartitionSt[1]);
    m_flashapi_p->SFValueGet("GRVQ:Table Partition Block Number", &m_dwDevPartitionLen[1]);
    m_flashapi_p->SFValueGet("GRVQ:Data Partition Start Block", &m_data_start);
    m_flashapi_p->SFValueGet("GRVQ:Free Block Numer", &m_free_blocks);
    CheckLayout();
    for (int i = 0; i < 2; ++i) {
        char line[128];
        std::snprintf(line, sizeof line, "Partition %d nStart Block = 0x%x, Length = 0x%x, Free Block Num = 0x%X, Data Start block = 0x%X\n", i,
                      static_cast<unsigned>(m_dwDevPartitionSt[i]), static_cast<unsigned>(m_dwDevPartitionLen[i]),
                      static_cast<unsigned>(m_free_blocks), static_cast<unsigned>(m_data_start));
        m_flashapi_p->EvtLogPost(line);
    }
    for (u32 b = m_dwDevPartitionSt[0] + m_dwDevPartitionLen[0]; b < m_dwDevPartitionSt[1]; ++b) m_flashapi_p->SectorSelectSet(1, b, 0);
    m_flashapi_p->SectorSelectApply();
    BadBlockMgr::Initialize();
}

// Every field must lie in its sector and every map entry it names on the device.
void BBMgr_Skip_Partition_Table::CheckLayout() {
    const u64 n = m_dev_blocks;
    const u64 t = m_dwDevPartitionSt[1];
    const u64 f = m_free_blocks;
    if (m_mainarea_sz_bytes < kMainBytes || m_mainarea_sz_bytes % kSector != 0 ||
        m_spare_sz_bytes < kSectorSpare * (m_mainarea_sz_bytes / kSector))
        ErrorRaise(553, __LINE__, kFile, "Skip in Partitions with Table needs 4096-byte main areas of 512-byte sectors with 16 spare bytes each.");
    if (n % 2 != 0 || t % 2 != 0) ErrorRaise(553, __LINE__, kFile, "The device blocks and the table partition start must be even.");
    if (t + kTableBlocks > n) ErrorRaise(553, __LINE__, kFile, "The table blocks lie past the device.");
    if (f > n - t) ErrorRaise(553, __LINE__, kFile, "The free area lies outside the device.");
    if (kFreeListAt + 4 * (f / 2) > kGoodAt) ErrorRaise(553, __LINE__, kFile, "The free pairs exceed the list of the table page.");
    const u64 len = m_dwDevPartitionLen[1];
    if (len != 0 && t + len - 1 >= n) ErrorRaise(553, __LINE__, kFile, "The table partition length reaches past the device.");
    u64 last = kFirstPair + 2 * (kPairs - 1);
    for (u32 b = static_cast<u32>(t); b < t + kTableBlocks; ++b)
        for (u32 p = 0; p < m_pages_per_blk; p += 2)
            if (Patched(b, p)) {
                const u64 e = m_data_start + 16ull * EntryGroup(b, p) + 2 * (kEntries - 1);
                if (e > last) last = e;
            }
    if (last >= n) ErrorRaise(553, __LINE__, kFile, "A table field names a block past the device.");
}

bool BBMgr_Skip_Partition_Table::Patched(u32 blk, u32 page) const {
    const u32 t = m_dwDevPartitionSt[1];
    if (blk < t || blk >= t + kTableBlocks) return false;
    const s64 top = 236 - 3 * static_cast<s64>(m_pages_per_blk / 2);
    return blk < t + 6 || static_cast<s64>(page / 2) < top;
}

bool BBMgr_Skip_Partition_Table::SpecialPage(u32 blk, u32 page) const {
    const u32 t = m_dwDevPartitionSt[1];
    return page % 2 == 0 && blk >= t + 6 && blk < t + kTableBlocks &&
           static_cast<s64>(page / 2) == 235 - 3 * static_cast<s64>(m_pages_per_blk / 2);
}

u32 BBMgr_Skip_Partition_Table::EntryGroup(u32 blk, u32 page) const {
    return page / 2 + ((blk - m_dwDevPartitionSt[1]) / 2) * (m_pages_per_blk / 2);
}

void BBMgr_Skip_Partition_Table::MapBlocks() {
    const u32 n = m_dev_blocks;
    const u32 t = m_dwDevPartitionSt[1];
    const u32 len = m_dwDevPartitionLen[1];
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        u32* map = m_map[s];
        std::memset(map, 0xFF, n * 4);
        m_free_pairs[s] = 0;
        const BadBlkTable* list = m_bad_list[s];
        const u32 listed = m_bad_listed[s];
        u32 k = 0, j = 0, l = 0;
        // A pair with a listed block in it is passed over whole.
        auto skip = [&] {
            for (; l < listed && list[l].block <= j + 1; ++l)
                if (list[l].block == j || list[l].block == j + 1) j += 2;
        };
        for (int i = 0; i < 2; ++i) {
            k = j = m_dwDevPartitionSt[i];
            const u32 end = i == 0 ? t : n - m_free_blocks;
            l = 0;
            while (k < end) {
                skip();
                map[k] = j;
                map[k + 1] = j + 1;
                k += 2;
                j += 2;
            }
        }
        const bool fits = len == 0 ? (t == 0 || map[t - 1] < n) : map[t + len - 1] < n;
        if (len != 0 && !fits) {
            char line[80];
            std::snprintf(line, sizeof line, "Not enough blocks in partition %d on DUT%d \n", 1, static_cast<int>(SocketNumChange(s + 1)));
            m_flashapi_p->EvtLogPost(line);
            m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << s), 0, 1);
        }
        if (!fits) continue;
        while (k < n) {
            skip();
            map[k] = j;
            map[k + 1] = j + 1;
            if (j >= n) break;
            ++m_free_pairs[s];
            k += 2;
            j += 2;
        }
    }
}

bool BBMgr_Skip_Partition_Table::BadBlocksReadNotify() {
    if (BadBlockMgr::BadBlocksReadNotify()) return true;
    MapBlocks();
    const u32 t = m_dwDevPartitionSt[1];
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        u32 count = 0;
        for (u32 l = 0; l < m_bad_listed[s]; ++l) {
            const u32 b = m_bad_list[s][l].block;
            if (b < t) continue;
            count += 2;
            if (b % 2 == 0 && l + 1 < m_bad_listed[s] && m_bad_list[s][l + 1].block == b + 1) ++l;
        }
        m_bad_pair_blocks[s] = count;
        m_good_blocks[s] = m_dev_blocks - t - count;
    }
    return false;
}

void BBMgr_Skip_Partition_Table::RecodeSector(u8* page, u32 k) {
    u8 covered[kSector + kCoveredSpare];
    u8* spare = page + m_mainarea_sz_bytes + kSectorSpare * k;
    std::memcpy(covered, page + kSector * k, kSector);
    std::memcpy(covered + kSector, spare, kCoveredSpare);
    Ecc_13B_BCH(covered, spare + kCoveredSpare, static_cast<int>(sizeof covered));
}

void BBMgr_Skip_Partition_Table::PatchPage(int s, u32 blk, u32 page) {
    u8* p = m_page[s];
    const u32* map = m_map[s];
    const u32 group = m_data_start + 16 * EntryGroup(blk, page);
    if (page % 2 == 1) {
        for (u32 i = 0; i < kEntries; ++i) UpdateInfo(p + kEntriesOddAt + 4 * i, map[group + 2 * i]);
        RecodeSector(p, 0);
        return;
    }
    for (u32 i = 0; i < kPairs; ++i) UpdateInfo(p + kPairsAt + 4 * i, map[kFirstPair + 2 * i]);
    for (u32 i = 0; i < kEntries; ++i) UpdateInfo(p + kEntriesEvenAt + 4 * i, map[group + 2 * i]);
    UpdateInfo(p + kOwnPairAt, map[blk / 2 * 2]);
    UpdateInfo(p + kGoodAt, m_good_blocks[s]);
    UpdateInfo(p + kBadPairsAt, m_bad_pair_blocks[s]);
    if (!SpecialPage(blk, page)) {
        for (u32 k : kEvenSectors) RecodeSector(p, k);
        return;
    }
    const u32 free_area = m_dev_blocks - m_free_blocks;
    UpdateInfo(p + kFreeCountAt, m_free_pairs[s]);
    for (u32 j = 0; j < m_free_pairs[s]; ++j) UpdateInfo(p + kFreeListAt + 4 * j, map[free_area + 2 * j]);
    for (u32 k = 0; k < m_mainarea_sz_bytes / kSector; ++k) RecodeSector(p, k);
}

void BBMgr_Skip_Partition_Table::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    BadBlockMgr::PageDataGet(blk, page, mode, data, window);
    if (!Patched(blk, page)) return;
    const u8* image = data[0];
    mode = DATA_MODE_SET;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        std::memcpy(m_page[s], image, m_page_sz_bytes);
        PatchPage(s, blk, page);
        data[s] = m_page[s];
    }
}
