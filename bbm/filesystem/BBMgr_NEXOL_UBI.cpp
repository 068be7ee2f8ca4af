// "NEXOL UBI Style" (0xfa): the M6XX placement with erase-counter headers built for each UBI
// partition (words byte-reversed on flash, BCH-4 parity in the spare area).
#include "bbm/filesystem/BBMgr_UbiEngine.h"
#include "bbm/skip/SkipFamily.h"

namespace {
constexpr BBMgr_UbiEngine::Config kConfig = [] {
    BBMgr_UbiEngine::Config c = BlankBlockUbiConfig("..\\BBMgr_NEXOL_UBI", "BBMgr_NEXOLUBI");
    c.templates = BBMgr_UbiEngine::Config::kReversedHeaders;
    return c;
}();
}  // namespace

using BBMgr_NEXOLUBI = bbm::Configured<BBMgr_UbiEngine, kConfig>;

BBM_REGISTER_SCHEME(0xfa, "NEXOL UBI Style", BBMgr_NEXOLUBI);
