// "SKIP OMAP4KB3300": block 0 pinned to device block 0; a bad block 0 fails its socket.
#include "bbm/skip/BBMgr_SkipBlock0Pinned.h"
#include "bbm/skip/SkipFamily.h"

namespace {
constexpr char kClassName[] = "BBMgr_SKIP_OMAP4KB3300";
}

using BBMgr_SKIP_OMAP4KB3300 = bbm::Named<BBMgr_SkipBlock0Pinned, kClassName>;

BBM_REGISTER_SCHEME(0xe4, "SKIP OMAP4KB3300", BBMgr_SKIP_OMAP4KB3300);
