// The control page layout without ARM DSP instances (a job cannot have one: the scheme
// refuses such a partition list, but the page format defines it).
#include "bbm/partition/MixedBootLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(MixedBootLayout, WithoutDspInstancesOnlyTheRawAndRscWordsAreWritten) {
    std::vector<u8> page(2112, 0xFF);
    const u32 raw[4] = {0x01020304, 5, 6, 7};
    u32 rsc[8];
    const u32 info[3] = {8, 9, 10};
    mixedboot::RscRecordSet(rsc, 0xABCDEF, info, mixedboot::Extent{11, 12, 13, 14});
    mixedboot::ControlPageWrite(page.data(), mixedboot::ControlRecords{raw, rsc, 1, nullptr, nullptr, 0});

    std::vector<u8> want(2112, 0xFF);
    const u8 words[] = {4, 3, 2, 1, 5, 0, 0, 0, 6, 0, 0, 0, 7, 0, 0, 0, 1, 0, 0, 0,  // 400-419
                        0xEF, 0xCD, 0xAB, 0, 8, 0, 0, 0, 9, 0, 0, 0, 10, 0, 0, 0,   // 420-435
                        11, 0, 0, 0, 12, 0, 0, 0, 13, 0, 0, 0, 14, 0, 0, 0};         // 436-451
    for (size_t i = 0; i < sizeof words; ++i) want[400 + i] = words[i];
    EXPECT_EQ(page, want);
}

}  // namespace
