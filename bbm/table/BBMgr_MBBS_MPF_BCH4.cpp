#include "bbm/table/BBMgr_MBBS_MPF_BCH4.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "bbm/codes/Bch4Gf13.h"
#include "bbm/table/TwoBitTable.h"

BBM_REGISTER_SCHEME(0xf9, "Multi bad block scheme multi partition style", BBMgr_MBBS_MPF_BCH4);

namespace {

constexpr bbm::SchemeFileNameText kFile = bbm::SchemeFileName(__FILE__);

constexpr PartitionLayout kLayout = [] {
    PartitionLayout l = MbbsPartitionLayout(kFile.text);
    l.mark_codes = PartitionLayout::kNoMarks;
    return l;
}();

constexpr bbm::TwoBitLayout kBitmap = {bbm::TwoBitLayout::kNoGaps, 0, 4};

const u32 kSector = 512;
const u32 kParity = 8;
const u32 kSignatureAt = 56;  // after the main area

}  // namespace

BBMgr_MBBS_MPF_BCH4::BBMgr_MBBS_MPF_BCH4(BBM_SCHEME_CTOR_PARAMS) : BBMgr_MbbsPartitions(kLayout, BBM_SCHEME_CTOR_ARGS) {
    m_TableLocation = m_dev_blocks - 1;
}

BBMgr_MBBS_MPF_BCH4::~BBMgr_MBBS_MPF_BCH4() {
    DebugPrint("BBMgr_MBBS_MPF_BCH4: dtor\n");
    for (int s = 0; s < MAX_SOCKET_NUM; ++s)
        for (u8** p : {&m_TablePage_p[s], &m_PhysPage_p[s]}) {
            if (*p != nullptr) m_flashapi_p->MemFree(*p);
            *p = nullptr;
        }
    if (m_MustBeGood_p != nullptr) m_flashapi_p->MemFree(m_MustBeGood_p);
    m_MustBeGood_p = nullptr;
}

u8* BBMgr_MBBS_MPF_BCH4::HostBuffer(u32 bytes) {
    u8* p = static_cast<u8*>(m_flashapi_p->MemAlloc(bytes));
    if (p == nullptr) Raise(553, __LINE__, "Malloc is not successful.");
    return p;
}

// ---- Initialize

void BBMgr_MBBS_MPF_BCH4::Initialize() {
    BBMgr_MbbsPartitions::Initialize();
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (m_TablePage_p[s] == nullptr) m_TablePage_p[s] = HostBuffer(m_page_sz_bytes);
        if (m_PhysPage_p[s] == nullptr) m_PhysPage_p[s] = HostBuffer(m_page_sz_bytes);
    }
    if (m_MustBeGood_p == nullptr) m_MustBeGood_p = HostBuffer(m_dev_blocks);
    std::memset(m_MustBeGood_p, 0, m_dev_blocks);
    ReadMustBeGood();
}

void BBMgr_MBBS_MPF_BCH4::InitializeStep(InitStep step, u32) {
    if (step == kBaseInitialized) {
        if (m_mainarea_sz_bytes != 2048) Raise(553, __LINE__, "This BBM only support large page device.");
        // The bitmap must fit the main area of one page.
        if (m_dev_blocks > 4 * m_mainarea_sz_bytes) Raise(553, __LINE__, "BBTable format is wrong.");
    }
    if (step == kBlocksSelected) TableBlocksSelect();
}

// The partitions, then the group settings, before anything is deselected.
void BBMgr_MBBS_MPF_BCH4::ReadPartitionTable() {
    BBMgr_MbbsPartitions::ReadPartitionTable();
    m_BBSPartition = 0;
    Setting("ALG_MBBS: BBS %d partition", 0, &m_BBSPartition);
    if (m_BBSPartition >= m_num_partitions)
        RaiseFormat(__LINE__, "ALG_MBBS: BBS 0 partition exceeds %u.", m_num_partitions - 1);
    // The group walk places every partition up to the BBS one; an unused partition 0 is the
    // gap rule's to refuse.
    for (u32 i = 1; i <= m_BBSPartition; ++i)
        if (!IsPartitionUsed(i)) RaiseFormat(__LINE__, "Partition %u up to the BBS partition is not used.", i);
    m_GroupSize = 3;
    Setting("MBBS BCH4: Blocks Group for U-Boot", 0, &m_GroupSize);
    const u32 length = m_part_length[m_BBSPartition];
    const bool multiple = m_GroupSize == 0 ? length == 0 : length % m_GroupSize == 0;
    if (IsPartitionUsed(m_BBSPartition) && !multiple) Raise(553, __LINE__, "U-Boot Size must be multiple of Blocks Group.");
    m_InitVersion = 0;
    Setting("MBBS BCH4: BB-Table Init Version", 0, &m_InitVersion);
    u32 again = 0;
    m_ResetVersion = Setting("MBBS BCH4: BB-Table Init Version", 0, &again) && again != 0 ? 1 : 0;
}

