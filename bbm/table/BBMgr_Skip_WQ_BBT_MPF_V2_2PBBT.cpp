// "Skip WQ BBT MPF V2 2PBBT": "Skip WQ BBT MPF V2" with the table in pages 0-1 only.
#include "bbm/table/BBMgr_WqBbtTable.h"

namespace {
constexpr PartitionLayout kLayout = WqBbtLayout("..\\BBMgr_Skip_WQ_BBT_MPF_V2_2PBBT", 16, PartitionLayout::kGapRule);
constexpr BBMgr_WqBbtTable::Config kConfig{"BBMgr_Skip_WQ_BBT_MPF_V2_2PBBT", &kLayout,
                                           BBMgr_WqBbtTable::kBitmapQuarterN, 64, BBMgr_WqBbtTable::kBchAlways, 2,
                                           true};
}  // namespace

using BBMgr_Skip_WQ_BBT_MPF_V2_2PBBT = bbm::Configured<BBMgr_WqBbtTable, kConfig>;

BBM_REGISTER_SCHEME(0x12f, "Skip WQ BBT MPF V2 2PBBT", BBMgr_Skip_WQ_BBT_MPF_V2_2PBBT);
