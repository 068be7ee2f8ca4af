// "Datalight FlashFX Pro 3.0" (0x4c): the reserved block area at the top, the replacements
// of bad user blocks from it, and the two BMP pages of each socket.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "FlashFxTest.h"
#include "bbm/filesystem/BBMgr_Datalight_v3.h"

using namespace ffxtest;

namespace {

TEST(Datalight, BmpPagesOfFourSocketsByteForByte) {
    SchemeJob job;  // this part: 2048 blocks of 64 pages of 2048 + 224 bytes
    job.Build(kDatalight);
    // Of the 2048 blocks 48 are reserved, leaving 2000 for users. Programming adds the two BMP
    // blocks, while reading stops at the user blocks.
    EXPECT_EQ(job.Scheme().NumBlocksProgGet(), 2002u);
    EXPECT_EQ(job.Scheme().NumBlocksReadGet(), 2000u);
    EXPECT_TRUE(job.host.Selected(1, 2000));
    EXPECT_TRUE(job.host.Selected(1, 2001));
    // The size includes the spare: 2000 blocks of 64 pages of 2272 bytes give 290816000.
    EXPECT_EQ(LogWith(job, "Max user"), std::vector<std::string>{"Max user data size = 290816000 bytes"});
    // None; the top block; entry 1 bad with entry 0 free and a user block; two user blocks
    // and an RBA block.
    job.PowerUp(BadArray(2048, {{}, {2047}, {5, 2046}, {10, 20, 2030}}));
    // Entry i stands for block 2047 - i, so entry 17 is bad block 2030. An entry that replaces a
    // user block holds that block's number with bit 31 set: 0x8000000A in entry 2 means that block
    // 2045 replaces block 10. Replacements fill the free entries that the two BMP copies leave.
    const std::map<u32, u32> maps[4] = {
        {{0, kBmp}, {1, kBmp}},
        {{0, kBad}, {1, kBmp}, {2, kBmp}},
        {{0, 0x80000005u}, {1, kBad}, {2, kBmp}, {3, kBmp}},
        {{0, kBmp}, {1, kBmp}, {2, 0x8000000Au}, {3, 0x80000014u}, {17, kBad}},
    };
    for (int copy = 0; copy < 2; ++copy) {
        const HandedPage p = PageOf(job, 2000 + static_cast<u32>(copy), 0);
        ASSERT_EQ(p.mode, BadBlockMgr::DATA_MODE_SET);
        for (int s = 0; s < 4; ++s) EXPECT_EQ(p.socket[s], BmpPage(copy, maps[s])) << s << " copy " << copy;
    }
    // Copy 0 takes the lower of the two blocks and copy 1 the higher. On socket 1 the top block is
    // bad, so the copies move down to 2045 and 2046.
    EXPECT_EQ(job.Translate(2000), Four(2046, 2045, 2044, 2046));
    EXPECT_EQ(job.Translate(2001), Four(2047, 2046, 2045, 2047));
    // On socket 2 entry 0 is free but its neighbour is bad, so the copies go to entries 2 and 3,
    // and block 5 gets the top block.
    EXPECT_EQ(job.Translate(5), Four(5, 5, 2047, 5));
    EXPECT_EQ(job.Translate(10), Four(10, 10, 10, 2045));
    EXPECT_EQ(job.Translate(20), Four(20, 20, 20, 2044));
    // The index is printed in hexadecimal: 2047 - 2030 = 17 appears as 11.
    EXPECT_EQ(LogWith(job, "RBA area"), (std::vector<std::string>{"RBA area bad blocks - Skt:1 Index:0",
                                                                   "RBA area bad blocks - Skt:2 Index:1",
                                                                   "RBA area bad blocks - Skt:3 Index:11"}));
    // The other pages of a BMP block are erased-looking, main and spare.
    const HandedPage rest = PageOf(job, 2001, 5);
    // These pages are alike for all sockets, so they are handed out once for the gang and not per
    // socket.
    EXPECT_EQ(rest.mode, BadBlockMgr::DATA_MODE_GANG);
    EXPECT_EQ(rest.socket[0], std::vector<u8>(2272, 0xFF));
    EXPECT_TRUE(Failures(job).empty());
}

// Bad blocks alternating through the RBA leave no two neighbouring free entries: the two
// lowest free ones take the copies.
TEST(Datalight, WithoutTwoNeighbouringFreeEntriesTheTwoLowestFreeOnesTakeTheCopies) {
    SchemeJob job;
    std::vector<u32> bad = {7};
    // Marks each even block from 2046 down to 2002 bad, so entries 0, 2 and 4 are free while 1 and
    // 3 are bad. The copies take blocks 2047 and 2045, and user block 7 gets 2043.
    for (u32 b = 2046; b >= 2002; b -= 2) bad.push_back(b);
    job.Build(kDatalight);
    job.PowerUp(BadArray(2048, {bad}));
    EXPECT_EQ(job.Translate(2000)[0], 2045u);
    EXPECT_EQ(job.Translate(2001)[0], 2047u);
    EXPECT_EQ(job.Translate(7)[0], 2043u);  // the highest block left free
    const std::vector<u8> page = PageOf(job, 2000, 0).socket[0];
    // The map starts at byte 32 with four bytes per entry, lowest byte first. Entries 0 and 2 read
    // 0x7FFFFFFF for a copy, entries 1 and 3 read 0x7FFFFFFE for a bad block.
    EXPECT_EQ(Bytes(page, 32, 16), (std::vector<u8>{0xFF, 0xFF, 0xFF, 0x7F, 0xFE, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF,
                                                    0x7F, 0xFE, 0xFF, 0xFF, 0x7F}));
    // Entry 4 holds 7 with bit 31 set. The bit is set here although 7 already has an odd number of
    // ones, so it marks a replacement and is not a parity bit.
    EXPECT_EQ(Bytes(page, 32 + 4 * 4, 4), (std::vector<u8>{0x07, 0x00, 0x00, 0x80}));
}

TEST(Datalight, FortySixBadBlocksPassAndFortySevenFailTheSocket) {
    // The area has 48 blocks and two hold the copies, which leaves 46 for replacements. The bad
    // blocks are multiples of 10, all below the reserved area.
    for (const u32 count : {46u, 47u}) {
        SCOPED_TRACE(count);
        SchemeJob job;
        job.Build(kDatalight);
        std::vector<u32> bad;
        for (u32 b = 1; b <= count; ++b) bad.push_back(10 * b);
        const std::vector<u8> array = BadArray(2048, {{}, bad});
        if (count == 46) {
            job.PowerUp(array);
            EXPECT_TRUE(Failures(job).empty());
            EXPECT_EQ(job.Translate(460)[1], 2000u);  // the last free RBA block
            continue;
        }
        // The map is still built, and runs out of blocks when the host goes on.
        const sim::HostError e = ExpectHostError([&] { job.PowerUp(array); });
        EXPECT_EQ(e.text, "BlockMapGenerate found too many blocks!\n");
        EXPECT_EQ(e.file, "..\\BBMgr_Datalight_v3");
        // The message numbers sockets from 1, so socket 1 is DUT2, while the failure record below
        // it gives the same socket as mask 2.
        EXPECT_EQ(LogWith(job, "Reserved"),
                  std::vector<std::string>{"Reserved block array too small, need:47 blocks on DUT2 \n"});
        EXPECT_EQ(Failures(job), std::vector<std::string>{"6 2 0 value 1"});
    }
}

// The framework's check comes first: over R bad blocks, a stop answer ends the power-up.
TEST(Datalight, AStopAnswerOfTheFrameworksCheckEndsThePowerUp) {
    SchemeJob job;
    job.Build(kDatalight);
    job.host.StopAtMisCompare(1);
    std::vector<u32> bad;
    // Blocks 1 to 49 are one more than the 48 reserved, which is what the framework's check
    // objects to.
    for (u32 b = 1; b <= 49; ++b) bad.push_back(b);
    const sim::HostError e = ExpectHostError([&] { job.PowerUp(BadArray(2048, {bad})); });
    EXPECT_EQ(e.text, "unexpected number or position of bad blocks see eventlog");
    // The scheme's own message is absent, so the power-up ended before its check of the reserved
    // area.
    EXPECT_TRUE(LogWith(job, "Reserved").empty());
}

// 512-byte pages hold 120 entries: 119 bad blocks are too many for both the area and the map.
TEST(Datalight, TheMapTableOfSmallPagesIsCheckedToo) {
    SchemeGeometry g;
    // Of the 120 reserved blocks two hold the copies, so 118 can replace bad ones. The map has the
    // same limit: (512 - 32) / 4 = 120 entries, two of them for the copies.
    g.dev_blocks = g.img_blocks = 5120;  // R = 120
    g.pages_per_blk = 32;
    g.main_words = 512;
    g.spare_words = 16;
    g.blk_bad_max = 200;
    SchemeJob job(g);
    job.Build(kDatalight);
    std::vector<u32> bad;
    for (u32 b = 1; b <= 119; ++b) bad.push_back(b);
    ExpectHostError([&] { job.PowerUp(BadArray(5120, {{}, {}, {}, bad})); });
    EXPECT_EQ(LogWith(job, "DUT4"), (std::vector<std::string>{"Reserved block array too small, need:119 blocks on DUT4 \n",
                                                              "Map table is too small for 119 blocks on DUT4 \n"}));
    // The area and the map are checked independently, so the socket with mask 8 is failed twice.
    EXPECT_EQ(Failures(job), (std::vector<std::string>{"6 8 0 value 1", "6 8 0 value 1"}));
}

// 16 KB blocks of 512-byte pages: the block size goes in as its byte count.
TEST(Datalight, HeaderFieldsOfOtherGeometries) {
    SchemeGeometry g;
    // With 24 blocks reserved there are 1000 user blocks, and the first BMP copy is block 1000.
    g.dev_blocks = g.img_blocks = 1024;  // R = 24
    g.pages_per_blk = 32;
    g.main_words = 512;
    g.spare_words = 16;
    SchemeJob job(g);
    job.Build(kDatalight);
    job.PowerUp(BadArray(1024, {}));
    const std::vector<u8> page = PageOf(job, 1000, 0).socket[0];
    // The fields are stored lowest byte first with an odd parity bit on top. 1000 is 0x3E8 with
    // six ones, so it becomes 0x800003E8; 24 has two ones and becomes 0x8018. The block size 32 *
    // 512 = 0x4000 has a single one and stays as it is, as does the page size 0x0200.
    EXPECT_EQ(Bytes(page, 8, 24), (std::vector<u8>{0xE8, 0x03, 0x00, 0x80, 0x00, 0x40, 0x00, 0x00, 0xE8, 0x03, 0x00, 0x80,
                                                   0x00, 0x40, 0x00, 0x02, 0xFF, 0xFF, 0x18, 0x80, 0x18, 0x80, 0xFF,
                                                   0xFF}));
    EXPECT_EQ(page.size(), 528u);
    // This scheme leaves the spare of the BMP page erased.
    EXPECT_EQ(Bytes(page, 512, 16), std::vector<u8>(16, 0xFF));
}

TEST(Datalight, SixteenBitPagesAreWordSwappedWithTheirMarkRecord) {
    const SchemeGeometry g = SixteenBit();
    SchemeJob job(g);
    BadBlockMgr& s = job.Build(kDatalight);
    ASSERT_EQ(s.HasSpecialBBmark(), 1);
    const u16* marks = s.GetSpecialBBmark();
    ASSERT_NE(marks, nullptr);
    // The array is read up to its closing 15 at index 6, so both its length and its contents
    // matter.
    EXPECT_EQ(std::vector<u16>(marks, marks + 7), (std::vector<u16>{3, 0, 3, 0, 0, 0, 15}));
    job.PowerUp(BadArray(2048, {{5}}));
    const std::vector<u8> page = PageOf(job, 2000, 0).socket[0];
    // The bytes of each 16-bit word change places: 2000 with its parity bit, D0 07 00 80 on an
    // 8-bit bus, appears as 07 D0 80 00.
    EXPECT_EQ(Bytes(page, 0, 16), (std::vector<u8>{0xC0, 0xDB, 0x77, 0x95, 0x5C, 0x7A, 0x2C, 0xF7, 0x07, 0xD0, 0x80, 0x00,
                                                   0x80, 0x11, 0x00, 0x00}));
    // Map entries are swapped in the same way. Entry 2 holds 0x80000005 for bad block 5 and reads
    // 00 05 80 00.
    EXPECT_EQ(Bytes(page, 32, 12), (std::vector<u8>{0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x00, 0x05, 0x80,
                                                    0x00}));
}

TEST(Datalight, Refusals) {
    struct Case {
        const char* name;
        SchemeGeometry g;
        std::function<void(SchemeJob&)> run;
        u32 code;
        const char* text;
    };
    SchemeGeometry more_image;
    // One block more than the device's 2048.
    more_image.img_blocks = 2049;
    SchemeGeometry little_image;
    // One block fewer than the 48 that are reserved.
    little_image.img_blocks = 47;
    const Case cases[] = {
        {"ImageAboveDevice", more_image, [](SchemeJob& j) { j.Build(kDatalight); }, 553, "Image blks exceed device blks"},
        {"ImageBelowTheRba", little_image, [](SchemeJob& j) { j.Build(kDatalight); }, 553,
         "Image blks fewer than reserved blks"},
        {"PageRefused", SchemeGeometry(),
         [](SchemeJob& j) {
             // The numbers 9 and 10 choose which allocation is the first to be refused. An
             // allocation added to or removed from the path before them changes what these two
             // cases exercise.
             j.host.FailAllocationsFrom(9);
             j.Build(kDatalight);
         },
         553, "Malloc is not successful."},
        {"MapBufferRefused", SchemeGeometry(),
         [](SchemeJob& j) {
             j.host.FailAllocationsFrom(10);
             j.Build(kDatalight);
             j.PowerUp(BadArray(2048, {}));
         },
         553, "Malloc is not successful."},
        {"ABlockPastTheCopies", SchemeGeometry(),
         [](SchemeJob& j) {
             j.Build(kDatalight);
             j.PowerUp(BadArray(2048, {}));
             PageOf(j, 2002, 0);
         },
         32, "assert failed: bmp_copy<2 && bmp_copy>=0"},
        {"ParityBitOutside16", SchemeGeometry(),
         [](SchemeJob& j) {
             u16 v = 0;
             // A 16-bit field has bits 0 to 15, so 16 is the first position refused; the 32-bit
             // case does the same with 32.
             static_cast<BBMgrDatalight_v3&>(j.Build(kDatalight)).InsertParityBit(v, 1, 16);
         },
         553, "parity bit location invalid"},
        {"ParityBitOutside32", SchemeGeometry(),
         [](SchemeJob& j) {
             u32 v = 0;
             static_cast<BBMgrDatalight_v3&>(j.Build(kDatalight)).InsertParityBit(v, 1, 32);
         },
         553, "parity bit location invalid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SchemeJob job(c.g);
        const sim::HostError e = ExpectHostError([&] { c.run(job); });
        EXPECT_EQ(e.code, c.code);
        EXPECT_EQ(e.text, c.text);
        EXPECT_EQ(e.file, "..\\BBMgr_Datalight_v3");
    }
}

TEST(Datalight, ParityIsOddOverTheWholeField) {
    SchemeJob job;
    auto& s = static_cast<BBMgrDatalight_v3&>(job.Build(kDatalight));
    struct Case {
        u32 value;
        int bit;
        u32 want;
    };
    // The number of ones is made odd with the parity bit included. 0x11 has two, so bit 15 is set
    // and gives 0x8011; 0x4000 has one and stays. In 0x80000001 the parity bit is already set on
    // entry, and it is cleared because the remaining single one is odd by itself.
    for (const Case c : {Case{2000, 31, 0x800007D0u}, Case{0x11, 15, 0x8011}, Case{48, 15, 0x8030}, Case{0x4000, 15, 0x4000},
                         Case{0x80000001u, 31, 0x00000001u}}) {
        u32 v = c.value;
        s.InsertParityBit(v, 1, c.bit);
        EXPECT_EQ(v, c.want) << c.value;
    }
    u32 even = 0x7;
    // A parity argument of 0 asks for an even count: 7 has three ones, so bit 31 is set to make
    // four.
    s.InsertParityBit(even, 0, 31);
    EXPECT_EQ(even, 0x80000007u);
}

TEST(Datalight, ReadsTheImageBlocksOnlyAndProgramsTheBmpSpareAlways) {
    SchemeJob job;
    BadBlockMgr& s = job.Build(kDatalight);
    // Both a BMP block and a user block take the full page with its spare, 2048 + 224 = 2272.
    EXPECT_EQ(s.NumWordsProgPerPageGet(2000, 0), 2272u);
    EXPECT_EQ(s.NumWordsProgPerPageGet(10, 0), 2272u);
    EXPECT_EQ(s.NumWordsReadPerPageGet(10, 0), 2272u);
    // An 8-bit bus has no mark record, so the pointer is null; callers have to ask for the flag
    // before they read the array.
    EXPECT_EQ(s.HasSpecialBBmark(), 0);
    EXPECT_EQ(s.GetSpecialBBmark(), nullptr);
    job.Destroy();
    EXPECT_EQ(job.host.LiveAllocations(), 0u);
}

}  // namespace
