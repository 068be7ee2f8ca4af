// "Zeltra Navigation Skip": "Skip Bad Blocks" under its own name.
#include "bbm/BBMgr_Skip.h"
#include "bbm/skip/SkipFamily.h"

namespace {
constexpr char kClassName[] = "BBMgr_Zeltra_Nav_Skip";
}

using BBMgr_Zeltra_Nav_Skip = bbm::Named<BBMgr_Skip, kClassName>;

BBM_REGISTER_SCHEME(0x17, "Zeltra Navigation Skip", BBMgr_Zeltra_Nav_Skip);
