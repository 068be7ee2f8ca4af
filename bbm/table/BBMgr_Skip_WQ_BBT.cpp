// "Skip_WQ_BBT": plain skipping, 512 in the header, check values unless "Hardware ECC".
#include "bbm/table/BBMgr_WqBbtTable.h"

namespace {
constexpr PartitionLayout kLayout = WqBbtLayout("..\\BBMgr_Skip_WQ_BBT", 0, PartitionLayout::kOwnSelection);
constexpr BBMgr_WqBbtTable::Config kConfig{"BBMgr_WQ_BBT", &kLayout, BBMgr_WqBbtTable::kBitmap512, 31,
                                           BBMgr_WqBbtTable::kCheckUnlessHwEcc, 2, false};
}  // namespace

using BBMgr_WQ_BBT = bbm::Configured<BBMgr_WqBbtTable, kConfig>;

BBM_REGISTER_SCHEME(0xe3, "Skip_WQ_BBT", BBMgr_WQ_BBT);
