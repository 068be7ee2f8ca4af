// "Skip bad blocks MLC3": pages of all FFh are not programmed during a program.
#include "bbm/skip/BBMgr_Skip_MLC_Family.h"

namespace {
constexpr BBMgr_Skip_MLC_Family::Config kConfig{"BBMgr_Skip_MLC3", {}, true};
}

using BBMgr_Skip_MLC3 = bbm::Configured<BBMgr_Skip_MLC_Family, kConfig>;

BBM_REGISTER_SCHEME(0x8b, "Skip bad blocks MLC3", BBMgr_Skip_MLC3);
