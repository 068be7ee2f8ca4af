#include "bbm/skip/BBMgr_EMP_SDKR2A.h"

#include <cstdio>

static const char* const kFile = "BBMgr_EMP_SDKR2A";

BBM_REGISTER_SCHEME(0x92, "EMP File System for SDKR2A", BBMgr_EMP_SDKR2A);

namespace {

// Low byte of spare positions 0, 1 and 5, each ANDed: bad only where all three mismatch.
const u16 kSpecialMark[] = {3, 3, 0, 0, 0, 3, 15, 15, 15};

}  // namespace

BBMgr_EMP_SDKR2A::~BBMgr_EMP_SDKR2A() {
    DebugPrint("BBMgr_EMP_SDKR2A:\tdtor\n");
    if (m_special_bbmark != nullptr) m_flashapi_p->MemFree(m_special_bbmark);
    m_special_bbmark = nullptr;
}

void BBMgr_EMP_SDKR2A::Initialize() {
    BadBlockMgr::Initialize();
    if (m_special_bbmark == nullptr) {
        m_special_bbmark = static_cast<u16*>(m_flashapi_p->MemAlloc(sizeof kSpecialMark));
        // The scan would otherwise read marks through a null array.
        if (m_special_bbmark == nullptr) ErrorRaise(553, __LINE__, kFile, "Not Enough Available Memory.");
        for (u32 i = 0; i < kMarkEntries; ++i) m_special_bbmark[i] = kSpecialMark[i];
    }
    if (m_bus_bits != 8 && m_bus_bits != 16)
        ErrorRaise(553, __LINE__, kFile, "device\tdata width specified niether 16\tnor\t8!?");
}

void BBMgr_EMP_SDKR2A::BlockNumTranslate(u32 logical, u32 phys[4]) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        phys[s] = SkipTranslateDut(s, logical, 0);
        if (phys[s] >= m_dev_blocks) ErrorRaise(40, __LINE__, kFile, nullptr);
    }
}

u32 BBMgr_EMP_SDKR2A::NumBlocksProgGet() {
    const u32 room = m_dev_blocks - m_blk_bad_max;
    return m_img_blocks < room ? m_img_blocks : room;
}

bool BBMgr_EMP_SDKR2A::BadBlocksReadNotify() {
    bool stop = BadBlockMgr::BadBlocksReadNotify();
    if (stop) return true;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s)
        for (u32 i = 0; i < m_bad_listed[s]; ++i) {
            const u32 b = m_bad_list[s][i].block;
            if (b > 1) continue;
            char text[48];
            std::snprintf(text, sizeof text, b == 0 ? "\tMBBS block of DUT%d\tis bad\n" : "\tIFBS block of DUT%d\tis bad\n", s + 1);
            m_flashapi_p->EvtLogPost(text);
            if (m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << s), 0, 0) == 0) stop = true;
        }
    return stop;
}
