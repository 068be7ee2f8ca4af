// "Boot Rom" (0xe1): the NR table with the RBA area of its settings, either direction, and
// the boot-ROM BCH parity over the page as it is.
#include <gtest/gtest.h>

#include "tests/bbm_reserved/NRTestUtil.h"

using namespace nrtest;

namespace {

// One combination of settings and bad blocks on DUT 1, with the outcome expected from it. The
// table text holds the leading bytes of the page, and phys gives, in the order of bad, the block
// each one is translated to, including blocks whose pair in the table reads FF FF.
struct AreaCase {
    const char* what;
    u32 reserved;
    long direction;  // -1: absent
    long start;      // -1: absent
    std::vector<u32> bad;  // on DUT 1
    const char* table;
    std::vector<u32> phys;
    u32 prog_blocks;       // NumBlocksProgGet with 4000 image blocks
};

// A pair is a bad block and its replacement as 16-bit numbers, low byte first: 05 00 FF 07 sends 5
// to 2047. Candidates are taken in the count's direction and bad ones are skipped, so with 2008
// bad the upward count gives 2009 to block 5 and 2010 to block 9. Block 2008 lies inside the area,
// so its pair reads FF FF, although translation still sends it to 2011. Start 2020 plus 40 blocks
// would end at 2060, past the device, and the count begins at 2047 instead.
const AreaCase kAreas[] = {
    {"down", 40, -1, -1, {5, 9}, "4E 52 02 00 05 00 FF 07 09 00 FE 07", {2047, 2046}, 2008},
    {"down by setting", 40, 1, -1, {5, 9}, "4E 52 02 00 05 00 FF 07 09 00 FE 07", {2047, 2046}, 2008},
    {"up", 40, 0, -1, {5, 9}, "4E 52 02 00 05 00 D8 07 09 00 D9 07", {2008, 2009}, 2008},
    {"up, 2008 bad", 40, 0, -1, {5, 9, 2008}, "4E 52 03 00 05 00 D9 07 09 00 DA 07 D8 07 FF FF", {2009, 2010, 2011}, 2008},
    {"direction 2 is up", 40, 2, -1, {5, 9}, "4E 52 02 00 05 00 D8 07 09 00 D9 07", {2008, 2009}, 2008},
    // The count runs below 1040, the FF FF bound is 1000, yet the top 40 blocks are deselected.
    {"start 1000", 40, -1, 1000, {5, 1020}, "4E 52 02 00 05 00 0F 04 FC 03 FF FF", {1039, 1038}, 2008},
    {"start 1000 up", 40, 0, 1000, {5}, "4E 52 01 00 05 00 E8 03", {1000}, 2008},
    {"start 2020", 40, -1, 2020, {5}, "4E 52 01 00 05 00 FF 07", {2047}, 2008},
    // Without the start setting the area starts where the constructor put it: 2008.
    {"R 16 up", 16, 0, -1, {5}, "4E 52 01 00 05 00 D8 07", {2008}, 2032},
};

class BootRomArea : public ::testing::TestWithParam<AreaCase> {};

TEST_P(BootRomArea, ReplacementsAndTable) {
    const AreaCase& c = GetParam();
    SchemeJob job(LargePage());
    job.host.SetValue("RBA area: Number of blocks", c.reserved);
    if (c.direction >= 0) job.host.SetValue("Reserved block direction", static_cast<u32>(c.direction));
    if (c.start >= 0) job.host.SetValue("RBA area: Start block", static_cast<u32>(c.start));
    job.Build(kBootRom);
    for (u32 b = 2048 - c.reserved; b < 2048; ++b) EXPECT_FALSE(job.host.Selected(1, b)) << b;
    // The deselected range ends exactly here: with 40 reserved blocks, 2008 to 2047 are out and
    // 2007 stays in.
    EXPECT_TRUE(job.host.Selected(1, 2047 - c.reserved));
    std::vector<u8> bad(2048, 0);
    // Bit n of an entry marks the block bad on DUT n, so 0x2 touches DUT 1 alone.
    for (u32 b : c.bad) bad[b] = 0x2;
    job.PowerUp(bad);
    EXPECT_TRUE(Failures(job).empty());
    ASSERT_EQ(job.Program(), 0);
    const std::vector<u8> page = TablePage(job, 1);
    const std::vector<u8> head = Bytes(c.table);
    EXPECT_EQ(HexAt(page, 0, head.size()), c.table);
    // The table takes 4 bytes of header plus 4 per reserved block, 164 bytes for 40 blocks, and
    // pairs without a bad block read FFh.
    EXPECT_TRUE(AllFF(page, head.size(), 4 * c.reserved + 4));
    const std::vector<u8> image = job.ImagePage(0, 63);
    // The comparison stops at byte 2080 because the 30 parity bytes begin there and differ from
    // the image.
    EXPECT_EQ(std::vector<u8>(page.begin() + 4 * c.reserved + 4, page.begin() + 2048 + 32),
              std::vector<u8>(image.begin() + 4 * c.reserved + 4, image.begin() + 2048 + 32));
    ExpectReplaced(job, 1, c.bad, c.phys);
    EXPECT_TRUE(job.Verify().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, BootRomArea, ::testing::ValuesIn(kAreas), [](const auto& info) { return CaseName(info.param.what); });

// The count is the device size less the reserved blocks, 2048 - 40 = 2008, wherever the area
// starts. The image has 4000 blocks so that the device and not the image sets the limit.
TEST(BootRom, UserAreaIsTheDeviceBelowItsTopRBlocks) {
    for (long start : {-1L, 1000L}) {
        SchemeGeometry g = LargePage();
        g.img_blocks = 4000;
        SchemeJob job(g);
        job.host.SetValue("RBA area: Number of blocks", 40);
        if (start >= 0) job.host.SetValue("RBA area: Start block", static_cast<u32>(start));
        EXPECT_EQ(job.Build(kBootRom).NumBlocksProgGet(), 2008u);
        EXPECT_EQ(job.Scheme().NumBlocksReadGet(), 2008u);
    }
}

TEST(BootRom, ParityOverThePageAsItIsStoredLastByteFirst) {
    for (u8 bus : {8, 16}) {
        SCOPED_TRACE(bus);
        SchemeJob job(LargePage(bus));
        job.host.SetValue("RBA area: Number of blocks", 40);
        job.host.SetValue("Spare area", 0);  // no setting turns the parity off
        job.Build(kBootRom);
        job.PowerUp(Bad(2048, {{5, 0x1}}));
        ASSERT_EQ(job.Program(), 0);
        const std::vector<u8> page = TablePage(job, 0);
        const std::vector<u8> image = job.ImagePage(0, 63);
        // The parity input ends at byte 2080, just before the parity's own place, so the finished
        // page gives the same result as the page before the parity was stored.
        const std::vector<u8> p = BootRomParity(page, false);
        EXPECT_EQ(HexAt(page, 0, 8), bus == 8 ? "4E 52 01 00 05 00 FF 07" : "52 4E 00 01 00 05 07 FF");
        EXPECT_EQ(HexAt(page, 2048 + 62, 2), HexAt(image, 2048 + 62, 2));
        EXPECT_EQ(HexAt(page, 2048, 32), HexAt(image, 2048, 32));
        if (bus == 8) {
            EXPECT_EQ(page[2048 + 32], p[29]);
            EXPECT_EQ(page[2048 + 61], p[0]);
        } else {
            EXPECT_EQ(page[2048 + 32], p[28]);
            EXPECT_EQ(page[2048 + 33], p[29]);
            EXPECT_EQ(page[2048 + 60], p[0]);
            EXPECT_EQ(page[2048 + 61], p[1]);
        }
        std::vector<u8> stored(page.begin() + 2048 + 32, page.begin() + 2048 + 62);
        std::vector<u8> want(30);
        // On x16 the two bytes of each word change places, which t ^ 1 expresses: t = 0 takes
        // p[28] and t = 1 takes p[29]. On x8 the order runs straight from p[29] down to p[0].
        for (u32 t = 0; t < 30; ++t) want[t] = p[29 - (bus == 16 ? t ^ 1 : t)];
        EXPECT_EQ(stored, want);
        EXPECT_TRUE(job.Verify().empty());
    }
}

TEST(BootRom, SettingsRefusedInInitialize) {
    struct Case {
        const char* what;
        long reserved;
        const char* text;
    };
    // The value 2049 exceeds the 2048 blocks of the device. With 511 blocks the table needs 4 *
    // 511 + 4 = 2048 bytes, and filling the whole main area already counts as too much.
    for (const Case& c : {Case{"absent", -1, "Missed Special Feature 'RBA area: Number of blocks'"},
                          Case{"over N", 2049, "the value of 'RBA area: Number of blocks' is over range!"},
                          Case{"table past the main area", 511, "No Enough space for the BB table\n"}}) {
        SCOPED_TRACE(c.what);
        ExpectRefused(LargePage(), kBootRom, "RBA area: Number of blocks", c.reserved, c.text, "..\\BBMgr_BootRom");
    }
    SchemeJob job(LargePage());
    // The largest accepted value: its table takes 2044 bytes. The block count is 1 because the
    // image has a single block.
    job.host.SetValue("RBA area: Number of blocks", 510);
    EXPECT_EQ(job.Build(kBootRom).NumBlocksProgGet(), 1u);
}

TEST(BootRom, TooManyBadBlocksFailTheSocket) {
    SchemeJob job(LargePage());
    job.host.SetValue("RBA area: Number of blocks", 1);
    job.Build(kBootRom);
    // DUT 2 has two bad blocks for one reserved block and fails, while DUT 0 has only block 9 bad
    // and must keep its replacement.
    job.PowerUp(Bad(2048, {{5, 0x4}, {9, 0x4}, {9, 0x1}}));
    EXPECT_EQ(LogLines(job, "Found too many"),
              std::vector<std::string>{"Found too many bad blocks: 2, on DUT2, max allowed is 1 \n"});
    EXPECT_EQ(Failures(job), std::vector<std::string>{"6 4 0 value 1"});
    EXPECT_EQ(Phys(job, 9), (std::vector<u32>{2047, 9, 9, 9}));
}

// An upward count that runs past the device end (or past 2^32) is refused when translated.
TEST(BootRom, AnUpwardCountPastTheDeviceFailsTranslation) {
    // Block 5 takes the start block and block 9 the one after it. After 2047 that is 2048, just
    // off the device; after 0xFFFFFFFF a 32-bit sum would wrap to 0, which looks like a valid
    // block. The scan reports no failure, so the error appears only on translation.
    for (u32 start : {2047u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(start);
        SchemeJob job(LargePage());
        job.host.SetValue("RBA area: Number of blocks", 2);
        job.host.SetValue("Reserved block direction", 0);
        job.host.SetValue("RBA area: Start block", start);
        job.Build(kBootRom);
        job.PowerUp(Bad(2048, {{5, 0x2}, {9, 0x2}}));
        EXPECT_TRUE(Failures(job).empty());
        if (start == 2047) {
            EXPECT_EQ(Phys(job, 5)[1], 2047u);
        }
        EXPECT_EQ(ExpectHostError([&] { Phys(job, 9); }).code, 40u);
    }
}

// Downward with fewer good blocks below the area's end than bad blocks: failed, not iterated.
TEST(BootRom, TooFewGoodBlocksBelowTheAreaEndFailTheSocket) {
    SchemeJob job(LargePage());
    job.host.SetValue("RBA area: Number of blocks", 2);
    job.host.SetValue("RBA area: Start block", 0);  // area end 2
    job.Build(kBootRom);
    // Below the area end lie blocks 0 and 1, and 1 is bad on DUT 0, which leaves one candidate for
    // its two bad blocks. It fails although its count of 2 does not exceed the allowed 2. DUT 1
    // has only block 5 bad and gets block 1.
    job.PowerUp(Bad(2048, {{1, 0x1}, {5, 0x1}, {5, 0x2}}));
    EXPECT_EQ(LogLines(job, "Found too many"),
              std::vector<std::string>{"Found too many bad blocks: 2, on DUT4, max allowed is 2 \n"});
    EXPECT_EQ(Phys(job, 5), (std::vector<u32>{5, 1, 5, 5}));
}

}  // namespace