void BBMgr_MBBS_MPF_BCH4::TableBlocksSelect() {
    m_flashapi_p->SFValueGet("BB-Table location", &m_TableLocation);
    m_flashapi_p->SFValueGet("BB-Table reserved block number", &m_TableReserved);
    if (m_TableLocation >= m_dev_blocks || m_TableReserved - 1 > m_TableLocation || m_TableReserved < 2)
        Raise(553, __LINE__, "BB-Table location or reserved block number error.");
    for (u32 b : {m_dev_blocks - 1, m_dev_blocks - 2}) {
        if (m_flashapi_p->SectorSelectGet(1, b)) {
            char line[96];
            std::snprintf(line, sizeof line, "Warning: BBT reserved block %d may be replaced with BBT information!\n",
                          static_cast<int>(b));
            m_flashapi_p->EvtLogPost(line);
        }
        m_flashapi_p->SectorSelectSet(1, b, 1);
    }
    m_flashapi_p->SectorSelectApply();
}

void BBMgr_MBBS_MPF_BCH4::ReadMustBeGood() {
    m_flashapi_p->EvtLogPost("Good block information start");
    for (u32 i = 0; i < m_dev_blocks; ++i) {
        u32 blk = 0;
        if (!Setting("Good Block %d number", i, &blk)) break;
        if (blk >= m_dev_blocks) continue;
        m_MustBeGood_p[blk] = 1;
        char line[64];
        if (i < 20)
            std::snprintf(line, sizeof line, "%d. block %d must be good", static_cast<int>(i), static_cast<int>(blk));
        else if (i == 20)
            std::snprintf(line, sizeof line, "Only 20 items listed");
        else
            continue;
        m_flashapi_p->EvtLogPost(line);
    }
    m_flashapi_p->EvtLogPost("Good block information end");
}

// ---- maps and tables

bool BBMgr_MBBS_MPF_BCH4::BadBlocksReadNotify() {
    if (BadBlockMgr::BadBlocksReadNotify()) return true;
    u8 failed = 0;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        FlagListed(s);
        for (u32 k = 0; k < m_bad_listed[s]; ++k) {
            const u32 b = m_bad_list[s][k].block;
            if (b >= m_dev_blocks || m_MustBeGood_p[b] == 0) continue;
            char line[64];
            std::snprintf(line, sizeof line, "Dut %d found bad block at %d", s, static_cast<int>(b));
            m_flashapi_p->EvtLogPost(line);
            failed = static_cast<u8>(failed | (1u << s));
            break;
        }
    }
    if (failed != 0 && m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_READ, failed, 0, 0xFF) == 0) return true;
    MapBlocks();
    CreateBBT();
    return false;
}

void BBMgr_MBBS_MPF_BCH4::MapBlocks() {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        for (u32 b = 0; b < m_dev_blocks; ++b) m_blk_map[s][b] = kNotMapped;
        for (u32 i = 0; i < m_num_partitions; ++i) m_part_bad_count[s][i] = 0;
        MapBlocks_Branch1(s, 0, m_BBSPartition);
        MapBlocks_Branch2(s, m_BBSPartition + 1);
        MapBlocks_BBT(s, m_TableReserved);
    }
}

