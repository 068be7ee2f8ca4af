// "Skip bad blocks MLC5": pages 4-9, 126 and 127 of logical block 0 are not programmed.
#include "bbm/skip/BBMgr_Skip_MLC_Family.h"

namespace {
constexpr BBMgr_Skip_MLC_Family::Config kConfig{"BBMgr_Skip_MLC5", {{4, 6}, {126, 2}}, false};
}

using BBMgr_Skip_MLC5 = bbm::Configured<BBMgr_Skip_MLC_Family, kConfig>;

BBM_REGISTER_SCHEME(0xba, "Skip bad blocks MLC5", BBMgr_Skip_MLC5);
