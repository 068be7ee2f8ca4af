// "Mixed style Multiple Partition" (0x9c): styles per partition, the chunked two-bit table
// pages with their Reed-Solomon parity, the exchange of block 0 with the last table block,
// and a second job reading the tables back.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "MixedPartTest.h"

using namespace mixtest;

namespace {

// Partition n (from 1) with a Style setting (kAll: none given).
void Part(SchemeJob& job, u32 n, u32 start, u32 end, u32 length, u32 style = kAll) {
    // Settings count partitions from 1 while the log and the refusal texts count from 0, so "QMP
    // Partition 1" is reported as Partition#0.
    const std::string p = "QMP Partition " + std::to_string(n);
    job.host.SetValue(p + " Start", start);
    job.host.SetValue(p + " End", end);
    job.host.SetValue(p + " Length", length);
    // The value kAll itself cannot be passed through here as a Style. A test that needs the
    // setting present with that value has to write it directly, as the
    // StyleMinusOneTakesTheAttribute case does.
    if (style != kAll) job.host.SetValue(p + " Style", style);
}

// Data in style 1 below, a style-2 table partition of Length 2 at the top.
void TopTable(SchemeJob& job, u32 blocks) {
    // With 2048 blocks this is 0 to 2039 holding 2000 data blocks, so 40 are spare. The table
    // partition is then 2040 to 2047, where Length 2 leaves six blocks for the copies to move down
    // into.
    Part(job, 1, 0, blocks - 9, blocks - 48, 1);
    Part(job, 2, blocks - 8, blocks - 1, 2, 2);
    job.host.SetValue("bad block detection", 2);
}

// Parity of a chunk whose 512 table bytes are all 0xFF. The same ten bytes are expected beside
// either signature and beside none, so the parity does not depend on the signature.
const std::vector<u8> kGoodParity = {0x3F, 0x27, 0x56, 0xF5, 0x29, 0xD8, 0x61, 0xD9, 0x9D, 0x14};

// A table page over image page img: chunk 0's bitmap with the given bytes, its parity, the
// signature; the other three chunks all good; version 01 at 1040.
std::vector<u8> TablePage(std::vector<u8> img, const std::map<u32, u8>& bitmap, const std::vector<u8>& parity0,
                          bool main) {
    // A page of 2048 + 64 bytes is four chunks of 528: 512 table bytes, then 16 bytes of which the
    // last ten, from 518, are parity. Bytes not set here keep the image's content, which is why
    // the page is passed in by value and patched.
    for (u32 c = 0; c < 4; ++c) {
        for (u32 j = 0; j < 512; ++j) img[528 * c + j] = 0xFF;
        const std::vector<u8>& parity = c == 0 ? parity0 : kGoodParity;
        for (u32 j = 0; j < 10; ++j) img[528 * c + 518 + j] = parity[j];
    }
    // This must follow the fill with 0xFF, which would wipe it out. Each block takes two bits,
    // lowest block in the lowest bits, and 00 means bad: block 5 is in byte 5 / 4 = 1, bits 2 and
    // 3, giving 0xF3.
    for (auto [at, v] : bitmap) img[at] = v;
    const std::vector<u8>& sig = main ? kBbt0 : k1tbB;
    for (u32 j = 0; j < 4; ++j) img[514 + j] = sig[j];
    // 1040 is 528 + 512, the first byte behind the table bytes of chunk 1.
    img[1040] = 0x01;
    return img;
}

TEST(MixedStyle, WithoutATableStyleTheMarksAreReadAndNothingIsExchanged) {
    SchemeJob job(LargePage());
    Part(job, 1, 0, 999, 1000, 0);
    Part(job, 2, 1000, 2047, 1000, 1);
    job.host.SetValue("bad block detection", 2);
    job.Build(kMixed);
    EXPECT_EQ(job.MarkStyle(), BadBlockMgr::BBMARK_DEFAULT);
    EXPECT_EQ(job.Scheme().BB_TableGetNumPages(), 0);
    job.PowerUp(BadArray(2048, {{}, {5}, {1003}}));
    // Operation 3 is one of those that exchange block 0 when a table partition exists, so block 0
    // staying in place below is due to the styles and not to the operation.
    job.host.SetOperation(3);
    EXPECT_EQ(job.Translate(0), All(0));
    EXPECT_EQ(job.Translate(5), All(5));
    // Style 1 skips forward: image block 1003 goes to 1004 on DUT 2, where 1003 is bad. Style 0
    // above keeps block 5 at 5 on DUT 1 although it is bad there.
    EXPECT_EQ(job.Translate(1003), Four(1003, 1003, 1004, 1003));
    EXPECT_EQ(job.Program(), 0);
    EXPECT_FALSE(job.Device(1).Written(5, 0));  // style 0: not programmed where bad
    EXPECT_EQ(job.Device(0).Page(5, 0), job.ImagePage(5, 0));
    EXPECT_EQ(job.Device(2).Page(1004, 0), job.ImagePage(1003, 0));
    // Block 1999 is the last one with data, 1000 + 1000 - 1, and block 0 is the other candidate
    // for an exchange. Both must hold plain image data.
    for (u32 b : {0u, 1999u}) EXPECT_EQ(job.Device(0).Page(b, 0), job.ImagePage(b, 0)) << b;  // no table page
    job.host.SetOperation(5);
    EXPECT_TRUE(job.Verify().empty());
}

// Four sockets with different bad blocks, the table partition 2040-2047 (Length 2) in style 2.
TEST(MixedStyle, TablePagesOfFourSocketsByteForByte) {
    SchemeJob job(LargePage());
    TopTable(job, 2048);
    job.Build(kMixed);
    EXPECT_EQ(job.MarkStyle(), BadBlockMgr::BBMARK_TABLE);
    // The outer index is the DUT. The lists cover no bad block, a single one, a run that crosses
    // from byte 0 into byte 1 together with the last block of the chunk, and two far apart.
    const std::vector<std::vector<u32>> bad = {{}, {5}, {1, 2, 3, 4, 2047}, {100, 2000}};
    job.PowerUp(BadArray(2048, bad));
    // The top block bad on DUT 2: both copies move one block down there.
    EXPECT_EQ(job.Translate(2047), Four(2047, 2047, 2046, 2047));
    EXPECT_EQ(job.Translate(2046), Four(2046, 2046, 2045, 2046));
    EXPECT_EQ(job.Program(), 0);
    struct Socket {
        std::map<u32, u8> bitmap;
        std::vector<u8> parity;
        u32 main_at, mirror_at;
    };
    // On DUT 2, blocks 1 to 3 clear bits 2 to 7 of byte 0 (0x03), block 4 clears bits 0 and 1 of
    // byte 1 (0xFC), and block 2047 clears bits 6 and 7 of byte 511 (0x3F). On DUT 3, blocks 100
    // and 2000 start bytes 25 and 500.
    const Socket want[4] = {
        {{}, kGoodParity, 2047, 2046},
        {{{1, 0xF3}}, {0x5B, 0x02, 0x1C, 0x80, 0x15, 0xC9, 0x49, 0xBE, 0xE9, 0x63}, 2047, 2046},
        {{{0, 0x03}, {1, 0xFC}, {511, 0x3F}}, {0x6F, 0xEA, 0x76, 0x13, 0xB4, 0x4C, 0xE7, 0x6C, 0x47, 0x4C}, 2046, 2045},
        {{{25, 0xFC}, {500, 0xFC}}, {0xBA, 0x51, 0x5B, 0x0D, 0xE5, 0x72, 0x06, 0xEE, 0x38, 0x00}, 2047, 2046},
    };
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        const Socket& w = want[s];
        // The bytes around the table come from image block 2047 even on DUT 2, where the page
        // lands in 2046: the image page follows the logical block and not the device block.
        EXPECT_EQ(job.Device(s).Page(w.main_at, 0), TablePage(job.ImagePage(2047, 0), w.bitmap, w.parity, true));
        EXPECT_EQ(job.Device(s).Page(w.mirror_at, 0), TablePage(job.ImagePage(2046, 0), w.bitmap, w.parity, false));
    }
    // The parts of the page outside the table are the image's.
    const std::vector<u8> img = job.ImagePage(2047, 0);
    const std::vector<u8> page = job.Device(0).Page(2047, 0);
    // These offsets sit at the edges of the table's fields: 512 and 513 before the signature, 1041
    // and 1045 between version and parity of chunk 1, 1568 right behind the table bytes of chunk
    // 2, and 2101 just before the parity of chunk 3.
    for (u32 off : {512u, 513u, 1041u, 1045u, 1568u, 2101u}) EXPECT_EQ(page[off], img[off]) << off;
    EXPECT_EQ(Slice(page, 1046, 10), kGoodParity);
    EXPECT_TRUE(job.Verify().empty());
}

