// "Skip With Monahans ECC": "Skip Bad Blocks" under its own name; it writes no code of its own.
#include "bbm/BBMgr_Skip.h"
#include "bbm/skip/SkipFamily.h"

namespace {
constexpr char kClassName[] = "BBMgr_Skip_Monahans_ECC";
}

using BBMgr_Skip_Monahans_ECC = bbm::Named<BBMgr_Skip, kClassName>;

BBM_REGISTER_SCHEME(0xc0, "Skip With Monahans ECC", BBMgr_Skip_Monahans_ECC);
