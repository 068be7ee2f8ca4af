// "EMP File System for SDKR2A": blocks 0 and 1 must be good; a three-byte special mark.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/os/DebugConsole.h"
#include "support/SimEnv.h"
#include "support/bbm/SchemeJob.h"

using bbmtest::SchemeGeometry;
using bbmtest::SchemeJob;
using testsupport::ExpectHostError;

namespace {

const u32 kId = 0x92;

SchemeGeometry SmallPart() {
    SchemeGeometry g;
    g.dev_blocks = 32;
    g.img_blocks = 4;
    g.blk_bad_max = 4;
    return g;
}

struct Fail {
    u32 mask;
    const char* value;
};

TEST(EmpSdkr2a, BlocksZeroAndOneMustBeGood) {
    struct Case {
        const char* name;
        std::vector<std::pair<u32, u8>> bad;  // block, DUT mask
        std::vector<u8> answers;              // the host's MisCompare answers
        std::vector<std::string> log;
        std::vector<Fail> fails;
        bool stops;
    };
    const Case cases[] = {
        {"block 1 on DUT index 2", {{1, 0x4}}, {}, {"\tIFBS block of DUT3\tis bad\n"}, {{0x4, "value 0"}}, false},
        {"block 0 fails twice", {{0, 0x2}}, {}, {"Block 0 is bad on Skt3", "\tMBBS block of DUT2\tis bad\n"},
         {{0x2, "value 1"}, {0x2, "value 0"}}, false},
        {"stop at the base check", {{0, 0x1}, {1, 0x8}}, {0}, {"Block 0 is bad on Skt4"}, {{0x1, "value 1"}}, true},
        {"stop at MBBS, the walk goes on", {{0, 0x1}, {1, 0x1 | 0x8}}, {1, 0, 1, 1},
         {"Block 0 is bad on Skt4", "\tMBBS block of DUT1\tis bad\n", "\tIFBS block of DUT1\tis bad\n",
          "\tIFBS block of DUT4\tis bad\n"},
         {{0x1, "value 1"}, {0x1, "value 0"}, {0x1, "value 0"}, {0x8, "value 0"}}, true},
        {"other blocks", {{2, 0xF}, {3, 0x1}}, {}, {}, {}, false},
    };
    for (const Case& c : cases) {
        SchemeGeometry g = SmallPart();
        SchemeJob job(g);
        job.Build(kId);
        std::vector<u8> bad(g.dev_blocks, 0);
        for (auto [b, m] : c.bad) bad[b] = m;
        job.host.ClearEventLog();
        job.host.AnswerMisCompares(c.answers);
        if (c.stops) {
            auto e = ExpectHostError([&] { job.PowerUp(bad); });
            EXPECT_EQ(e.text, "unexpected number or position of bad blocks see eventlog") << c.name;
        } else {
            job.PowerUp(bad);
        }
        std::vector<std::string> log;
        for (const std::string& line : job.host.EventLog())
            if (line.rfind("Skt", 0) != 0) log.push_back(line);  // not the bad-block summary
        EXPECT_EQ(log, c.log) << c.name;
        const auto calls = job.host.CallsOf("MisCompare");
        ASSERT_EQ(calls.size(), c.fails.size()) << c.name;
        for (size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].a, 6u);
            EXPECT_EQ(calls[i].b, c.fails[i].mask) << c.name << " " << i;
            EXPECT_EQ(calls[i].c, 0u);
            EXPECT_EQ(calls[i].text, c.fails[i].value) << c.name << " " << i;
        }
    }
}

TEST(EmpSdkr2a, ThreeSpareBytesMarkABlockOnEitherBusWidth) {
    for (u8 bus : {8, 16}) {
        SchemeGeometry g = SmallPart();
        g.bus_bits = bus;
        SchemeJob job(g);
        BadBlockMgr& s = job.Build(kId);
        EXPECT_TRUE(s.HasSpecialBBmark());
        ASSERT_NE(s.GetSpecialBBmark(), nullptr);
        EXPECT_EQ(std::vector<u16>(s.GetSpecialBBmark(), s.GetSpecialBBmark() + 7), (std::vector<u16>{3, 3, 0, 0, 0, 3, 15}));
        job.Destroy();
        EXPECT_EQ(job.host.LiveAllocations(), 0u);
        EXPECT_TRUE(sim::DebugConsole::Get().Contains("BBMgr_EMP_SDKR2A:\tdtor\n"));
    }
}

TEST(EmpSdkr2a, SkipsBadBlocksAndRaisesFortyPastTheDeviceOnAnySocket) {
    SchemeGeometry g = SmallPart();
    g.img_blocks = 28;
    SchemeJob job(g);
    BadBlockMgr& s = job.Build(kId);
    EXPECT_EQ(s.NumBlocksProgGet(), 28u);
    EXPECT_EQ(s.NumBlocksReadGet(), 28u);
    std::vector<u8> bad(g.dev_blocks, 0);
    bad[3] = bad[6] = bad[7] = 0x8;
    bad[10] = 0x2;
    job.PowerUp(bad);
    EXPECT_EQ(job.Translate(5), (std::vector<u32>{5, 5, 5, 8}));
    EXPECT_EQ(job.Translate(27), (std::vector<u32>{27, 28, 27, 30}));
    job.SetActiveDuts(0xD);  // DUT 1 out of the job: still checked
    u32 phys[4] = {};
    auto e = ExpectHostError([&] { s.BlockNumTranslate(31, phys); });
    EXPECT_EQ(e.code, 40u);
    EXPECT_FALSE(e.has_text);
}

TEST(EmpSdkr2a, RefusesOtherBusWidthsAndAMissingMarkArray) {
    {
        SchemeGeometry g = SmallPart();
        g.bus_bits = 32;
        SchemeJob job(g);
        auto e = ExpectHostError([&] { job.Build(kId); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, "device\tdata width specified niether 16\tnor\t8!?");
    }
    SchemeJob job(SmallPart());
    job.host.FailAllocationsFrom(1);
    auto e = ExpectHostError([&] { job.Build(kId); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, "Not Enough Available Memory.");
}

}  // namespace
