// "Skip bad blocks MLC4": pages 4-9, 126 and 127 of logical block 0 are not programmed.
#include "bbm/skip/BBMgr_Skip_MLC_Family.h"

namespace {
constexpr BBMgr_Skip_MLC_Family::Config kConfig{"BBMgr_Skip_MLC4", {{4, 6}, {126, 2}}, false};
}

using BBMgr_Skip_MLC4 = bbm::Configured<BBMgr_Skip_MLC_Family, kConfig>;

BBM_REGISTER_SCHEME(0xb0, "Skip bad blocks MLC4", BBMgr_Skip_MLC4);
