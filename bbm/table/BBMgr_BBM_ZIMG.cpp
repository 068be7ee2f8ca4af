// "BBM ZIMG": sixteen skip partitions, each socket's two-bit table on its top good blocks
// (page 0 of logical blocks N-1 "Bbt0" and N-2 "1tbB"), and two block heads (KFS0, KFS1) on
// the first three blocks of two partitions that list where the partition's next blocks went
// on this socket, under a CRC. Every 512-byte sector's spare part carries its 3-byte code,
// "AFM" and two parity bits. The scan reads the tables first and falls back to the marks.
#include <cstdio>
#include <cstring>

#include "LM_Phapi.h"
#include "bbm/codes/Crc32.h"
#include "bbm/codes/StmEcc.h"
#include "bbm/partition/BBMgr_QualcommMPF.h"
#include "bbm/table/TopTableBlocks.h"
#include "bbm/table/TwoBitTable.h"

namespace {

const char* const kFile = "..\\BBMgr_BBM_ZIMG";
const char* const kMallocText = "Malloc is not successful.";
const u32 kMainBytes = 2048;
const u32 kSector = 512;
const u32 kSectors = kMainBytes / kSector;
const u32 kMaxBlocks = 8192;           // the 2048 bitmap bytes
const u32 kHeadBytes = 131072;         // one block's main bytes, page p at 2048p
const u32 kHeadValues = kHeadBytes / 4;
const u32 kMaxTotalBlocks = kHeadValues - 2;  // behind the version, before the CRC
const u32 kHeadBlocks = 3;

constexpr PartitionLayout kLayout = [] {
    PartitionLayout l = QualcommMPFLayout(kFile);
    l.mark_codes = PartitionLayout::kNoMarks;
    return l;
}();

// Signature and version at spare bytes 8 and 12; a mirror counts until a main is found.
constexpr bbm::TwoBitLayout kTable = {bbm::TwoBitLayout::kNoGaps, kMainBytes + 8, 5, true, false};

// "Debug Messages in Eventlog" as the last read-back read it.
u32 alg_debug = 0;

void Put32Le(u8* p, u32 v) {
    for (int k = 0; k < 4; ++k) p[k] = static_cast<u8>(v >> (8 * k));
}

}  // namespace

class BBMgr_BBM_ZIMG : public BBMgr_PartitionEngine<BBMgr_Qualcomm> {
public:
    BBMgr_BBM_ZIMG(BBM_SCHEME_CTOR_PARAMS) : BBMgr_PartitionEngine(kLayout, BBM_SCHEME_CTOR_ARGS) {}
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    void NewDevicesNotify() override;
    bool BadBlocksReadNotify() override;
    u32 GetNumBlocksPreProg() override { return 2; }
    int GetPreProgBlock(u32 index, u32* phys) override;
    int BB_QueryStyle() override { return BBMARK_TABLE; }
    int BB_InitialHandleBBMark() override;
    int BB_TableQueryPage(int index, int& blk, int& page) override;
    int BB_TableAnalyzeResult(int index, u16** pages) override;
    int BB_TableGetNumPages() override { return 2; }
    bool BB_GetBadBlockInfo(u8* perBlockArray) override;
    ~BBMgr_BBM_ZIMG() override;

protected:
    void InitializeStep(InitStep step, u32 index) override;

private:
    void CheckGeometry();
    void ReadHeadSettings();
    u8* HostBuffer(u32 bytes, u8 fill);
    void AllocBuffers();
    u32 GETBBTBLOCK(int s, u32 blk);
    void MapTables();
    void mapBBT();
    void GenerateBlockHead();
    void SetSpareECC(u8* page, WordByteOrder order) const;
    void SetSpareBBTSignature(u8* page, u32 blk) const;
    u32 SparePart() const { return m_spare_sz_bytes / kSectors; }
    u32 HeadStart(u32 head) const { return m_part_start[m_BlockHeadStartPartition - 1 + head]; }
    void SelfMarked(int s, u32 blk, int index);

