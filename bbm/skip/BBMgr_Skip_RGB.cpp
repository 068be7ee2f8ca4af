// "Skip with Required Good Blocks": the required-good range comes from the two
// required-good-area settings; 8-bit mark code at spare byte 5.
#include "bbm/skip/BBMgr_Skip_RGB_Family.h"

namespace {
constexpr BBMgr_Skip_RGB_Family::Config kConfig{
    "BBMgr_Skip_RGB", bbm::SchemeFileName(__FILE__), true, 0, 0, bbm::kMarkLowByteAnd, 5, 0, 1};
}

using BBMgr_Skip_RGB = bbm::Configured<BBMgr_Skip_RGB_Family, kConfig>;

BBM_REGISTER_SCHEME(0x5e, "Skip with Required Good Blocks", BBMgr_Skip_RGB);
