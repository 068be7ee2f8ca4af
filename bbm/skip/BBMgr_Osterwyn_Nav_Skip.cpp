#include "bbm/skip/BBMgr_Osterwyn_Nav_Skip.h"

#include "bbm/skip/SkipFamily.h"

BBM_REGISTER_SCHEME(0x96, "Osterwyn Navigation large blocks", BBMgr_Osterwyn_Nav_Skip);

namespace {
constexpr bbm::SchemeFileNameText kFile = bbm::SchemeFileName(__FILE__);
const u32 kEntries = 64;
}

BBMgr_Osterwyn_Nav_Skip::~BBMgr_Osterwyn_Nav_Skip() {
    DebugPrint("BBMgr_Osterwyn_Nav_Skip: dtor\n");
    bbm::SpecialMarkArrayFree(m_flashapi_p, m_special_bbmark);
}

// The array is built before the base set-up.
void BBMgr_Osterwyn_Nav_Skip::Initialize() {
    if (m_special_bbmark == nullptr) {
        m_special_bbmark = bbm::SpecialMarkArrayAlloc(m_flashapi_p, kEntries);
        if (m_special_bbmark != nullptr) {
            if (m_dev_word_size == 1)
                m_special_bbmark[5] = bbm::kMarkLowByteAnd;
            else if (m_dev_word_size == 2)
                m_special_bbmark[0] = bbm::kMarkWordAnd;
            else
                ErrorRaise(553, __LINE__, kFile.text, bbm::kErrBusWidth);
        }
    }
    BadBlockMgr::Initialize();
    // The scan would use the array: without it no block could be told bad.
    if (m_special_bbmark == nullptr) ErrorRaise(553, __LINE__, kFile.text, bbm::kErrMarkArrayMemory);
}
