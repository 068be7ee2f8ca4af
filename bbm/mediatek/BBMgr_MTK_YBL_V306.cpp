#include "bbm/mediatek/BBMgr_MTK_YBL_V306.h"

#include <cstring>

#include "bbm/BBSchemeGlue.h"

BBM_REGISTER_SCHEME(0xb9, "MTK YBL/RV4/DN7 Style V306", BBMgr_MTK_YBL_V306);

BBMgr_MTK_YBL_V306::BBMgr_MTK_YBL_V306(BBM_SCHEME_CTOR_PARAMS)
    : BBMgr_MTK_YBL(BBM_SCHEME_CTOR_ARGS, "BBMgr_MTK_YBL_V306", true) {}

void BBMgr_MTK_YBL_V306::NewDevicesNotify() {
    BBMgr_MTK_YBL::NewDevicesNotify();
    if (!Fmd5()) return;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (m_remap[s] == nullptr) continue;
        std::memset(m_remap[s], 0xFF, (m_blk_bad_max + 1) * sizeof(mtk::RemapRecord));
        m_remap_count[s] = 0;
    }
}
