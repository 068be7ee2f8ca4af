// "GBBM v2.2 for SMD Image Format": the v2.2 layout, its control pages built once per scan
// (by the scan's notification) and handed out unchanged by every later program and verify
// pass; they stay in the host's work space in between.
#include "bbm/gbbm22/BBMgr_GBBM22_ORBE.h"

namespace {
constexpr bbm::SchemeFileNameText kFile = bbm::SchemeFileName(__FILE__);
const GbbmLayout kLayout8 = BBMgr_GBBM22_ORBE::Layout("BBMgr_GBBM22_SMDImageFormat", kFile, false, false);
const GbbmLayout kLayout16 = BBMgr_GBBM22_ORBE::Layout("BBMgr_GBBM22_SMDImageFormat", kFile, true, false);
}  // namespace

class BBMgr_GBBM22_SMDImageFormat : public BBMgr_GBBM22_ORBE {
public:
    BBMgr_GBBM22_SMDImageFormat(BBM_SCHEME_CTOR_PARAMS) : BBMgr_GBBM22_ORBE(kLayout8, kLayout16, BBM_SCHEME_CTOR_ARGS) {}
};

BBM_REGISTER_SCHEME(0x5f, "GBBM v2.2 for SMD Image Format", BBMgr_GBBM22_SMDImageFormat);
