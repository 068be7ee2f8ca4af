#include "bbm/skip/BBMgr_Skip_MTK8636.h"

#include <cstring>
#include <new>

#include "LM_Phapi.h"

static const char* const kFile = "BBMgr_Skip_MTK8636";

BBM_REGISTER_SCHEME(0x122, "Skip MTK8636", BBMgr_Skip_MTK8636);

BBMgr_Skip_MTK8636::BBMgr_Skip_MTK8636(BBM_SCHEME_CTOR_PARAMS) : BBMgr_Skip(BBM_SCHEME_CTOR_ARGS) {
    DebugPrint("BBMgr_Skip_MTK8636: Ctor\n");
}

BBMgr_Skip_MTK8636::~BBMgr_Skip_MTK8636() {
    DebugPrint("BBMgr_Skip_MTK8636: dtor\n");
    delete[] m_bb_info;
    m_bb_info = nullptr;
}

void BBMgr_Skip_MTK8636::Initialize() {
    BadBlockMgr::Initialize();
    if (m_bb_info == nullptr) {
        m_bb_info = new (std::nothrow) u8[m_dev_blocks];
        if (m_bb_info == nullptr) ErrorRaise(553, __LINE__, kFile, "Not Enough Available Memory.");
        std::memset(m_bb_info, 0, m_dev_blocks);
    }
    DebugPrint("BBMARKPOS1 = 0x%d\n", static_cast<int>(MarkPos1()));
    DebugPrint("BBMARKPOS2 = 0x%d\n", static_cast<int>(MarkPos2()));
    if (m_dev_word_size != 1) ErrorRaise(553, __LINE__, kFile, "Current only support 8 bit device.");
    if (m_main_words != 2048 || m_spare_words != 64) ErrorRaise(553, __LINE__, kFile, "Current only support 2048+64 8bit.");
}

int BBMgr_Skip_MTK8636::BB_InitialHandleBBMark() {
    if (m_bb_info != nullptr) std::memset(m_bb_info, 0, m_dev_blocks);
    return 1;
}

int BBMgr_Skip_MTK8636::BB_MarkQueryPage(int index, int /*blk*/, int& page, u16* expected, u16* mask) {
    page = index;
    for (u32 w = 0; w < m_page_words; ++w) mask[w] = 0xFFFF;  // not compared
    for (u32 w : {MarkPos1(), MarkPos2()}) {
        mask[w] = 0xFF00;  // the low byte is compared with 00
        expected[w] = 0;
    }
    return 1;
}

u16 BBMgr_Skip_MTK8636::BB_MarkAnalyzePageResult(int /*index*/, int blk, u16* mismatch) {
    // The DUTs on which at least one of the two bytes read 00.
    const u16 marked = static_cast<u16>(~mismatch[MarkPos1()] | ~mismatch[MarkPos2()]);
    if (m_bb_info != nullptr && blk >= 0 && static_cast<u32>(blk) < m_dev_blocks)
        m_bb_info[blk] = static_cast<u8>(m_bb_info[blk] | (ActiveDUTMaskGet() & 0xFF & marked));
    return 0;
}

bool BBMgr_Skip_MTK8636::BB_GetBadBlockInfo(u8* perBlock) {
    if (m_bb_info == nullptr) return false;
    std::memcpy(perBlock, m_bb_info, m_dev_blocks);
    return true;
}
