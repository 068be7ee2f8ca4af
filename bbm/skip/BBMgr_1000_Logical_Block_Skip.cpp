// "1000 Logical Block Skip": zone 0 holds logical blocks 0-1000, zone z >= 1 blocks
// 1000z + 1 to 1000z + 1000; a zone may list 22 bad blocks. "Bad Block Marker Offset" 1
// moves the bad-block mark to spare word 53.
#include "bbm/skip/BBMgr_ZoneSkip.h"

namespace {
constexpr BBMgr_ZoneSkip::Config kConfig{"BBMgr_1000_Logical_Block_Skip", bbm::SchemeFileName(__FILE__), 1, 22, 53};
}

using BBMgr_1000_Logical_Block_Skip = bbm::Configured<BBMgr_ZoneSkip, kConfig>;

BBM_REGISTER_SCHEME(0x15, "1000 Logical Block Skip", BBMgr_1000_Logical_Block_Skip);
