// "MTK Android Nand Writer 6516": skip placement plus the re-mark block on the last block.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bbm/skip/BBMgr_MTK_Android_NAND_6516.h"
#include "sim/os/DebugConsole.h"
#include "support/SimEnv.h"
#include "support/bbm/SchemeJob.h"

using bbmtest::SchemeGeometry;
using bbmtest::SchemeJob;
using testsupport::ExpectHostError;

namespace {

// The scheme number passed to SchemeJob::Build in every test of this file.
const u32 kId = 0xee;

// 2048 + 64-byte pages, 8 pages a block: text pages 0, 1, 4, 6, list page 7.
SchemeGeometry SmallPart() {
    // Of the 16 device blocks, 3 are kept back as the bad-block allowance, which leaves logical
    // 0..12 for the image. The re-mark block follows as logical 13, so NumBlocksProgGet gives 14.
    SchemeGeometry g;
    g.dev_blocks = 16;
    g.img_blocks = 16;
    g.pages_per_blk = 8;
    g.blk_bad_max = 3;
    g.main_words = 2048;
    g.spare_words = 64;
    return g;
}

// The text with its terminating zero: 41 bytes from byte 0.
const char kMarkText[] = "RE-MARK BAD BLOCK MECHANISM IS ENABLED!!";
// SixteenBitBusSwapsTheTextPairs relies on this size: the odd length makes the last swapped pair
// the terminating zero and one erased byte.
static_assert(sizeof kMarkText == 41);

// Expected text page: erased bytes, the text at byte 0, then one zero at markerByte. The position
// counts from the start of the page, so 2096 is spare byte 48 of a 2048 + 64 page.
std::vector<u8> TextPage(const SchemeGeometry& g, u32 markerByte) {
    std::vector<u8> p(g.PageBytes(), 0xFF);
    std::memcpy(p.data(), kMarkText, sizeof kMarkText);
    p[markerByte] = 0x00;
    return p;
}

// Expected list page: each block number takes four bytes, high byte first, and the rest is zero,
// not 0xFF. Blocks {2, 9} give 00 00 00 02 00 00 00 09, and an empty list is a page of zeros.
std::vector<u8> ListPage(const SchemeGeometry& g, const std::vector<u32>& blocks) {
    std::vector<u8> p(g.PageBytes(), 0x00);
    for (size_t i = 0; i < blocks.size(); ++i)
        for (int j = 0; j < 4; ++j) p[4 * i + j] = static_cast<u8>(blocks[i] >> (24 - 8 * j));
    return p;
}

TEST(MTK6516, ProgramsOneBlockMoreThanSkipAndSendsItToTheLastBlock) {
    struct Case {
        u32 img, prog;
    };
    // The first image is cut by the bad-block allowance, the second fits whole: 100 image blocks
    // plus the re-mark block make 101.
    for (Case c : {Case{2048, 2009}, Case{100, 101}}) {
        SchemeGeometry g;
        g.img_blocks = c.img;
        SchemeJob job(g);
        BadBlockMgr& s = job.Build(kId);
        EXPECT_EQ(s.NumBlocksProgGet(), c.prog);
        EXPECT_EQ(s.NumBlocksReadGet(), c.prog);
        EXPECT_TRUE(s.NeedBBMStyleErase());
        s.NewDevicesNotify();
        // Masks carry one bit per DUT, bit k for DUT k, so 0x2 marks the block on DUT 1 alone.
        s.ReportBadBlock(0x2, 3);
        s.ReportBadBlock(0x2, 2047);  // the re-mark block goes there all the same
        EXPECT_EQ(job.Translate(c.prog - 1), (std::vector<u32>{2047, 2047, 2047, 2047})) << c.img;
        // The block just before the re-mark block still follows plain skipping. For the 100-block
        // image, logical 99 stays at 99, except on DUT 1, where bad block 3 moves it to 100.
        EXPECT_EQ(job.Translate(c.prog - 2), (std::vector<u32>{c.prog - 2, c.prog - 1, c.prog - 2, c.prog - 2}));
        EXPECT_EQ(job.Translate(3), (std::vector<u32>{3, 4, 3, 3}));
    }
}

TEST(MTK6516, WritesTheReMarkBlockPerSocketAndLeavesTheHostImageAlone) {
    const SchemeGeometry g = SmallPart();
    SchemeJob job(g);
    job.Build(kId);
    const std::vector<u8> image = SchemeJob::PatternImage(g, g.img_blocks);
    job.SetImage(image);
    std::vector<u8> bad(g.dev_blocks, 0);
    // DUT 0 gets bad blocks 2 and 9, DUT 2 gets 9, DUT 3 gets 15 and DUT 1 none, so each socket
    // needs a different list page.
    bad[2] = 0x1;
    bad[9] = 0x1 | 0x4;
    bad[15] = 0x8;  // the last block itself
    job.PowerUp(bad);
    EXPECT_TRUE(job.host.CallsOf("MisCompare").empty());
    EXPECT_TRUE(sim::DebugConsole::Get().Contains("MARK = RE-MARK BAD BLOCK MECHANISM IS ENABLED!!\n"));
    ASSERT_EQ(job.Program(), 0);
    // The re-mark block replaces what the image holds at logical 13, so its pages must come from
    // other memory than the host's image.
    EXPECT_EQ(job.Image(), image);

    const std::vector<std::vector<u32>> lists = {{2, 9}, {}, {9}, {15}};
    const std::vector<u8> text = TextPage(g, 2096);
    for (int k = 0; k < 4; ++k) {
        for (u32 p = 0; p < g.pages_per_blk; ++p) {
            std::vector<u8> want = p == 7 ? ListPage(g, lists[k]) : std::vector<u8>(g.PageBytes(), 0xFF);
            if (p == 0 || p == 1 || p == 4 || p == 6) want = text;
            EXPECT_EQ(job.Device(k).Page(15, p), want) << "DUT " << k << " page " << p;
            // Pages 2, 3 and 5 are expected to read 0xFF, yet they too are programmed once. The
            // re-mark block is written in full, and no page of it twice.
            EXPECT_EQ(job.Device(k).ProgramCount(15, p), 1);
        }
        // Logical blocks 0..11 skip-placed below the re-mark block.
        const std::vector<u32> written = job.Device(k).WrittenBlocks();
        EXPECT_EQ(written.back(), 15u);
        // Fourteen is the 13 image blocks plus block 15. The number is the same for every DUT,
        // because bad blocks move the image blocks but do not reduce them.
        EXPECT_EQ(written.size(), 14u) << "DUT " << k;
    }
    // Logical 10 steps over block 2 to 11, then over block 9 to 12.
    EXPECT_EQ(job.Device(0).Page(12, 3), job.ImagePage(10, 3));  // past blocks 2 and 9
    EXPECT_TRUE(job.Verify().empty());

    // The erase has to clear block 15 as well, even on DUT 3, where that block is in the bad list.
    job.Erase();
    for (int k = 0; k < 4; ++k) EXPECT_EQ(job.Device(k).PagesWritten(), 0u) << "DUT " << k;
}

TEST(MTK6516, ListPageHoldsOnlyTheCurrentDevicesList) {
    const SchemeGeometry g = SmallPart();
    SchemeJob job(g);
    job.Build(kId);
    std::vector<u8> bad(g.dev_blocks, 0);
    // Both blocks are bad on DUT 1, whose list page is compared before and after the change of
    // devices.
    bad[3] = bad[5] = 0x2;
    job.PowerUp(bad);
    job.Program();
    EXPECT_EQ(job.Device(1).Page(15, 7), ListPage(g, {3, 5}));

    job.Erase();
    std::vector<u8> next(g.dev_blocks, 0);
    // The new list is shorter than the old one. If the buffer were not cleared between devices,
    // entry 5 would still stand in bytes 4..7 behind the new entry 4.
    next[4] = 0x2;
    job.PowerUp(next);
    job.Program();
    EXPECT_EQ(job.Device(1).Page(15, 7), ListPage(g, {4}));
    EXPECT_EQ(job.Device(0).Page(15, 7), ListPage(g, {}));
}

TEST(MTK6516, ListPageIsTheImagesUntilTheBadBlocksAreRead) {
    const SchemeGeometry g = SmallPart();
    SchemeJob job(g);
    BadBlockMgr& s = job.Build(kId);
    std::vector<u8> image = SchemeJob::PatternImage(g, g.img_blocks);
    ImagePageInfo w{};
    w.beg_data_p = image.data();
    // end_data_p points at the last byte of the window, not one past it.
    w.end_data_p = image.data() + image.size() - 1;
    // Starts as the other mode, so that finding GANG below proves the call set it.
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_SET;
    u8* data[4] = {};
    // No PowerUp has run since Build, so there are no per-device lists yet. Logical 13, page 7 is
    // the list page, and for now it comes straight from the host's buffer, one page for all
    // sockets.
    s.PageDataGet(13, 7, mode, data, w);
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
    EXPECT_EQ(data[0], image.data() + (13 * 8 + 7) * g.PageBytes());
}

TEST(MTK6516, MarkerBytePositionFromTheSetting) {
    struct Case {
        bool set;
        u32 value;
        u32 marker;  // 0: refused
    };
    // The setting counts byte pairs of the spare area: marker = 2048 + 2 * value, so 5 gives 2058
    // and 31 gives 2110. A value of 32 would give 2112, just past the page, and is refused.
    // 0x0FFFFFFF acts like a missing setting and gives 2096.
    for (Case c : {Case{true, 0x0FFFFFFF, 2096}, Case{false, 0, 2096}, Case{true, 5, 2058}, Case{true, 31, 2110},
                   Case{true, 32, 0}, Case{true, 0xFFFFFFFF, 0}}) {
        const SchemeGeometry g = SmallPart();
        SchemeJob job(g);
        // Must be set before Build, since that is where the value is checked.
        if (c.set) job.host.SetValue("BB: mark position", c.value);
        if (c.marker == 0) {
            auto e = ExpectHostError([&] { job.Build(kId); });
            EXPECT_EQ(e.code, 553u);
            EXPECT_EQ(e.text, "Invalid setting for \"BB: mark position\"");
            continue;
        }
        job.Build(kId);
        job.PowerUp({});
        job.Program();
        EXPECT_EQ(job.Device(0).Page(15, 1), TextPage(g, c.marker)) << c.value;
    }
}

TEST(MTK6516, SixteenBitBusSwapsTheTextPairs) {
    SchemeGeometry g = SmallPart();
    // With two bytes to a word, 1024 + 32 words make the same 2112-byte page, so the byte
    // positions in TextPage still hold.
    g.bus_bits = 16;
    g.main_words = 1024;
    g.spare_words = 32;
    SchemeJob job(g);
    job.Build(kId);
    job.PowerUp({});
    job.Program();
    std::vector<u8> want = TextPage(g, 2096);
    // Covers the 41 text bytes and one erased byte: the last swap puts 0xFF at byte 40 and the
    // terminating zero at byte 41. The marker at 2096 lies outside the loop and stays where it is.
    for (u32 i = 0; i < 42; i += 2) std::swap(want[i], want[i + 1]);
    EXPECT_EQ(job.Device(2).Page(15, 6), want);
    EXPECT_EQ(job.Device(2).Page(15, 7), ListPage(g, {}));
}

TEST(MTK6516, FailsASocketWhoseLastImageBlockReachesTheReMarkBlock) {
    const SchemeGeometry g = SmallPart();  // logical 12 is the last image block, 13 the re-mark block
    struct Case {
        const char* name;
        std::vector<u32> bad;  // on DUT 2
        u32 fails;             // MisCompare calls for DUT 2
        const char* line;
    };
    // Bad blocks 2, 3 and 4 push logical 12 to block 15, onto the re-mark block. With only 2 and 3
    // below it, logical 12 ends on block 14 and still fits. Four bad blocks exceed the allowance
    // of 3 and get a different message.
    const Case cases[] = {
        {"three below the end", {2, 3, 4}, 1, "Re-mark block collides with the image on Skt2"},
        {"last block bad", {2, 3, 15}, 0, nullptr},
        {"too many", {2, 3, 4, 5}, 1, "To many bad blocks on Skt2, need:5 blocks"},
    };
    for (const Case& c : cases) {
        SchemeJob job(g);
        job.Build(kId);
        std::vector<u8> bad(g.dev_blocks, 0);
        for (u32 b : c.bad) bad[b] = 0x4;
        bad[1] = bad[14] = bad[15] = 0x2;  // DUT 1: logical 12 on block 13, no collision
        job.PowerUp(bad);
        const auto fails = job.host.CallsOf("MisCompare");
        // ASSERT rather than EXPECT, because fails[0] is read below and must exist.
        ASSERT_EQ(fails.size(), c.fails) << c.name;
        if (c.fails == 0) continue;
        EXPECT_EQ(fails[0].a, 6u);
        // The mask names DUT 2 alone, so the other sockets are not failed with it.
        EXPECT_EQ(fails[0].b, 0x4u);
        EXPECT_EQ(fails[0].c, 0u);
        EXPECT_EQ(fails[0].text, "value 1");
        EXPECT_TRUE(job.host.EventLogContains(c.line)) << c.name;
        EXPECT_EQ(job.Scheme().NumBlocksProgGet(), 14u);
    }
}

TEST(MTK6516, HostStopAtTheCollisionStopsThePowerUp) {
    const SchemeGeometry g = SmallPart();
    SchemeJob job(g);
    job.Build(kId);
    std::vector<u8> bad(g.dev_blocks, 0);
    // Three bad blocks move logical 12 to 15 on DUT 0, the same collision as in the test above.
    bad[5] = bad[6] = bad[7] = 0x1;
    // The answer 0 to the first MisCompare makes PowerUp raise. Without queued answers, as in the
    // test above, PowerUp returns after the report.
    job.host.AnswerMisCompares({0});
    auto e = ExpectHostError([&] { job.PowerUp(bad); });
    EXPECT_EQ(e.text, "unexpected number or position of bad blocks see eventlog");
    EXPECT_TRUE(sim::DebugConsole::Get().Contains("m_bSetBBTable = 1\n"));
}

TEST(MTK6516, AnImageEndingBeforeTheReMarkBlockRaisesForty) {
    SchemeGeometry g = SmallPart();
    g.img_blocks = 5;  // re-mark block = logical 5, past the image
    SchemeJob job(g);
    BadBlockMgr& s = job.Build(kId);
    job.PowerUp({});
    // The buffer holds six blocks, so logical 5 lies inside the window. The error therefore comes
    // from the image size of 5, not from the window check.
    std::vector<u8> image = SchemeJob::PatternImage(g, 6);
    ImagePageInfo w{};
    w.beg_data_p = image.data();
    w.end_data_p = image.data() + image.size() - 1;
    BadBlockMgr::DATA_MODE_E mode;
    u8* data[4] = {};
    auto e = ExpectHostError([&] { s.PageDataGet(5, 0, mode, data, w); });
    EXPECT_EQ(e.code, 40u);
}

TEST(MTK6516, PageBufferTheHostCannotGiveRaises553) {
    // Each round lets one more allocation succeed before the failure, so Build is stopped at five
    // different points.
    for (long n = 1; n <= 5; ++n) {
        SchemeJob job(SmallPart());
        job.host.FailAllocationsFrom(n);
        auto e = ExpectHostError([&] { job.Build(kId); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, "Not Enough Available Memory.");
        // Destroy runs before the count, which must then be zero however many buffers Build had
        // obtained before it failed.
        job.Destroy();
        EXPECT_EQ(job.host.LiveAllocations(), 0u);
    }
}

}  // namespace