    u8* m_Bitmap_p[4] = {nullptr, nullptr, nullptr, nullptr};
    u8* m_TablePage_p[4] = {nullptr, nullptr, nullptr, nullptr};
    u8* m_BlockHead_p[2][4] = {{nullptr, nullptr, nullptr, nullptr}, {nullptr, nullptr, nullptr, nullptr}};
    u32 m_SwVersion = 0;
    u32 m_TotalBlocks = 0;
    u32 m_BlockHeadStartPartition = 2;
    u8* m_ReadPage_p[4] = {nullptr, nullptr, nullptr, nullptr};
    u8* m_BadBlockInfo_p = nullptr;
    bbm::TwoBitTable m_table{kTable};
};

BBM_REGISTER_SCHEME(0x4b, "BBM ZIMG", BBMgr_BBM_ZIMG);

BBMgr_BBM_ZIMG::~BBMgr_BBM_ZIMG() {
    DebugPrint("BBMgr_BBM_ZIMG: dtor\n");
    auto give_back = [this](u8*& p) {
        if (p != nullptr) m_flashapi_p->MemFree(p);
        p = nullptr;
    };
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        give_back(m_Bitmap_p[s]);
        give_back(m_TablePage_p[s]);
        give_back(m_BlockHead_p[0][s]);
        give_back(m_BlockHead_p[1][s]);
        give_back(m_ReadPage_p[s]);
    }
    give_back(m_BadBlockInfo_p);
}

// ---- Initialize

void BBMgr_BBM_ZIMG::InitializeStep(InitStep step, u32) {
    switch (step) {
        case kStarting: DebugPrint("BBMgr_BBM_ZIMG was built on %s %s\n", __DATE__, __TIME__); break;
        case kBaseInitialized: CheckGeometry(); break;
        case kMapsAllocated:
            m_flashapi_p->SectorSelectSet(1, m_dev_blocks - 2, 1);
            m_flashapi_p->SectorSelectSet(1, m_dev_blocks - 1, 1);
            ReadHeadSettings();
            for (u32 h = 0; h < 2; ++h)
                for (u32 b = 0; b < kHeadBlocks; ++b) m_flashapi_p->SectorSelectSet(1, HeadStart(h) + b, 1);
            m_flashapi_p->SectorSelectApply();
            AllocBuffers();
            break;
        default: break;
    }
}

// The bitmap is handed out as one main area, the heads one block's main bytes.
void BBMgr_BBM_ZIMG::CheckGeometry() {
    if (m_mainarea_sz_bytes != kMainBytes) Raise(553, __LINE__, "BB table needs a main area of 2048 bytes.");
    if (m_dev_blocks > kMaxBlocks) Raise(553, __LINE__, "BB table holds at most 8192 blocks.");
    if (m_pages_per_blk * m_mainarea_sz_bytes != kHeadBytes)
        Raise(553, __LINE__, "Block heads need blocks of 131072 main bytes.");
}

