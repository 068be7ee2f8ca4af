// The five i.MX table schemes in the registry, and the class each builds.
#include <gtest/gtest.h>

#include "ImxTest.h"
#include "support/bbm/RegistryEntries.h"

namespace {

// Pins the id, display name and file name of each scheme, listed by ascending id, then builds
// every one of them and compares the style it reports.
TEST(ImxTableRegistry, ListsTheFiveSchemesInTheRegistrysOrder) {
    bbmtest::ExpectRegistryEntries({
        {0xa0, "Multi-Partition w NFC an BBT", "..\\BBMgr_NFC_GMPF_LinBBT"},
        {0xad, "Generic MPF NFC_IMX_ECC & BBT", "..\\BBMgr_GMPF_NFC_IMX_ECC_BBT"},
        {0xb8, "Multiple Partition Uboot", "..\\BBMgr_MPF_Uboot"},
        {0xfc, "Generic MPF NFC IMX25 BBT", "..\\BBMgr_GMPF_NFC_IMX25_BBT"},
        {0x10e, "Generic MPF IMX27 BBT", "..\\BBMgr_GMPF_NFC_IMX27_BBT"},
    });
}

TEST(ImxTableRegistry, EachBuildsWithItsStyle) {
    struct Case {
        u32 id;
        int style;
        std::vector<imxt::Part> parts;
    };
    // Each layout has to pass its own scheme's checks, or Build throws before the style is read:
    // 0xfc ends at 2047, 0x10e stops at 2043 to leave four blocks free, and 0xad's length of 1048
    // fills 1000 to 2047.
    const Case cases[] = {
        {imxt::kLinBbt, 0, {{0, 999, 990}, {2000, 2047, 40}}},
        {imxt::kImxEcc, 2, {{0, 999, 990}, {1000, 2047, 1048}}},
        {imxt::kUboot, 1, {{0, 999, 990}}},
        {imxt::kImx25, 2, {{0, 999, 990}, {2040, 2047, 4}}},
        {imxt::kImx27, 2, {{0, 999, 990}, {1000, 2043, 40}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        imxt::SchemeJob job(imxt::Pages2112());
        parttest::SetPartitions(job.host, c.parts, 16);
        job.host.SetValue("bad block detection", 1);
        EXPECT_EQ(job.Build(c.id).BB_QueryStyle(), c.style);
    }
}

}  // namespace
