// "Vandrelon Mode4 style" (0x35) and "Vandrelon Mode5 style" (0x48): every page of each
// socket's first good block carries the table; the image follows from the next block on.
#include <gtest/gtest.h>

#include "ImxTest.h"

using bbmtest::SchemeGeometry;
using bbmtest::SchemeJob;
using imxtest::Erased;
using imxtest::Hex;
using imxtest::HexAt;
using parttest::BadArray;

namespace {

// Checks two schemes that list a socket's bad blocks in a table in its first block and move the
// image up by one good block. A test fills in a geometry, sets host values, builds the scheme by
// its id, then powers up with the bad lists. The block counts are known after the build, while
// translation and table contents depend on the lists from power-up. Then the tests compare
// translated block numbers, programmed pages or host messages. A socket left out of BadArray has
// no bad blocks.
const u32 kMode4 = 0x35;
const u32 kMode5 = 0x48;

TEST(ModeTable, FullImageGives2009LogicalBlocksWithTheTableAtBlockZero) {
    SchemeGeometry g;  // 2048 blocks, 40 bad allowed, a 2048-block image
    SchemeJob job(g);
    job.host.SetValue("device blocks offset", 0);
    BadBlockMgr& s = job.Build(kMode4);
    job.PowerUp(BadArray(g.dev_blocks, {{}, {3, 700}}));
    // Logical 2008, one past the image's 0 to 2007, is the table. It counts for programming but
    // not for reading, hence 2009 against 2008.
    EXPECT_EQ(s.NumBlocksProgGet(), 2009u);
    EXPECT_EQ(s.NumBlocksReadGet(), 2008u);
    EXPECT_EQ(job.Translate(2008), (std::vector<u32>{0, 0, 0, 0}));
    EXPECT_EQ(job.Translate(0), (std::vector<u32>{1, 1, 1, 1}));
    EXPECT_EQ(job.Translate(1), (std::vector<u32>{2, 2, 2, 2}));
    // Image block 2 sits at skip position 3, which is bad on socket 1, so it moves to 4 there. For
    // image block 2007 both bad blocks lie below position 2008, which gives 2010.
    EXPECT_EQ(job.Translate(2), (std::vector<u32>{3, 4, 3, 3}));
    EXPECT_EQ(job.Translate(2007), (std::vector<u32>{2008, 2010, 2008, 2008}));
}

TEST(ModeTable, TablePagesOfFourSocketsByteExact) {
    struct Case {
        u32 id;
        const char* text;
        const char* counts[4];  // bytes 13 on of each socket's page
    };
    // The fourth byte of each string, page byte 16, is the number of bad blocks plus one, because
    // the list opens with block 0 itself. Block numbers are stored low byte first: 700 is 02BCh
    // and becomes BC 02. Mode5 has one more zero byte ahead of the list.
    const Case cases[] = {
        {kMode4, "NAND128MMODE4",
         {"00 FF FF 01 00 00", "00 FF FF 03 00 00 03 00 BC 02", "00 FF FF 02 00 00 07 00",
          "00 FF FF 04 00 00 01 00 00 01 FF 07"}},
        {kMode5, "NAND002GMODE5",
         {"00 FF FF 01 00 00 00", "00 FF FF 03 00 00 00 03 00 BC 02", "00 FF FF 02 00 00 00 07 00",
          "00 FF FF 04 00 00 00 01 00 00 01 FF 07"}},
    };
    const std::vector<std::vector<u32>> bad = {{}, {3, 700}, {7}, {1, 256, 2047}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SchemeGeometry g;
        g.img_blocks = 3;
        SchemeJob job(g);
        BadBlockMgr& s = job.Build(c.id);
        job.PowerUp(BadArray(g.dev_blocks, bad));
        // The table block lies past the image's blocks.
        EXPECT_EQ(job.Program(0, 4), 0);
        const u32 table = c.id == kMode4 ? 3 : 2;  // Mode5: the smaller image's last block
        // Mode4 adds a block for the table, 3 + 1 = 4, whereas Mode5 gives up the image's last
        // block and stays at 3.
        EXPECT_EQ(s.NumBlocksProgGet(), c.id == kMode4 ? 4u : 3u);
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            // What follows the list must stay FFh, so the expected page starts out erased.
            std::vector<u8> want = Erased(g.PageBytes(), Hex(reinterpret_cast<const u8*>(c.text), 13));
            imxtest::Put(want, 13, c.counts[k]);
            EXPECT_EQ(imxtest::Mismatch(job.Device(k).Page(0, 0), want), "");
            EXPECT_EQ(imxtest::Mismatch(job.Device(k).Page(0, 63), want), "");
            // The image follows from the next good block on.
            const u32 first = bad[k] == std::vector<u32>{1, 256, 2047} ? 2 : 1;
            EXPECT_EQ(job.Device(k).Page(first, 5), job.ImagePage(0, 5));
            EXPECT_EQ(job.Translate(table)[k], 0u);
        }
        EXPECT_TRUE(job.Verify().empty());
    }
}

