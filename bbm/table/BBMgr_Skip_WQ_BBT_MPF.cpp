// "Skip_WQ_BBT_MPF": the 16 partitions' data ranges, otherwise the table of "Skip_WQ_BBT".
#include "bbm/table/BBMgr_WqBbtTable.h"

namespace {
constexpr PartitionLayout kLayout = WqBbtLayout("..\\BBMgr_Skip_WQ_BBT_MPF", 16, PartitionLayout::kDataRanges);
constexpr BBMgr_WqBbtTable::Config kConfig{"BBMgr_WQ_BBT_MPF", &kLayout, BBMgr_WqBbtTable::kBitmap512, 31,
                                           BBMgr_WqBbtTable::kCheckUnlessHwEcc, 2, false};
}  // namespace

using BBMgr_WQ_BBT_MPF = bbm::Configured<BBMgr_WqBbtTable, kConfig>;

BBM_REGISTER_SCHEME(0xf4, "Skip_WQ_BBT_MPF", BBMgr_WQ_BBT_MPF);