TEST(MixedStyle, AStyle3TableBlockBadOnOneSocketIsLeftUnprogrammedThereOnly) {
    SchemeJob job(LargePage());
    Part(job, 1, 0, 2043, 2000, 1);
    // Length 4 in four blocks leaves no spare, and style 3 does not move a block: 2045 still
    // translates to itself on DUT 1 and is simply not programmed there.
    Part(job, 2, 2044, 2047, 4, 3);
    job.host.SetValue("bad block detection", 2);
    job.Build(kMixed);
    job.PowerUp(BadArray(2048, {{}, {2045}}));
    EXPECT_EQ(job.Translate(2045), All(2045));
    EXPECT_EQ(job.Program(), 0);
    EXPECT_FALSE(job.Device(1).Written(2045, 0));
    for (int s : {0, 2, 3}) EXPECT_EQ(Slice(job.Device(s).Page(2045, 0), 514, 4), k1tbB) << s;
    for (int s = 0; s < 4; ++s) EXPECT_EQ(Slice(job.Device(s).Page(2047, 0), 514, 4), kBbt0) << s;
    // Byte 511 covers blocks 2044 to 2047, so 2045 clears bits 2 and 3. The table thus records bad
    // blocks of its own partition as well.
    EXPECT_EQ(job.Device(1).Page(2044, 0)[511], 0xF3);  // block 2045
    EXPECT_EQ(job.Device(0).Page(2044, 0)[511], 0xFF);
    EXPECT_TRUE(job.Verify().empty());
}

