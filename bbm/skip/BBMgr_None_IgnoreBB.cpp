#include "bbm/skip/BBMgr_None_IgnoreBB.h"

#include "LM_Phapi.h"

BBM_REGISTER_SCHEME(0x111, "None_IgnoreBB", BBMgr_None_IgnoreBB);

namespace {
constexpr bbm::SchemeFileNameText kFile = bbm::SchemeFileName(__FILE__);
}

BBMgr_None_IgnoreBB::~BBMgr_None_IgnoreBB() {
    DebugPrint("BBMgr_None_IgnoreBB: dtor\n");
    for (auto& map : m_blk_map) {
        if (map != nullptr) m_flashapi_p->MemFree(map);
        map = nullptr;
    }
}

void BBMgr_None_IgnoreBB::Initialize() {
    BadBlockMgr::Initialize();
    for (auto& map : m_blk_map) {
        if (map != nullptr) continue;
        map = static_cast<u32*>(m_flashapi_p->MemAlloc(4 * m_dev_blocks));
        if (map == nullptr) ErrorRaise(553, __LINE__, kFile.text, "Not enough memory for the block maps");
        // Identity until the first scan lists bad blocks.
        for (u32 b = 0; b < m_dev_blocks; ++b) map[b] = b;
    }
}

void BBMgr_None_IgnoreBB::MapBlocks() {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        for (u32 b = 0; b < m_dev_blocks; ++b) m_blk_map[s][b] = b;
        for (u32 i = 0; i < m_bad_listed[s]; ++i) m_blk_map[s][m_bad_list[s][i].block] = 0;
    }
}

bool BBMgr_None_IgnoreBB::BadBlocksReadNotify() {
    MapBlocks();
    return false;
}

void BBMgr_None_IgnoreBB::BlockNumTranslate(u32 logical, u32 phys[4]) {
    if (logical >= m_dev_blocks) ErrorRaise(40, __LINE__, kFile.text, nullptr);
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = m_blk_map[s][logical];
}

void BBMgr_None_IgnoreBB::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    BadBlockMgr::PageDataGet(blk, page, mode, data, window);
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (!Dropped(s, blk)) continue;
        if (page == 0) DebugPrint("   Drop Block %d, Skt %d\n", static_cast<int>(blk), MAX_SOCKET_NUM - s);
        mode = DATA_MODE_SET;
        data[s] = nullptr;
    }
}

// A bad block translates to block 0: reading it there would return block 0's data.
void BBMgr_None_IgnoreBB::PageDataGetRead(u32 blk, u32 page, u8*& dst, ImagePageInfo& window) {
    BadBlockMgr::PageDataGetRead(blk, page, dst, window);
    u16 dut = 1;
    theLM_Phapi.ActiveReadDUTGet(&dut);
    if (Dropped(dut - 1, blk)) dst = nullptr;
}
