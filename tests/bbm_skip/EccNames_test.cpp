// Skip schemes with ECC names: plain skip placement, block 0 pinned for two of them, one
// block more for the Reed-Solomon one. None writes a code of its own.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/bbm_skip/SkipTestUtil.h"

using namespace skiptest;
using testsupport::ExpectHostError;

namespace {

struct Member {
    u32 id;
    bool pinned;        // logical block 0 stays on block 0
    bool block0_fails;  // a bad block 0 fails the socket
    u32 prog_blocks;    // of a 2048-block image on 2048 blocks, 40 bad allowed
    bool scheme_erase;  // erase goes through the translation
};

class EccNamed : public ::testing::TestWithParam<Member> {};

TEST_P(EccNamed, PlacesBlockZeroCountsAndChecksAsItsRowSays) {
    const Member& m = GetParam();
    SchemeGeometry g = Tiny(2048, 2048, 40);
    SchemeJob job(g);
    BadBlockMgr& s = job.Build(m.id);
    EXPECT_EQ(s.NumBlocksProgGet(), m.prog_blocks);
    EXPECT_EQ(s.NumBlocksReadGet(), m.prog_blocks);
    EXPECT_EQ(s.NeedBBMStyleErase() != 0, m.scheme_erase);

    job.PowerUp(Bad(g.dev_blocks, {{0, 0x2}}));  // DUT 1: block 0 bad, block 1 good
    EXPECT_EQ(job.Translate(0), (std::vector<u32>{0, m.pinned ? 0u : 1u, 0, 0}));
    EXPECT_EQ(job.Translate(1), (std::vector<u32>{1, 2, 1, 1}));
    if (m.block0_fails) {
        EXPECT_EQ(LogLines(job, "Block 0"), std::vector<std::string>{"Block 0 is bad on Skt3"});
        EXPECT_EQ(Failures(job), (std::vector<Failure>{{0x2, 0, "value 1"}}));
    } else {
        EXPECT_TRUE(Failures(job).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Ids, EccNamed,
                         ::testing::Values(Member{0xfe, true, false, 2008, true}, Member{0xe4, true, true, 2008, false},
                                           Member{0xf2, false, true, 2009, false}, Member{0xc0, false, true, 2008, false},
                                           Member{0xfb, false, true, 2008, false}, Member{0x116, false, true, 2008, false},
                                           Member{0x12b, false, true, 2008, false}),
                         [](const auto& info) { return IdName(info.param.id); });

// ---- "Skip with Check image ECC": its own bad-block check

struct CheckImageCase {
    const char* name;
    u32 req_start, req_num;
    std::vector<std::pair<u32, u8>> bad;
    std::vector<std::string> texts;
    std::vector<u32> failed_masks;
};

class CheckImageEcc : public ::testing::TestWithParam<CheckImageCase> {};

TEST_P(CheckImageEcc, TakesNoBlockZeroForAFailureNorForTheRequiredGoodArea) {
    const CheckImageCase& c = GetParam();
    SchemeJob job(Tiny(64, 8, 4));
    job.host.SetTakeFailedSocketsOut(false);
    if (c.req_num != 0) {
        job.host.SetValue("Required good block area: Start block", c.req_start);
        job.host.SetValue("Required good block area: Number of blocks", c.req_num);
    }
    job.Build(0xfe);
    job.PowerUp(Bad(64, c.bad));
    std::vector<std::string> texts = LogLines(job, "To many");
    for (const auto& l : LogLines(job, "Bad block in")) texts.push_back(l);
    for (const auto& l : LogLines(job, "Block 0")) texts.push_back(l);
    EXPECT_EQ(texts, c.texts);
    std::vector<u32> masks;
    for (const Failure& f : Failures(job)) masks.push_back(f.mask);
    EXPECT_EQ(masks, c.failed_masks);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CheckImageEcc,
    ::testing::Values(CheckImageCase{"BlockZeroInTheRequiredArea", 0, 10, {{0, 0x1}}, {}, {}},
                      CheckImageCase{"BlockZeroThenOneInTheArea", 0, 10, {{0, 0x1}, {5, 0x1}},
                                     {"Bad block in Required good block area on Skt4"}, {0x1}},
                      CheckImageCase{"OutsideTheArea", 0, 10, {{0, 0x4}, {10, 0x4}}, {}, {}},
                      CheckImageCase{"TooMany", 0, 0, {{0, 0x8}, {1, 0x8}, {2, 0x8}, {3, 0x8}, {4, 0x8}, {5, 0x8}},
                                     {"To many bad blocks on Skt1, need:6 blocks"}, {0x8}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CheckImageEcc, ErasesAndProgramsBlockZeroWhateverItsMark) {
    SchemeGeometry g = Tiny(32, 4, 4, 2);
    SchemeJob job(g);
    job.Build(0xfe);
    const u8 zero = 0;
    for (int k = 0; k < 4; ++k) job.Device(k).Program(0, 0, &zero, 1);  // an earlier content
    job.PowerUp(Bad(g.dev_blocks, {{0, 0x1}}));
    EXPECT_TRUE(Failures(job).empty());
    job.Erase();
    EXPECT_FALSE(job.Device(0).Written(0, 0)) << "the bad block 0 is erased through the translation";
    ASSERT_EQ(job.Program(), 0);
    EXPECT_EQ(job.Device(0).WrittenBlocks(), (std::vector<u32>{0, 2, 3, 4}));
    EXPECT_EQ(job.Device(1).WrittenBlocks(), (std::vector<u32>{0, 1, 2, 3}));
    EXPECT_EQ(job.Device(0).Page(0, 1), job.ImagePage(0, 1));
    EXPECT_TRUE(job.Verify().empty());
    EXPECT_EQ(job.Read(0), job.Image());
}

// ---- "Skip With ReedSolomonECC": one block more, one bad block fewer

struct OneMoreCase {
    u32 bad;     // bad blocks on DUT 0 (from block 100 up); the list holds 41 at most
    bool fails;
    u32 kept;    // listed blocks kept after the check
};

class ReedSolomonEcc : public ::testing::TestWithParam<OneMoreCase> {};

TEST_P(ReedSolomonEcc, FailsASocketThatListsTheMostBadBlocksAndKeepsItsLastBlockOnTheDevice) {
    const OneMoreCase& c = GetParam();
    SchemeGeometry g = Tiny(2048, 2048, 40);
    SchemeJob job(g);
    job.Build(0xf2);
    std::vector<u8> bad(g.dev_blocks, 0);
    BadRun(bad, 100, c.bad, 0x1);
    job.PowerUp(bad);
    if (c.fails) {
        char text[80];
        std::snprintf(text, sizeof text, "To many bad blocks on Skt4, need:%u blocks", std::min(c.bad, 41u) + 1);
        EXPECT_EQ(LogLines(job, "To many"), std::vector<std::string>{text});
        EXPECT_EQ(Failures(job), (std::vector<Failure>{{0x1, 0, "value 1"}}));
    } else {
        EXPECT_TRUE(Failures(job).empty());
    }
    EXPECT_EQ(Listed(job, 0).size(), c.kept);
    // The extra logical block 2008 lands on the device on every socket, failed or not.
    EXPECT_EQ(job.Translate(2008), (std::vector<u32>{2008 + c.kept, 2008, 2008, 2008}));
    ASSERT_EQ(job.Program(), 0);
    EXPECT_TRUE(job.Device(1).Written(2008, 0));
    EXPECT_FALSE(job.Device(1).Written(2009, 0));
    EXPECT_TRUE(job.Verify().empty());
}

INSTANTIATE_TEST_SUITE_P(Counts, ReedSolomonEcc,
                         ::testing::Values(OneMoreCase{38, false, 38}, OneMoreCase{39, false, 39}, OneMoreCase{40, true, 39},
                                           OneMoreCase{45, true, 39}),
                         [](const auto& info) { return "Bad" + std::to_string(info.param.bad); });

}  // namespace
