// "1000 Logical Block Skip 2.0": zone z holds logical blocks 1000z to 1000z + 999; a zone
// may list as many bad blocks as its reserve holds (24), so no zone spills into the next.
#include "bbm/skip/BBMgr_ZoneSkip.h"

namespace {
constexpr BBMgr_ZoneSkip::Config kConfig{"BBMgr_2_1000_LogBlock_Skip", bbm::SchemeFileName(__FILE__), 0, 24, 0};
}

using BBMgr_2_1000_LogBlock_Skip = bbm::Configured<BBMgr_ZoneSkip, kConfig>;

BBM_REGISTER_SCHEME(0x36, "1000 Logical Block Skip 2.0", BBMgr_2_1000_LogBlock_Skip);
