// "Skip WQ BBT MPF V2": gap rule, N / 4 in the header, BCH pages written twice per table
// block (pages 0-1 and 2-3), the table read back.
#include "bbm/table/BBMgr_WqBbtTable.h"

namespace {
constexpr PartitionLayout kLayout = WqBbtLayout("..\\BBMgr_Skip_WQ_BBT_MPF_V2", 16, PartitionLayout::kGapRule);
constexpr BBMgr_WqBbtTable::Config kConfig{"BBMgr_Skip_WQ_BBT_MPF_V2", &kLayout, BBMgr_WqBbtTable::kBitmapQuarterN, 64,
                                           BBMgr_WqBbtTable::kBchAlways, 4, true};
}  // namespace

using BBMgr_Skip_WQ_BBT_MPF_V2 = bbm::Configured<BBMgr_WqBbtTable, kConfig>;

BBM_REGISTER_SCHEME(0x110, "Skip WQ BBT MPF V2", BBMgr_Skip_WQ_BBT_MPF_V2);