TEST(ModeTable, BadBlocksThreeAnd700GiveTheCountAndEntries) {
    struct Case {
        u32 id;
        u32 from, n;
        const char* bytes;
    };
    const Case cases[] = {{kMode4, 16, 7, "03 00 00 03 00 BC 02"}, {kMode5, 16, 8, "03 00 00 00 03 00 BC 02"}};
    for (const Case& c : cases) {
        SchemeGeometry g;
        g.img_blocks = 2;
        SchemeJob job(g);
        job.Build(c.id);
        job.PowerUp(BadArray(g.dev_blocks, {{3, 700}}));
        job.Program(0, 3);
        EXPECT_EQ(HexAt(job.Device(0).Page(0, 7), c.from, c.n), c.bytes) << c.id;
    }
}

TEST(ModeTable, AnOffsetMovesTheImageAndDropsTheTable) {
    struct Case {
        bool set;
        u32 offset;
        u32 blocks;      // NumBlocksProgGet
        u32 image0[2];   // device block of image block 0: no bad blocks, bad 3
    };
    // Without the setting the image follows the table block, as with offset 0.
    const Case cases[] = {{true, 5, 2, {6, 7}}, {false, 0, 3, {1, 1}}, {true, 0, 3, {1, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        SchemeGeometry g;
        g.img_blocks = 2;
        SchemeJob job(g);
        if (c.set) job.host.SetValue("device blocks offset", c.offset);
        BadBlockMgr& s = job.Build(kMode4);
        job.PowerUp(BadArray(g.dev_blocks, {{}, {3}}));
        EXPECT_EQ(s.NumBlocksProgGet(), c.blocks);
        EXPECT_EQ(job.Translate(0)[0], c.image0[0]);
        EXPECT_EQ(job.Translate(0)[1], c.image0[1]);
        job.Program(0, 3);
        // With an offset no block carries a table: block 0 stays erased.
        EXPECT_EQ(job.Device(0).Written(0, 0), !c.set || c.offset == 0);
        EXPECT_EQ(imxtest::Mismatch(job.Device(0).Page(c.image0[0], 1), job.ImagePage(0, 1)), "");
    }
}

TEST(ModeTable, Mode5HundredBlockImageCarriesTheTableInBlock99) {
    SchemeGeometry g;
    g.img_blocks = 100;
    SchemeJob job(g);
    BadBlockMgr& s = job.Build(kMode5);
    // The table takes over logical block 99, so the count stays at 100 instead of growing to 101.
    EXPECT_EQ(s.NumBlocksProgGet(), 100u);
    EXPECT_EQ(s.NumBlocksReadGet(), 100u);
    std::vector<std::string> sets;
    for (const auto& call : job.host.CallsOf("SectorSelectSet"))
        sets.push_back(std::to_string(call.a) + " " + std::to_string(call.b) + " " + std::to_string(call.c));
    EXPECT_EQ(sets, (std::vector<std::string>{"1 99 1", "0 99 1"}));
    EXPECT_EQ(job.host.CallsOf("SectorSelectApply").size(), 1u);
    job.PowerUp(BadArray(g.dev_blocks, {{}, {4}}));
    EXPECT_EQ(job.Translate(99), (std::vector<u32>{0, 0, 0, 0}));
    // Image block 98 lies at skip position 99, and bad block 4 pushes it to 100 on socket 1.
    EXPECT_EQ(job.Translate(98), (std::vector<u32>{99, 100, 99, 99}));
}

// Image block b lies at skip position b + 1: with the room filled, 40 listed bad blocks
// would carry the last image block past the device.
TEST(ModeTable, MostBadBlocksWithAFullImageFailTheSocketAndClipItsList) {
    struct Case {
        u32 id;
        u32 listed;
        bool fails;
    };
    // Image block 2007 needs skip position 2008. With 39 bad blocks it ends at 2008 + 39 = 2047,
    // the device's last block; with 40 it would be 2048, so the socket fails and its skip list is
    // cut to 39 entries.
    const Case cases[] = {{kMode4, 40, true}, {kMode4, 39, false}, {kMode5, 40, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + std::to_string(c.listed));
        SchemeGeometry g;  // the image fills the 2008 blocks
        SchemeJob job(g);
        job.Build(c.id);
        // The range starts at block 2, so 40 listed blocks are 2 to 41 and the last entry's value
        // shows that the list is complete.
        job.PowerUp(BadArray(g.dev_blocks, {{}, {}, parttest::Range(2, 1 + c.listed)}));
        if (c.fails) {
            EXPECT_EQ(imxtest::LinesStarting(job.host, "To many"),
                      (std::vector<std::string>{"To many bad blocks on Skt2, need:41 blocks"}));
            EXPECT_EQ(imxtest::MisCompares(job.host), (std::vector<std::string>{"6 4 0 1"}));
            EXPECT_EQ(job.Scheme().m_bad_listed[2], 39u);
        } else {
            EXPECT_TRUE(job.host.MisCompares().empty());
            EXPECT_EQ(job.Scheme().m_bad_listed[2], c.listed);
        }
        // The table keeps every listed block: count byte listed + 1, the last entry present.
        BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
        // The mode starts as GANG, so finding SET afterwards proves that the call changed it.
        u8* data[4] = {nullptr, nullptr, nullptr, nullptr};
        ImagePageInfo none{};
        job.Scheme().PageDataGet(2008, 0, mode, data, none);
        ASSERT_EQ(mode, BadBlockMgr::DATA_MODE_SET);
        const std::vector<u8> page(data[2], data[2] + 104);
        const u32 at = c.id == kMode4 ? 19 : 20;
        EXPECT_EQ(HexAt(page, 16, 4), c.id == kMode4 ? (c.listed == 40 ? "29 00 00 02" : "28 00 00 02") : "29 00 00 00");
        // The third byte read is the one after the last entry; FFh there shows that the list ends.
        EXPECT_EQ(HexAt(page, at + 2 * (c.listed - 1), 3), c.listed == 40 ? "29 00 FF" : "28 00 FF");
        u32 last = 0;
        // The power-up went on after the failure, so translation must still stay inside the
        // device, which the clipped list ensures.
        EXPECT_NO_THROW(last = job.Translate(2007)[2]);
        EXPECT_LT(last, 2048u);
    }
}

TEST(ModeTable, AStopAnswerEndsThePowerUp) {
    SchemeGeometry g;
    SchemeJob job(g);
    job.Build(kMode4);
    // Answering the report with 0 makes the host throw out of PowerUp; the previous test carries
    // on after the same failure.
    job.host.AnswerMisCompares({0});
    const sim::HostError e = testsupport::ExpectHostError([&] { job.PowerUp(BadArray(g.dev_blocks, {parttest::Range(2, 41)})); });
    EXPECT_EQ(e.text, "unexpected number or position of bad blocks see eventlog");
}

}  // namespace
