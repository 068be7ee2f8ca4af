// "Skip_Dulmarex": blocks 0 to 9 must be good; 8-bit mark codes at spare bytes 5, 21, 37
// and 53.
#include "bbm/skip/BBMgr_Skip_RGB_Family.h"

namespace {
constexpr BBMgr_Skip_RGB_Family::Config kConfig{
    "BBMgr_Skip_Dulmarex", bbm::SchemeFileName(__FILE__), false, 0, 10, bbm::kMarkLowByteOr, 5, 16, 4};
}

using BBMgr_Skip_Dulmarex = bbm::Configured<BBMgr_Skip_RGB_Family, kConfig>;

BBM_REGISTER_SCHEME(0x58, "Skip_Dulmarex", BBMgr_Skip_Dulmarex);
