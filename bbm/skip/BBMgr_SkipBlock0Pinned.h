// A skip scheme whose logical block 0 stays on device block 0 on every socket, bad or not
// (a boot block the target reads at a fixed place); the other blocks skip as usual, so a
// bad block 0 is stepped over from logical block 1 on.
#pragma once
#include "bbm/BBMgr_Skip.h"

class BBMgr_SkipBlock0Pinned : public BBMgr_Skip {
public:
    using BBMgr_Skip::BBMgr_Skip;
    using BBMgr_Skip::BlockNumTranslate;
    void BlockNumTranslate(u32 logical, u32 phys[4], u32 start) override;
};
