// "Skip Bad Blocks for MLC": pages 2-5, 126 and 127 of logical block 0 are not programmed.
#include "bbm/skip/BBMgr_Skip_MLC_Family.h"

namespace {
constexpr BBMgr_Skip_MLC_Family::Config kConfig{"BBMgr_Skip_MLC", {{2, 4}, {126, 2}}, false};
}

using BBMgr_Skip_MLC = bbm::Configured<BBMgr_Skip_MLC_Family, kConfig>;

BBM_REGISTER_SCHEME(0x62, "Skip Bad Blocks for MLC", BBMgr_Skip_MLC);
