// "NEXOL QZ4715B Ubi Style" (0xfd): the M6XX placement with erase-counter headers in their
// own byte order and BCH-8 sector parity, and each socket's S453 record page in block 0.
#include "bbm/filesystem/BBMgr_UbiEngine.h"
#include "bbm/skip/SkipFamily.h"

namespace {
constexpr BBMgr_UbiEngine::Config kConfig = [] {
    BBMgr_UbiEngine::Config c = BlankBlockUbiConfig("..\\BBMgr_QZ4710B_MICRON_UBI", "BBMgr_QZ4715B_MICRON_UBI");
    c.templates = BBMgr_UbiEngine::Config::kStandardHeaders;
    c.record_block = true;
    return c;
}();
}  // namespace

using BBMgr_QZ4715B_MICRON_UBI = bbm::Configured<BBMgr_UbiEngine, kConfig>;

BBM_REGISTER_SCHEME_FN_AT(0xfd, "NEXOL QZ4715B Ubi Style", (&BadBlockMgr::ConstructScheme<BBMgr_QZ4715B_MICRON_UBI, 0>),
                          "BBMgr_QZ4710B_MICRON_UBI.cpp");