// The heads list blocks K + 3 .. K + 2 + TotalBlocks of two used partitions.
void BBMgr_BBM_ZIMG::ReadHeadSettings() {
    m_flashapi_p->SFValueGet("ZIMG: SwVersion", &m_SwVersion);
    DebugPrint("ZIMG: SwVersion = %u\n", static_cast<unsigned>(m_SwVersion));
    m_flashapi_p->SFValueGet("ZIMG: TotalBlocks", &m_TotalBlocks);
    DebugPrint("ZIMG: TotalBlocks = %u\n", static_cast<unsigned>(m_TotalBlocks));
    m_flashapi_p->SFValueGet("ZIMG: BlockHeadStartPartition", &m_BlockHeadStartPartition);
    DebugPrint("ZIMG: BlockHeadStartPartition = %u\n", static_cast<unsigned>(m_BlockHeadStartPartition));
    if (m_TotalBlocks > kMaxTotalBlocks) Raise(553, __LINE__, "ZIMG: TotalBlocks exceeds 32766.");
    const u32 p = m_BlockHeadStartPartition;
    if (p < 1 || p > 15 || !IsPartitionUsed(p - 1) || !IsPartitionUsed(p))
        Raise(553, __LINE__, "ZIMG: BlockHeadStartPartition must name two used partitions.");
    for (u32 h = 0; h < 2; ++h) {
        if (static_cast<u64>(HeadStart(h)) + 2 + m_TotalBlocks >= m_dev_blocks)
            Raise(553, __LINE__, "ZIMG: TotalBlocks exceeds device size.");
        // Page 0 of logical blocks N-2 and N-1 is the table's.
        if (HeadStart(h) + kHeadBlocks > m_dev_blocks - 2)
            Raise(553, __LINE__, "ZIMG: block heads overlap the BB table blocks.");
    }
}

u8* BBMgr_BBM_ZIMG::HostBuffer(u32 bytes, u8 fill) {
    u8* p = static_cast<u8*>(m_flashapi_p->MemAlloc(bytes));
    if (p == nullptr) Raise(553, __LINE__, kMallocText);
    std::memset(p, fill, bytes);
    return p;
}

void BBMgr_BBM_ZIMG::AllocBuffers() {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (m_Bitmap_p[s] == nullptr) m_Bitmap_p[s] = HostBuffer(kMainBytes, 0xFF);
        if (m_TablePage_p[s] == nullptr) m_TablePage_p[s] = HostBuffer(m_page_sz_bytes + 100, 0xFF);
        for (auto& head : m_BlockHead_p)
            if (head[s] == nullptr) head[s] = HostBuffer(kHeadBytes, 0);
        if (m_ReadPage_p[s] == nullptr) m_ReadPage_p[s] = HostBuffer(m_page_sz_bytes, 0xFF);
    }
    if (m_BadBlockInfo_p == nullptr) m_BadBlockInfo_p = HostBuffer(m_dev_blocks, 0);
}

// ---- placement

void BBMgr_BBM_ZIMG::NewDevicesNotify() {
    BadBlockMgr::NewDevicesNotify();
    for (auto& b : m_table.m_found_block) b = 0;
}

bool BBMgr_BBM_ZIMG::BadBlocksReadNotify() {
    bool stop = BBMgr_PartitionEngine::BadBlocksReadNotify();
    if (!stop) MapTables();
    mapBBT();
    GenerateBlockHead();
    if (stop) return stop;
    bbm::TopTableBlocks t = {{m_dev_blocks - 1, m_dev_blocks - 2}, {}};
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        t.phys[s][0] = m_blk_map[s][m_dev_blocks - 1];
        t.phys[s][1] = m_blk_map[s][m_dev_blocks - 2];
    }
    return bbm::FailTableClashes(m_flashapi_p, m_dev_blocks, t, [this](int s, u32 l) { return m_blk_map[s][l]; });
}

void BBMgr_BBM_ZIMG::MapTables() {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        m_blk_map[s][m_dev_blocks - 1] = GETBBTBLOCK(s, m_dev_blocks - 1);
        m_blk_map[s][m_dev_blocks - 2] = GETBBTBLOCK(s, m_dev_blocks - 2);
    }
}

// The socket's top good block and the next good one below; a table pushed below the last
// four blocks is reported.
u32 BBMgr_BBM_ZIMG::GETBBTBLOCK(int s, u32 blk) {
    const u32 n = m_dev_blocks;
    u32 found[2] = {0, 0};
    u32 b = n - 1;
    for (u32& f : found) {
        for (u32 k = m_bad_listed[s]; k-- > 0;)
            if (m_bad_list[s][k].block == b) --b;
        if (b < n - 4) {
            char line[100];
            std::snprintf(line, sizeof line, "Dut %d BB in the BBT area exceed 2, cause BBT to block %d\n", s,
                          static_cast<int>(b));
            m_flashapi_p->EvtLogPost(line);
            m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_PROGRAM, static_cast<u8>(1u << s), n - 1, n - 5);
        }
        f = b--;
    }
    if (blk == n - 1) return found[0];
    if (blk == n - 2) return found[1];
    Raise(553, __LINE__, "Paremeter Out of range only could be 2 choices");
}

