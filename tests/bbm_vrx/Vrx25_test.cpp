// "RBAVRX25" (0x113) and "RBAVRX22" (0x118): replacement walk, block maps, table placement
// in the window, table and fill pages with their BCH-4 parity, Initialize's checks.
#include <gtest/gtest.h>

#include "tests/bbm_vrx/VrxTestUtil.h"

using namespace vrxtest;

namespace {

// Parity of 512 zero bytes followed by nine FFh bytes, as in Bch4Gf14's KnownMessages.
const char* const kFill = "EE 94 23 4B A3 78 19";

// The last argument is the first block of the table window, 1976 for VRX25 and 3952 for VRX22, so
// the id decides it. Build must run before SelectFew, since it makes its own selection.
SchemeJob& Started(SchemeJob& job, u32 id = kVrx25) {
    job.Build(id);
    SelectFew(job, 12, id == kVrx25 ? 1976 : 3952);
    return job;
}

// Bad blocks on socket 2 with the table they give and where its two copies go. The words are
// big-endian here: four fixed bytes, the pair count, the next reserved block to hand out, then
// pairs of bad block and replacement.
struct TableCase {
    const char* what;
    std::vector<u32> bad;  // on DUT 2
    const char* table;     // the page's first bytes
    u32 table_blk, dup_blk;
    std::vector<std::pair<u32, u32>> moved;  // logical -> DUT 2's device block
};

// The first copy goes to the lowest good block of the window 1976 to 1983 and the second to the
// highest. A bad window block uses up a reserved block and gets a pair, yet the count leaves it
// out: with 1976 bad the count is 0, the next free block is 2046 and the pair 7B8h, 7FFh is there
// all the same. A bad reserved block does count, and its pair is zeros.
const TableCase kTables[] = {
    {"no bad block", {}, "81 92 A5 A7 00 00 00 00 00 00 07 FF", 1976, 1983, {{5, 5}, {1975, 1975}, {2047, 2047}}},
    {"bad 5 and 9", {5, 9},
     "81 92 A5 A7 00 00 00 02 00 00 07 FD 00 00 00 05 00 00 07 FF 00 00 00 09 00 00 07 FE", 1976, 1983,
     {{5, 2047}, {9, 2046}, {6, 6}}},
    {"reserved 2047 bad too", {5, 9, 2047},
     "81 92 A5 A7 00 00 00 03 00 00 07 FC 00 00 00 05 00 00 07 FE 00 00 00 09 00 00 07 FD 00 00 00 00 00 00 00 00",
     1976, 1983, {{5, 2046}, {9, 2045}, {2047, 2047}}},
    {"window block 1976 bad", {1976}, "81 92 A5 A7 00 00 00 00 00 00 07 FE 00 00 07 B8 00 00 07 FF", 1977, 1983, {}},
    {"window block 1983 bad", {1983}, "81 92 A5 A7 00 00 00 00 00 00 07 FE 00 00 07 BF 00 00 07 FF", 1976, 1982, {}},
    {"window full but two", {1976, 1977, 1978, 1979, 1980, 1981},
     "81 92 A5 A7 00 00 00 00 00 00 07 F9 00 00 07 B8 00 00 07 FF 00 00 07 B9 00 00 07 FE 00 00 07 BA 00 00 07 FD "
     "00 00 07 BB 00 00 07 FC 00 00 07 BC 00 00 07 FB 00 00 07 BD 00 00 07 FA",
     1982, 1983, {}},
};

class Vrx25Table : public ::testing::TestWithParam<TableCase> {};

// Logical blocks 1976 and 1977 stand for the first and the second copy, wherever those end up on a
// socket. So 1977 goes to 1983 on a socket without bad blocks, not to device block 1977.
TEST_P(Vrx25Table, PairsMapsAndBothCopies) {
    const TableCase& c = GetParam();
    SchemeJob job(Part());
    Started(job);
    job.PowerUp(BadOn(2048, 0x4, c.bad));
    EXPECT_TRUE(Failures(job).empty());
    ASSERT_EQ(job.Program(), 0);
    const std::vector<u8> want = BchPage(c.table);
    // The first 40 bytes are compared as text to give a readable message; the whole page, parity
    // included, is compared after that.
    EXPECT_EQ(HexAt(job.Device(2).Page(c.table_blk, 0), 0, 40), HexAt(want, 0, 40));
    EXPECT_EQ(job.Device(2).Page(c.table_blk, 0), want);
    EXPECT_EQ(job.Device(2).Page(c.dup_blk, 0), want);
    EXPECT_EQ(job.Translate(1976)[2], c.table_blk);
    // The second copy is placed by searching the window from its end, so a bad 1983 moves it to
    // 1982.
    EXPECT_EQ(job.Translate(1977)[2], c.dup_blk);
    for (auto [logical, phys] : c.moved) EXPECT_EQ(job.Translate(logical), (std::vector<u32>{logical, logical, phys, logical}));
    // The sockets without bad blocks.
    EXPECT_EQ(job.Device(0).Page(1976, 0), BchPage("81 92 A5 A7 00 00 00 00 00 00 07 FF"));
    EXPECT_EQ(job.Device(0).Page(1983, 0), BchPage("81 92 A5 A7 00 00 00 00 00 00 07 FF"));
    EXPECT_TRUE(job.Verify().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, Vrx25Table, ::testing::ValuesIn(kTables),
                         [](const auto& info) {
                             // Turns the description into a valid test name, which may not contain
                             // spaces.
                             std::string n = info.param.what;
                             for (char& ch : n)
                                 if (ch == ' ') ch = '_';
                             return n;
                         });

// Four sockets with different bad blocks: whole table pages, fill pages and replaced data.
TEST(Vrx25, FourSocketsWholePages) {
    // On socket 2 the walk skips bad 2047, gives 2046 to block 10 and 2045 to window block 1976.
    // The count is 2, for block 10 and the zero pair, while the window pair sits between them
    // uncounted. On socket 3 both top window blocks are bad, so the second copy drops to 1981. The
    // entry with mask 0 marks no socket.
    SchemeJob job(Part());
    Started(job);
    job.PowerUp(Bad(2048, {{3, 0x1}, {7, 0x3}, {1976, 0x4}, {2047, 0x4}, {10, 0x4}, {1983, 0x8}, {1982, 0x8}, {0, 0}}));
    ASSERT_EQ(job.Program(), 0);
    const char* tables[4] = {
        "81 92 A5 A7 00 00 00 02 00 00 07 FD 00 00 00 03 00 00 07 FF 00 00 00 07 00 00 07 FE",
        "81 92 A5 A7 00 00 00 01 00 00 07 FE 00 00 00 07 00 00 07 FF",
        "81 92 A5 A7 00 00 00 02 00 00 07 FC 00 00 00 0A 00 00 07 FE 00 00 07 B8 00 00 07 FD 00 00 00 00 00 00 00 00",
        "81 92 A5 A7 00 00 00 00 00 00 07 FD 00 00 07 BE 00 00 07 FF 00 00 07 BF 00 00 07 FE",
    };
    // For each socket, the device blocks of the first and the second table copy.
    const u32 place[4][2] = {{1976, 1983}, {1976, 1983}, {1977, 1983}, {1976, 1981}};
    const std::vector<u8> fill = BchPage("");
    for (int dut = 0; dut < 4; ++dut) {
        SCOPED_TRACE(dut);
        const std::vector<u8> want = BchPage(tables[dut]);
        EXPECT_EQ(job.Device(dut).Page(place[dut][0], 0), want);
        EXPECT_EQ(job.Device(dut).Page(place[dut][1], 0), want);
        for (u32 p = 1; p < 4; ++p) {
            EXPECT_EQ(job.Device(dut).Page(place[dut][0], p), fill);
            EXPECT_EQ(job.Device(dut).Page(place[dut][1], p), fill);
        }
    }
    // The replaced blocks' image data lies in the reserved area.
    EXPECT_EQ(job.Device(0).Page(2047, 1), job.ImagePage(3, 1));
    EXPECT_EQ(job.Device(0).Page(2046, 2), job.ImagePage(7, 2));
    EXPECT_EQ(job.Device(1).Page(2047, 0), job.ImagePage(7, 0));
    EXPECT_EQ(job.Device(2).Page(2046, 3), job.ImagePage(10, 3));
    // Block 10 is bad on socket 2 alone, so socket 3 keeps its data in place.
    EXPECT_EQ(job.Device(3).Page(10, 3), job.ImagePage(10, 3));
    EXPECT_TRUE(job.Verify().empty());
}

// The page keeps its 2048 data bytes together and puts the spare bytes of all four sectors after
// them, unlike RBAVRX14, where each sector is followed by its own. Each sector has 16 spare bytes,
// nine that the parity covers and seven of parity. That uses 64 of the 224 spare bytes; the rest
// stay FFh.
TEST(Vrx25, FillPageIsZeroWithTheZeroSectorParity) {
    SchemeJob job(Part());
    Started(job);
    job.PowerUp(Bad(2048, {}));
    const std::vector<u8> page = SchemePage(job, 1, 1977, 2);
    for (u32 i = 0; i < 2048; ++i) ASSERT_EQ(page[i], 0) << i;
    for (u32 i = 0; i < 4; ++i) {
        EXPECT_EQ(HexAt(page, 2048 + 16 * i, 9), "FF FF FF FF FF FF FF FF FF");
        EXPECT_EQ(HexAt(page, 2048 + 16 * i + 9, 7), kFill);
    }
    EXPECT_EQ(std::vector<u8>(page.begin() + 2048 + 64, page.end()), std::vector<u8>(224 - 64, 0xFF));
}

// The reserved area starts behind the window at 1984, so 2048 - 1984 = 64 blocks. The cap of 40 is
// below that and stays. The image count is 1976 data blocks and the two table blocks.
TEST(Vrx25, AnnouncesCapsAndSelects) {
    SchemeJob job(Part());
    job.Build(kVrx25);
    EXPECT_EQ(LogLines(job, "Device Total"), std::vector<std::string>{"Device Total Blocks=2048, Reserved Area Blocks = 64"});
    EXPECT_EQ(LogLines(job, "User Block"), std::vector<std::string>{"User Block Start=0"});
    EXPECT_EQ(job.Scheme().m_blk_bad_max, 40u);
    EXPECT_EQ(job.Scheme().NumBlocksProgGet(), 1978u);
    EXPECT_EQ(job.Scheme().NumBlocksReadGet(), 1978u);
    // Everything from the window on is deselected first, and then the two table blocks are
    // selected again. In the other order the deselection would remove them.
    std::vector<std::string> want;
    for (u32 b = 1976; b < 2048; ++b) want.push_back("1 " + std::to_string(b) + " 0");
    want.push_back("apply");
    want.push_back("1 1976 1");
    want.push_back("1 1977 1");
    want.push_back("apply");
    EXPECT_EQ(Selection(job), want);
    EXPECT_TRUE(job.host.Selected(1, 1975));
    EXPECT_TRUE(job.host.Selected(1, 1977));
    EXPECT_FALSE(job.host.Selected(1, 1978));
    job.Destroy();
    EXPECT_NE(Console().find("BBMgrRBAVRX25: dtor\n"), std::string::npos);
}

// With 2020 device blocks the reserved area has 2020 - 1984 = 36 blocks, fewer than the default
// cap of 40. The 37 bad blocks fail socket 0, printed as Skt4, and the table is cut to 24h = 36
// pairs. The next free block is then 2019 - 36 = 1983 = 7BFh, just below the reserved area, so a
// further pair would have taken a window block.
TEST(Vrx25, BadBlockMaxIsCappedAtTheReservedArea) {
    SchemeJob job(Part(2020));
    job.Build(kVrx25);
    EXPECT_EQ(job.Scheme().m_blk_bad_max, 36u);
    std::vector<u8> bad(2020, 0);
    for (u32 b = 100; b < 137; ++b) bad[b] = 0x1;
    job.host.AnswerMisCompares({1});
    job.PowerUp(bad);
    EXPECT_EQ(LogLines(job, "To many"), std::vector<std::string>{"To many bad blocks on Skt4, need:38 blocks"});
    EXPECT_EQ(HexAt(SchemePage(job, 0, 1976, 0), 0, 12), "81 92 A5 A7 00 00 00 24 00 00 07 BF");
}

// A scheme with a device and image size that it must refuse, and the message for it.
struct RefusedCase {
    u32 id, dev, img;
    const char* text;
};

// A device of 1983 blocks lacks the last window block, number 1983. With an image of 1984 blocks
// on it both checks would fail, and the image message shows which comes first. VRX22 needs a
// larger device, so 2048 blocks are too few although the image fits.
TEST(Vrx25, InitializeRefusesBeforeItAllocates) {
    const RefusedCase cases[] = {
        {kVrx25, 2048, 2049, "Image blks exceed device blks"},
        {kVrx25, 1983, 1978, "RBA area exceeds device size."},
        {kVrx25, 1983, 1984, "Image blks exceed device blks"},
        {kVrx22, 2048, 1978, "RBA area exceeds device size."},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.text);
        SchemeJob job(Part(c.dev, c.img, 1));
        auto e = ExpectHostError([&] { job.Build(c.id); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, c.text);
        EXPECT_EQ(e.file, c.id == kVrx25 ? "..\\BBMgr_RBA_VRX25" : "..\\BBMgr_RBA_VRX22");
        // Since nothing has been allocated yet, a refusal leaves no buffer to free.
        EXPECT_TRUE(job.host.CallsOf("MemAlloc").empty());
    }
}

// Seven bad blocks leave one good block in the window, 1983 in the first round and 1976 in the
// second. The two table copies need different blocks, so the mapping stops with an error whichever
// end is left.
TEST(Vrx25, NoTableBlockLeftInTheWindow) {
    for (u32 first : {1976u, 1977u}) {
        SchemeJob job(Part());
        Started(job);
        std::vector<u8> bad(2048, 0);
        for (u32 b = first; b < first + 7; ++b) bad[b] = 0x2;
        auto e = ExpectHostError([&] { job.PowerUp(bad); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, ".");
    }
}

// Allocations 2 and 8 give the same message, so a failure late in the run of table pages must be
// noticed as well as one on the first.
TEST(Vrx25, EachBufferFromMemAllocIsChecked) {
    ExpectAllocationChecks(Part(2048, 1978, 1), kVrx25,
                           {{1, "No enough space for malloc dwBlockMap."},
                            {2, "No enough space for malloc m_pBBTPage."},
                            {8, "No enough space for malloc m_pBBTPage."},
                            {9, "No enough space for malloc m_PBankpage."}});
}

// Block 0 bad: the base line and MapBlocks' line, both reported; the socket is still mapped.
TEST(Vrx25, BadBlock0IsReportedTwiceAndStillMapped) {
    SchemeJob job(Part());
    Started(job);
    job.host.AnswerMisCompares({1, 1});
    job.PowerUp(Bad(2048, {{0, 0x8}}));
    EXPECT_EQ(LogLines(job, "Block 0"), std::vector<std::string>{"Block 0 is bad on Skt1"});
    EXPECT_EQ(LogLines(job, "0 block"), std::vector<std::string>{"0 block is bad block on DUT1 \n"});
    EXPECT_EQ(Failures(job), (std::vector<std::string>{"6 8 0 1", "6 8 0 1"}));
    EXPECT_EQ(job.Translate(0), (std::vector<u32>{0, 0, 0, 2047}));
    EXPECT_EQ(HexAt(SchemePage(job, 3, 1976, 0), 0, 20), "81 92 A5 A7 00 00 00 01 00 00 07 FE 00 00 00 00 00 00 07 FF");
}

// The single answer 0 ends the run at the base check, so the mapping's own line about block 0 is
// never logged.
TEST(Vrx25, StopAnswerBuildsNothing) {
    SchemeJob job(Part());
    Started(job);
    job.host.AnswerMisCompares({0});
    auto e = ExpectHostError([&] { job.PowerUp(Bad(2048, {{0, 0x1}})); });
    EXPECT_EQ(e.text, "unexpected number or position of bad blocks see eventlog");
    EXPECT_TRUE(LogLines(job, "0 block").empty());
}

// The table blocks' pages come from the image window too: an image short of 1977 fails.
TEST(Vrx25, ImageMustCoverTheTableBlocks) {
    // An image of 1977 blocks ends at 1976, so the first table copy can still be programmed and
    // the second, logical block 1977, cannot.
    SchemeJob job(Part(2048, 1977, 1));
    Started(job);
    job.PowerUp(Bad(2048, {}));
    EXPECT_EQ(job.Program(1976, 1), 0);
    auto e = ExpectHostError([&] { job.Program(1977, 1); });
    EXPECT_EQ(e.code, 40u);
}

// The window here is 3952 to 3967, and the reserved area is 4096 - 3968 = 128 blocks. Each socket
// tries one case: block 5 replaced by 4095 on socket 0, the first copy moved up to 3953 on socket
// 1, the second moved down to 3966 on socket 2.
TEST(Vrx22, FourThousandBlocks) {
    SchemeJob job(Part(4096, 3954, 2));
    Started(job, kVrx22);
    EXPECT_EQ(LogLines(job, "Device Total"), std::vector<std::string>{"Device Total Blocks=4096, Reserved Area Blocks = 128"});
    EXPECT_EQ(job.Scheme().NumBlocksProgGet(), 3954u);
    EXPECT_FALSE(job.host.Selected(1, 3954));
    job.PowerUp(Bad(4096, {{5, 0x1}, {3952, 0x2}, {3967, 0x4}}));
    ASSERT_EQ(job.Program(), 0);
    std::vector<u8> want = BchPage("81 92 A5 A7 00 00 00 01 00 00 0F FE 00 00 00 05 00 00 0F FF");
    // Brings the expected page to the page size of this geometry, since the comparison covers the
    // whole page.
    want.resize(job.Geometry().PageBytes());
    EXPECT_EQ(job.Device(0).Page(3952, 0), want);
    EXPECT_EQ(job.Device(0).Page(3967, 0), want);
    EXPECT_EQ(HexAt(job.Device(1).Page(3953, 0), 0, 20), "81 92 A5 A7 00 00 00 00 00 00 0F FE 00 00 0F 70 00 00 0F FF");
    EXPECT_EQ(HexAt(job.Device(2).Page(3966, 0), 0, 20), "81 92 A5 A7 00 00 00 00 00 00 0F FE 00 00 0F 7F 00 00 0F FF");
    EXPECT_EQ(job.Translate(5), (std::vector<u32>{4095, 5, 5, 5}));
    EXPECT_EQ(job.Translate(3952), (std::vector<u32>{3952, 3953, 3952, 3952}));
    EXPECT_EQ(job.Translate(3953), (std::vector<u32>{3967, 3967, 3966, 3967}));
    EXPECT_EQ(job.Device(0).Page(4095, 1), job.ImagePage(5, 1));
    EXPECT_TRUE(job.Verify().empty());
    // BBMgrRBAVRX22 derives from BBMgrRBAVRX25, so destroying it also runs the base destructor,
    // which writes this line.
    job.Destroy();
    EXPECT_NE(Console().find("BBMgrRBAVRX25: dtor\n"), std::string::npos);
}

}  // namespace
