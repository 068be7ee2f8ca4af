// "NFC MPF": the generic multiple-partition scheme with the NAND flash controller's mark
// positions (spare bytes 0 and 53 on an 8-bit bus) and bad blocks filled with zeros.
#pragma once
#include "bbm/partition/BBMgr_GenericMPF.h"

class BBMgr_NFC_ECC_Multiple_Parition : public BBMgr_GenericMPF {
public:
    BBMgr_NFC_ECC_Multiple_Parition(BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_NFC_ECC_Multiple_Parition() override;
    int FillBadBlocksWithZeros() override { return 1; }
    int HasSpecialBBmark() override { return 1; }
    u16* GetSpecialBBmark() override { return m_nfc_bbmark; }

    static const u32 kEntries = 64;
    u16* m_nfc_bbmark = nullptr;
};
