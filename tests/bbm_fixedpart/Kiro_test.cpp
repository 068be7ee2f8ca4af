// "Kiro MultiPartition": boot code, tokens and OS image partitions at fixed blocks.
#include <gtest/gtest.h>

#include "tests/bbm_fixedpart/FixedPartTest.h"

using namespace fixedtest;
using testsupport::ExpectHostError;

namespace {

const u32 kKiro = 0x5d;

struct KiroSettings {
    u32 boot_max = 4, tokens_max = 5, tokens_start = 20, os_start = 100;
};

void Set(SchemeJob& job, const KiroSettings& k) {
    job.host.SetValue("KMP: BootCode Parition MaxBB", k.boot_max);
    job.host.SetValue("KMP: Tokens Parition MaxBB", k.tokens_max);
    job.host.SetValue("KMP: Tokens Parition Physical Block starts", k.tokens_start);
    job.host.SetValue("KMP: OS Image Parition Physical Block starts", k.os_start);
}

struct KiroJob {
    explicit KiroJob(u32 badMax = 40, KiroSettings k = {}) : job(Tiny(2048, 2048, badMax)) {
        Set(job, k);
        job.Build(kKiro);
    }
    SchemeJob job;
};

TEST(Kiro, ReservesAreDeselectedAndBlocksStayInPlace) {
    KiroJob k;
    SchemeJob& job = k.job;
    job.PowerUp(Bad(2048, {}));
    for (u32 b = 0; b < 130; ++b) {
        const bool reserve = (b >= 16 && b <= 19) || (b >= 95 && b <= 99);
        EXPECT_EQ(job.host.Selected(1, b), !reserve) << b;
        if (!reserve) {
            EXPECT_EQ(job.Translate(b), All(b)) << b;
        }
    }
    EXPECT_EQ(job.Scheme().NumBlocksProgGet(), 2048u - 40 + 9);
    EXPECT_EQ(job.Scheme().NumBlocksReadGet(), 2048u - 40 + 9);
    EXPECT_NE(Console().find("BBMgr_KiroMP: contruct\n"), std::string::npos);
    EXPECT_NE(Console().find("BBMgr_KiroMP::Initialize ()\nBCPMAXBB=#4, TPMAXBB=#5,TPBS=#20,OPBS=#100\n"), std::string::npos);
}

TEST(Kiro, EachPartitionSkipsOnlyItsOwnBadBlocks) {
    struct Case {
        std::vector<std::pair<u32, u8>> bad;
        u32 logical;
        std::vector<u32> phys;
    };
    const Case cases[] = {
        {{{3, 1}}, 2, All(2)},           {{{3, 1}}, 3, On(0, 4, 3)},        {{{3, 1}}, 15, On(0, 16, 15)},
        {{{3, 1}}, 20, All(20)},         {{{21, 2}, {22, 2}}, 20, All(20)}, {{{21, 2}, {22, 2}}, 21, On(1, 23, 21)},
        {{{50, 4}}, 100, All(100)},      {{{100, 8}}, 100, On(3, 101, 100)}, {{{3, 1}, {99, 1}}, 101, All(101)},
    };
    for (const Case& c : cases) {
        KiroJob k;
        k.job.PowerUp(Bad(2048, c.bad));
        EXPECT_EQ(k.job.Translate(c.logical), c.phys) << c.logical;
    }
}

TEST(Kiro, ReserveBlocksGoToTheHighestBlockGoodOnEverySocket) {
    {
        KiroJob k;
        k.job.PowerUp(Bad(2048, {}));
        EXPECT_EQ(k.job.Translate(17), All(2047));
        EXPECT_EQ(k.job.Translate(97), All(2047));
    }
    KiroJob k;
    k.job.PowerUp(Bad(2048, {{2047, 4}}));
    EXPECT_EQ(k.job.Translate(17), All(2046));
}

TEST(Kiro, ReserveWithoutACommonGoodBlockAboveTheDataStops) {
    KiroJob k(9);  // 2048 - 9 + 9: the data reach the device's end
    k.job.PowerUp(Bad(2048, {}));
    auto e = ExpectHostError([&] { k.job.Translate(17); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, "Too many BadBlocks ERROR: Please use another chip to load!");
    EXPECT_EQ(e.file, "..\\BBMgr_Kiro_MultiPartition");
}

TEST(Kiro, TooManyBadBlocksInAPartitionFailTheSocket) {
    struct Case {
        const char* name;
        u32 first, count;  // bad run on DUT 2
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"FiveInBootCode", 1, 5, {"There are too many bad blocks#5 in bootcode partition on DUT2 \n"}},
        {"FourInBootCodeOneAtTokensStart", 16, 5, {}},
        {"SixInTokens", 20, 6, {"There are too many bad blocks#6 in tokens partition on DUT2 \n"}},
        {"OsImageHasNoCount", 100, 30, {}},
    };
    for (const Case& c : cases) {
        KiroJob k;
        std::vector<u8> bad(2048, 0);
        BadRun(bad, c.first, c.count, 4);
        k.job.PowerUp(bad);
        EXPECT_EQ(LogLines(k.job, "There are"), c.lines) << c.name;
        EXPECT_EQ(FailedMasks(k.job), c.lines.empty() ? std::vector<u32>{} : std::vector<u32>{4}) << c.name;
    }
    KiroJob k;
    k.job.host.AnswerMisCompares({0});
    std::vector<u8> bad(2048, 0);
    BadRun(bad, 1, 5, 1);
    auto e = ExpectHostError([&] { k.job.PowerUp(bad); });
    EXPECT_EQ(e.text, "unexpected number or position of bad blocks see eventlog");
}

// Past the device only stops the job on a socket that takes part in it.
TEST(Kiro, BlockPastTheDeviceStopsOnlyForAnActiveSocket) {
    for (bool active : {false, true}) {
        KiroJob k;
        k.job.SetActiveDuts(active ? 0xF : 0x7);
        std::vector<u8> bad(2048, 0);
        BadRun(bad, 2000, 40, 8);
        k.job.PowerUp(bad);
        if (!active) {
            EXPECT_EQ(k.job.Translate(2016)[0], 2016u);
            continue;
        }
        auto e = ExpectHostError([&] { k.job.Translate(2016); });
        EXPECT_EQ(e.code, 40u);
        EXPECT_FALSE(e.has_text);
    }
}

TEST(Kiro, ProgramsEachPartitionOnItsGoodBlocks) {
    SchemeJob job(Tiny(2048, 128, 40));
    Set(job, {});
    job.Build(kKiro);
    job.PowerUp(Bad(2048, {{3, 1}, {21, 2}}));
    EXPECT_EQ(job.Program(), 0);
    EXPECT_EQ(job.Device(0).Page(4, 0), job.ImagePage(3, 0));
    EXPECT_EQ(job.Device(1).Page(22, 0), job.ImagePage(21, 0));
    EXPECT_EQ(job.Device(2).Page(100, 0), job.ImagePage(100, 0));
    for (int k = 0; k < 4; ++k) EXPECT_FALSE(job.Device(k).Written(2047, 0));  // reserves carry no data
    EXPECT_TRUE(job.Verify().empty());
}

TEST(Kiro, RefusesMissingSettingsAndBadLayouts) {
    struct Case {
        const char* name;
        const char* absent;  // null: all present
        KiroSettings k;
        std::string text;
    };
    const Case cases[] = {
        {"NoBootMax", "KMP: BootCode Parition MaxBB", {}, "Missed Special Feature 'KMP: BootCode Parition MaxBB'"},
        {"NoTokensMax", "KMP: Tokens Parition MaxBB", {}, "Missed Special Feature 'KMP: Tokens Parition MaxBB'"},
        {"NoTokensStart", "KMP: Tokens Parition Physical Block starts", {}, "Missed KMP: Tokens Parition Physical Block starts'"},
        {"NoOsStart", "KMP: OS Image Parition Physical Block starts", {}, "Missed KMP: OS Image Parition Physical Block starts'"},
        {"BootReserveAboveTokensStart", nullptr, {4, 5, 3, 100}, "ERROR: m_dwBootCodeMaxBB>m_dwTokensPhyStartBlock"},
        {"TokensReserveFillsTokens", nullptr, {4, 80, 20, 100},
         "ERROR: m_dwTokensMaxBB>=m_dwOSImagePhyStartBlock-m_dwTokensPhyStartBlock"},
        {"OsStartBelowTokensStart", nullptr, {4, 5, 20, 10},
         "ERROR: m_dwTokensMaxBB>=m_dwOSImagePhyStartBlock-m_dwTokensPhyStartBlock"},
    };
    for (const Case& c : cases) {
        SchemeJob job(Tiny(2048, 2048, 40));
        Set(job, c.k);
        if (c.absent != nullptr) job.host.EraseValue(c.absent);
        auto e = ExpectHostError([&] { job.Build(kKiro); });
        EXPECT_EQ(e.code, 553u) << c.name;
        EXPECT_EQ(e.text, c.text) << c.name;
    }
}

}  // namespace
