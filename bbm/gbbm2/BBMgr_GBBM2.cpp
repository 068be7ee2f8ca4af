// "Samsung GBBM2": the GBBM engine with one control block at the device top and two at the
// RBA start; large-page spare types 0-4, 512-word pages on a 16-bit bus without spare bytes.
#include "bbm/gbbm2/BBMgr_GbbmEngine.h"

namespace {
constexpr GbbmLayout kLayout{"BBMgr_GBBM2", bbm::SchemeFileName(__FILE__), 4, GbbmLayout::kSpareErased};
}  // namespace

class BBMgr_GBBM2 : public BBMgr_GbbmEngine {
public:
    BBMgr_GBBM2(BBM_SCHEME_CTOR_PARAMS) : BBMgr_GbbmEngine(kLayout, BBM_SCHEME_CTOR_ARGS) {}
};

BBM_REGISTER_SCHEME(0x21, "Samsung GBBM2", BBMgr_GBBM2);
