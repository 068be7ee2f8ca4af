// "Monahans BBM" (0x6c), the reference of the NR family: settings, replacement rule, table
// page, page overlay, force fill and translation.
#include <gtest/gtest.h>

#include "bbm/codes/MonahansEcc.h"
#include "tests/bbm_reserved/NRTestUtil.h"

using namespace nrtest;

namespace {

// Builds the scheme with the given number of reserved blocks and returns the same job, so that a
// call can be chained to it. Other settings must be placed on the host before this call, since the
// build is where they are checked. Powering up is left to the test.
SchemeJob& Started(SchemeJob& job, u32 id = kMonahans, u32 reserved = 16) {
    job.host.SetValue("MON: Number of Reserved blocks", reserved);
    job.Build(id);
    return job;
}

// The table text and phys are checked separately because they can differ: a bad block inside the
// reserved area has FF FF in its pair but is still translated to a good block.
struct TableCase {
    const char* what;
    u8 bus;
    std::vector<u32> bad;     // on DUT 2
    const char* table;        // the page's first bytes
    std::vector<u32> phys;    // DUT 2's device block of each bad block
};

// Replacements count down from 2047 and skip bad blocks. With 2046 and 2047 bad, block 5 gets 2045
// (FD 07), and the two reserved blocks read FF FF in the table while translation sends them to
// 2044 and 2043. On x16 each 16-bit number has its bytes swapped, so 05 00 becomes 00 05.
const TableCase kTables[] = {
    {"two bad blocks", 8, {5, 9}, "4E 52 02 00 05 00 FF 07 09 00 FE 07", {2047, 2046}},
    {"two bad blocks x16", 16, {5, 9}, "52 4E 00 02 00 05 07 FF 00 09 07 FE", {2047, 2046}},
    {"a bad reserved block", 8, {5, 9, 2047}, "4E 52 03 00 05 00 FE 07 09 00 FD 07 FF 07 FF FF", {2046, 2045, 2044}},
    {"a bad reserved block x16", 16, {5, 9, 2047}, "52 4E 00 03 00 05 07 FE 00 09 07 FD 07 FF FF FF", {2046, 2045, 2044}},
    {"two bad reserved blocks", 8, {5, 2046, 2047}, "4E 52 03 00 05 00 FD 07 FE 07 FF FF FF 07 FF FF", {2045, 2044, 2043}},
    {"no bad block", 8, {}, "4E 52 00 00", {}},
    {"no bad block x16", 16, {}, "52 4E 00 00", {}},
};

class MonahansTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(MonahansTable, PairsThenFFhUpTo4RPlus3ThenTheImage) {
    const TableCase& c = GetParam();
    SchemeJob job(LargePage(c.bus));
    Started(job);
    std::vector<u8> bad(2048, 0);
    for (u32 b : c.bad) bad[b] |= 1u << 2;
    job.PowerUp(bad);
    EXPECT_TRUE(Failures(job).empty());
    ASSERT_EQ(job.Program(), 0);
    const std::vector<u8> page = TablePage(job, 2);
    const std::vector<u8> want = Bytes(c.table);
    EXPECT_EQ(HexAt(page, 0, want.size()), c.table);
    // With 16 reserved blocks the table area is 4 + 4 * 16 = 68 bytes, whatever the number of
    // pairs in use.
    EXPECT_TRUE(AllFF(page, want.size(), 68)) << HexAt(page, want.size(), 68 - want.size());
    const std::vector<u8> image = job.ImagePage(0, 63);
    // The spare area is compared too: without the "Spare area" setting no code is written into it.
    EXPECT_EQ(std::vector<u8>(page.begin() + 68, page.end()), std::vector<u8>(image.begin() + 68, image.end()));
    // Sockets without bad blocks: an empty table.
    EXPECT_EQ(HexAt(TablePage(job, 0), 0, 4), c.bus == 8 ? "4E 52 00 00" : "52 4E 00 00");
    ExpectReplaced(job, 2, c.bad, c.phys);
    EXPECT_TRUE(job.Verify().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, MonahansTable, ::testing::ValuesIn(kTables), [](const auto& info) { return CaseName(info.param.what); });

// Four sockets with different bad blocks, each page whole and byte for byte.
TEST(Monahans, FourSocketsGetTheirOwnWholeTablePages) {
    for (u8 bus : {8, 16}) {
        SCOPED_TRACE(bus);
        SchemeJob job(LargePage(bus));
        Started(job);
        // The masks give DUT 0 blocks 3 and 7, DUT 1 block 7, DUT 2 blocks 300, 301 and 2040, and
        // DUT 3 blocks 1000 and 2047. Block 7 gets 2046 on DUT 0 but 2047 on DUT 1, which shows
        // that each socket counts for itself. On DUT 3 block 2047 is bad, so 1000 goes to 2046.
        job.PowerUp(Bad(2048, {{3, 0x1}, {7, 0x3}, {300, 0x4}, {301, 0x4}, {2040, 0x4}, {1000, 0x8}, {2047, 0x8}}));
        ASSERT_EQ(job.Program(), 0);
        const char* tables[4][2] = {
            {"4E 52 02 00 03 00 FF 07 07 00 FE 07", "52 4E 00 02 00 03 07 FF 00 07 07 FE"},
            {"4E 52 01 00 07 00 FF 07", "52 4E 00 01 00 07 07 FF"},
            {"4E 52 03 00 2C 01 FF 07 2D 01 FE 07 F8 07 FF FF", "52 4E 00 03 01 2C 07 FF 01 2D 07 FE 07 F8 FF FF"},
            {"4E 52 02 00 E8 03 FE 07 FF 07 FF FF", "52 4E 00 02 03 E8 07 FE 07 FF FF FF"},
        };
        const std::vector<u8> image = job.ImagePage(0, 63);
        for (int dut = 0; dut < 4; ++dut) {
            // The expected page is built in layers: FFh everywhere, then the header and pairs,
            // then the image from byte 68 on.
            std::vector<u8> want(image.size(), 0xFF);
            const std::vector<u8> head = Bytes(tables[dut][bus == 16]);
            std::copy(head.begin(), head.end(), want.begin());
            std::copy(image.begin() + 68, image.end(), want.begin() + 68);
            EXPECT_EQ(TablePage(job, dut), want) << "DUT " << dut;
        }
        EXPECT_TRUE(job.Verify().empty());
    }
}

TEST(Monahans, TooManyBadBlocksFailTheSocketWhichThenTranslatesToItself) {
    SchemeJob job(LargePage());
    Started(job);
    std::vector<u8> bad(2048, 0);
    // Blocks 3, 6 and so on up to 51 are bad, one more than the 16 reserved blocks. Block 9 is
    // among them and is also bad on DUT 1, so the two sockets can be compared on the same block.
    for (u32 b = 1; b <= 17; ++b) bad[b * 3] = 0x1;  // DUT 0: 17 bad blocks
    bad[9] |= 0x2;                                   // DUT 1: one
    job.PowerUp(bad);
    // The log numbers the sockets in reverse, 4 minus the index, so DUT 0 appears as DUT4. The
    // MisCompare carries the bit mask instead, here 1.
    EXPECT_EQ(LogLines(job, "Found too many"),
              std::vector<std::string>{"Found too many bad blocks: 17, on DUT4, max allowed is 16 \n"});
    EXPECT_EQ(Failures(job), std::vector<std::string>{"6 1 0 value 1"});
    ASSERT_EQ(job.Program(), 0);
    // The page is asked from the scheme because the failed socket is no longer programmed. Its
    // table area holds not even a header, which sets it apart from a socket without bad blocks,
    // whose page starts with 4E 52 00 00.
    const std::vector<u8> page = SchemePage(job, 0);
    ASSERT_EQ(page.size(), 2112u);
    EXPECT_TRUE(AllFF(page, 0, 68)) << HexAt(page, 0, 8);
    const std::vector<u8> image = job.ImagePage(0, 63);
    EXPECT_EQ(std::vector<u8>(page.begin() + 68, page.end()), std::vector<u8>(image.begin() + 68, image.end()));
    EXPECT_EQ(HexAt(TablePage(job, 1), 0, 8), "4E 52 01 00 09 00 FF 07");
    EXPECT_EQ(Phys(job, 9), (std::vector<u32>{9, 2047, 9, 9}));
    EXPECT_EQ(Phys(job, 51), (std::vector<u32>{51, 51, 51, 51}));
}

// A rescan that fails the socket leaves nothing of its earlier table or replacements.
TEST(Monahans, ASocketFailedOnARescanDropsItsEarlierTable) {
    SchemeJob job(LargePage());
    Started(job);
    job.PowerUp(Bad(2048, {{9, 0x1}}));
    EXPECT_EQ(HexAt(SchemePage(job, 0), 0, 8), "4E 52 01 00 09 00 FF 07");
    EXPECT_EQ(Phys(job, 9)[0], 2047u);
    std::vector<u8> bad(2048, 0);
    for (u32 b = 1; b <= 17; ++b) bad[b * 3] = 0x1;
    // The second scan runs on the same scheme without a new build. Block 9 is bad in both scans,
    // so a replacement left over from the first would still show as 2047 below.
    job.PowerUp(bad);
    EXPECT_EQ(Failures(job), std::vector<std::string>{"6 1 0 value 1"});
    EXPECT_TRUE(AllFF(SchemePage(job, 0), 0, 68));
    EXPECT_EQ(Phys(job, 9)[0], 9u);
}

TEST(Monahans, AStopOnTheCountCheckEndsThePowerUp) {
    SchemeJob job(LargePage());
    Started(job, kMonahans, 1);
    // The host answers the first MisCompare with 0, which stops the run: the power-up then throws
    // instead of going on with the remaining sockets. The log line is written before that.
    job.host.AnswerMisCompares({0});
    auto e = ExpectHostError([&] { job.PowerUp(Bad(2048, {{5, 0x4}, {9, 0x4}})); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, "unexpected number or position of bad blocks see eventlog");
    EXPECT_EQ(LogLines(job, "Found too many"),
              std::vector<std::string>{"Found too many bad blocks: 2, on DUT2, max allowed is 1 \n"});
}

// Without n good blocks below X the count has no answer: the socket fails as with too many.
TEST(Monahans, TooFewGoodBlocksBelowTheNextBlockFailTheSocket) {
    struct Case {
        u32 next;
        std::vector<u32> bad;
        bool fails;
        std::vector<u32> phys;
    };
    // Candidates are the good blocks below next. For 0 there are none, and the setting is taken
    // literally, not as absent. For 2 with block 1 bad only block 0 is left for two bad blocks.
    // For 3 blocks 2 and 0 remain, just enough, and block 1 is skipped. For 1 block 0 is a valid
    // replacement.
    for (const Case& c : {Case{0, {5}, true, {5}}, Case{2, {1, 5}, true, {1, 5}}, Case{3, {1, 5}, false, {2, 0}},
                          Case{1, {5}, false, {0}}}) {
        SCOPED_TRACE(c.next);
        SchemeJob job(LargePage());
        job.host.SetValue("MON: Next Block of Reserved Area", c.next);
        Started(job);
        std::vector<u8> bad(2048, 0);
        for (u32 b : c.bad) bad[b] = 0x8;
        job.PowerUp(bad);
        if (c.fails) {
            // The message still names 16 as the maximum, even where a single bad block fails for
            // lack of candidates.
            EXPECT_EQ(LogLines(job, "Found too many"),
                      std::vector<std::string>{"Found too many bad blocks: " + std::to_string(c.bad.size()) +
                                               ", on DUT1, max allowed is 16 \n"});
            EXPECT_EQ(Failures(job), std::vector<std::string>{"6 8 0 value 1"});
        } else {
            EXPECT_TRUE(Failures(job).empty());
        }
        for (size_t j = 0; j < c.bad.size(); ++j) EXPECT_EQ(Phys(job, c.bad[j])[3], c.phys[j]);
    }
}

TEST(Monahans, NoReservedBlocks) {
    {
        // With no reserved block the table shrinks to its 4-byte header, and one bad block is
        // already too many.
        SchemeJob job(LargePage());
        EXPECT_EQ(Started(job, kMonahans, 0).Scheme().NumBlocksProgGet(), 1u);
        job.PowerUp(Bad(2048, {{5, 0x2}}));
        EXPECT_EQ(LogLines(job, "Found too many"),
                  std::vector<std::string>{"Found too many bad blocks: 1, on DUT3, max allowed is 0 \n"});
        EXPECT_EQ(Failures(job), std::vector<std::string>{"6 2 0 value 1"});
        ASSERT_EQ(job.Program(), 0);
        // The image begins right after the header, at byte 4, since no pairs are reserved.
        EXPECT_EQ(HexAt(TablePage(job, 0), 0, 5), "4E 52 00 00 " + HexAt(job.ImagePage(0, 63), 4, 1));
        EXPECT_EQ(Phys(job, 5)[1], 5u);
        // The failed socket has FFh in place of the header, but the image still follows at the
        // same byte.
        const std::vector<u8> failed = SchemePage(job, 1);
        ASSERT_EQ(failed.size(), 2112u);
        EXPECT_EQ(HexAt(failed, 0, 5), "FF FF FF FF " + HexAt(job.ImagePage(0, 63), 4, 1));
    }
    SchemeGeometry wide = LargePage();
    // An image larger than the device makes the device size the limit, so all 2048 blocks are
    // counted. In the block above the one-block image set it to 1.
    wide.img_blocks = 4000;
    SchemeJob all(wide);
    EXPECT_EQ(Started(all, kMonahans, 0).Scheme().NumBlocksProgGet(), 2048u);
}

TEST(Monahans, SettingsRefusedInInitialize) {
    struct Case {
        const char* what;
        long reserved;  // -1: absent
        u32 spare_bytes;
        const char* text;
    };
    // The first three cases keep a valid reserved count and vary the spare size, as 64 bytes is
    // the accepted one. The last gives a table of 4 * 511 + 4 = 2048 bytes, which fills the main
    // area and is refused.
    const Case cases[] = {
        {"this part's spare", 16, 224, "Only Large page devices supportted by this BBM now"},
        {"small spare", 16, 16, "Only Large page devices supportted by this BBM now"},
        {"big spare", 16, 128, "Only Large page devices supportted by this BBM now"},
        {"absent", -1, 64, "Missed Special Feature 'MON: Number of Reserved blocks'"},
        {"over N", 2049, 64, "the value of 'MON: Number of Reserved blocks' is over range!"},
        {"table past the main area", 511, 64, "No Enough space for the BB table\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SchemeGeometry g = LargePage();
        // The bus is x8 here, so a word is one byte and the byte count can be assigned directly.
        g.spare_words = c.spare_bytes;
        ExpectRefused(g, kMonahans, "MON: Number of Reserved blocks", c.reserved, c.text, "..\\BBMgr_Monahans");
    }
    // One block fewer than the refused 511 gives a table of 2044 bytes, which is accepted.
    SchemeJob job(LargePage());
    EXPECT_EQ(Started(job, kMonahans, 510).Scheme().NumBlocksProgGet(), 1u);
}

TEST(Monahans, NoHostMemoryForTheTables) {
    SchemeJob job(LargePage());
    job.host.SetValue("MON: Number of Reserved blocks", 16);
    // The failure is armed before the build, since the tables are allocated there; the build must
    // end with the error text.
    job.host.FailAllocationsFrom(1);
    auto e = ExpectHostError([&] { job.Build(kMonahans); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, "No Enough memory allocated\n");
}

TEST(Monahans, TheTopRBlocksCarryNoImageDataWhateverTheNextBlock) {
    SchemeJob job(LargePage());
    job.host.SetValue("MON: Next Block of Reserved Area", 1000);
    Started(job);
    // With 1000 as next block the replacements come from below 1000, but that range stays
    // selected. What is deselected is the top 16 blocks of the device, 2032 to 2047.
    for (u32 b : {2031u, 999u, 1000u}) EXPECT_TRUE(job.host.Selected(1, b)) << b;
    for (u32 b : {2032u, 2047u}) EXPECT_FALSE(job.host.Selected(1, b)) << b;
    // Block 985 lies within the 16 blocks below 1000, so its pair reads FF FF. Block 5 is an
    // ordinary block and gets the first candidate, 999, which is E7 03.
    job.PowerUp(Bad(2048, {{5, 0x1}, {985, 0x1}}));
    // Down from 999; the FF FF bound is X - R = 984.
    ASSERT_EQ(job.Program(), 0);
    EXPECT_EQ(HexAt(TablePage(job, 0), 0, 12), "4E 52 02 00 05 00 E7 03 D9 03 FF FF");
    EXPECT_EQ(Phys(job, 5)[0], 999u);
}

TEST(Monahans, ANextBlockAboveTheDeviceFailsTranslationOnAnySocket) {
    SchemeJob job(LargePage());
    // The mask 0x7 leaves DUT 3 inactive, and the bad block is placed on just that socket: its
    // translation must fail all the same.
    job.SetActiveDuts(0x7);
    job.host.SetValue("MON: Next Block of Reserved Area", 2100);
    Started(job);
    // Counting down from 2100, the first candidate is 2099, beyond the 2048 blocks of the device.
    // The power-up accepts this; the error comes when block 5 is translated, while block 6, which
    // is good, passes through unchanged.
    job.PowerUp(Bad(2048, {{5, 0x8}}));
    EXPECT_EQ(ExpectHostError([&] { Phys(job, 5); }).code, 40u);
    EXPECT_EQ(Phys(job, 6), (std::vector<u32>{6, 6, 6, 6}));
}

TEST(Monahans, ForceFillLeavesPages40To62OfBlock0Unprogrammed) {
    // Of the two values, 1 turns the fill on and 2 leaves it off, so the pages are written as
    // usual with 2.
    for (u32 value : {1u, 2u}) {
        SCOPED_TRACE(value);
        SchemeJob job(LargePage());
        job.host.SetValue("MON: Force filling FF to reserved bad block tables", value);
        Started(job);
        job.PowerUp(Bad(2048, {}));
        ASSERT_EQ(job.Program(), 0);
        // Pages 39 and 63 are checked as the neighbours of the gap; page 63 carries the table and
        // must be programmed in both cases.
        EXPECT_TRUE(job.Device(0).Written(0, 39));
        for (u32 p = 40; p <= 62; ++p) EXPECT_EQ(job.Device(0).Written(0, p), value != 1) << p;
        EXPECT_TRUE(job.Device(0).Written(0, 63));
        EXPECT_TRUE(job.Verify().empty());
    }
}

TEST(Monahans, TheSixByteCodeCoversTheTablePageWhenSpareAreaIsSet) {
    for (u8 bus : {8, 16})
        for (long spare : {-1L, 0L, 1L}) {
            SCOPED_TRACE(std::to_string(bus) + " spare " + std::to_string(spare));
            SchemeJob job(LargePage(bus));
            if (spare >= 0) job.host.SetValue("Spare area", static_cast<u32>(spare));
            Started(job);
            job.PowerUp(Bad(2048, {{5, 0x1}}));
            ASSERT_EQ(job.Program(), 0);
            const std::vector<u8> page = TablePage(job, 0);
            const std::vector<u8> image = job.ImagePage(0, 63);
            if (spare != 1) {
                EXPECT_EQ(std::vector<u8>(page.begin() + 2048, page.end()), std::vector<u8>(image.begin() + 2048, image.end()));
                continue;
            }
            EXPECT_EQ(std::vector<u8>(page.begin() + 2048, page.begin() + 2088),
                      std::vector<u8>(image.begin() + 2048, image.begin() + 2088));
            // The four 6-byte codes fill the last 24 bytes of the page, from 2088 to 2111. The 40
            // spare bytes before them stay as in the image.
            for (u32 i = 0; i < 4; ++i) {
                u8 c[6];
                // The code is taken over the page as stored, so sector 0 includes the table bytes
                // and the image alone would give another result.
                ECC_Monahans_6BYTE(page.data() + 512 * i, c, static_cast<u8>(bus / 8));
                const std::vector<u8> want = bus == 8 ? std::vector<u8>{c[0], c[1], c[2], c[3], c[4], c[5]}
                                                      : std::vector<u8>{c[1], c[0], c[3], c[2], c[5], c[4]};
                EXPECT_EQ(HexAt(page, 2088 + 6 * i, 6), Hex(want)) << "sector " << i;
            }
            EXPECT_TRUE(job.Verify().empty());
        }
}

// Each request lays the current image in anew.
TEST(Monahans, TheTablePageFollowsTheImage) {
    SchemeJob job(LargePage());
    Started(job);
    job.PowerUp(Bad(2048, {{5, 0x1}}));
    std::vector<u8> image = SchemeJob::PatternImage(LargePage(), 1);
    // Byte 100 of page 63 lies behind the 68-byte table area, so the change must show through in
    // the programmed page.
    image[63 * 2112 + 100] = 0x12;
    // The image is replaced after the power-up: the table comes from the scan, the rest of the
    // page from the image current at programming.
    job.SetImage(image);
    ASSERT_EQ(job.Program(), 0);
    EXPECT_EQ(TablePage(job, 0)[100], 0x12);
    EXPECT_EQ(HexAt(TablePage(job, 0), 0, 4), "4E 52 01 00");
}

}  // namespace

namespace {

// A 64-byte spare area holds the codes of four sectors only: on a 4096-byte page the other
// four sectors get none, and nothing is written past the page.
TEST(Monahans, CodesOfALargerPageStopAtTheSpareAreaEnd) {
    for (u32 id : {kMonahans, kInternalEcc}) {
        SCOPED_TRACE(id);
        SchemeGeometry g = LargePage();
        // Eight sectors would need 48 bytes of code, but from offset 40 of the spare area only 24
        // are left. Sector 3 ends at 4096 + 64, exactly the end of the page, and sector 4 would
        // begin past it.
        g.main_words = 4096;
        SchemeJob job(g);
        const std::vector<u8> page = TableOf(job, id);
        ASSERT_EQ(page.size(), 4096u + 64);
        if (id == kMonahans) {
            u8 c[6];
            ECC_Monahans_6BYTE(page.data() + 3 * 512, c, 1);
            EXPECT_EQ(HexAt(page, 4096 + 58, 6), Hex(c, 6));
        } else {
            EXPECT_TRUE(AllFF(page, 4096 + 56, 4096 + 64));
        }
    }
}

// The boot-ROM parity reads 2080 bytes: a smaller page counts as followed by FFh bytes.
TEST(Monahans, BootRomParityOfASmallPage) {
    for (u32 id : {kBchEcc, kBootRom}) {
        SCOPED_TRACE(id);
        SchemeGeometry g = LargePage();
        g.main_words = 512;
        SchemeJob job(g);
        // The helper TableOf sets only the MON count, and kBootRom refuses to build without this
        // setting.
        job.host.SetValue("RBA area: Number of blocks", 16);
        const std::vector<u8> page = TableOf(job, id);
        ASSERT_EQ(page.size(), 576u);
        const std::vector<u8> stored(page.begin() + 512 + 32, page.begin() + 512 + 62);
        // Taken before the parity is stored: the image's bytes where it goes.
        std::vector<u8> padded = page;
        const std::vector<u8> image = job.ImagePage(0, 63);
        // On this page the parity lies at bytes 544 to 573, inside the 2080 bytes it covers,
        // unlike on a 2048-byte page, where it starts right behind them. The stored parity must
        // therefore be replaced by the image's bytes before computing it again.
        std::copy(image.begin() + 512 + 32, image.begin() + 512 + 62, padded.begin() + 512 + 32);
        padded.resize(2080, 0xFF);
        const std::vector<u8> p = BootRomParity(padded, false);
        // The parity is stored last byte first, hence the reversed comparison.
        EXPECT_EQ(stored, std::vector<u8>(p.rbegin(), p.rend()));
    }
}

}  // namespace
