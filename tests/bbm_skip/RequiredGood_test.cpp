// Skip schemes with a required-good range: a bad block in the range fails its socket when
// the scan reports it and is never listed.
#include <gtest/gtest.h>

#include <map>

#include "tests/bbm_skip/SkipTestUtil.h"

using namespace skiptest;
using testsupport::ExpectHostError;

namespace {

// Builds schemes 0x5e and 0x58 on a simulated host, hands them a bad-block array at power-up and
// checks what happens to a bad block inside the required-good range. Settings and geometry go in
// through Build, the array through PowerUp, and the results come back as MisCompare calls,
// event-log lines, console text and translated blocks. Settings have to be stored before Build,
// since 0x5e reads them there and refuses when one is absent. The later tests cover the special
// mark array and a report made before the set-up.
const u32 kRgb = 0x5e, kDulmarex = 0x58;

// Has to run before Build. For 0x58 the stored values change nothing, as its range stays 0-9.
void RangeSettings(SchemeJob& job, u32 start, u32 num) {
    job.host.SetValue("Required good block area: Start block", start);
    job.host.SetValue("Required good block area: Number of blocks", num);
}

TEST(RequiredGood, BothRefuseAPartWithoutTheLargePageSpareArea) {
    for (u32 id : {kRgb, kDulmarex}) {
        SchemeJob job;  // this part: 224 spare bytes
        // A valid range is stored so that a missing setting cannot cause the refusal: both
        // refusals carry code 553 and differ in their text.
        RangeSettings(job, 0, 1);
        auto e = ExpectHostError([&] { job.Build(id); });
        EXPECT_EQ(e.code, 553u) << IdName(id);
        EXPECT_EQ(e.text, "Only Large page devices supportted by this BBM now");
    }
}

TEST(RequiredGood, TheRangeSettingsAreRequired) {
    struct Case {
        bool start, num;
        const char* text;
    };
    for (Case c : {Case{false, true, "Missed Special Feature 'Required good block area: Start block'"},
                   Case{true, false, "Missed Special Feature 'Required good block area: Number of blocks'"}}) {
        SchemeJob job(Spare64(256, 8, 8));
        if (c.start) job.host.SetValue("Required good block area: Start block", 100);
        if (c.num) job.host.SetValue("Required good block area: Number of blocks", 20);
        auto e = ExpectHostError([&] { job.Build(kRgb); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, c.text);
        EXPECT_EQ(e.file, "..\\BBMgr_Skip_RGB");
    }
}

// ---- the range check at report time

struct RangeCase {
    const char* name;
    u32 id;
    u32 blk;
    bool in_range;
    const char* debug;  // the debug line of a block in the range
};

class RequiredGoodRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RequiredGoodRange, FailsTheSocketForABlockInTheRangeAndListsTheOthers) {
    const RangeCase& c = GetParam();
    SchemeJob job(Spare64(256, 200, 8));
    RangeSettings(job, 100, 20);  // 0x5e's range; Dulmarex keeps 0-9
    job.Build(c.id);
    job.host.SetTakeFailedSocketsOut(false);
    // Mask 0x2 is bit 1, so the block is bad on DUT 1 alone, which is why index 1 is read below.
    job.PowerUp(Bad(256, {{c.blk, 0x2}}));
    if (c.in_range) {
        // The failure carries the address of the block itself: block 110 gives 110 * 4096 + 2048 =
        // 452608, and block 0 gives 2048.
        EXPECT_EQ(Failures(job), (std::vector<Failure>{{0x2, c.blk * 4096 + 2048, "value 0"}}));
        EXPECT_TRUE(Listed(job, 1).empty());
        EXPECT_EQ(Count(Console(), c.debug), 1);
    } else {
        EXPECT_EQ(Listed(job, 1), std::vector<u32>{c.blk});
        EXPECT_EQ(job.Translate(c.blk)[1], c.blk + 1) << "a listed block is stepped over";
    }
    EXPECT_TRUE(LogLines(job, "Block 0").empty()) << "block 0 is never listed in a range from block 0";
}

// Start 100 and count 20 make 119 the last block in the range, so 99 and 120 are the nearest ones
// outside. For 0x58 the edges are 0, 9 and 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, RequiredGoodRange,
    ::testing::Values(
        RangeCase{"RgbInside", kRgb, 110, true,
                  "BBMgr_Skip_RGB::ReportBadBlock() ERROR:  badblk#110 found within the block#100~#119 is not allowed\n"},
        RangeCase{"RgbFirst", kRgb, 100, true,
                  "BBMgr_Skip_RGB::ReportBadBlock() ERROR:  badblk#100 found within the block#100~#119 is not allowed\n"},
        RangeCase{"RgbJustAfter", kRgb, 120, false, ""}, RangeCase{"RgbJustBefore", kRgb, 99, false, ""},
        RangeCase{"DulmarexLast", kDulmarex, 9, true,
                  "BBMgr_Skip_Dulmarex::ReportBadBlock() ERROR:  badblk#9 found within the block#0~#9 is not allowed\n"},
        RangeCase{"DulmarexBlockZero", kDulmarex, 0, true,
                  "BBMgr_Skip_Dulmarex::ReportBadBlock() ERROR:  badblk#0 found within the block#0~#9 is not allowed\n"},
        RangeCase{"DulmarexJustAfter", kDulmarex, 10, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct AnswerCase {
    const char* name;
    std::vector<u8> answers;  // the host's answers to the two failures
    bool stops;
};

class RequiredGoodAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(RequiredGoodAnswer, ABlockInTheRangeOnTwoSocketsFailsBothAndAStopEndsThePowerUp) {
    const AnswerCase& c = GetParam();
    SchemeJob job(Spare64(256, 8, 8));
    job.Build(kDulmarex);
    job.host.AnswerMisCompares(c.answers);
    // 0x5 sets bits 0 and 2, so block 3 is bad on DUT 0 and DUT 2.
    const std::vector<u8> bad = Bad(256, {{3, 0x5}});
    if (c.stops) {
        auto e = ExpectHostError([&] { job.PowerUp(bad); });
        EXPECT_EQ(e.code, 553u);
    } else {
        job.PowerUp(bad);
    }
    // This holds for StopFirst too: after an answer of 0 for DUT 0, the failure of DUT 2 is still
    // put to the host, and the power-up ends after both. The address is 3 * 4096 + 2048 = 14336.
    EXPECT_EQ(Failures(job), (std::vector<Failure>{{0x1, 3 * 4096 + 2048, "value 0"}, {0x4, 3 * 4096 + 2048, "value 0"}}));
}

INSTANTIATE_TEST_SUITE_P(Answers, RequiredGoodAnswer,
                         ::testing::Values(AnswerCase{"GoOn", {1, 1}, false}, AnswerCase{"StopFirst", {0, 1}, true},
                                           AnswerCase{"StopSecond", {1, 0}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RequiredGood, PlacesTheImageOnTheGoodBlocksAsSkipBadBlocks) {
    SchemeGeometry g = Spare64(256, 8, 8);
    SchemeJob job(g);
    RangeSettings(job, 100, 20);
    job.Build(kRgb);
    // Four bad blocks on DUT 3, all below the range 100-119, are skipped without a failure. The
    // eight image blocks therefore take 0, 4 and 6 to 11 there, while DUT 0 keeps 0 to 7.
    job.PowerUp(Bad(256, {{1, 0x8}, {2, 0x8}, {3, 0x8}, {5, 0x8}}));
    ASSERT_EQ(job.Program(), 0);
    EXPECT_EQ(job.Device(3).WrittenBlocks(), (std::vector<u32>{0, 4, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(job.Device(0).WrittenBlocks(), (std::vector<u32>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(job.Verify().empty());
    EXPECT_EQ(job.Read(3), job.Image());
    EXPECT_TRUE(sim::DebugConsole::Get().Contains("RequiredGood Block start=#100, Number of Required good block=#20\n"));
}

TEST(RequiredGood, FoundBlocksAreNotCountedAndTheBaseFailsASocketWithTooMany) {
    // The limit is 2 bad blocks. The four below lie past the range 0-9 of 0x58, so the failure
    // comes from their number and not from the range check.
    SchemeJob job(Spare64(256, 8, 2));
    job.Build(kDulmarex);
    job.host.SetTakeFailedSocketsOut(false);
    job.PowerUp(Bad(256, {{11, 0x1}, {12, 0x1}, {13, 0x1}, {14, 0x1}}));
    // The log numbers sockets backwards, so DUT 0 is Skt4. With a limit of 2 the list stops after
    // the third block and 14 is missing, yet the next line still asks for all 4.
    EXPECT_EQ(LogLines(job, "Skt4 bad blocks="), std::vector<std::string>{"Skt4 bad blocks= < 0> 11, 12, 13,"});
    EXPECT_EQ(LogLines(job, "To many"), std::vector<std::string>{"To many bad blocks on Skt4, need:4 blocks"});
    EXPECT_EQ(Failures(job), (std::vector<Failure>{{0x1, 0, "value 1"}}));
}

// ---- the special mark array: built, but not used by the scan

struct MarkCase {
    const char* name;
    u32 id;
    u8 bus_bits;
    std::map<u32, u16> nonzero;  // entry -> code
};

class RequiredGoodMarks : public ::testing::TestWithParam<MarkCase> {};

TEST_P(RequiredGoodMarks, HoldsTheBusCodesAndTheEndAndIsNotOffered) {
    const MarkCase& c = GetParam();
    SchemeJob job(Spare64(256, 8, 8, c.bus_bits));
    RangeSettings(job, 100, 20);
    BadBlockMgr& s = job.Build(c.id);
    // The flag is 0 although the pointer below is set, so one says nothing about the other.
    EXPECT_EQ(s.HasSpecialBBmark(), 0);
    const u16* marks = s.GetSpecialBBmark();
    ASSERT_NE(marks, nullptr);
    std::map<u32, u16> nonzero;
    for (u32 i = 0; i < 64; ++i)
        if (marks[i] != 0) nonzero[i] = marks[i];
    EXPECT_EQ(nonzero, c.nonzero);

    s.Initialize();  // a second set-up keeps the array
    EXPECT_EQ(s.GetSpecialBBmark(), marks);
}

// On 8 bits 0x5e marks entry 5 with 3, while 0x58 marks 5, 21, 37 and 53, 16 apart, with 4. On 16
// bits both mark entry 0 with 1. The end code 15 sits in the last of the 64 entries.
INSTANTIATE_TEST_SUITE_P(Buses, RequiredGoodMarks,
                         ::testing::Values(MarkCase{"Rgb8", kRgb, 8, {{5, 3}, {63, 15}}},
                                           MarkCase{"Dulmarex8", kDulmarex, 8, {{5, 4}, {21, 4}, {37, 4}, {53, 4}, {63, 15}}},
                                           MarkCase{"Rgb16", kRgb, 16, {{0, 1}, {63, 15}}},
                                           MarkCase{"Dulmarex16", kDulmarex, 16, {{0, 1}, {63, 15}}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RequiredGood, ABusOfNeitherEightNorSixteenBitsStopsTheArrayBuild) {
    SchemeJob job(Spare64(256, 8, 8, 32));
    auto e = ExpectHostError([&] { job.Build(kDulmarex); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, "device data width specified niether 16 nor 8!?");
}

TEST(RequiredGood, WithoutHostMemoryThereIsNoArray) {
    SchemeJob job(Spare64(256, 8, 8));
    // Build still succeeds when host memory runs out and leaves a null pointer, whereas 0x3c and
    // 0x96 refuse the set-up in the same situation.
    job.host.FailAllocationsFrom(1);
    BadBlockMgr& s = job.Build(kDulmarex);
    EXPECT_EQ(s.GetSpecialBBmark(), nullptr);
}

TEST(RequiredGood, AReportBeforeTheSetUpIsRefused) {
    SchemeJob job(Spare64(256, 8, 8));
    // Construct is called directly, without Build, so the scheme id travels through the host
    // settings.
    job.host.SetValue("Bad block handling type", kDulmarex);
    auto params = job.Geometry().Params(&job.host);
    BadBlockMgr* s = BadBlockMgr::Construct(&params, nullptr);
    // Block 3 falls in the range 0-9, but the set-up check comes first and answers with code 32
    // instead of 553.
    auto e = ExpectHostError([&] { s->ReportBadBlock(0x1, 3); });
    EXPECT_EQ(e.code, 32u);
    EXPECT_EQ(e.text, "not intialized");
    s->DeleteObj();
}

}  // namespace
