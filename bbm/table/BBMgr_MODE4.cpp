// "Vandrelon Mode4 style" (0x35): the table text "NAND128MMODE4", an 8-bit count.
#include "bbm/skip/SkipFamily.h"
#include "bbm/table/BBMgr_ModeTable.h"

namespace {
constexpr bbm::SchemeFileNameText kFile = bbm::SchemeFileName(__FILE__);
constexpr BBMgr_ModeTable::Config kConfig{kFile.text, "NAND128MMODE4", 1, 19, BBMgr_ModeTable::Config::kPlusTable};
constexpr char kClassName[] = "BBMgr_MODE4";
}  // namespace

using BBMgr_MODE4 = bbm::Named<bbm::Configured<BBMgr_ModeTable, kConfig>, kClassName>;

BBM_REGISTER_SCHEME(0x35, "Vandrelon Mode4 style", BBMgr_MODE4);