// Style and maximum from the Style and maxBB settings, else from the Attribute, else by style.
TEST(MixedStyle, StyleAndMaximumOfEachPartition) {
    // The settings are given without their "QMP Partition 1 " prefix, and line is the whole log
    // line expected, including its line break.
    struct Case {
        const char* name;
        u32 start, end, length;
        std::map<std::string, u32> settings;
        const char* line;
    };
    // In 0x00050083 the upper half gives a maximum of 5 and the low byte gives style 3 with NO
    // PADDING. An upper half of 0xFFFF or a low byte of 0xFF counts as not given, so style 1
    // applies with its own maximum, the blocks beyond Length: 100 - 10 = 90. When a Style setting
    // is present, the NO PADDING of the Attribute is dropped along with its style, but its maximum
    // still counts.
    const Case cases[] = {
        {"Style0", 0, 99, 100, {{"Style", 0}},
         "Partition#0: start = 0x0, end = 0x63, length = 0x64, (datafile start = #0) style = 0x0, maxBB = #99 [IN BLOCK]\n"},
        {"Style3", 0, 99, 4, {{"Style", 3}},
         "Partition#0: start = 0x0, end = 0x63, length = 0x4, (datafile start = #0) style = 0x3, maxBB = #98 [IN BLOCK]\n"},
        {"Style3OneBlock", 7, 7, 1, {{"Style", 3}},
         "Partition#0: start = 0x7, end = 0x7, length = 0x1, (datafile start = #7) style = 0x3, maxBB = #0 [IN BLOCK]\n"},
        {"NoStyleSetting", 0, 99, 90, {},
         "Partition#0: start = 0x0, end = 0x63, length = 0x5A, (datafile start = #0) style = 0x1, maxBB = #10 [IN BLOCK]\n"},
        {"Attribute", 0, 99, 10, {{"Attribute", 0x00050083}},
         "Partition#0: start = 0x0, end = 0x63, length = 0xA, (datafile start = #0) NO PADDING style = 0x3, maxBB = #5 [IN "
         "BLOCK]\n"},
        {"StyleMinusOneTakesTheAttribute", 0, 99, 10, {{"Style", kAll}, {"Attribute", 0x00050000}},
         "Partition#0: start = 0x0, end = 0x63, length = 0xA, (datafile start = #0) style = 0x0, maxBB = #5 [IN BLOCK]\n"},
        {"StyleSettingBeforeAttribute", 0, 99, 10, {{"Style", 2}, {"Attribute", 0x00050083}},
         "Partition#0: start = 0x0, end = 0x63, length = 0xA, (datafile start = #0) style = 0x2, maxBB = #5 [IN BLOCK]\n"},
        {"AttributeWithoutStyleOrMaximum", 0, 99, 10, {{"Attribute", 0xFFFF00FF}},
         "Partition#0: start = 0x0, end = 0x63, length = 0xA, (datafile start = #0) style = 0x1, maxBB = #90 [IN BLOCK]\n"},
        {"MaxBBSettingFirst", 0, 99, 10, {{"Attribute", 0x00050083}, {"maxBB", 7}},
         "Partition#0: start = 0x0, end = 0x63, length = 0xA, (datafile start = #0) NO PADDING style = 0x3, maxBB = #7 [IN "
         "BLOCK]\n"},
        {"MaxBBMinusOneIsAbsent", 0, 99, 10, {{"Style", 1}, {"maxBB", kAll}},
         "Partition#0: start = 0x0, end = 0x63, length = 0xA, (datafile start = #0) style = 0x1, maxBB = #90 [IN BLOCK]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SchemeJob job(LargePage());
        // No style is passed, so the Style setting is absent unless the case lists it.
        Part(job, 1, c.start, c.end, c.length);
        for (const auto& [name, v] : c.settings) job.host.SetValue("QMP Partition 1 " + name, v);
        job.Build(kMixed);
        EXPECT_EQ(LogWith(job, "Partition#"), std::vector<std::string>{c.line});
    }
}

TEST(MixedStyle, ANoPaddingPartitionMovesTheLaterDataDown) {
    SchemeJob job(LargePage());
    // The partition has to be set up without a Style, since that setting would override the
    // Attribute and its NO PADDING.
    Part(job, 1, 0, 99, 10);
    job.host.SetValue("QMP Partition 1 Attribute", 0x00050083);
    Part(job, 2, 100, 2047, 100, 1);
    job.Build(kMixed);
    // Partition 1 takes only its 10 blocks from the image, not 100, so the next one starts at
    // image block 10. Its maximum is the range less Length: 1948 - 100 = 1848.
    EXPECT_EQ(LogWith(job, "Partition#1"),
              std::vector<std::string>{"Partition#1: start = 0x64, end = 0x7FF, length = 0x64, (datafile start = #10) "
                                       "style = 0x1, maxBB = #1848 [IN BLOCK]\n"});
    EXPECT_EQ(LogWith(job, "style: "),
              std::vector<std::string>{"style: 0x00, None; 0x01, skip bb; 0x02, BB map skip; 0x03, BB map none; other, "
                                       "not supportted!\n"});
    EXPECT_EQ(LogWith(job, "BB Mark Location"), std::vector<std::string>{"BB Mark Location = #49, m_bbmarkmask = 0xFF00\n"});
    // Image blocks 10 .. 109 are partition 2's; 110 on carry no data.
    for (u32 b : {0u, 9u, 10u, 109u}) EXPECT_TRUE(job.host.Selected(1, b)) << b;
    for (u32 b : {110u, 2047u}) EXPECT_FALSE(job.host.Selected(1, b)) << b;
    job.PowerUp(BadArray(2048, {{101}}));
    EXPECT_EQ(job.Translate(9), All(9));
    EXPECT_EQ(job.Translate(10), All(100));
    // Image block 11 is the second of partition 2 and belongs at 100 + 1 = 101. That block is bad
    // on DUT 0, so it goes to 102 there.
    EXPECT_EQ(job.Translate(11), Four(102, 101, 101, 101));
    EXPECT_EQ(job.Translate(110), All(kAll));  // no partition: the algorithm leaves it out
}

// 8192 blocks fill page 0 of a table block exactly; page 1 still carries a table of no block.
TEST(MixedStyle, AnExactMultipleOfTheTablePageWritesAPageWithoutBlocks) {
    SchemeJob job(LargePage(8192, 2));
    TopTable(job, 8192);
    job.Build(kMixed);
    job.PowerUp(BadArray(8192, {{8000}}));
    HandedPage p0 = PageOf(job, 8191, 0), p1 = PageOf(job, 8191, 1), p2 = PageOf(job, 100, 1);
    ASSERT_EQ(p1.mode, BadBlockMgr::DATA_MODE_SET);
    // Even with no block to describe, the page is expected to carry the signature, the version and
    // the parity of four good chunks.
    const std::vector<u8> blank = TablePage(p1.image, {}, kGoodParity, true);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(p1.socket[s], blank) << s;
    // 8000 - 3 * 2048 = 1856, and 1856 / 4 = 464 with no remainder, so the block has the lowest
    // two bits of byte 464 in chunk 3.
    EXPECT_EQ(p0.socket[0][528 * 3 + 464], 0xFC);  // block 8000 in chunk 3
    EXPECT_EQ(p0.socket[1][528 * 3 + 464], 0xFF);
    // Block 100 lies outside the table partition, so the sockets share one image page. Table pages
    // need DATA_MODE_SET because the content differs per socket.
    EXPECT_EQ(p2.mode, BadBlockMgr::DATA_MODE_GANG);
    // The read-back reads page 0 of each copy only.
    EXPECT_EQ(job.Scheme().BB_TableGetNumPages(), 2);
    int blk = 0, page = 0;
    // Index 1 is the copy in the top block, and index 2 is already past the end and must return
    // false. The count follows the copies, not the pages that were written with table data.
    ASSERT_TRUE(job.Scheme().BB_TableQueryPage(1, blk, page));
    EXPECT_EQ(std::make_pair(blk, page), std::make_pair(8191, 0));
    EXPECT_FALSE(job.Scheme().BB_TableQueryPage(2, blk, page));
}

TEST(MixedStyle, ProgrammingWritesTheLastTableBlockFirst) {
    SchemeJob job(LargePage());
    TopTable(job, 2048);
    job.Build(kMixed);
    job.PowerUp(BadArray(2048, {{}, {2047}}));
    // The image has to reach up to block 2047, because the table page is built over that block's
    // image page.
    job.SetImage(SchemeJob::PatternImage(job.Geometry(), 2048));
    struct Case {
        u32 op;
        bool exchanged;
    };
    // Operations 3 and 10 exchange block 0 with 2047, the others do not. The per-socket
    // replacement travels along: DUT 1, where 2047 is bad, gets 2046 for logical block 0.
    for (const Case c : {Case{3, true}, Case{10, true}, Case{5, false}, Case{6, false}, Case{0, false}}) {
        SCOPED_TRACE(c.op);
        job.host.SetOperation(c.op);
        EXPECT_EQ(job.Translate(0), c.exchanged ? Four(2047, 2046, 2047, 2047) : All(0));
        EXPECT_EQ(job.Translate(2047), c.exchanged ? All(0) : Four(2047, 2046, 2047, 2047));
        const HandedPage first = PageOf(job, 0, 0);
        if (c.exchanged) {
            ASSERT_EQ(first.mode, BadBlockMgr::DATA_MODE_SET);
            EXPECT_EQ(Slice(first.socket[0], 514, 4), kBbt0);
            EXPECT_EQ(Slice(first.socket[0], 0, 512), std::vector<u8>(512, 0xFF));
            EXPECT_EQ(first.socket[0][512], job.ImagePage(2047, 0)[512]);  // the image page of block 2047
            const HandedPage last = PageOf(job, 2047, 0);
            // Logical block 2047 now carries the data of block 0, which is equal for all sockets,
            // so the mode has to follow the exchange just as the address does.
            EXPECT_EQ(last.mode, BadBlockMgr::DATA_MODE_GANG);
            EXPECT_EQ(last.socket[0], job.ImagePage(0, 0));
        } else {
            EXPECT_EQ(first.socket[0], first.image);
        }
    }
    job.host.SetOperation(3);
    EXPECT_EQ(job.Program(), 0);
    // Address and data are exchanged together, so only the order of programming changes: device
    // block 0 still ends up with image block 0. Verifying under operation 5, which does not
    // exchange, confirms it.
    EXPECT_EQ(job.Device(0).Page(0, 0), job.ImagePage(0, 0));
    EXPECT_EQ(Slice(job.Device(1).Page(2046, 0), 514, 4), kBbt0);
    job.host.SetOperation(5);
    EXPECT_TRUE(job.Verify().empty());
}

TEST(MixedStyle, WithBlock0InNoPartitionNothingIsExchanged) {
    SchemeJob job(LargePage());
    // Partition 1 starts at 10, so block 0 translates to no device block and there is nothing to
    // exchange 2047 with, even under operation 3.
    Part(job, 1, 10, 2039, 2000, 1);
    Part(job, 2, 2040, 2047, 2, 2);
    job.Build(kMixed);
    job.PowerUp(BadArray(2048, {}));
    job.host.SetOperation(3);
    EXPECT_EQ(job.Translate(2047), All(2047));
    EXPECT_EQ(job.Translate(0), All(kAll));
    EXPECT_EQ(Slice(PageOf(job, 2047, 0).socket[0], 514, 4), kBbt0);
}

// 4096 blocks on 2048 + 64 pages: chunk 1 of page 0 holds blocks 2048-4095 without a
// signature of its own, and still comes back.
TEST(MixedStyle, ASecondJobReadsBadBlocksAbove2048Back) {
    const SchemeGeometry g = LargePage(4096);
    const std::vector<u8> bad = BadArray(4096, {{3000}, {2048, 4095}, {100}, {}});
    const auto top_table = [](SchemeJob& job) { TopTable(job, 4096); };
    const auto devices = FirstJob(g, kMixed, top_table, bad, [](SchemeJob& job) {
        // 3000 - 2048 = 952, and 952 / 4 = 238 in chunk 1, which starts at 528. On DUT 1 block
        // 4095 is bad, so its main copy is looked up in 4094.
        EXPECT_EQ(job.Device(0).Page(4095, 0)[528 + 238], 0xFC);
        EXPECT_EQ(job.Device(1).Page(4094, 0)[528], 0xFC);
        EXPECT_EQ(job.Device(1).Page(4094, 0)[528 + 511], 0x3F);
    });
    SchemeJob job(g);
    TopTable(job, 4096);
    job.Build(kMixed);
    PutDevices(job, devices);
    // The marks report no bad block at all, so whatever the job lists afterwards can only have
    // come from the tables.
    job.PowerUp(std::vector<u8>(4096, 0));
    EXPECT_EQ(job.BadBlockArray(), bad);
    EXPECT_TRUE(LogWith(job, "As error met").empty());
    EXPECT_EQ(Listed(job, 0), (std::vector<u32>{3000}));
    EXPECT_EQ(Listed(job, 1), (std::vector<u32>{2048, 4095}));
}

// A damaged or missing copy on one socket sends every socket to the marks.
TEST(MixedStyle, ASocketWithoutAnAcceptedCopyFallsBackToTheMarks) {
    struct Case {
        const char* name;
        int damage;  // 0 none, 1 a bitmap byte, 2 a parity byte, 3 the signature, 4 a fresh device
        bool fallback;
    };
    const SchemeGeometry g = LargePage();
    const std::vector<u8> bad = BadArray(2048, {{7}, {9}, {}, {}});
    const auto devices = FirstJob(g, kMixed, [](SchemeJob& job) { TopTable(job, 2048); }, bad);
    for (const Case& c : {Case{"Intact", 0, false}, Case{"Bitmap", 1, true}, Case{"Parity", 2, true},
                          Case{"Signature", 3, true}, Case{"Fresh", 4, true}}) {
        SCOPED_TRACE(c.name);
        SchemeJob job(g);
        TopTable(job, 2048);
        job.Build(kMixed);
        PutDevices(job, devices);
        // Both copies are altered in the same way, which leaves DUT 3 without an acceptable one.
        for (u32 b : {2046u, 2047u}) {
            std::vector<u8> page = job.Device(3).Page(b, 0);
            // Indexed by damage, with entry 0 unused: byte 3 is in the bitmap, 520 is the third
            // parity byte (518 + 2), and 514 is the first byte of the signature. One wrong parity
            // byte is enough for a copy to be rejected.
            const u32 at[] = {0, 3, 520, 514};
            if (c.damage >= 1 && c.damage <= 3) page[at[c.damage]] = 0x00;
            if (c.damage == 4) page.assign(page.size(), 0xFF);
            // The page was read out before this point, because erasing loses it. Programming NAND
            // only clears bits, so the altered page needs an erased block.
            job.Device(3).EraseBlock(b);
            job.Device(3).Program(b, 0, page.data(), static_cast<u32>(page.size()));
        }
        // The marks disagree with the tables on purpose: 11 on DUT 3 against 7 on DUT 0 and 9 on
        // DUT 1. The resulting array therefore shows which source was used, and for all sockets at
        // once.
        const std::vector<u8> marks = BadArray(2048, {{}, {}, {}, {11}});
        job.PowerUp(marks);
        EXPECT_EQ(job.BadBlockArray(), c.fallback ? marks : bad);
        EXPECT_EQ(LogWith(job, "Use BBMARK_DEFAULT BB mark style As error met\n").size(), c.fallback ? 1u : 0u);
    }
}

TEST(MixedStyle, TooManyBadBlocksInAPartitionFailTheSocketAsBadBlockInformation) {
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop);
        SchemeJob job(LargePage());
        Part(job, 1, 0, 99, 98, 1);  // two bad blocks allowed
        Part(job, 2, 100, 2047, 1948, 0);
        // By default a style-0 partition allows far more than one bad block, so the limit is set
        // to 0 to make the single bad block 200 on DUT 2 fail.
        job.host.SetValue("QMP Partition 2 maxBB", 0);
        job.Build(kMixed);
        if (stop) job.host.StopAtMisCompare(1);
        const std::vector<u8> bad = BadArray(2048, {{}, {5, 6, 7}, {200}});
        if (stop) {
            const sim::HostError e = ExpectHostError([&] { job.PowerUp(bad); });
            EXPECT_EQ(e.text, "unexpected number or position of bad blocks see eventlog");
        } else {
            job.PowerUp(bad);
        }
        // Partition 1 has 100 blocks for Length 98, so blocks 5, 6 and 7 on DUT 1 are one too
        // many. When the host stops at the first failure, power-up throws and DUT 2 is not
        // reported.
        std::vector<std::string> lines = {"There are too many bad blocks(3) in partition#0 on DUT1, only #2 BB allowed\n"};
        std::vector<std::string> fails = {"7 2 0 1"};
        if (!stop) {
            lines.push_back("There are too many bad blocks(1) in partition#1 on DUT2, only #0 BB allowed\n");
            fails.push_back("7 4 0 1");
        }
        EXPECT_EQ(LogWith(job, "too many"), lines);
        EXPECT_EQ(MisCompares(job), fails);
    }
}

