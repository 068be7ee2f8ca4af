/*
 * Builds the flash controller's mark array once, in the constructor, and hands it out through the
 * special-mark queries until the destructor frees it.
 */
#include "bbm/partition/BBMgr_NFC_ECC_Multiple_Parition.h"

#include <new>

BBM_REGISTER_SCHEME(0x81, "NFC MPF", BBMgr_NFC_ECC_Multiple_Parition);

namespace {

const char* const kFile = "..\\BBMgr_NFC_ECC_Multiple_Parition";

// An 8-bit bus gets code 3 at entries 0 and 53, then 15 at 54; the third position is unused
// because count is 2.
constexpr PartitionLayout::FixedMarks kNfcMarks[2] = {
    {2, {0, 53, 0}, 54},  // 8-bit bus
    {2, {0, 5, 0}, 6},    // 16-bit bus
};

}  // namespace

BBMgr_NFC_ECC_Multiple_Parition::BBMgr_NFC_ECC_Multiple_Parition(BBM_SCHEME_CTOR_PARAMS)
    : BBMgr_GenericMPF(BBM_SCHEME_CTOR_ARGS) {
    if (m_dev_word_size != 1 && m_dev_word_size != 2)
        ErrorRaise(553, __LINE__, kFile, "device data width specified niether 16 nor 8!?");
    m_nfc_bbmark = new (std::nothrow) u16[kEntries];
    if (m_nfc_bbmark == nullptr) ErrorRaise(553, __LINE__, kFile, "Malloc is not successful.");
    PartitionFixedMarksFill(kNfcMarks, m_dev_word_size, m_nfc_bbmark, kEntries);
}

BBMgr_NFC_ECC_Multiple_Parition::~BBMgr_NFC_ECC_Multiple_Parition() {
    delete[] m_nfc_bbmark;
    m_nfc_bbmark = nullptr;
}
