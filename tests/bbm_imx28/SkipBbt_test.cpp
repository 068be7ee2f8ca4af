// "Skip BBT" (0xf7): plain skipping, and block 0 of each socket carrying the translation of
// logical blocks 0 .. N - n - 1 as 16-bit big-endian entries (N = 2008 on this part).
#include <gtest/gtest.h>

#include "ImxTest.h"

using bbmtest::SchemeGeometry;
using bbmtest::SchemeJob;
using imxtest::Erased;
using imxtest::HexAt;
using imxtest::Mismatch;
using parttest::BadArray;

namespace {

const u32 kSkipBbt = 0xf7;

// The table pages of a socket: entries of logical blocks below end, P to a page.
std::vector<u8> TablePage(const SchemeGeometry& g, const std::vector<u32>& bad, u32 page, u32 end) {
    std::vector<u8> p(g.PageBytes(), 0xFF);
    const u32 per_page = g.main_words / 2;
    for (u32 i = page * per_page; i < end && i < (page + 1) * per_page; ++i) {
        const u32 phys = imxtest::SkipTo(bad, i);
        p[2 * (i - page * per_page)] = static_cast<u8>(phys >> 8);
        p[2 * (i - page * per_page) + 1] = static_cast<u8>(phys);
    }
    return p;
}

TEST(SkipBbt, BlockZeroHoldsEachSocketsTranslationByteExact) {
    SchemeGeometry g;
    g.img_blocks = 6;  // fewer than N: the table still covers N - n blocks
    SchemeJob job(g);
    BadBlockMgr& s = job.Build(kSkipBbt);
    const std::vector<std::vector<u32>> bad = {{}, {3}, {1, 1500, 2007}, {1023, 1024, 1025, 2040}};
    job.PowerUp(BadArray(g.dev_blocks, bad));
    EXPECT_EQ(s.NumBlocksProgGet(), 6u);
    EXPECT_EQ(job.Program(), 0);
    // Literal corners: a socket without bad blocks, and one with bad block 3.
    EXPECT_EQ(HexAt(job.Device(0).Page(0, 0), 0, 8), "00 00 00 01 00 02 00 03");
    EXPECT_EQ(HexAt(job.Device(0).Page(0, 0), 2044, 6), "03 FE 03 FF FF FF");
    EXPECT_EQ(HexAt(job.Device(0).Page(0, 1), 0, 2), "04 00");
    EXPECT_EQ(HexAt(job.Device(0).Page(0, 1), 1964, 6), "07 D6 07 D7 FF FF");  // entries to 2007
    EXPECT_EQ(HexAt(job.Device(1).Page(0, 0), 0, 10), "00 00 00 01 00 02 00 04 00 05");
    EXPECT_EQ(HexAt(job.Device(1).Page(0, 1), 1962, 6), "07 D6 07 D7 FF FF");  // one entry fewer
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const u32 end = 2008 - static_cast<u32>(bad[k].size());
        for (u32 p = 0; p < 3; ++p) EXPECT_EQ(Mismatch(job.Device(k).Page(0, p), TablePage(g, bad[k], p, end)), "") << p;
        EXPECT_EQ(Mismatch(job.Device(k).Page(0, 63), Erased(g.PageBytes())), "");
        // Block 0's image is not written; the other blocks skip the socket's bad blocks.
        EXPECT_EQ(job.Device(k).Written(0, 63), true);
        EXPECT_EQ(job.Device(k).Page(imxtest::SkipTo(bad[k], 4), 9), job.ImagePage(4, 9));
    }
    EXPECT_TRUE(job.Verify().empty());
    EXPECT_EQ(job.Translate(3), (std::vector<u32>{3, 4, 4, 3}));
}

TEST(SkipBbt, EndBlockLeavesTheBlocksAboveUnselectedButBlockZero) {
    struct Case {
        bool set;
        u32 value;
        u32 first_out;
    };
    // Only 16 bits count: 0x10708 is block 1800.
    const Case cases[] = {{true, 1800, 1800}, {true, 0x10708, 1800}, {false, 0, 2048}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        SchemeGeometry g;
        g.img_blocks = 2;
        SchemeJob job(g);
        job.host.Select(1, 0, false);
        if (c.set) job.host.SetValue("Special partition end block", c.value);
        job.Build(kSkipBbt);
        std::vector<std::string> want;
        for (u32 b = c.first_out; b < 2048; ++b) want.push_back("-" + std::to_string(b));
        want.push_back("+0");
        want.push_back("A");
        EXPECT_EQ(parttest::SelectionCalls(job.host), want);
        EXPECT_TRUE(job.host.Selected(1, 0));
        EXPECT_EQ(job.host.Selected(1, 1799), true);
        EXPECT_EQ(job.host.Selected(1, 1800), !c.set);
    }
}

// 1064 blocks of 512 bytes: N = 1024 = four pages of 256 entries, so any bad block moves the
// table's end into page 3, and page 4 stays erased.
TEST(SkipBbt, ACountPastTheLastPagesEntriesShortensTheEarlierPage) {
    SchemeGeometry g;
    g.dev_blocks = 1064;
    g.main_words = 512;
    g.spare_words = 16;
    g.img_blocks = 2;
    SchemeJob job(g);
    job.Build(kSkipBbt);
    const std::vector<std::vector<u32>> bad = {{}, {3}, {5, 6}};
    job.PowerUp(BadArray(g.dev_blocks, bad));
    job.Program();
    EXPECT_EQ(HexAt(job.Device(0).Page(0, 3), 508, 6), "03 FE 03 FF FF FF");
    EXPECT_EQ(HexAt(job.Device(1).Page(0, 3), 506, 10), "03 FE 03 FF FF FF FF FF FF FF");
    EXPECT_EQ(HexAt(job.Device(2).Page(0, 3), 504, 12), "03 FE 03 FF FF FF FF FF FF FF FF FF");
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(Mismatch(job.Device(k).Page(0, 4), Erased(g.PageBytes())), "");
        const u32 end = 1024 - static_cast<u32>(bad[k].size());
        for (u32 p = 0; p < 4; ++p) EXPECT_EQ(Mismatch(job.Device(k).Page(0, p), TablePage(g, bad[k], p, end)), "") << p;
    }
}

}  // namespace
