#include "bbm/partition/BBMgr_Skip_ECC_BL.h"

#include <cstring>

#include "bbm/codes/SmartMediaEcc.h"
#include "bbm/partition/BBMgr_QualcommMPF.h"

namespace {

constexpr PartitionLayout kLayout = [] {
    PartitionLayout l = QualcommMPFLayout("..\\BBMgr_Skip_ECC_BL");
    l.mark_query = PartitionLayout::kMarksNever;
    l.mark_codes = PartitionLayout::kNoMarks;
    return l;
}();

constexpr u32 kTableAt = 8;        // main bytes 8-39
constexpr u32 kTableInPage = 32;   // logical blocks 1 to 32
constexpr u32 kChunkBytes = 256;
constexpr u32 kChunks = 8;         // main bytes 0-2047
constexpr u32 kCodeStride = 4;     // ecc2, ecc1, ecc3, then one byte FFh
constexpr u32 kPageSlack = 100;

}  // namespace

BBM_REGISTER_SCHEME(0x105, "Skip ECC BL", BBMgr_Skip_ECC_BL);

BBMgr_Skip_ECC_BL::BBMgr_Skip_ECC_BL(BBM_SCHEME_CTOR_PARAMS) : BBMgr_PartitionEngine(kLayout, BBM_SCHEME_CTOR_ARGS) {}

BBMgr_Skip_ECC_BL::~BBMgr_Skip_ECC_BL() {
    DebugPrint("BBMgr_Skip_ECC_BL: dtor\n");
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (m_bl_table[s] != nullptr) m_flashapi_p->MemFree(m_bl_table[s]);
        if (m_page0_buf[s] != nullptr) m_flashapi_p->MemFree(m_page0_buf[s]);
        m_bl_table[s] = m_page0_buf[s] = nullptr;
    }
}

u8* BBMgr_Skip_ECC_BL::AllocFilled(u32 bytes) {
    u8* p = static_cast<u8*>(m_flashapi_p->MemAlloc(bytes));
    if (p == nullptr) Raise(553, __LINE__, "Malloc is not successful.");
    std::memset(p, 0xFF, bytes);
    return p;
}

void BBMgr_Skip_ECC_BL::Initialize() {
    BBMgr_PartitionEngine::Initialize();
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (m_bl_table[s] == nullptr) m_bl_table[s] = AllocFilled(kTableBytes);
        if (m_page0_buf[s] == nullptr) m_page0_buf[s] = AllocFilled(m_page_sz_bytes + kPageSlack);
    }
}

bool BBMgr_Skip_ECC_BL::BadBlocksReadNotify() {
    const bool stop = BBMgr_PartitionEngine::BadBlocksReadNotify();
    BuildTables();
    return stop;
}

void BBMgr_Skip_ECC_BL::BuildTables() {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s)
        for (u32 i = 0; i + 1 < kTableBytes; ++i)
            m_bl_table[s][i] = i + 1 < m_dev_blocks ? static_cast<u8>(m_blk_map[s][i + 1]) : 0xFF;
}

void BBMgr_Skip_ECC_BL::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    BBMgr_PartitionEngine::PageDataGet(blk, page, mode, data, window);
    if (blk != 0 || page != 0) return;
    const u8* image = data[0];
    // Pages of less than 2048 main bytes hold fewer chunks.
    const u32 chunks = m_mainarea_sz_bytes / kChunkBytes < kChunks ? m_mainarea_sz_bytes / kChunkBytes : kChunks;
    mode = DATA_MODE_SET;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        u8* buf = m_page0_buf[s];
        std::memset(buf, 0xFF, m_page_sz_bytes);
        std::memcpy(buf, image, m_mainarea_sz_bytes);
        std::memcpy(buf + kTableAt, m_bl_table[s], kTableInPage);
        u8* spare = buf + m_mainarea_sz_bytes;
        for (u32 j = 0; j < chunks; ++j) {
            u8* code = spare + kCodeStride * j;
            SmartMediaEcc21(buf + kChunkBytes * j, &code[1], &code[0], &code[2]);
        }
        data[s] = buf;
    }
}
