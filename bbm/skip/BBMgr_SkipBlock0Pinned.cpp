#include "bbm/skip/BBMgr_SkipBlock0Pinned.h"

void BBMgr_SkipBlock0Pinned::BlockNumTranslate(u32 logical, u32 phys[4], u32 start) {
    if (logical != 0) return BBMgr_Skip::BlockNumTranslate(logical, phys, start);
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = 0;
}
