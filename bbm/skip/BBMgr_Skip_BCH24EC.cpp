// "Skip BCH24-EC": "Skip Bad Blocks" under its own name; it writes no code of its own.
#include "bbm/BBMgr_Skip.h"
#include "bbm/skip/SkipFamily.h"

namespace {
constexpr char kClassName[] = "BBMgr_Skip_BCH24EC";
}

using BBMgr_Skip_BCH24EC = bbm::Named<BBMgr_Skip, kClassName>;

BBM_REGISTER_SCHEME(0xfb, "Skip BCH24-EC", BBMgr_Skip_BCH24EC);
