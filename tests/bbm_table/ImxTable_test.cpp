// "Generic MPF NFC BBT ECC" (0xdc): maps, selection, the table pages in the i.MX NFC layout,
// and a second job reading them back.
#include <gtest/gtest.h>

#include "TableTest.h"
#include "bbm/codes/NfcSpareCode.h"

using namespace tbt;
using parttest::BadArray;
using parttest::SelectionCalls;

namespace {

// Nine code bytes for 519..527 of sub-page 0 when its bitmap bytes are all FFh. The main and
// mirror pages differ there only in the signature at 512, yet their codes differ, so the code
// covers the signature as well as the bitmap.
const std::vector<u8> kMainCode0 = {0xC8, 0x7C, 0xA1, 0xAC, 0xF5, 0xD9, 0x62, 0xB7, 0xEB};
const std::vector<u8> kMirrorCode0 = {0xC8, 0x2B, 0x8B, 0xC6, 0x30, 0x9A, 0xEB, 0x9B, 0x35};

// Build deselects all 16 blocks first, then selects Length blocks per partition. Data partitions
// count up from their start, so {5, 9, 2} gives 5 and 6. The last partition, which holds the
// tables, counts down from its end, so {10, 15, 3} gives 15, 14, 13.
TEST(ImxTable, SelectsTheDataAndTheTablePartitionsTopBlocksWithOneApply) {
    SchemeGeometry g;
    g.dev_blocks = g.img_blocks = 16;
    SchemeJob job(g);
    Configure(job, {{0, 4, 3}, {5, 9, 2}, {10, 15, 3}});
    job.host.ClearCalls();
    job.Build(kImx);
    std::vector<std::string> want;
    for (u32 b = 0; b < 16; ++b) want.push_back("-" + std::to_string(b));
    for (const char* b : {"+0", "+1", "+2", "+5", "+6", "+15", "+14", "+13", "A"}) want.push_back(b);
    EXPECT_EQ(SelectionCalls(job.host), want);
}

TEST(ImxTable, WithTheTableOffEveryPartitionHoldsData) {
    SchemeGeometry g;
    g.dev_blocks = g.img_blocks = 16;
    SchemeJob job(g);
    // The trailing 1 turns the table off. The last partition may then stop at 13 and have a Length
    // of 1, both of which Initialize refuses with the table on, and it is selected upwards from 10
    // like the others.
    Configure(job, {{0, 4, 3}, {5, 9, 2}, {10, 13, 1}}, 1);
    job.host.ClearCalls();
    job.Build(kImx);
    std::vector<std::string> want;
    for (u32 b = 0; b < 16; ++b) want.push_back("-" + std::to_string(b));
    for (const char* b : {"+0", "+1", "+2", "+5", "+6", "+10", "A"}) want.push_back(b);
    EXPECT_EQ(SelectionCalls(job.host), want);
    job.PowerUp(BadArray(16, {{13}}));
    // Block 15 lies outside all three partitions, so it maps to itself on the four sockets,
    // although block 13 is bad on socket 0.
    EXPECT_EQ(job.Translate(15), (std::vector<u32>{15, 15, 15, 15}));
    const HandedPage p = PageOf(job, 15, 0);
    EXPECT_EQ(p.mode, BadBlockMgr::DATA_MODE_GANG);
    EXPECT_EQ(p.socket[0], p.image);
}

TEST(ImxTable, ADataPartitionTakesTheGoodBlocksFromItsStart) {
    SchemeJob job;
    Configure(job, {{0, 99, 98}, {100, 2047, 2}});
    job.Build(kImx);
    job.PowerUp(BadArray(2048, {{3, 4}, {3, 4}, {3, 4}, {3, 4}}));
    // Pairs of logical and physical block. With 3 and 4 bad, logical 3 moves to 5 and the shift of
    // two holds from there on: 97, the last block within Length 98, lands on 99, the partition's
    // last block. Logical 98 and 99 are past Length and carry on to 100 and 101.
    const std::vector<std::pair<u32, u32>> want = {{0, 0}, {2, 2}, {3, 5}, {4, 6}, {97, 99}, {98, 100}, {99, 101}};
    for (auto [l, p] : want) EXPECT_EQ(job.Translate(l), (std::vector<u32>{p, p, p, p})) << l;
    EXPECT_TRUE(Failures(job).empty());
}

TEST(ImxTable, ThreeBadBlocksOverAReserveOfTwoFailTheSocketAndStillMap) {
    SchemeJob job;
    Configure(job, {{0, 99, 98}, {100, 2047, 2}});
    job.Build(kImx);
    job.host.ClearCalls();
    job.PowerUp(BadArray(2048, {{}, {3, 4, 5}}));
    // Log lines number the sockets downwards from 4, so index 1 prints as DUT3. That socket has 97
    // good blocks in 0..99 where Length asks for 98.
    EXPECT_EQ(LogWith(job, "Not enough"), std::vector<std::string>{"Not enough blocks in partition 0 on DUT3 \n"});
    // The second field is a mask with one bit per socket index, here 2 for index 1, so it does not
    // match the DUT number in the log line.
    EXPECT_EQ(Failures(job), std::vector<std::string>{"6 2 0 value 1"});
    EXPECT_EQ(job.Translate(3), (std::vector<u32>{3, 6, 3, 3}));
}

// The main table on the table partition's highest good block, the mirror on the next good
// one below; too few good blocks fail the socket.
TEST(ImxTable, MapsBothTablesOntoTheTwoHighestGoodBlocks) {
    SchemeJob job;
    Configure(job, {{0, 2039, 2000}, {2040, 2047, 4}});
    job.Build(kImx);
    job.host.ClearCalls();
    job.PowerUp(BadArray(2048, {{2044}, {2047}, {2046}, {2046, 2047}}));
    // Each socket counts down from 2047 past its own bad blocks. Index 3 has 2046 and 2047 bad, so
    // its main table goes to 2045 and its mirror to 2044; index 2 has 2046 bad, so the main stays
    // on 2047 and the mirror skips to 2045.
    EXPECT_EQ(job.Translate(2047), (std::vector<u32>{2047, 2046, 2047, 2045}));
    EXPECT_EQ(job.Translate(2046), (std::vector<u32>{2046, 2045, 2045, 2044}));
    // Posted for the sockets whose main table had to leave 2047: index 1, printed as 3, and index
    // 3, printed as 1.
    EXPECT_EQ(LogWith(job, "Mapped socket"),
              (std::vector<std::string>{"Mapped socket: 3  BB/PP-table blocks to: 2046 ",
                                        "Mapped socket: 1  BB/PP-table blocks to: 2045 "}));
    EXPECT_TRUE(Failures(job).empty());
    // One line per bad block of the socket, not per shifted block. "SKT:1" is index 3, with 2046
    // and 2047 bad.
    EXPECT_EQ(LogWith(job, "SKT:1, Blocks"),
              (std::vector<std::string>{"SKT:1, Blocks mapped 2046 --> 2044", "SKT:1, Blocks mapped 2047 --> 2045"}));
    EXPECT_EQ(LogWith(job, "SKT:4, Blocks"), std::vector<std::string>{"SKT:4, Blocks mapped 2044 --> Not used"});
    // Kept blocks: none on a socket where the block is bad or holds a table.
    const HandedPage p45 = PageOf(job, 2045, 1);
    // On index 0 both tables sit above 2045, so the block keeps its image data. On index 1 and 2
    // it holds the mirror and on index 3 the main table, and image data handed out there would
    // land on a table.
    EXPECT_EQ(p45.socket[0], p45.image);
    for (int s : {1, 2, 3}) EXPECT_TRUE(p45.socket[s].empty()) << s;
    const HandedPage p44 = PageOf(job, 2044, 1);
    // Block 2044 is bad on index 0 and holds the mirror on index 3; the two sockets between them
    // still take the image.
    EXPECT_TRUE(p44.socket[0].empty());
    EXPECT_EQ(p44.socket[1], p44.image);
    EXPECT_EQ(p44.socket[2], p44.image);
    EXPECT_TRUE(p44.socket[3].empty());
}

TEST(ImxTable, FewerThanTwoGoodTableBlocksFailTheSocket) {
    SchemeJob job;
    Configure(job, {{0, 2045, 2000}, {2046, 2047, 2}});
    job.Build(kImx);
    job.host.ClearCalls();
    job.PowerUp(BadArray(2048, {{}, {}, {2047}}));
    EXPECT_EQ(LogWith(job, "Too many bad"), std::vector<std::string>{"Too many bad (1) blocks in partition 1 on DUT2"});
    // Mask 4 is socket index 2, the one with 2047 bad. A partition of two blocks with Length 2 has
    // no reserve, so a single bad block is already too many.
    EXPECT_EQ(Failures(job), (std::vector<std::string>{"6 4 0 value 1", "6 4 1 value 17476"}));
    // The main table still gets a place on the failing socket: 2046, its one good block.
    EXPECT_EQ(job.Translate(2047), (std::vector<u32>{2047, 2047, 2046, 2047}));
    // Its mirror would land on the main table's block: that socket gets none.
    const HandedPage p = PageOf(job, 2046, 0);
    EXPECT_TRUE(p.socket[2].empty());
    EXPECT_FALSE(p.socket[1].empty());
}

TEST(ImxTable, AllGoodTablePagesCarryTheFixedSubPageCodes) {
    SchemeJob job;
    Configure(job, DefaultParts());
    job.Build(kImx);
    job.PowerUp(std::vector<u8>(2048, 0));
    for (u32 blk : {2047u, 2046u}) {
        const HandedPage p = PageOf(job, blk, 0);
        ASSERT_EQ(p.mode, BadBlockMgr::DATA_MODE_SET);
        // Just sub-page 0 is spelled out. The other three are all FFh, and so are their codes, as
        // are the bytes from 2112 to the end of the page.
        std::vector<u8> want = PageWith(
            2272, {{512, blk == 2047 ? kMainSig : kMirrorSig}, {519, blk == 2047 ? kMainCode0 : kMirrorCode0}});
        for (int s = 0; s < 4; ++s) EXPECT_EQ(p.socket[s], want) << blk << " " << s;
    }
    // The same bytes written out once, independent of the shared constants: seven signature bytes
    // at 512..518, then the nine code bytes.
    EXPECT_EQ(Bytes(PageOf(job, 2047, 0).socket[0], 512, 16),
              (std::vector<u8>{0x42, 0x62, 0x74, 0x30, 0x01, 0xFF, 0xFF, 0xC8, 0x7C, 0xA1, 0xAC, 0xF5, 0xD9, 0x62, 0xB7,
                               0xEB}));
    // Other pages of the table blocks carry the image.
    const HandedPage other = PageOf(job, 2047, 1);
    EXPECT_EQ(other.mode, BadBlockMgr::DATA_MODE_GANG);
    EXPECT_EQ(other.socket[0], other.image);
}

TEST(ImxTable, WithTheTableOffNoTablePageIsBuilt) {
    SchemeJob job;
    Configure(job, {{0, 999, 990}, {1000, 2047, 100}}, 1);
    job.Build(kImx);
    job.PowerUp(BadArray(2048, {{5}}));
    // With the table on, this partition would be filled from 2047 downwards. With it off 2047 is
    // an ordinary block and maps to itself.
    EXPECT_EQ(job.Translate(2047), (std::vector<u32>{2047, 2047, 2047, 2047}));
    EXPECT_TRUE(LogWith(job, "Mapped socket").empty());
    const HandedPage p = PageOf(job, 2047, 0);
    EXPECT_EQ(p.mode, BadBlockMgr::DATA_MODE_GANG);
    EXPECT_EQ(p.socket[0], p.image);
}

// On a 16-bit bus the page goes out byte-swapped unless the host's option 8 is set.
struct SwapCase {
    const char* name;
    u8 option8;
    // The 16 bytes from 512 on: signature and code of sub-page 0 as they reach the device.
    std::vector<u8> at512;
};

// This part's 2048 + 224 bytes as 1024 + 112 words of a 16-bit bus.
SchemeGeometry SixteenBitPages() {
    SchemeGeometry g;
    g.main_words = 1024;
    g.spare_words = 112;
    g.bus_bits = 16;
    return g;
}

class ImxSwap : public ::testing::TestWithParam<SwapCase> {};

TEST_P(ImxSwap, OnA16BitBus) {
    SchemeJob job(SixteenBitPages());
    Configure(job, DefaultParts());
    job.host.SetOptionFlag(8, GetParam().option8);
    job.Build(kImx);
    job.PowerUp(std::vector<u8>(2048, 0));
    const std::vector<u8> page = PageOf(job, 2047, 0).socket[0];
    EXPECT_EQ(Bytes(page, 512, 16), GetParam().at512);
}

// The swap comes after the codes are made: the code bytes are those of the unswapped page,
// exchanged in pairs. Bytes 518 and 519, FF and C8, go out as C8 FF, so the last signature byte
// and the first code byte change places.
INSTANTIATE_TEST_SUITE_P(Option8, ImxSwap,
                         ::testing::Values(SwapCase{"ZeroSwaps",
                                                    0,
                                                    {0x62, 0x42, 0x30, 0x74, 0xFF, 0x01, 0xC8, 0xFF, 0xA1, 0x7C, 0xF5,
                                                     0xAC, 0x62, 0xD9, 0xEB, 0xB7}},
                                           SwapCase{"NonzeroKeepsTheOrder",
                                                    1,
                                                    {0x42, 0x62, 0x74, 0x30, 0x01, 0xFF, 0xFF, 0xC8, 0x7C, 0xA1, 0xAC,
                                                     0xF5, 0xD9, 0x62, 0xB7, 0xEB}}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- through a whole job: four sockets, each with its own bad blocks

// 64 blocks of 2 pages; table partition 56..63 with Length 4.
SchemeGeometry SmallDevice() {
    SchemeGeometry g;
    g.dev_blocks = g.img_blocks = 64;
    g.pages_per_blk = 2;
    return g;
}

// Blocks 50..55 belong to no partition. Eight blocks for a Length of 4 leave a reserve of four, so
// two bad blocks on a socket fail nothing.
void SmallParts(SchemeJob& job) { Configure(job, {{0, 49, 40}, {56, 63, 4}}); }

// The expected table page: bitmap bytes, signature, and the sub-page codes over them.
std::vector<u8> ImxPage(bool main, const std::map<u32, std::vector<u8>>& bitmap) {
    auto at = bitmap;
    // The signature has to be in place before the codes are computed, because they cover it.
    at[512] = main ? kMainSig : kMirrorSig;
    std::vector<u8> p = PageWith(2272, at);
    // Sub-page k starts at 528 * k and has its code 519 bytes in. For k = 3 that is 1584 + 519 =
    // 2103, and nine bytes end at 2111, which is why this layout needs pages of 2112 bytes.
    for (u32 k = 0; k < 4; ++k) ImxNfcSpareCode(p.data() + 528 * k, p.data() + 528 * k + 519);
    return p;
}

// Chosen so that the four sockets place their tables differently. Index 0 has bad blocks that miss
// both tables, index 1 loses the first choice for the main table, index 2 the one for the mirror,
// and index 3 both.
const std::vector<u8> kSmallBad = BadArray(64, {{10, 60}, {63}, {62}, {62, 63}});

TEST(ImxTableJob, WritesEachSocketsTablesByteExact) {
    const SchemeGeometry g = SmallDevice();
    SchemeJob job(g);
    SmallParts(job);
    job.Build(kImx);
    job.PowerUp(kSmallBad);
    ASSERT_EQ(job.Program(), 0);
    EXPECT_TRUE(job.Verify().empty());
    // Bitmap bytes: block 10 in byte 2 bits 4-5; blocks 60..63 in byte 15.
    const std::vector<std::map<u32, std::vector<u8>>> bitmaps = {
        {{2, {0xCF}}, {15, {0xFC}}}, {{15, {0x3F}}}, {{15, {0xCF}}}, {{15, {0x0F}}}};
    // The two highest good blocks per socket, worked out by hand from kSmallBad: index 3 has 62
    // and 63 bad, which leaves 61 and 60.
    const u32 main_at[4] = {63, 62, 63, 61}, mirror_at[4] = {62, 61, 61, 60};
    for (int d = 0; d < 4; ++d) {
        SCOPED_TRACE(d);
        EXPECT_EQ(job.Device(d).Page(main_at[d], 0), ImxPage(true, bitmaps[static_cast<size_t>(d)]));
        EXPECT_EQ(job.Device(d).Page(mirror_at[d], 0), ImxPage(false, bitmaps[static_cast<size_t>(d)]));
        // A count of 1 shows that no image page was programmed over the table or under it.
        EXPECT_EQ(job.Device(d).ProgramCount(main_at[d], 0), 1);
        EXPECT_EQ(job.Device(d).ProgramCount(mirror_at[d], 0), 1);
        // Page 1 follows the logical block, not the physical one: wherever the main table lands,
        // the rest of that block holds image block 63, and the mirror's holds 62.
        EXPECT_EQ(job.Device(d).Page(main_at[d], 1), job.ImagePage(63, 1));
        EXPECT_EQ(job.Device(d).Page(mirror_at[d], 1), job.ImagePage(62, 1));
    }
    EXPECT_EQ(job.Device(0).Page(62, 0)[0], 0xFF);  // the sub-page gap: no bitmap byte 2 at 528 + 2
    EXPECT_FALSE(job.Device(0).Written(60, 0));     // kept and bad
    EXPECT_FALSE(job.Device(0).Written(10, 0));
    EXPECT_EQ(job.Device(0).Page(61, 1), job.ImagePage(61, 1));
    EXPECT_EQ(job.Device(3).ProgramCount(61, 1), 1);  // the main table's block, not also logical 61
    EXPECT_TRUE(Failures(job).empty());
    job.PowerDown();  // the second scan reads the tables back: nothing differs
    EXPECT_TRUE(Failures(job).empty());
    EXPECT_TRUE(LogWith(job, "Inconsistent").empty());
}

TEST(ImxTableJob, ASecondJobReadsTheTablesBack) {
    const SchemeGeometry g = SmallDevice();
    std::vector<bbmtest::DeviceImage> saved;
    {
        SchemeJob job(g);
        SmallParts(job);
        job.Build(kImx);
        job.PowerUp(kSmallBad);
        ASSERT_EQ(job.Program(), 0);
        // Copies, because the job and its devices end with this scope.
        for (int d = 0; d < 4; ++d) saved.push_back(job.Device(d));
    }
    SchemeJob job(g);
    SmallParts(job);
    job.Build(kImx);
    // The contents must be in place before PowerUp, which does the scan.
    for (int d = 0; d < 4; ++d) job.Device(d) = saved[static_cast<size_t>(d)];
    job.PowerUp(std::vector<u8>(64, 0));  // marks unread: the tables say it all
    EXPECT_EQ(job.BadBlockArray(), kSmallBad);
    EXPECT_EQ(LogWith(job, "BB-Signature found").size(), 4u);
    EXPECT_EQ(job.Translate(63), (std::vector<u32>{63, 62, 63, 61}));
    EXPECT_TRUE(Failures(job).empty());
}

TEST(ImxTableJob, PreProgramsTheMainTablesBlock) {
    SchemeJob job(SmallDevice());
    SmallParts(job);
    BadBlockMgr& s = job.Build(kImx);
    job.PowerUp(kSmallBad);
    ASSERT_EQ(s.GetNumBlocksPreProg(), 1u);
    u32 phys[4] = {0, 0, 0, 0};
    job.host.ClearEventLog();
    // The index 7 does not matter to the answer: the call returns logical block 63 and fills phys
    // with the main table's place on each socket.
    EXPECT_EQ(s.GetPreProgBlock(7, phys), 63);
    EXPECT_EQ(std::vector<u32>(phys, phys + 4), (std::vector<u32>{63, 62, 63, 61}));
    EXPECT_EQ(job.host.EventLog(), std::vector<std::string>{"PreProgram (BB-table) Block # 63 "});
}

}  // namespace

namespace {

// A 16-bit page as handed out (bytes swapped) reads back through the swap of the decode.
TEST(ImxTable, ASixteenBitTableReadsBack) {
    SchemeJob job(SixteenBitPages());
    Configure(job, DefaultParts());
    job.Build(kImx);
    job.PowerUp(BadArray(2048, {{5}, {5, 9}, {5}, {5}}));
    for (int d = 0; d < 4; ++d) {
        // Block 5 is bitmap byte 1, so its F3 shows up at byte 0. Block 9 is byte 2 and shows up
        // at byte 3, on socket 1 alone.
        const std::vector<u8> page = PageOf(job, 2047, 0).socket[d];
        // Bitmap bytes 0 and 1, 2 and 3 exchanged.
        EXPECT_EQ(Bytes(page, 0, 4), (std::vector<u8>{0xF3, 0xFF, 0xFF, d == 1 ? u8{0xF3} : u8{0xFF}})) << d;
        job.Device(d).Program(2047, 0, page.data(), 2272);
    }
    // The marks are now all good, so blocks 5 and 9 can come only from the pages just programmed.
    job.PowerUp(std::vector<u8>(2048, 0));
    EXPECT_EQ(job.BadBlockArray(), BadArray(2048, {{5}, {5, 9}, {5}, {5}}));
}

TEST(ImxTable, InactiveSocketsGetNoTablePage) {
    SchemeJob job;
    Configure(job, DefaultParts());
    // Mask 0x5 activates socket 0 and 2. Block 5 is bad on all four, so a table page is recognised
    // by F3 in byte 1.
    job.SetActiveDuts(0x5);
    job.Build(kImx);
    job.PowerUp(BadArray(2048, {{5}, {5}, {5}, {5}}));
    const HandedPage p = PageOf(job, 2047, 0);
    EXPECT_EQ(p.socket[0][1], 0xF3);
    EXPECT_EQ(p.socket[2][1], 0xF3);
    EXPECT_NE(p.socket[1], p.socket[0]);
    EXPECT_NE(p.socket[3], p.socket[0]);
}

}  // namespace
