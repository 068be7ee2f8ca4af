#include "bbm/skip/BBMgr_Skip_BBMark.h"

#include <initializer_list>

#include "bbm/skip/SkipFamily.h"

BBM_REGISTER_SCHEME(0x3c, "Skip with Specail Bad Block Mark", BBMgr_Skip_BBMark);

namespace {
constexpr bbm::SchemeFileNameText kFile = bbm::SchemeFileName(__FILE__);
const u32 kEntries = 32;
}

BBMgr_Skip_BBMark::~BBMgr_Skip_BBMark() {
    DebugPrint("BBMgr_Skip_BBMark: dtor\n");
    bbm::SpecialMarkArrayFree(m_flashapi_p, m_special_bbmark);
}

void BBMgr_Skip_BBMark::Initialize() {
    BadBlockMgr::Initialize();
    if (m_special_bbmark != nullptr) return;  // built once per object
    m_special_bbmark = bbm::SpecialMarkArrayAlloc(m_flashapi_p, kEntries);
    u32 offset = 0, masks = 0;
    SFValueGetPrivate("Bad Block Marker Offset", &offset, __LINE__, kFile.text);
    m_flashapi_p->SFValueGet("Bad Block Mark Masks", &masks);
    // The scan would use the array: without it no block could be told bad.
    if (m_special_bbmark == nullptr) ErrorRaise(553, __LINE__, kFile.text, bbm::kErrMarkArrayMemory);

    const u16 code = MarkCode(masks);
    if (code != 0) {
        // The last entry ends the array: a code there would be lost.
        if (offset >= kEntries - 1) ErrorRaise(553, __LINE__, kFile.text, "Invalid setting for \"BB Marker Offset\"");
        for (u32 i : {0u, 5u, offset}) m_special_bbmark[i] = code;
    }
    // On the 16-bit bus words 1-4 carry no code, not even at the marker offset.
    if (m_dev_word_size == 2)
        for (u32 i = 1; i <= 4; ++i) m_special_bbmark[i] = 0;
}

u16 BBMgr_Skip_BBMark::MarkCode(u32 masks) const {
    if (m_dev_word_size == 1) return bbm::kMarkLowByteAnd;
    if (m_dev_word_size != 2) ErrorRaise(553, __LINE__, kFile.text, bbm::kErrBusWidth);
    switch (masks) {
        case 0: return bbm::kMarkWordAnd;
        case 1: return bbm::kMarkLowByteAnd;
        case 2: return bbm::kMarkHighByteAnd;
        default: return 0;
    }
}