// Groups from each partition's start; a group may reach past the partition, not past the
// device. A group without a good block ends the socket's group partitions.
void BBMgr_MBBS_MPF_BCH4::MapBlocks_Branch1(int s, u32 first, u32 last) {
    for (u32 p = first; p <= last; ++p) {
        if (!IsPartitionUsed(p)) continue;
        const u32 start = m_part_start[p], end = m_part_end[p];
        if (m_part_size[p] != 0) AssertPartition(end, start);
        bool placed = m_GroupSize != 0;
        for (u64 g = start; placed && g <= end; g += m_GroupSize) {
            placed = false;
            for (u64 b = g; b < g + m_GroupSize && b < m_dev_blocks; ++b)
                if (m_blk_bad_flag[s][b] == 0) {
                    m_blk_map[s][b] = static_cast<u32>(b);
                    placed = true;
                }
        }
        if (placed) continue;
        FailSocket(s, m_layout->shortage_text, static_cast<int>(p), static_cast<int>(SocketNumChange(s + 1)));
        return;
    }
}

void BBMgr_MBBS_MPF_BCH4::MapBlocks_Branch2(int s, u32 first) {
    for (u32 p = first; p < m_num_partitions; ++p)
        if (IsPartitionUsed(p)) MapPartition(s, p);
}

// Main table and mirror on the first two good blocks from the location down. With fewer,
// the socket fails and neither gets a block: a data block must not take a table page.
void BBMgr_MBBS_MPF_BCH4::MapBlocks_BBT(int s, u32 reserved) {
    u32 found[2] = {kNotMapped, kNotMapped};
    u32 n = 0;
    for (u32 k = 0; k < reserved && n < 2; ++k)
        if (m_blk_bad_flag[s][m_TableLocation - k] == 0) found[n++] = m_TableLocation - k;
    if (n < 2) {
        FailSocket(s, "Not enough blocks to store BBTable on SKT %d \n", static_cast<int>(SocketNumChange(s + 1)));
        found[0] = found[1] = kNotMapped;
    }
    m_blk_map[s][m_dev_blocks - 1] = found[0];
    m_blk_map[s][m_dev_blocks - 2] = found[1];
}

// A table read back keeps its bitmap and other bytes; any other socket's table is built
// from its list, and so is every socket's when the scan fell back to the marks.
void BBMgr_MBBS_MPF_BCH4::CreateBBT() {
    const bbm::TwoBitTable bitmap(kBitmap);
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        u8* t = m_TablePage_p[s];
        const u8 version = static_cast<u8>(t[VersionAt()] + 1);
        t[VersionAt()] = version;
        DebugPrint("BBMgr_MBBS_MPF_BCH4::CreateBB dut %d BB-Table version %d\n", s, version);
        const bool found = (m_BBTExist & (1u << s)) != 0;
        if (!found || !m_tables_used) {
            std::memset(t, 0xFF, m_page_sz_bytes);
            for (u32 b = 0; b < m_dev_blocks; ++b)
                if (m_blk_bad_flag[s][b] != 0) bitmap.MarkBad(t, b);
            if (found) t[VersionAt()] = version;
            DebugPrint("BBMgr_MBBS_MPF_BCH4::CreateBB dut %d Update BB-Table\n", s);
        }
        if (m_ResetVersion) t[VersionAt()] = static_cast<u8>(m_InitVersion);
    }
}

void BBMgr_MBBS_MPF_BCH4::ConvertLogicPageToPhysicalPage(u8* phys, const u8* logic) {
    ConvertPage(phys, logic, true, "ConvertLogicPageToPhysicalPage() Parameter error");
}

void BBMgr_MBBS_MPF_BCH4::ConvertPhysicalPageToLogicPage(u8* logic, const u8* phys) {
    ConvertPage(logic, phys, false, "ConvertPhysicalPageToLogicPage() Parameter error");
}

// Sector k and its parity lie at 520k and 520k + 512 on the device, at 512k and main + 8k
// in the logical page; the spare bytes after the parity keep their place.
void BBMgr_MBBS_MPF_BCH4::ConvertPage(u8* dst, const u8* src, bool toPhysical, const char* error) {
    if (dst == nullptr || src == nullptr) Raise(553, __LINE__, error);
    const u32 sectors = m_mainarea_sz_bytes / kSector;
    for (u32 k = 0; k < sectors; ++k) {
        const u32 phys = (kSector + kParity) * k, logic = kSector * k;
        const u32 phys_code = phys + kSector, logic_code = m_mainarea_sz_bytes + kParity * k;
        std::memcpy(dst + (toPhysical ? phys : logic), src + (toPhysical ? logic : phys), kSector);
        std::memcpy(dst + (toPhysical ? phys_code : logic_code), src + (toPhysical ? logic_code : phys_code), kParity);
    }
    const u32 rest = m_mainarea_sz_bytes + kParity * sectors;
    std::memcpy(dst + rest, src + rest, m_page_sz_bytes - rest);
}

