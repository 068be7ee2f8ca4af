// "M6XX UBIFS Style" (0x104): the UBI header block with the blank-block rule: an erased
// page 0 of a UBI data block gets the partition's template; fill ranges end below the image
// end.
#include "bbm/filesystem/BBMgr_UbiEngine.h"
#include "bbm/skip/SkipFamily.h"

namespace {
constexpr BBMgr_UbiEngine::Config kConfig = BlankBlockUbiConfig("..\\BBMgr_M6XX_UBIFS", "BBMgr_M6XX_UBIFS");
}  // namespace

using BBMgr_M6XX_UBIFS = bbm::Configured<BBMgr_UbiEngine, kConfig>;

BBM_REGISTER_SCHEME(0x104, "M6XX UBIFS Style", BBMgr_M6XX_UBIFS);