TEST(MixedStyle, ReadVisitsBlocksOutsideThePartitionsWithoutAnError) {
    SchemeJob job(LargePage(64));
    Part(job, 1, 4, 11, 7, 1);
    Part(job, 2, 20, 29, 10, 0);
    job.Build(kMixed);
    job.PowerUp(BadArray(64, {{5}}));
    EXPECT_EQ(job.Translate(3), All(kAll));
    EXPECT_EQ(job.Translate(12), All(kAll));
    EXPECT_EQ(job.Program(), 0);
    const std::vector<u8> read = job.Read();
    const u32 pb = job.Geometry().PageBytes();
    // Image block 5 moves to 6 and image block 6 to 7 on account of bad block 5. The offset of six
    // pages also counts blocks 0 to 3, which belong to no partition but keep their place in the
    // data read.
    EXPECT_EQ(std::vector<u8>(read.begin() + 6 * pb, read.begin() + 7 * pb), job.ImagePage(6, 0));  // from block 7
}

TEST(MixedStyle, TheBlankCheckRuleFollowsEachObjectsStyles) {
    // Style 1 comes after both 0 and 3, so a rule left behind by an earlier object would show up.
    for (const u32 style : {0u, 1u, 3u, 1u}) {
        SchemeJob job(LargePage(64));
        Part(job, 1, 0, 63, 32, style);
        job.Build(kMixed);
        EXPECT_EQ(job.Scheme().BBMDisturbBlankCheck(), style == 1 ? 0 : 1) << style;
    }
}

