#include "bbm/partition/BBMgr_Skip_MPF_KMRV.h"

#include <cstring>

#include "bbm/codes/Bch8Gf13.h"
#include "bbm/codes/Crc16.h"
#include "bbm/partition/BBMgr_QualcommMPF.h"

namespace {

constexpr PartitionLayout kLayout = [] {
    PartitionLayout l = QualcommMPFLayout("..\\BBMgr_Skip_MPF_KMRV");
    l.selection = PartitionLayout::kDataRanges;
    l.always_write_block0 = true;
    l.shortage_text = "Not enough blocks in partition %d on DUT%d \n";
    l.mark_query = PartitionLayout::kMarksNever;
    l.mark_codes = PartitionLayout::kNoMarks;
    return l;
}();

// The four sockets' pages fill eight pages of 2048 + 64 bytes at least.
constexpr u32 kMinWorkSpace = 0x4200;
constexpr u32 kSectors = 4;
constexpr u32 kParityStart = 4;
constexpr u32 kParityStride = 14;
// Main bytes the status page uses, and spare bytes the last parity field ends at.
constexpr u32 kMainBytesUsed = 4 * kBch8Gf13DataBytes;
constexpr u32 kSpareBytesUsed = kParityStart + (kSectors - 1) * kParityStride + kBch8Gf13ParityBytes;

constexpr u8 kListMagic[4] = {0xBA, 0xDD, 0xB1, 0x0C};
constexpr u8 kStatusMagic[4] = {'S', 'T', 'A', 'T'};
constexpr u8 kStatusVersion[4] = {0x00, 0x01, 0x00, 0x01};
constexpr u32 kStatusZeros1 = 10;      // 6 bytes 00
constexpr u32 kStatusZeros2 = 1266;    // 4 bytes 00
constexpr u32 kStatusCrc = 2020;
constexpr u32 kListHeader = 6;

void PutBE16(u8* p, u32 v) {
    p[0] = static_cast<u8>(v >> 8);
    p[1] = static_cast<u8>(v);
}

}  // namespace

BBM_REGISTER_SCHEME(0xed, "Skip MPF KMRV", BBMgr_MPF_KMVR);

BBMgr_MPF_KMVR::BBMgr_MPF_KMVR(BBM_SCHEME_CTOR_PARAMS) : BBMgr_PartitionEngine(kLayout, BBM_SCHEME_CTOR_ARGS) {}

BBMgr_MPF_KMVR::~BBMgr_MPF_KMVR() { DebugPrint("BBMgr_MPF_KMVR: dtor\n"); }

void BBMgr_MPF_KMVR::InitializeStep(InitStep step, u32 index) {
    if (step == kPartitionRead) {
        m_part_attr[index] = RequiredSetting("QMP Partition %d Attribute", PartitionNumber(index), __LINE__);
        return;
    }
    if (step != kBlocksSelected) return;
    // The status page and the parity fields need a page of at least 2048 + 59 bytes.
    if (m_mainarea_sz_bytes < kMainBytesUsed || m_spare_sz_bytes < kSpareBytesUsed)
        Raise(553, __LINE__, "Page Size is not supported");
    void* ws = nullptr;
    m_ws_size = m_flashapi_p->WorkSpaceGet(&ws);
    m_ws = static_cast<u8*>(ws);
    if (m_ws == nullptr || m_ws_size < kMinWorkSpace || m_ws_size / 8 < m_page_sz_bytes)
        Raise(545, __LINE__, "Work Space not large enough, check Database !!!");
}

bool BBMgr_MPF_KMVR::BadBlocksReadNotify() {
    const bool stop = BBMgr_PartitionEngine::BadBlocksReadNotify();
    // Block 0 carries the scheme's pages even where no partition covers it.
    if (!stop)
        for (u32* map : m_blk_map)
            if (map[0] == kNotMapped) map[0] = 0;
    BuildPages();
    return stop;
}

void BBMgr_MPF_KMVR::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    if (blk != 0 || page > 3) {
        BBMgr_PartitionEngine::PageDataGet(blk, page, mode, data, window);
        return;
    }
    mode = DATA_MODE_SET;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = page < 3 ? ListPage(s) : StatusPage(s);
}

void BBMgr_MPF_KMVR::BuildPages() {
    std::memset(m_ws, 0xFF, m_ws_size);
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        BuildListPage(s, ListPage(s));
        BuildStatusPage(s, StatusPage(s));
    }
}

u32 BBMgr_MPF_KMVR::ListedCount(int s) const {
    const u32 room = (m_mainarea_sz_bytes - kListHeader - 2) / 2;
    return m_bad_listed[s] < room ? m_bad_listed[s] : room;
}

void BBMgr_MPF_KMVR::BuildListPage(int s, u8* page) const {
    const u32 c = ListedCount(s);
    std::memcpy(page, kListMagic, sizeof kListMagic);
    PutBE16(page + 4, c);
    for (u32 i = 0; i < c; ++i) PutBE16(page + kListHeader + 2 * i, m_bad_list[s][i].block & 0xFFFF);
    SealPage(page, kListHeader + 2 * c);
}

void BBMgr_MPF_KMVR::BuildStatusPage(int s, u8* page) const {
    std::memcpy(page, kStatusMagic, sizeof kStatusMagic);
    PutBE16(page + 4, ListedCount(s));
    std::memcpy(page + 6, kStatusVersion, sizeof kStatusVersion);
    std::memset(page + kStatusZeros1, 0, 6);
    std::memset(page + kStatusZeros2, 0, 4);
    SealPage(page, kStatusCrc);
}

void BBMgr_MPF_KMVR::SealPage(u8* page, u32 crcAt) const {
    const u16 crc = Crc16_4F4E(page, crcAt);
    page[crcAt] = static_cast<u8>(crc);
    page[crcAt + 1] = static_cast<u8>(crc >> 8);
    u8* spare = page + m_mainarea_sz_bytes;
    for (u32 i = 0; i < kSectors; ++i)
        Bch8Gf13Sector(page + i * kBch8Gf13DataBytes, spare + kParityStart + i * kParityStride);
}
