// "Osterwyn Navigation large blocks": "Skip Bad Blocks" whose scan compares the spare area
// against a 64-entry special mark array (spare byte 5 on an 8-bit bus, word 0 on a 16-bit
// bus).
#pragma once
#include "bbm/BBMgr_Skip.h"

class BBMgr_Osterwyn_Nav_Skip : public BBMgr_Skip {
public:
    using BBMgr_Skip::BBMgr_Skip;
    void Initialize() override;
    int HasSpecialBBmark() override { return 1; }
    u16* GetSpecialBBmark() override { return m_special_bbmark; }
    ~BBMgr_Osterwyn_Nav_Skip() override;

    u16* m_special_bbmark = nullptr;
};