void BBMgr_BBM_ZIMG::mapBBT() {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        std::memset(m_Bitmap_p[s], 0xFF, kMainBytes);
        for (u32 k = 0; k < m_bad_listed[s]; ++k) m_table.MarkBad(m_Bitmap_p[s], m_bad_list[s][k].block);
    }
}

// Value 0 the version, value j + 1 the distance of logical block K + 3 + j from K on this
// socket, the CRC in the last value; all little-endian.
void BBMgr_BBM_ZIMG::GenerateBlockHead() {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s)
        for (u32 h = 0; h < 2; ++h) {
            u8* head = m_BlockHead_p[h][s];
            const u32 k = HeadStart(h);
            std::memset(head, 0, kHeadBytes);
            Put32Le(head, m_SwVersion);
            for (u32 j = 0; j < m_TotalBlocks; ++j) Put32Le(head + 4 + 4 * j, m_blk_map[s][k + 3 + j] - m_blk_map[s][k]);
            const u32 crc = BlockHeadCrc(head, kHeadValues - 1);
            DebugPrint(h == 0 ? "KFS0 tmp_CRC = 0x%X\n" : "KFS1 tmp_CRC = 0x%X\n", static_cast<unsigned>(crc));
            Put32Le(head + kHeadBytes - 4, crc);
        }
}

int BBMgr_BBM_ZIMG::GetPreProgBlock(u32 index, u32* phys) {
    if (index > 1) Raise(553, __LINE__, "GetPreProgBlock =>Paremeter Out of range");
    const u32 blk = m_dev_blocks - 1 - index;
    BlockNumTranslate(blk, phys);
    char line[80];
    std::snprintf(line, sizeof line, "hBBMgr_BBM_ZIMG- PreProgram (BB-table) Block # %d ", static_cast<int>(blk));
    m_flashapi_p->EvtLogPost(line);
    return static_cast<int>(blk);
}

// ---- pages

// Sector k's spare part: its code, "AFM" and its two parity bits.
void BBMgr_BBM_ZIMG::SetSpareECC(u8* page, WordByteOrder order) const {
    const u32 part = SparePart();
    for (u32 k = 0; k < kSectors; ++k) {
        const u8* sector = page + kSector * k;
        u8* spare = page + kMainBytes + part * k;
        stm_ecc_gen(sector, spare, ECC_SIZE_512, order);
        spare[3] = 'A';
        spare[4] = 'F';
        spare[5] = 'M';
        spare[6] = stm_afm_lp1617(sector);
    }
}

void BBMgr_BBM_ZIMG::SetSpareBBTSignature(u8* page, u32 blk) const {
    if (blk != m_dev_blocks - 1 && blk != m_dev_blocks - 2)
        Raise(553, __LINE__, "Paremeter Out of range int SetSpareBBTSignature :only could be 2 choices");
    m_table.WriteSignature(page, blk == m_dev_blocks - 1);
}