TEST(MixedStyle, Refusals) {
    struct Case {
        const char* name;
        std::function<void(SchemeJob&)> set;
        u32 code;
        const char* text;
    };
    // The numbers given to FailAllocationsFrom depend on the order in which building the scheme
    // allocates memory. Adding or moving an allocation there means adjusting them.
    const Case cases[] = {
        {"EndPastTheDevice", [](SchemeJob& j) { Part(j, 1, 0, 2049, 10, 1); }, 553,
         "Partition End Address exceeds device size."},
        {"Style2AboveNoPadding",
         [](SchemeJob& j) {
             Part(j, 1, 0, 99, 10);
             j.host.SetValue("QMP Partition 1 Attribute", 0x83);
             Part(j, 2, 100, 2047, 2, 2);
         },
         553, "Partition#1: style 0x2 cannot follow a NO PADDING partition."},
        {"PageBufferRefused", [](SchemeJob& j) { j.host.FailAllocationsFrom(1); }, 553, "Malloc is not successful."},
        {"ImagePageRefused", [](SchemeJob& j) { j.host.FailAllocationsFrom(5); }, 553, "Malloc is not successful."},
        {"BadBlockInfoRefused", [](SchemeJob& j) { j.host.FailAllocationsFrom(6); }, 32, "assert failed: m_BadBlockInfo_p"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SchemeJob job(LargePage());
        // This valid partition gives the allocation cases, which define none of their own,
        // something to build. It is number 3 so that the other cases can fill in 1 and 2.
        Part(job, 3, 200, 299, 50, 1);
        c.set(job);
        const sim::HostError e = ExpectHostError([&] { job.Build(kMixed); });
        EXPECT_EQ(e.code, c.code);
        EXPECT_EQ(e.text, c.text);
        EXPECT_EQ(e.file, "..\\BBMgr_MixedStyleMPF");
    }
}

TEST(MixedStyle, AShortExchangedImagePageIsRefused) {
    SchemeJob job(LargePage());
    TopTable(job, 2048);
    job.Build(kMixed);
    job.PowerUp(BadArray(2048, {}));
    // Under operation 3, page 0 of block 0 is built from image block 2047 because of the exchange,
    // so the gap is hit on the very first page.
    job.SetImage(SchemeJob::PatternImage(job.Geometry(), 2047));  // block 2047 missing
    job.host.SetOperation(3);
    const sim::HostError e = ExpectHostError([&] { PageOf(job, 0, 0); });
    EXPECT_EQ(e.code, 552u);
    EXPECT_EQ(e.text, "ImageBufGet Failed");
}

TEST(MixedStyle, AnUnknownStyleAndABackwardSkipBelowBlock0RaiseForty) {
    SchemeJob job(LargePage(64));
    Part(job, 1, 0, 3, 2, 2);
    // A maximum of 10 lets the three bad blocks pass power-up, so that the refusal comes from
    // Translate.
    job.host.SetValue("QMP Partition 1 maxBB", 10);
    Part(job, 2, 10, 19, 10, 5);
    job.Build(kMixed);
    job.PowerUp(BadArray(64, {{}, {1, 2, 3}}));
    // On DUT 1 only block 0 is good. Logical block 3, the top one, takes it, and logical block 2
    // finds nothing further down.
    EXPECT_EQ(job.Translate(3), Four(3, 0, 3, 3));
    for (u32 b : {12u, 2u}) {  // style 5; below block 0 on DUT 1
        const sim::HostError e = ExpectHostError([&] { job.Translate(b); });
        EXPECT_EQ(e.code, 40u) << b;
        EXPECT_FALSE(e.has_text) << b;
    }
}

}  // namespace

