// "Skip with Check image ECC": block 0 pinned to device block 0, which may be bad; a bad
// block 0 fails no socket. Erase goes through the translation, so block 0 is erased too.
#pragma once
#include "bbm/skip/BBMgr_SkipBlock0Pinned.h"

class BBMgr_Skip_with_Check_image_ECC : public BBMgr_SkipBlock0Pinned {
public:
    using BBMgr_SkipBlock0Pinned::BBMgr_SkipBlock0Pinned;
    bool BadBlocksReadNotify() override;
    int NeedBBMStyleErase() override { return 1; }
    ~BBMgr_Skip_with_Check_image_ECC() override;
};