// Table pages code words read most significant byte first, head pages least significant
// byte first.
void BBMgr_BBM_ZIMG::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    BBMgr_PartitionEngine::PageDataGet(blk, page, mode, data, window);
    mode = DATA_MODE_GANG;
    if (page == 0 && blk + 2 >= m_dev_blocks) {
        mode = DATA_MODE_SET;
        const u16 active = ActiveDUTMaskGet();
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
            DebugPrint("%d ActiveDUTMaskGet = 0x%X\n", s, static_cast<unsigned>(active));
            data[s] = nullptr;
            if (!(active & (1u << s))) continue;
            u8* p = m_TablePage_p[s];
            std::memset(p, 0xFF, m_page_sz_bytes);
            std::memcpy(p, m_Bitmap_p[s], kMainBytes);
            SetSpareECC(p, WordByteOrder::MsbFirst);
            SetSpareBBTSignature(p, blk);
            data[s] = p;
        }
        return;
    }
    for (u32 h = 0; h < 2; ++h) {
        if (blk < HeadStart(h) || blk >= HeadStart(h) + kHeadBlocks) continue;
        mode = DATA_MODE_SET;
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
            u8* p = m_TablePage_p[s];
            std::memset(p, 0xFF, m_page_sz_bytes);
            std::memcpy(p, m_BlockHead_p[h][s] + kMainBytes * page, kMainBytes);
            SetSpareECC(p, WordByteOrder::LsbFirst);
            data[s] = p;
        }
        return;
    }
}

// ---- read-back

int BBMgr_BBM_ZIMG::BB_InitialHandleBBMark() {
    m_table.Begin(m_BadBlockInfo_p, m_dev_blocks);
    return 1;
}

int BBMgr_BBM_ZIMG::BB_TableQueryPage(int index, int& blk, int& page) {
    if (index >= 2) return 0;
    blk = static_cast<int>(m_dev_blocks) - 1 - index;
    page = 0;
    return 1;
}

int BBMgr_BBM_ZIMG::BB_TableAnalyzeResult(int index, u16** pages) {
    m_flashapi_p->SFValueGet("Debug Messages in Eventlog", &alg_debug);
    if (index < 0 || index >= 2) return 0;
    const u32 blk = m_dev_blocks - 1 - static_cast<u32>(index);
    const u16 active = ActiveDUTMaskGet();
    bool missing = false;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (!(active & (1u << s))) continue;
        if (m_dev_word_size != 1 && m_dev_word_size != 2) Raise(553, __LINE__, "Flexmemcpy Error\n");
        u8* page = m_ReadPage_p[s];
        // The table page went out unswapped, so it is decoded in the device's byte order.
        BBTable_Flexmemcpy(page, reinterpret_cast<u8*>(pages[s]), 0, 0);
        const bbm::TwoBitTable::Decoded r = m_table.Decode(s, index, blk, page, kMainBytes);
        if (r.table) {
            if (alg_debug > 1) {
                char line[80];
                std::snprintf(line, sizeof line, "BB-Signature found in device: %d  block: %d  index: %d", 4 - s,
                              static_cast<int>(blk), index);
                m_flashapi_p->EvtLogPost(line);
            }
            if (r.self_byte >= 0) SelfMarked(s, blk, index);
        }
        if (m_table.m_found_block[s] == 0) missing = true;
    }
    return missing ? 1 : 0;
}

// A table that marks its own block bad: at level 1 that block is left out of erase and
// program, from level 2 on it is put back.
void BBMgr_BBM_ZIMG::SelfMarked(int s, u32 blk, int index) {
    if (alg_debug == 0) return;
    const bool disable = alg_debug == 1;
    char line[100];
    std::snprintf(line, sizeof line, "BBmark found: s:%d b:%d i:%d, %s Erase & Program for BBTABLE block.", 4 - s,
                  static_cast<int>(blk), index, disable ? "Disabling" : "Enabling");
    m_flashapi_p->EvtLogPost(line);
    const int on = disable ? 0 : 1;
    m_flashapi_p->SectorSelectSet(0, blk, on);
    m_flashapi_p->SectorSelectSet(1, blk, on);
    m_flashapi_p->SectorSelectApply();
}

bool BBMgr_BBM_ZIMG::BB_GetBadBlockInfo(u8* perBlockArray) {
    return m_table.End(perBlockArray, ActiveDUTMaskGet(), m_flashapi_p);
}