void BBMgr_MBBS_MPF_BCH4::PageDataGet(u32 blk, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8* data[4],
                                      ImagePageInfo& window) {
    BBMgr_MbbsPartitions::PageDataGet(blk, page, mode, data, window);
    const bool main = blk == m_dev_blocks - 1;
    if (!main && blk != m_dev_blocks - 2) return;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = nullptr;
    mode = DATA_MODE_GANG;
    if (page != 0) return;
    mode = DATA_MODE_SET;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (m_blk_map[s][blk] == kNotMapped) continue;
        u8* t = m_TablePage_p[s];
        bbm::TwoBitTable::PutSignature(t + m_mainarea_sz_bytes + kSignatureAt, main);
        for (u32 k = 0; k < m_mainarea_sz_bytes / kSector; ++k)
            BCH_4bits_m13(t + kSector * k, t + m_mainarea_sz_bytes + kParity * k, kSector, kParity);
        ConvertLogicPageToPhysicalPage(m_PhysPage_p[s], t);
        if (m_dev_word_size == 2) BBMgr_SwapEndian(m_PhysPage_p[s], m_page_sz_bytes, nullptr, 16);
        data[s] = m_PhysPage_p[s];
    }
}

// ---- read-back

int BBMgr_MBBS_MPF_BCH4::BB_InitialHandleBBMark() {
    m_BBTExist = 0xF0;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (!SocketInJob(s)) m_BBTExist = static_cast<u8>(m_BBTExist | (1u << s));
        std::memset(m_TablePage_p[s], 0xFF, m_page_sz_bytes);
        std::memset(m_PhysPage_p[s], 0xFF, m_page_sz_bytes);
    }
    m_tables_used = false;
    return 1;
}

int BBMgr_MBBS_MPF_BCH4::BB_TableQueryPage(int index, int& blk, int& page) {
    if (index < 0 || static_cast<u32>(index) >= m_TableReserved) return 0;
    blk = static_cast<int>(m_TableLocation - static_cast<u32>(index));
    page = 0;
    DebugPrint("BBMgr_MBBS_MPF_BCH4::BB_TableQueryPage pageindex %d\n", index);
    return 1;
}

// The parity is not checked: a page with a signature is the socket's table.
int BBMgr_MBBS_MPF_BCH4::BB_TableAnalyzeResult(int, u16** pages) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (m_BBTExist & (1u << s)) continue;
        BBTable_Flexmemcpy(m_PhysPage_p[s], reinterpret_cast<u8*>(pages[s]), 0, 0);
        ConvertPhysicalPageToLogicPage(m_TablePage_p[s], m_PhysPage_p[s]);
        if (m_dev_word_size == 2) BBMgr_SwapEndian(m_TablePage_p[s], m_page_sz_bytes, nullptr, 16);
        if (bbm::TwoBitTable::SignatureKind(m_TablePage_p[s] + m_mainarea_sz_bytes + kSignatureAt) == 0) continue;
        m_BBTExist = static_cast<u8>(m_BBTExist | (1u << s));
        DebugPrint("BBMgr_MBBS_MPF_BCH4::BB_TableAnalyzeResult dut %d BB-Table found\n", s);
    }
    return (m_BBTExist & 0x0F) != 0x0F;
}

bool BBMgr_MBBS_MPF_BCH4::BB_GetBadBlockInfo(u8* perBlockArray) {
    if (perBlockArray == nullptr || (m_BBTExist & 0x0F) != 0x0F) return false;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (!SocketInJob(s)) continue;
        const u8* t = m_TablePage_p[s];
        for (u32 b = 0; b < m_dev_blocks; ++b)
            if (((t[b / 4] >> (2 * (b % 4))) & 3u) == 0) perBlockArray[b] = static_cast<u8>(perBlockArray[b] | (1u << s));
    }
    m_tables_used = true;
    return true;
}
