// "ZEL No Map style" (0x7f) and "ZEL No Map Config style" (0xa9): the boot area from the
// geometry table, the replacements counted down from the area's top, the deselection
// without an apply, and the two bad-block limits.
#include <gtest/gtest.h>

#include "LM_Phapi.h"
#include "bbm/reserved/BBMgr_ZELBootArea.h"
#include "tests/bbm_jrm/JrmTestUtil.h"

using namespace jrmtest;

namespace {

// Runs the two boot-area schemes through the same steps: a SchemeJob is made from a geometry, host
// values are set, Build picks the scheme by id, PowerUp takes the bad blocks, and Phys then tells
// which device block each socket uses for a logical block. Bad blocks are given as one byte per
// device block, in which bit d marks the block bad on DUT d. On the default part the area ends at
// block 511: blocks 0 to 479 are the user's and 480 to 511 are the reserve for replacements.
const u32 kBoth[] = {kZel, kZelConfig};

TEST(Zel, BootAreaFromTheGeometryTable) {
    struct Case {
        u32 main_words, pages;
        u32 blocks;  // logical blocks: A - R
    };
    for (u32 id : kBoth)
        for (Case c : {Case{2048, 64, 480}, Case{512, 32, 992}, Case{4096, 64, 240}}) {
            SCOPED_TRACE(std::to_string(id) + " " + std::to_string(c.main_words));
            SchemeGeometry g = ThisPart();
            g.main_words = c.main_words, g.pages_per_blk = c.pages;
            SchemeJob job(g);
            BadBlockMgr& s = job.Build(id);
            EXPECT_EQ(s.NumBlocksProgGet(), c.blocks);
            EXPECT_EQ(s.NumBlocksReadGet(), c.blocks);
            EXPECT_EQ(s.GetBadBlockMarkOffset(), 0u);
        }
    // The argument caps the logical blocks, so the count is 100 here and not the area's 480.
    SchemeJob few(ThisPart(100));
    EXPECT_EQ(few.Build(kZel).NumBlocksProgGet(), 100u);
}

// Blocks 480-2047 are deselected, one by one, and no apply follows.
TEST(Zel, DeselectsTheBlocksFromTheReservedPartOnWithoutApply) {
    for (u32 id : kBoth) {
        SchemeJob job(ThisPart());
        job.Build(id);
        std::vector<u32> off;
        for (const auto& c : job.host.CallsOf("SectorSelectSet")) {
            EXPECT_EQ(c.a, 1u);
            EXPECT_EQ(c.c, 0u);
            off.push_back(c.b);
        }
        // 2048 - 480 = 1568 calls, one for each block from 480 to 2047.
        ASSERT_EQ(off.size(), 1568u);
        EXPECT_EQ(off.front(), 480u);
        EXPECT_EQ(off.back(), 2047u);
        EXPECT_TRUE(job.host.CallsOf("SectorSelectApply").empty());
    }
}

// W = 1024 has no row: error 40 at construction, and the pool block goes back.
TEST(Zel, AGeometryOutsideTheTableRaisesFortyAtConstruction) {
    const char* files[2] = {"..\\BBMgr_ZEL_No_Map", "..\\BBMgr_ZEL_No_Map_Config"};
    for (int i = 0; i < 2; ++i) {
        SchemeGeometry g = ThisPart();
        g.main_words = 1024;
        SchemeJob job(g);
        ExpectRefused(job, kBoth[i], 40, "Device with these parameters is not found in table", files[i]);
        // Counted while job still exists, so the buffer must have gone back when the construction
        // failed and not when the job is destroyed.
        EXPECT_EQ(LM_Phapi::AlignedBufCount(), 0);
    }
}

// phys pairs a logical block with the device block expected on DUT 2; the other three sockets have
// no bad block and must keep the logical number.
struct MapCase {
    const char* what;
    std::vector<u32> bad;  // on DUT 2
    std::vector<std::pair<u32, u32>> phys;
};

// Bad user blocks are served in ascending order, and a bad reserved block is passed over only when
// the countdown reaches it. With 5, 510 and 511 bad, block 5 gets 509; with 5 and 509 bad it gets
// 511, as 509 is never reached. Bad blocks above 511 use up no replacement.
const MapCase kMaps[] = {
    {"5 6 511", {5, 6, 511}, {{5, 510}, {6, 509}, {4, 4}, {7, 7}, {479, 479}}},
    {"5 510 511", {5, 510, 511}, {{5, 509}}},
    {"5 509", {5, 509}, {{5, 511}}},
    {"blocks above the area", {5, 600, 2047}, {{5, 511}}},
    {"reserved blocks only", {480, 500}, {{0, 0}, {479, 479}}},
    {"five", {0, 1, 2, 3, 479}, {{0, 511}, {1, 510}, {2, 509}, {3, 508}, {479, 507}}},
};

class ZelMap : public ::testing::TestWithParam<MapCase> {};

TEST_P(ZelMap, EachBadUserBlockTakesTheNextUnlistedBlockDownFromTheTop) {
    const MapCase& c = GetParam();
    for (u32 id : kBoth) {
        SCOPED_TRACE(id);
        SchemeJob job(ThisPart());
        job.Build(id);
        std::vector<u8> bad(2048, 0);
        for (u32 b : c.bad) bad[b] |= 0x4;
        // An answer of 1 lets the power-up go on after a mis-compare, so the map can still be
        // checked; a 0 ends it.
        job.host.AnswerMisCompares({1, 1, 1, 1});
        job.PowerUp(bad);
        // Only the case "five" starts its list with block 0, and only there is one failure
        // expected.
        EXPECT_TRUE(Failures(job).size() == (c.bad.size() && c.bad[0] == 0 ? 1u : 0u));
        for (auto [logical, dev] : c.phys) EXPECT_EQ(Phys(job, logical), (std::vector<u32>{logical, logical, dev, logical}));
    }
}

// The test names are made from what, and GoogleTest refuses duplicates, so the texts in kMaps must
// stay distinct.
INSTANTIATE_TEST_SUITE_P(Cases, ZelMap, ::testing::ValuesIn(kMaps), [](const auto& i) { return CaseName(i.param.what); });

// Four sockets with different bad blocks in the boot area, programmed and verified.
TEST(Zel, FourSocketsProgramTheirBlocksWhereTheRulePlacesThem) {
    // Four logical blocks keep the programming short; the replacements still come from 511
    // downwards.
    SchemeJob job(ThisPart(4));
    job.Build(kZel);
    // Block 1 appears twice, for DUT 0 and DUT 3. DUT 1 has 511 bad as well as 2, so its block 2
    // goes to 510.
    job.PowerUp(Bad(2048, {{1, 0x1}, {2, 0x2}, {511, 0x2}, {3, 0x4}, {1, 0x8}, {2, 0x8}}));
    EXPECT_TRUE(Failures(job).empty());
    ASSERT_EQ(job.Program(), 0);
    EXPECT_TRUE(job.Verify().empty());
    EXPECT_EQ(Phys(job, 1), (std::vector<u32>{511, 1, 1, 511}));
    EXPECT_EQ(Phys(job, 2), (std::vector<u32>{2, 510, 2, 510}));
    EXPECT_EQ(Phys(job, 3), (std::vector<u32>{3, 3, 511, 3}));
    EXPECT_EQ(job.Device(3).Page(510, 7), job.ImagePage(2, 7));
    // Logical block 2 went to 510, and the bad blocks 2 and 511 were left unwritten.
    EXPECT_EQ(job.Device(1).WrittenBlocks(), (std::vector<u32>{0, 1, 3, 510}));
}

// 33 listed blocks, 30 of them at 512 or above: too many for the reference, 3 in the boot
// area for the Config style with its default limit R.
TEST(Zel, TheTwoSchemesCountDifferentBlocks) {
    std::vector<u8> bad(2048, 0);
    for (u32 b : {5u, 6u, 7u}) bad[b] = 0x1;
    for (u32 b = 600; b < 630; ++b) bad[b] = 0x1;
    {
        SchemeJob job(ThisPart());
        job.Build(kZel);
        job.PowerUp(bad);
        // The socket number in the text is not the DUT index: DUT 0 appears as SKT4 here, and DUT
        // 2 as SKT2 in the Config limit test.
        EXPECT_EQ(LogLines(job, "Too many"), std::vector<std::string>{"Too many bad blocks in SKT4 (33 bad blks)"});
        EXPECT_EQ(Failures(job), (std::vector<Failure>{{0x1, 0, "value 1"}}));
        // The map is built all the same.
        EXPECT_EQ(Phys(job, 5)[0], 511u);
    }
    SchemeJob job(ThisPart());
    job.Build(kZelConfig);
    job.PowerUp(bad);
    EXPECT_TRUE(Failures(job).empty());
    // Third bad user block after 5 and 6, hence 511, 510, 509; the 30 blocks from 600 on take no
    // replacement.
    EXPECT_EQ(Phys(job, 7)[0], 509u);
}

TEST(Zel, TheConfigLimitFromItsSetting) {
    struct Case {
        long limit;  // -1: absent (R = 32)
        std::vector<u32> bad;
        std::vector<std::string> lines;
    };
    std::vector<u32> boot32;
    for (u32 b = 0; b < 32; ++b) boot32.push_back(10 + b);
    // The limit itself is still allowed: 3 bad blocks pass with a limit of 3 and fail with 2, and
    // 32 pass with the default of 32 and fail with 31.
    const Case cases[] = {
        {2, {3, 4, 5}, {"Too many bad blocks in Boot Storage Area of SKT2 (3 bad blks)"}},
        {3, {3, 4, 5}, {}},
        {-1, boot32, {}},
        {31, boot32, {"Too many bad blocks in Boot Storage Area of SKT2 (32 bad blks)"}},
    };
    for (const Case& c : cases) {
        SchemeJob job(ThisPart());
        if (c.limit >= 0) job.host.SetValue("# of Allowable Bad Blocks in Boot Area", static_cast<u32>(c.limit));
        job.Build(kZelConfig);
        std::vector<u8> bad(2048, 0);
        for (u32 b : c.bad) bad[b] = 0x4;
        job.PowerUp(bad);
        EXPECT_EQ(LogLines(job, "Too many"), c.lines);
        EXPECT_EQ(Failures(job).size(), c.lines.size());
        // Block 3 is moved to 511 even where the limit was exceeded. The lists from boot32 begin
        // at block 10, so there block 3 stays in place.
        EXPECT_EQ(Phys(job, 3)[2], c.bad[0] == 3 ? 511u : 3u);
    }
}

TEST(Zel, AStopAnswerEndsThePowerUp) {
    SchemeJob job(ThisPart());
    // With a limit of 0 the single bad block on DUT 1 is enough to bring up the mis-compare that
    // the 0 below answers.
    job.host.SetValue("# of Allowable Bad Blocks in Boot Area", 0);
    job.Build(kZelConfig);
    job.host.AnswerMisCompares({0});
    ExpectStopped(job, Bad(2048, {{3, 0x2}}));
}

// With more bad user blocks than good reserved blocks the replacement runs below the area.
TEST(Zel, RunningOutOfReplacementsRaisesForty) {
    struct Case {
        u32 user, reserved;  // bad blocks in the user and in the reserved part
        bool raises;
    };
    // The reserve holds 32 blocks. 33 bad user blocks need one more than that; 31 with two bad
    // reserved blocks find only 30; 30 with two bad ones just fit.
    for (Case c : {Case{33, 0, true}, Case{31, 2, true}, Case{30, 2, false}}) {
        SchemeJob job(ThisPart());
        // A limit of 40 lies above the bad-block counts used here, so the limit check stays quiet
        // and the replacement search itself is tested.
        job.host.SetValue("# of Allowable Bad Blocks in Boot Area", 40);
        job.Build(kZelConfig);
        std::vector<u8> bad(2048, 0);
        for (u32 b = 0; b < c.user; ++b) bad[10 + b] = 0x1;
        for (u32 b = 0; b < c.reserved; ++b) bad[511 - b] = 0x1;
        if (!c.raises) {
            job.PowerUp(bad);
            // Blocks 511 and 510 are bad, so user blocks 10 to 39 get 509 down to 480, and the
            // last one takes the lowest reserved block.
            EXPECT_EQ(Phys(job, 39)[0], 480u);
            continue;
        }
        auto e = ExpectHostError([&] { job.PowerUp(bad); });
        EXPECT_EQ(e.code, 40u);
        EXPECT_EQ(e.text, "Too many bad blocks in Device");
        EXPECT_EQ(e.file, "..\\BBMgr_ZEL_No_Map_Config");
    }
}

TEST(Zel, EachIdBuildsItsOwnClassAndDestructorLine) {
    // C++ runs the derived destructor before the base one, so the scheme's own line comes first;
    // the entries follow the order of kBoth.
    const char* lines[2] = {"BBMgrZEL_No_Map: dtor\nBadBlockMgr: dtor\n", "BBMgrZEL_No_Map_Config: dtor\nBadBlockMgr: dtor\n"};
    for (int i = 0; i < 2; ++i) {
        SchemeJob job(ThisPart());
        BadBlockMgr& s = job.Build(kBoth[i]);
        EXPECT_NE(dynamic_cast<BBMgr_ZELBootArea*>(&s), nullptr);
        EXPECT_EQ(DestructorLines(job), lines[i]);
    }
}

}  // namespace