namespace {

TEST(MixedStyle, SixteenBitTablePagesAreWordSwappedAroundTheTable) {
    const SchemeGeometry g = LargePage16();
    const std::vector<u8> bad = BadArray(2048, {{5}});
    const auto devices = FirstJob(g, kMixed, [](SchemeJob& job) { TopTable(job, 2048); }, bad, [](SchemeJob& job) {
        EXPECT_EQ(LogWith(job, "Warning: Mixed style"),
                  std::vector<std::string>{"Warning: Mixed style for 16bit device has not been implemented yet. Only "
                                           "support remapping function under 16bit mode.\n"});
        const std::vector<u8> page = job.Device(0).Page(2047, 0);
        const std::vector<u8> img = job.ImagePage(2047, 0);
        // Block 5 belongs to byte 1 of the bitmap, and swapping the bytes of each word puts its
        // 0xF3 at offset 0. In the same way the version 01 moves from 1040 to 1041, and the
        // signature letters swap in pairs.
        EXPECT_EQ(Slice(page, 0, 2), (std::vector<u8>{0xF3, 0xFF}));
        EXPECT_EQ(Slice(page, 512, 6), (std::vector<u8>{img[512], img[513], 0x62, 0x42, 0x30, 0x74}));
        EXPECT_EQ(Slice(page, 1040, 2), (std::vector<u8>{img[1040], 0x01}));
    });
    SchemeJob job(g);
    TopTable(job, 2048);
    job.Build(kMixed);
    PutDevices(job, devices);
    job.PowerUp(std::vector<u8>(2048, 0));
    EXPECT_TRUE(LogWith(job, "As error met").empty());
    // With all marks zero, block 5 can only return if reading undoes the word swap.
    EXPECT_EQ(job.BadBlockArray(), bad);
}

}  // namespace
