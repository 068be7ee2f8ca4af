// "Vandrelon Mode5 style" (0x48): the table text "NAND002GMODE5", a 16-bit count; a smaller
// image carries the table in its own last block.
#include "bbm/skip/SkipFamily.h"
#include "bbm/table/BBMgr_ModeTable.h"

namespace {
constexpr bbm::SchemeFileNameText kFile = bbm::SchemeFileName(__FILE__);
constexpr BBMgr_ModeTable::Config kConfig{kFile.text, "NAND002GMODE5", 2, 20, BBMgr_ModeTable::Config::kTableInLastImage};
constexpr char kClassName[] = "BBMgr_MODE5";
}  // namespace

using BBMgr_MODE5 = bbm::Named<bbm::Configured<BBMgr_ModeTable, kConfig>, kClassName>;

BBM_REGISTER_SCHEME(0x48, "Vandrelon Mode5 style", BBMgr_MODE5);
