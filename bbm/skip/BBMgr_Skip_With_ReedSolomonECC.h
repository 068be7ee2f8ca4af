// "Skip With ReedSolomonECC": programs one logical block more than "Skip Bad Blocks", so a
// socket may list one bad block fewer before its last block would leave the device.
#pragma once
#include "bbm/BBMgr_Skip.h"

class BBMgr_Skip_With_ReedSolomonECC : public BBMgr_Skip {
public:
    using BBMgr_Skip::BBMgr_Skip;
    u32 NumBlocksProgGet() override;
    bool BadBlocksReadNotify() override;
    ~BBMgr_Skip_With_ReedSolomonECC() override;
};
