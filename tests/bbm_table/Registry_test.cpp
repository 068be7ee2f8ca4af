// The table schemes in the registry: ids, display names and file names, in the order of
// the registry table; each builds as its own class.
#include <gtest/gtest.h>

#include <vector>

#include "TableTest.h"
#include "support/bbm/RegistryEntries.h"

namespace {

TEST(TableRegistry, ListsTheFiveTableSchemesInTheRegistrysOrder) {
    bbmtest::ExpectRegistryEntries({
        {0xdc, "Generic MPF NFC BBT ECC", "..\\BBMgr_GMPF_NFC_IMX35_BBT"},
        {0xea, "MPF MECC", "..\\BBMgr_MPF_MECC"},
        {0x121, "Generic MPF NFC BBT ECC", "..\\BBMgr_GMPF_Xilinx_ECC_BBT"},
        {0x123, "Generic MPF NFC BBT ECC", "..\\BBMgr_GMPF_MPC8313_ECC_BBT"},
        {0x130, "Generic MPF NFC BBT ECC", "..\\BBMgr_GMPF_BCH24_45_ECC_BBT"},
    });
}

TEST(TableRegistry, EachIdPostsItsBuildLine) {
    struct Case {
        u32 id;
        const char* line_start;
        const char* line_end;
    };
    const Case cases[] = {
        {0xdc, "BBMgr_GMPF_NFC_BBT_ECC was built on ", "    Bbt-P?:0 dbg:1"},
        {0xea, "BBMgr_MPF_MECC was built on ", "    Bbt-P?:0 dbg:0"},
        {0x121, "BBMgr_GMPF_Xilinx_ECC_BBT was built on ", "    Bbt-P?:0 dbg:0"},
        {0x123, "BBMgr_GMPF_MPC8313_ECC_BBT was built on ", "    Bbt-P?:0 dbg:0"},
        {0x130, "BBMgr_GMPF_BCH24_45_ECC_BBT was built on ", "    Bbt-P?:0 dbg:0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        tbt::SchemeGeometry g;
        if (c.id == tbt::kMpc) {
            g.main_words = 512;
            g.spare_words = 16;
        }
        tbt::SchemeJob job(g);
        tbt::Configure(job, tbt::DefaultParts());
        job.host.SetValue("Debug Messages in Eventlog", 0);
        job.Build(c.id);
        std::vector<std::string> lines = tbt::LogWith(job, " was built on ");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind(c.line_start, 0), 0u) << lines[0];
        const std::string end = c.line_end;
        ASSERT_GT(lines[0].size(), end.size());
        EXPECT_EQ(lines[0].substr(lines[0].size() - end.size()), end) << lines[0];
    }
}

}  // namespace
