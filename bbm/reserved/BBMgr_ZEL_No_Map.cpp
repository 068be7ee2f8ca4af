// "ZEL No Map style": the ZEL boot area; every listed block counts against R.
#include "bbm/reserved/BBMgr_ZELBootArea.h"

namespace {
constexpr BBMgr_ZELBootArea::Config kConfig{"BBMgrZEL_No_Map", bbm::SchemeFileName(__FILE__), false, false,
                                            "Too many bad blocks in SKT%d (%d bad blks)"};
}

using BBMgrZEL_No_Map = bbm::Configured<BBMgr_ZELBootArea, kConfig>;

BBM_REGISTER_SCHEME(0x7f, "ZEL No Map style", BBMgrZEL_No_Map);
