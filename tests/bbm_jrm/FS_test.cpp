// "File System style" (0xb): the reserved area of X blocks at the device top, the pairs in
// page 0 of block 0 behind the image's first eight bytes (low byte first, or high byte first
// on a 16-bit bus when the host says so), block 0 pinned good, and the layout checks.
#include <gtest/gtest.h>

#include "tests/bbm_jrm/JrmTestUtil.h"

using namespace jrmtest;

namespace {

// Runs scheme 0xb on a four-socket job and compares page 0 of block 0 and the block translation
// with hand-worked pairs. The usual path is Started, which holds an image and builds the scheme,
// then PowerUp with a DUT mask per block, then Program and Verify. A socket's bad blocks are taken
// in ascending order and each gets the next good block of the reserved area, which starts at 2008
// here; bad reserved blocks are listed too. Host settings and flags go in before Started, since
// the scheme is built there.
SchemeJob& Started(SchemeJob& job, u32 heldBlocks = 2) {
    HoldImage(job, heldBlocks);
    job.Build(kFS);
    return job;
}

std::vector<u8> Page0(SchemeJob& job, int dut) { return SchemePage(job, dut, 0, 0); }

TEST(FS, PostsItsAreasAndTheUserSize) {
    SchemeJob job(ThisPart());
    BadBlockMgr& s = Started(job).Scheme();
    // The 40 reserved blocks start at 2048 - 40 = 2008. The size is 2008 blocks x 64 pages x 2272
    // bytes = 291979264, spare area included.
    const std::vector<std::string> want = {"Bad blocking scheme = File System style", "No image page get.\n",
                                           "m_usRBAStartNo=2008, m_usRBABlkAmount=40", "m_usUBAStartNo=0",
                                           "Max user data size = 291979264 bytes"};
    EXPECT_EQ(job.host.EventLog(), want);
    // The image geometry says 2048 blocks, but the count stops at the user area.
    EXPECT_EQ(s.NumBlocksProgGet(), 2008u);
    EXPECT_EQ(s.NumBlocksReadGet(), 2008u);
    EXPECT_EQ(s.GetBadBlockMarkOffset(), 0u);
}

// Each phys entry is a logical block and the device block it must have on DUT 1; the other sockets
// have no bad blocks and must return the logical number.
struct PairCase {
    const char* what;
    SchemeGeometry g;
    int keep_order;  // OptionFlagGet(8); -1: not set
    std::vector<u32> bad;  // on DUT 1
    const char* pairs;     // page 0 from byte 8
    std::vector<std::pair<u32, u32>> phys;
};

// Traced for the first row: 10 skips the bad 2008 and 2009 and takes 2010 (07DAh), then 2008 takes
// 2011 and 2009 takes 2012. In the run case 300 takes 2008, so the bad 2009 and 2010 go on to 2011
// and 2012.
const PairCase kPairs[] = {
    {"three pairs", ThisPart(), -1, {10, 2008, 2009}, "0A 00 DA 07 D8 07 DB 07 D9 07 DC 07", {{10, 2010}, {11, 11}}},
    {"three pairs x16 high byte first", Bus16(), 0, {10, 2008, 2009}, "00 0A 07 DA 07 D8 07 DB 07 D9 07 DC",
     {{10, 2010}}},
    {"three pairs x16 in the host's order", Bus16(), 1, {10, 2008, 2009}, "0A 00 DA 07 D8 07 DB 07 D9 07 DC 07",
     {{10, 2010}}},
    {"a bad reserved block first", ThisPart(), -1, {5, 9, 2008}, "05 00 D9 07 09 00 DA 07 D8 07 DB 07",
     {{5, 2009}, {9, 2010}}},
    {"a run in the reserved area", ThisPart(), -1, {300, 2009, 2010}, "2C 01 D8 07 D9 07 DB 07 DA 07 DC 07",
     {{300, 2008}}},
    {"the empty list", ThisPart(), -1, {}, "FF FF FF FF", {{10, 10}}},
};

class FSPairs : public ::testing::TestWithParam<PairCase> {};

TEST_P(FSPairs, PageZeroOfBlockZeroAndTranslation) {
    const PairCase& c = GetParam();
    SchemeJob job(c.g);
    // With -1 the flag is left unset, which is not the same input as setting it to 0.
    if (c.keep_order >= 0) job.host.SetOptionFlag(8, static_cast<u8>(c.keep_order));
    Started(job);
    std::vector<u8> bad(2048, 0);
    for (u32 b : c.bad) bad[b] |= 0x2;
    job.PowerUp(bad);
    EXPECT_TRUE(Failures(job).empty());
    ASSERT_EQ(job.Program(), 0);
    const std::vector<u8> image = job.ImagePage(0, 0);
    // Only the first eight bytes of the image page survive; everything behind the pairs is erased,
    // not image data.
    std::vector<u8> want(image.size(), 0xFF);
    std::copy(image.begin(), image.begin() + 8, want.begin());
    const std::vector<u8> pairs = Bytes(c.pairs);
    std::copy(pairs.begin(), pairs.end(), want.begin() + 8);
    EXPECT_EQ(job.Device(1).Page(0, 0), want);
    // The other sockets list nothing; the other pages are the image's.
    std::vector<u8> empty(image.size(), 0xFF);
    std::copy(image.begin(), image.begin() + 8, empty.begin());
    EXPECT_EQ(job.Device(0).Page(0, 0), empty);
    EXPECT_EQ(job.Device(1).Page(0, 1), job.ImagePage(0, 1));
    for (auto [logical, dev] : c.phys) EXPECT_EQ(Phys(job, logical), (std::vector<u32>{logical, dev, logical, logical}));
    EXPECT_TRUE(job.Verify().empty());
    // A read gives the image page, not the map.
    u8* dst = nullptr;
    std::vector<u8> held = job.Image();
    ImagePageInfo w{};
    w.beg_data_p = held.data();
    // end_data_p points at the last byte itself, not one past it.
    w.end_data_p = held.data() + held.size() - 1;
    job.Scheme().PageDataGetRead(0, 0, dst, w);
    // Comparing addresses shows that the read path points into the caller's image and makes no
    // copy.
    EXPECT_EQ(dst, held.data());
}

INSTANTIATE_TEST_SUITE_P(Cases, FSPairs, ::testing::ValuesIn(kPairs), [](const auto& i) { return CaseName(i.param.what); });

// Four sockets with different bad blocks: each gets its own page 0 of block 0.
TEST(FS, FourSocketsGetTheirOwnWholePageZero) {
    SchemeJob job(ThisPart());
    Started(job);
    // Masks 0x1, 0x2 and 0x4 are DUTs 0, 1 and 2; DUT 3 has no bad block.
    job.PowerUp(Bad(2048, {{1, 0x1}, {7, 0x2}, {2047, 0x2}, {100, 0x4}, {2008, 0x4}, {2010, 0x4}}));
    ASSERT_EQ(job.Program(), 0);
    // DUT 1's bad 2047 is itself a reserved block and still takes a pair, 2009. On DUT 2, 100
    // takes 2009, the first good one, then 2008 takes 2011 and 2010 takes 2012.
    const char* pairs[4] = {"01 00 D8 07", "07 00 D8 07 FF 07 D9 07", "64 00 D9 07 D8 07 DB 07 DA 07 DC 07", ""};
    const std::vector<u8> image = job.ImagePage(0, 0);
    for (int dut = 0; dut < 4; ++dut) {
        std::vector<u8> want(image.size(), 0xFF);
        std::copy(image.begin(), image.begin() + 8, want.begin());
        const std::vector<u8> p = Bytes(pairs[dut]);
        std::copy(p.begin(), p.end(), want.begin() + 8);
        EXPECT_EQ(job.Device(dut).Page(0, 0), want) << dut;
    }
    EXPECT_EQ(Phys(job, 1), (std::vector<u32>{2008, 1, 1, 1}));
    EXPECT_EQ(Phys(job, 7), (std::vector<u32>{7, 2008, 7, 7}));
    EXPECT_EQ(Phys(job, 100), (std::vector<u32>{100, 100, 2009, 100}));
    EXPECT_TRUE(job.Verify().empty());
}

// A bad block 0 fails the base check and the scheme's own (value 0); the map is still built.
TEST(FS, ABadBlockZeroFailsTheSocketTwice) {
    SchemeJob job(ThisPart());
    Started(job);
    job.PowerUp(Bad(2048, {{0, 0x2}, {7, 0x2}}));
    // Both lines mean DUT index 1: the base check counts sockets down from 4, the scheme counts
    // DUTs up from 1.
    EXPECT_EQ(LogLines(job, "Block 0"),
              (std::vector<std::string>{"Block 0 is bad on Skt3", "Block 0 for map table is bad on DUT2."}));
    EXPECT_EQ(Failures(job), (std::vector<Failure>{{0x2, 0, "value 1"}, {0x2, 0, "value 0"}}));
    // Block 0 is listed like any other and uses up 2008, so block 7 gets 2009.
    EXPECT_EQ(HexAt(Page0(job, 1), 8, 10), "00 00 D8 07 07 00 D9 07 FF FF");
    EXPECT_EQ(Phys(job, 7)[1], 2009u);
}

TEST(FS, AStopOnTheBlockZeroCheckEndsThePowerUp) {
    SchemeJob job(ThisPart());
    Started(job);
    // The first answer lets the base check go on; the second, 0, stops at the scheme's own check.
    job.host.AnswerMisCompares({1, 0});
    ExpectStopped(job, Bad(2048, {{0, 0x8}}));
    EXPECT_EQ(LogLines(job, "Block 0 for"), std::vector<std::string>{"Block 0 for map table is bad on DUT4."});
}

// Block 0 is the required-good area whatever the settings say, and a repeated Initialize
// clears the listed counts.
TEST(FS, PinsBlockZeroAndClearsTheListedCounts) {
    SchemeJob job(ThisPart());
    // If these settings counted, blocks 5 to 14 would have to be good and the bad block 7 would
    // fail its socket.
    job.host.SetValue("Required good block area: Start block", 5);
    job.host.SetValue("Required good block area: Number of blocks", 10);
    Started(job);
    job.PowerUp(Bad(2048, {{7, 0x1}}));
    EXPECT_TRUE(Failures(job).empty());
    EXPECT_EQ(skiptest::Listed(job, 0), std::vector<u32>{7});
    job.Scheme().Initialize();
    EXPECT_TRUE(skiptest::Listed(job, 0).empty());
}

struct Refusal {
    const char* what;
    u32 dev, img, bad_max, main_words, spare_words;
    const char* text;
};

// Each row breaks one limit: 2049 image blocks on 2048, 40 reserved blocks on a device of 30, a
// reserved area that starts at 40 - 40 = 0 and leaves no user block, and 8 + 4 x 40 = 168 bytes on
// a page of 128 + 32 = 160.
const Refusal kRefusals[] = {
    {"image above the device", 2048, 2049, 40, 2048, 224, "Image blks exceed device blks"},
    {"reserved area above the device", 30, 1, 40, 2048, 224, "RBA area exceeds device size."},
    {"no user area", 40, 1, 40, 2048, 224, "UBA start block is in RBA area."},
    {"pairs past the page", 2048, 1, 40, 128, 32, "FS map exceeds page size."},
};

class FSRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(FSRefusal, RaisesFiveFiftyThree) {
    const Refusal& c = GetParam();
    SchemeGeometry g = ThisPart();
    g.dev_blocks = c.dev, g.img_blocks = c.img, g.blk_bad_max = c.bad_max, g.main_words = c.main_words, g.spare_words = c.spare_words;
    SchemeJob job(g);
    HoldImage(job, 1);
    ExpectRefused(job, kFS, 553, c.text, "..\\BBMgr_FS");
}

INSTANTIATE_TEST_SUITE_P(Cases, FSRefusal, ::testing::ValuesIn(kRefusals), [](const auto& i) { return CaseName(i.param.what); });

// 8 + 4 x 40 = 168 bytes fit a 168-byte page.
TEST(FS, PairsThatJustFitArePassed) {
    SchemeGeometry g = ThisPart(1);
    g.main_words = 128, g.spare_words = 40;
    SchemeJob job(g);
    // An image smaller than the user area sets the count itself: 1 block here.
    EXPECT_EQ(Started(job, 1).Scheme().NumBlocksProgGet(), 1u);
}

TEST(FS, AnImageAboveTheUserAreaIsRefusedByTheSizeCheck) {
    SchemeJob job(ThisPart());
    HoldImage(job, 2);
    // One byte above the 291979264 that the scheme posts as its maximum. The code is then 41, not
    // the 553 of the layout checks.
    job.host.SetImageSizeText("291979265");
    auto e = ExpectHostError([&] { job.Build(kFS); });
    EXPECT_EQ(e.code, 41u);
}

TEST(FS, DestructorLines) {
    SchemeJob job(ThisPart());
    Started(job);
    // C++ destroys the derived part first, so the scheme's line precedes the base's.
    EXPECT_EQ(DestructorLines(job), "BBMgrFS: dtor\nBadBlockMgr: dtor\n");
}

}  // namespace
