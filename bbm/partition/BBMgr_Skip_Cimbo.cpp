#include "bbm/partition/BBMgr_Skip_Cimbo.h"

#include <cstdio>
#include <cstring>

#include "bbm/codes/Bch8Gf13.h"

namespace {

constexpr PartitionLayout kLayout = [] {
    PartitionLayout l;
    l.file = "..\\BBMgr_Skip_Cimbo";
    l.optional_settings = true;
    l.placement = PartitionLayout::kPlainSkip;
    l.mark_query = PartitionLayout::kMarksNever;
    l.mark_codes = PartitionLayout::kNoMarks;
    return l;
}();

constexpr u32 kMagic = 0xB005F1AD;
constexpr u32 kHeadAlloc = 1812;
constexpr u32 kEntryAt = 8;
constexpr u32 kEntryBytes = 28;
constexpr u32 kNameAt = 12;
constexpr u32 kPageSlack = 100;
constexpr u8 kSpareTag[2] = {0x85, 0x19};  // spare bytes 1-2
constexpr u32 kParityAt = 3;
constexpr u32 kSectors = 4;

const char* const kNames[BBMgr_Skip_Cimbo::kEntries] = {"boot1", "boot2", "ctrl", "nvdata", "k0",
                                                         "k1",    "root0", "root1", "CimboFS"};

void PutLE32(u8* p, u32 v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}

}  // namespace

BBM_REGISTER_SCHEME(0x10b, "Skip Cimbo", BBMgr_Skip_Cimbo);

BBMgr_Skip_Cimbo::BBMgr_Skip_Cimbo(BBM_SCHEME_CTOR_PARAMS) : BBMgr_PartitionEngine(kLayout, BBM_SCHEME_CTOR_ARGS) {}

// The line names the skip scheme, as this scheme has always written it.
BBMgr_Skip_Cimbo::~BBMgr_Skip_Cimbo() {
    for (auto& buf : m_page_buf) {
        if (buf != nullptr) m_flashapi_p->MemFree(buf);
        buf = nullptr;
    }
    if (m_head != nullptr) m_flashapi_p->MemFree(m_head);
    m_head = nullptr;
    DebugPrint("BBMgr_Skip: dtor\n");
}

void BBMgr_Skip_Cimbo::InitializeStep(InitStep step, u32) {
    if (step != kBlocksSelected) return;
    m_blocksize = m_pages_per_blk * m_mainarea_sz_bytes;
    DebugPrint("m_blocksize = 0x%X\n", m_blocksize);
    m_flashapi_p->SectorSelectSet(1, 0, 1);
    m_flashapi_p->SectorSelectApply();
    CheckContiguity();
    if (m_head == nullptr) {
        m_head = static_cast<u8*>(m_flashapi_p->MemAlloc(kHeadAlloc));
        if (m_head == nullptr) Raise(553, __LINE__, "Malloc is not successful.");
        std::memset(m_head, 0, kHeadBytes * MAX_SOCKET_NUM);
    }
    for (auto& buf : m_page_buf) {
        if (buf != nullptr) continue;
        buf = static_cast<u8*>(m_flashapi_p->MemAlloc(m_page_sz_bytes + kPageSlack));
        if (buf == nullptr) Raise(553, __LINE__, "Malloc is not successful.");
        std::memset(buf, 0xFF, m_page_sz_bytes + kPageSlack);
    }
}

void BBMgr_Skip_Cimbo::CheckContiguity() {
    for (u32 j = 0; j + 1 < m_num_partitions && IsPartitionUsed(j); ++j) {
        if (!IsPartitionUsed(j + 1) || m_part_start[j + 1] == m_part_end[j] + 1) continue;
        m_flashapi_p->EvtLogPost("BBMgr_Skip_Cimbo::Initialize===> Partition table check failed!");
        char line[120];
        std::snprintf(line, sizeof line, "Partition %d start %d not contiguous with Parition %d end %d\n",
                      static_cast<int>(j + 1), static_cast<int>(m_part_start[j + 1]), static_cast<int>(j),
                      static_cast<int>(m_part_end[j]));
        m_flashapi_p->EvtLogPost(line);
        Raise(40, __LINE__, nullptr);
    }
}

bool BBMgr_Skip_Cimbo::BadBlocksReadNotify() {
    if (BBMgr_PartitionEngine::BadBlocksReadNotify()) return true;
    GenerateHead();
    return false;
}

// An unset bound (-1) would wrap in the skip translation instead of running past the device.
void BBMgr_Skip_Cimbo::Physical(u32 b, u32 phys[4]) {
    if (b >= m_dev_blocks) Raise(40, __LINE__, nullptr);
    BlockNumTranslate(b, phys);
}

int BBMgr_Skip_Cimbo::GenerateHead() {
    std::memset(m_head, 0, kHeadBytes * MAX_SOCKET_NUM);
    u32 first[4], last[4], offset[4] = {0, 0, 0, 0}, extent[4] = {0, 0, 0, 0};
    Physical(m_part_start[0], first);
    for (u32 j = 0; j < kEntries; ++j) {
        Physical(m_part_end[j], last);
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
            if (j == 0) {
                offset[s] = m_blocksize * first[s];
                extent[s] = m_blocksize * (last[s] - first[s] + 1);
            } else {
                offset[s] += extent[s];
                extent[s] = m_blocksize * (last[s] - offset[s] / m_blocksize + 1);
            }
            u8* entry = m_head + kHeadBytes * static_cast<u32>(s) + kEntryAt + kEntryBytes * j;
            PutLE32(entry, offset[s]);
            PutLE32(entry + 4, m_blocksize * m_part_length[j]);
            PutLE32(entry + 8, extent[s]);
            std::memcpy(entry + kNameAt, kNames[j], std::strlen(kNames[j]));
        }
    }
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        PutLE32(m_head + kHeadBytes * static_cast<u32>(s), kMagic);
        PutLE32(m_head + kHeadBytes * static_cast<u32>(s) + 4, kEntries);
    }
    return 0;
}

void BBMgr_Skip_Cimbo::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    BBMgr_PartitionEngine::PageDataGet(blk, page, mode, data, window);
    if (blk != 0 || page != 0) return;
    const u32 sector_step = m_mainarea_sz_bytes / kSectors;
    const u32 parity_step = m_spare_sz_bytes / kSectors;
    mode = DATA_MODE_SET;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        u8* buf = m_page_buf[s];
        std::memset(buf, 0xFF, m_page_sz_bytes);
        std::memcpy(buf, Head(s), kHeadBytes);
        u8* spare = buf + m_mainarea_sz_bytes;
        std::memcpy(spare + 1, kSpareTag, sizeof kSpareTag);
        // Only sectors that lie in the main area, with room for their parity (pages of 2048 bytes and up).
        for (u32 q = 0; q < kSectors; ++q)
            if (q * sector_step + kBch8Gf13DataBytes <= m_mainarea_sz_bytes &&
                kParityAt + q * parity_step + kBch8Gf13ParityBytes <= m_spare_sz_bytes)
                Bch8Gf13Sector(buf + q * sector_step, spare + kParityAt + q * parity_step);
        data[s] = buf;
    }
}
