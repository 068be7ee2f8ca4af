// "UBIFS Multiple Partition Style" (0x11a): the UBI header block alone; the templates of the
// UBI partitions are the image's own pages.
#include "bbm/filesystem/BBMgr_UbiEngine.h"
#include "bbm/skip/SkipFamily.h"

namespace {
constexpr BBMgr_UbiEngine::Config kConfig{"..\\BBMgr_UBIFS", "BBMgr_UBIFSMPF"};
}  // namespace

using BBMgr_UBIFSMPF = bbm::Configured<BBMgr_UbiEngine, kConfig>;

BBM_REGISTER_SCHEME(0x11a, "UBIFS Multiple Partition Style", BBMgr_UBIFSMPF);
