// "Skip with Specail Bad Block Mark": "Skip Bad Blocks" whose scan compares the spare area
// against a 32-entry special mark array: spare words 0 and 5 and the one at the setting
// "Bad Block Marker Offset" (on a 16-bit bus under the code "Bad Block Mark Masks" picks).
#pragma once
#include "bbm/BBMgr_Skip.h"

class BBMgr_Skip_BBMark : public BBMgr_Skip {
public:
    using BBMgr_Skip::BBMgr_Skip;
    void Initialize() override;
    int HasSpecialBBmark() override { return 1; }
    u16* GetSpecialBBmark() override { return m_special_bbmark; }
    ~BBMgr_Skip_BBMark() override;

    u16* m_special_bbmark = nullptr;

private:
    // The code of the marked positions on this bus (0: none).
    u16 MarkCode(u32 masks) const;
};
