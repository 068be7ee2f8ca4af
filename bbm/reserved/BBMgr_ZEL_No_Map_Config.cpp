// "ZEL No Map Config style": the ZEL boot area; the listed blocks inside it count against
// "# of Allowable Bad Blocks in Boot Area".
#include "bbm/reserved/BBMgr_ZELBootArea.h"

namespace {
constexpr BBMgr_ZELBootArea::Config kConfig{"BBMgrZEL_No_Map_Config", bbm::SchemeFileName(__FILE__), true, true,
                                            "Too many bad blocks in Boot Storage Area of SKT%d (%d bad blks)"};
}

using BBMgrZEL_No_Map_Config = bbm::Configured<BBMgr_ZELBootArea, kConfig>;

BBM_REGISTER_SCHEME(0xa9, "ZEL No Map Config style", BBMgrZEL_No_Map_Config);
