// Zone skip schemes: 1024-block zones with a fixed share of logical blocks, bad blocks
// counted from the zone's first block, and a per-zone limit.
#include <gtest/gtest.h>

#include <set>

#include "tests/bbm_skip/SkipTestUtil.h"

using namespace skiptest;
using testsupport::ExpectHostError;

namespace {

// Exercises schemes 0x15 and 0x36, which split the device into zones of 1024 blocks and skip bad
// blocks inside a zone without moving the next one. The tests build a two-zone device, mark bad
// blocks at power-up and read the result through Translate, the event log and the MisCompare
// calls. A zone with more bad blocks than its limit fails the socket, and its list is cut so that
// its logical blocks stay inside it. Full jobs with Program, Verify and Read confirm that the data
// follows the translation.
const u32 k1000 = 0x15, k1000v2 = 0x36;

// The device limit of 40 bad blocks lies above the zone limits of 22 and 24, so a run of 30 in one
// zone trips the zone check alone. The default image is larger than the logical blocks of both
// zones together.
SchemeGeometry TwoZones(u32 img = 2048) { return Tiny(2048, img, 40); }

struct Place {
    u32 id, logical, phys;
};

class ZonePlacement : public ::testing::TestWithParam<Place> {};

TEST_P(ZonePlacement, PutsALogicalBlockInItsZoneWithoutBadBlocks) {
    const Place& c = GetParam();
    SchemeJob job(TwoZones());
    job.Build(c.id);
    job.PowerUp(Bad(2048, {}));
    EXPECT_EQ(job.Translate(c.logical), (std::vector<u32>(4, c.phys)));
}

// With 0x15 zone 0 holds logical 0 to 1000, so 1001 opens zone 1 at block 1024 and 2000 lands on
// 1024 + 999 = 2023. With 0x36 both zones hold 1000, so logical 1000 already opens zone 1.
INSTANTIATE_TEST_SUITE_P(Blocks, ZonePlacement,
                         ::testing::Values(Place{k1000, 0, 0}, Place{k1000, 1000, 1000}, Place{k1000, 1001, 1024},
                                           Place{k1000, 2000, 2023}, Place{k1000v2, 0, 0}, Place{k1000v2, 999, 999},
                                           Place{k1000v2, 1000, 1024}, Place{k1000v2, 1999, 2023}),
                         [](const auto& info) { return IdName(info.param.id) + "_" + std::to_string(info.param.logical); });

TEST(Zones, CountTheBlocksOfTheirShares) {
    struct Case {
        u32 id, img, prog;
    };
    // An image of 2048 is cut to 1001 + 1000 = 2001 for 0x15 and to 2000 for 0x36, while a smaller
    // image of 1500 keeps its own count.
    for (Case c : {Case{k1000, 2048, 2001}, Case{k1000, 1500, 1500}, Case{k1000v2, 2048, 2000}, Case{k1000v2, 2000, 2000}}) {
        SchemeJob job(TwoZones(c.img));
        BadBlockMgr& s = job.Build(c.id);
        EXPECT_EQ(s.NumBlocksProgGet(), c.prog) << IdName(c.id) << " " << c.img;
        EXPECT_EQ(s.NumBlocksReadGet(), c.prog);
    }
}

TEST(Zones, BadBlocksOfOneZoneNeverMoveTheNext) {
    for (u32 id : {k1000, k1000v2}) {
        SchemeJob job(TwoZones());
        job.Build(id);
        job.PowerUp(Bad(2048, {{5, 0x1}, {6, 0x1}, {1024, 0x1}, {1025, 0x1}}));
        const u32 first = id == k1000 ? 1001 : 1000;  // zone 1's first logical block
        // Zone 1 counts its own two bad blocks alone: 1024 + 2 = 1026 on DUT 0. Blocks 5 and 6 of
        // zone 0 add nothing.
        EXPECT_EQ(job.Translate(first), (std::vector<u32>{1026, 1024, 1024, 1024})) << IdName(id);
        EXPECT_EQ(job.Translate(first - 1)[0], first - 1 + 2) << "zone 0's last block steps over 5 and 6";
    }
}

// ---- the per-zone limit

struct LimitCase {
    const char* name;
    u32 id;
    // Counted from 0 and used as a bit position in the mask, while the expected line prints it
    // counted from 1.
    int dut;
    u32 zone, count;   // bad blocks in the zone, from its first block + 10
    const char* line;  // the zone line, or null: the socket passes
};

class ZoneLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(ZoneLimit, FailsASocketWhoseZoneListsMoreThanItsLimitAndKeepsItsBlocksInTheirZones) {
    const LimitCase& c = GetParam();
    SchemeGeometry g = TwoZones();
    SchemeJob job(g);
    job.Build(c.id);
    std::vector<u8> bad(2048, 0);
    // The run starts at zone * 1024 + 10, which is 1034 for zone 1, so block 0 stays good and the
    // run of at most 30 stays inside its zone.
    BadRun(bad, c.zone * 1024 + 10, c.count, static_cast<u8>(1u << c.dut));
    job.PowerUp(bad);
    if (c.line != nullptr) {
        EXPECT_EQ(LogLines(job, "Too many"), std::vector<std::string>{c.line});
        EXPECT_EQ(Failures(job), (std::vector<Failure>{{1u << c.dut, 0, "value 1"}}));
    } else {
        EXPECT_TRUE(LogLines(job, "Too many").empty());
        EXPECT_TRUE(Failures(job).empty());
    }
    // Every logical block of the failed socket still lies inside its own zone.
    const u32 e = c.id == k1000 ? 1 : 0;
    // The last logical block of a zone is pushed furthest: it is 1000 or 2000 for 0x15 and 999 or
    // 1999 for 0x36.
    const u32 last_of_zone = c.zone == 0 ? 999 + e : 1999 + e;
    EXPECT_LT(job.Translate(last_of_zone)[static_cast<size_t>(c.dut)], (c.zone + 1) * 1024);
    // No two logical blocks share a device block on the socket.
    std::set<u32> used;
    for (u32 l = 0; l < job.Scheme().NumBlocksProgGet(); ++l)
        ASSERT_TRUE(used.insert(job.Translate(l)[static_cast<size_t>(c.dut)]).second) << "logical " << l;
    ASSERT_EQ(job.Program(), 0);
    EXPECT_TRUE(job.Verify().empty());
}

// The rows sit on both sides of the limits: 0x15 passes with 22 and fails with 23, and 0x36 passes
// with 24 and fails with 25. Runs of 30 go well past both.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZoneLimit,
    ::testing::Values(LimitCase{"Zone1Holds22", k1000, 0, 1, 22, nullptr},
                      LimitCase{"Zone1Fails23", k1000, 0, 1, 23, "Too many bad blocks in DUT1 (Zone 1: 23 blks)"},
                      LimitCase{"Zone0Fails23", k1000, 2, 0, 23, "Too many bad blocks in DUT3 (Zone 0: 23 blks)"},
                      LimitCase{"Zone1Fails30", k1000, 3, 1, 30, "Too many bad blocks in DUT4 (Zone 1: 30 blks)"},
                      LimitCase{"V2Zone0Holds24", k1000v2, 1, 0, 24, nullptr},
                      LimitCase{"V2Zone0Fails25", k1000v2, 1, 0, 25, "Too many bad blocks in DUT2 (Zone 0: 25 blks)"},
                      LimitCase{"V2Zone0Fails30", k1000v2, 0, 0, 30, "Too many bad blocks in DUT1 (Zone 0: 30 blks)"},
                      LimitCase{"V2Zone1Fails30", k1000v2, 0, 1, 30, "Too many bad blocks in DUT1 (Zone 1: 30 blks)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Zones, AFullZoneNoLongerSharesItsBlocksWithTheNextZone) {
    SchemeJob job(TwoZones());
    job.Build(k1000v2);
    std::vector<u8> bad(2048, 0);
    BadRun(bad, 10, 30, 0x1);  // zone 0 of DUT 0: more than its 24 reserve blocks
    job.PowerUp(bad);
    EXPECT_EQ(Failures(job).size(), 1u);
    EXPECT_EQ(Listed(job, 0).size(), 24u) << "the zone keeps as many as its reserve";
    // With 24 blocks kept, logical 999 lands on 999 + 24 = 1023, the last block of zone 0. One
    // more would reach block 1024, which logical 1000 uses.
    EXPECT_LT(job.Translate(999)[0], 1024u);
    EXPECT_EQ(job.Translate(1000)[0], 1024u);
}

TEST(Zones, OnlyTheFirstOverfullZoneIsReportedButEveryZoneIsClipped) {
    // The two runs make 53 bad blocks on one socket, so the device limit is raised to 60 to keep
    // that check from failing first.
    SchemeJob job(Tiny(2048, 2048, 60));
    job.Build(k1000);
    std::vector<u8> bad(2048, 0);
    BadRun(bad, 100, 23, 0x2);
    BadRun(bad, 1100, 30, 0x2);
    job.PowerUp(bad);
    EXPECT_EQ(LogLines(job, "Too many"), std::vector<std::string>{"Too many bad blocks in DUT2 (Zone 0: 23 blks)"});
    // Both zones are cut to 22, which makes 44, although the log names zone 0 alone.
    EXPECT_EQ(Listed(job, 1).size(), 44u);
    EXPECT_EQ(job.Translate(2000)[1], 2023u + 22);
}

TEST(Zones, TheBaseChecksComeFirstAndAStopEndsThePowerUp) {
    SchemeJob job(TwoZones());
    job.Build(k1000);
    job.host.SetTakeFailedSocketsOut(false);
    std::vector<u8> bad = Bad(2048, {{0, 0x4}});
    BadRun(bad, 1030, 23, 0x4);
    job.PowerUp(bad);
    EXPECT_EQ(LogLines(job, "Block 0"), std::vector<std::string>{"Block 0 is bad on Skt2"});
    // The same socket appears under two numbers: mask 0x4 is Skt2 in the block 0 line, which
    // counts backwards, and DUT3 here, which counts up from 1.
    EXPECT_EQ(LogLines(job, "Too many"), std::vector<std::string>{"Too many bad blocks in DUT3 (Zone 1: 23 blks)"});

    // The first failure is answered with go on and the second with stop, so the power-up ends at
    // the second.
    job.host.AnswerMisCompares({1, 0});
    auto e = ExpectHostError([&] { job.PowerUp(bad); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, "unexpected number or position of bad blocks see eventlog");
}

TEST(Zones, ADeviceOfLessThanOneZoneIsRefused) {
    for (u32 id : {k1000, k1000v2}) {
        // One block short of a full zone, the nearest size that has to be refused.
        SchemeJob job(Tiny(1023, 8, 4));
        auto e = ExpectHostError([&] { job.Build(id); });
        EXPECT_EQ(e.code, 553u) << IdName(id);
        EXPECT_EQ(e.text, "Device does not contain the correct number of blocks for this method");
    }
}

TEST(Zones, TheFirstMovesTheMarkOnLargePagesWhenAsked) {
    struct Case {
        u32 id, main_words, setting;
        u32 offset;  // ~0u: refused
    };
    // With 0x15, setting 1 moves the mark to 53 on 2048-word pages and is refused on 512-word
    // pages, while setting 2 leaves the offset at 0. With 0x36, setting 1 has no effect.
    for (Case c : {Case{k1000, 2048, 1, 53}, Case{k1000, 2048, 2, 0}, Case{k1000, 512, 1, ~0u}, Case{k1000v2, 2048, 1, 0}}) {
        SchemeGeometry g = TwoZones(8);
        g.main_words = c.main_words;
        SchemeJob job(g);
        job.host.SetValue("Bad Block Marker Offset", c.setting);
        if (c.offset == ~0u) {
            auto e = ExpectHostError([&] { job.Build(c.id); });
            EXPECT_EQ(e.code, 553u);
            EXPECT_EQ(e.text, "Invalid setting for \"BB Marker Offset\"");
            EXPECT_EQ(e.file, "..\\BBMgr_1000_Logical_Block_Skip");
        } else {
            EXPECT_EQ(job.Build(c.id).GetBadBlockMarkOffset(), c.offset) << IdName(c.id) << " " << c.setting;
        }
    }
}

// Four sockets with bad blocks in both zones: each reads back the image.
TEST(Zones, AJobOnFourSocketsReadsBackTheImageFromEachSocket) {
    for (u32 id : {k1000, k1000v2}) {
        SchemeGeometry g = TwoZones(2001);
        SchemeJob job(g);
        job.Build(id);
        std::vector<u8> bad = Bad(2048, {{3, 0x1}, {1000, 0x2}, {1023, 0x2}, {1024, 0x4}, {2047, 0x8}, {1500, 0xF}});
        // Twenty bad blocks in zone 0 stay below the limit of 22, and the two in zone 1 of DUT 3
        // are counted apart, so no socket fails.
        BadRun(bad, 700, 20, 0x8);
        job.PowerUp(bad);
        ASSERT_TRUE(Failures(job).empty());
        ASSERT_EQ(job.Program(), 0);
        EXPECT_TRUE(job.Verify().empty()) << IdName(id);
        // The image has 2001 blocks but 0x36 handles 2000, so the comparison below covers the
        // blocks that the scheme itself counts.
        const u32 n = job.Scheme().NumBlocksReadGet();
        for (int k = 0; k < 4; ++k) {
            const std::vector<u8> read = job.Read(k);
            EXPECT_TRUE(std::equal(read.begin(), read.begin() + static_cast<long>(n * g.BlockBytes()), job.Image().begin()))
                << IdName(id) << " DUT " << k;
            // Looks at page 0 alone, which is the whole block here because the geometry has one
            // page per block.
            for (u32 b = 0; b < 2048; ++b)
                EXPECT_FALSE((bad[b] & (1u << k)) && job.Device(k).Written(b, 0)) << "bad block " << b << " written";
        }
    }
}

}  // namespace
