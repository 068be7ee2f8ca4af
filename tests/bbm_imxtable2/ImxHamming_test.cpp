// "Generic MPF NFC_IMX_ECC & BBT" (0xad) and "Generic MPF IMX27 BBT" (0x10e): the table
// pages with the Hamming codes, the maps of their table blocks and their read-back.
#include <gtest/gtest.h>

#include <algorithm>

#include "ImxTest.h"
#include "bbm/codes/BootAreaCodes.h"
#include "support/SimEnv.h"

using namespace imxt;
using parttest::BadArray;
using parttest::SelectionCalls;

namespace {

// Tests two schemes whose table page holds a bad-block bitmap, a six-byte signature area and two
// Hamming codes in its first 523 bytes. Scheme 0xad keeps a single main table in its last
// partition and takes the rest of the page from the image; 0x10e places a main and a mirror table
// in the last four device blocks and fills the rest with FFh. Most tests power up a job with bad
// lists and check mapping, pages and log lines. The read-back tests put finished table pages on
// devices, or hand them to the scheme directly, and expect the lists back.
const std::vector<u8> kMainArea = {0x42, 0x62, 0x74, 0x30, 0x01, 0xFF};
const std::vector<u8> kMirrorArea = {0x31, 0x74, 0x62, 0x42, 0x01, 0xFF};

// The image's page 0 of the last block: the main signature area at 0, then a pattern.
std::vector<u8> TemplatePage() {
    std::vector<u8> p(2112);
    // The running pattern makes bytes taken from the image easy to tell from FFh fill.
    for (size_t k = 0; k < p.size(); ++k) p[k] = static_cast<u8>(k * 7 + 1);
    // The signature area has to open the page, because 0xad stops the job when the image's table
    // page lacks it.
    for (size_t k = 0; k < kMainArea.size(); ++k) p[k] = kMainArea[k];
    return p;
}

// Writes the debug level even when it is 0, since an absent setting would leave the level of an
// earlier job in force.
void Parts(SchemeJob& job, const std::vector<Part>& parts, u32 debug = 0) {
    parttest::SetPartitions(job.host, parts, 16);
    job.host.SetValue("bad block detection", 2);
    job.host.SetValue("Debug Messages in Eventlog", debug);
}

// The table partition has 48 blocks for 48 of data. One bad block in it is enough to make the
// socket fail, even though the table itself can still move down.
const std::vector<Part> kEccParts = {{0, 1999, 1990}, {2000, 2047, 48}};
// The last partition ends at 2043, which keeps 2044 to 2047 free for the two tables.
const std::vector<Part> kImx27Parts = {{0, 999, 990}, {1000, 2043, 1000}};

TEST(ImxEcc, SelectsEveryPartitionsDataFromItsStart) {
    SchemeJob job(Pages2112(16));
    Parts(job, {{0, 4, 3}, {5, 15, 11}});
    job.host.ClearCalls();
    job.Build(kImxEcc);
    std::vector<std::string> want;
    for (u32 b = 0; b < 16; ++b) want.push_back("-" + std::to_string(b));
    // Partition {5, 15, 11} is filled by its data, so block 15 with the table is switched on as
    // part of that run, not by an additional call.
    for (u32 b : {0, 1, 2, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}) want.push_back("+" + std::to_string(b));
    want.push_back("A");
    EXPECT_EQ(SelectionCalls(job.host), want);
}

TEST(Imx27, SelectsThePartitionsAndBothTableBlocks) {
    SchemeJob job(Pages2112(16));
    Parts(job, {{0, 4, 3}, {5, 11, 2}});
    job.host.ClearCalls();
    job.Build(kImx27);
    std::vector<std::string> want;
    for (u32 b = 0; b < 16; ++b) want.push_back("-" + std::to_string(b));
    // Blocks 15 and 14 come after the data of the partitions. The other two blocks of the last
    // four, 13 and 12, stay switched off.
    for (const char* b : {"+0", "+1", "+2", "+5", "+6", "+15", "+14", "A"}) want.push_back(b);
    EXPECT_EQ(SelectionCalls(job.host), want);
}

// The map goes from a page offset to the bytes expected there. The entries of each case below join
// up to cover bytes 0 to 522.
struct PageCase {
    std::string name;
    u32 id, blk;
    std::vector<u32> bad;  // on every socket
    std::map<u32, std::vector<u8>> at;  // expected bytes
};

class HammingPage : public ::testing::TestWithParam<PageCase> {};

TEST_P(HammingPage, OnA2048BlockDevice) {
    const PageCase& c = GetParam();
    SchemeJob job(Pages2112());
    Parts(job, c.id == kImxEcc ? kEccParts : kImx27Parts);
    job.Build(c.id);
    job.PowerUp(BadArray(2048, {c.bad, c.bad, c.bad, c.bad}));
    // The template page serves as the image for both schemes: 0xad needs its signature and keeps
    // its tail, while nothing of that tail may show in 0x10e's page.
    const HandedPage p = PageOf(job, c.blk, 0, TemplatePage());
    ASSERT_EQ(p.mode, BadBlockMgr::DATA_MODE_SET);
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        ASSERT_EQ(p.socket[s].size(), 2112u);
        for (const auto& [off, bytes] : c.at) EXPECT_EQ(Bytes(p.socket[s], off, static_cast<u32>(bytes.size())), bytes) << off;
        // Bytes from 523 on: the image's page (0xad) or FFh (0x10e).
        const std::vector<u8> rest(p.socket[s].begin() + 523, p.socket[s].end());
        const std::vector<u8> image = TemplatePage();
        EXPECT_EQ(rest, c.id == kImxEcc ? std::vector<u8>(image.begin() + 523, image.end()) : std::vector<u8>(2112 - 523, 0xFF));
    }
}

const std::vector<u8> kFF512(512, 0xFF);

// Takes pairs of byte index and value and puts them into an erased bitmap.
std::vector<u8> BitmapWith(std::map<u32, u8> at) {
    std::vector<u8> b(512, 0xFF);
    for (auto [i, v] : at) b[i] = v;
    return b;
}

// The bitmap fills bytes 0 to 511, the area 512 to 517, the 24-bit code 518 to 520 and the 10-bit
// code 521 and 522. Marking block 5 turns bitmap byte 1 into F3h and the third code byte from FFh
// into FCh. The last two bytes follow the signature alone: AA 01 for main, 0C 03 for the mirror,
// with or without block 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, HammingPage,
    ::testing::Values(
        PageCase{"EccNoBadBlock", kImxEcc, 2047, {}, {{0, kFF512}, {512, kMainArea}, {518, {0xFF, 0xFF, 0xFF, 0xAA, 0x01}}}},
        PageCase{"EccBlock5", kImxEcc, 2047, {5}, {{0, BitmapWith({{1, 0xF3}})}, {512, kMainArea}, {518, {0xFF, 0xFF, 0xFC, 0xAA, 0x01}}}},
        PageCase{"Imx27Main", kImx27, 2047, {}, {{0, kFF512}, {512, kMainArea}, {518, {0xFF, 0xFF, 0xFF, 0xAA, 0x01}}}},
        PageCase{"Imx27Mirror", kImx27, 2046, {}, {{0, kFF512}, {512, kMirrorArea}, {518, {0xFF, 0xFF, 0xFF, 0x0C, 0x03}}}},
        PageCase{"Imx27Block5", kImx27, 2046, {5}, {{0, BitmapWith({{1, 0xF3}})}, {512, kMirrorArea}, {518, {0xFF, 0xFF, 0xFC, 0x0C, 0x03}}}}),
    [](const auto& info) { return info.param.name; });

// Four sockets with their own bad blocks: each page carries its own bitmap and 24-bit code;
// the 10-bit code is that of the signature.
TEST(ImxHamming, EachSocketsPageByteExact) {
    const std::vector<std::vector<u32>> bad = {{5}, {}, {1, 2046}, {0, 1, 2, 3}};
    // With two bits per block, block 1 is the second entry of byte 0 (F3h) and 2046 the third
    // entry of byte 511 (CFh). Blocks 0 to 3 together clear byte 0 completely.
    const std::vector<std::map<u32, u8>> bitmap = {{{1, 0xF3}}, {}, {{0, 0xF3}, {511, 0xCF}}, {{0, 0x00}}};
    for (u32 id : {kImxEcc, kImx27}) {
        SCOPED_TRACE(id);
        SchemeJob job(Pages2112());
        Parts(job, id == kImxEcc ? std::vector<Part>{{0, 1999, 1990}, {2000, 2047, 48}} : kImx27Parts);
        job.Build(id);
        job.PowerUp(BadArray(2048, bad));
        const HandedPage p = PageOf(job, 2047, 0, TemplatePage());
        for (int s = 0; s < 4; ++s) {
            SCOPED_TRACE(s);
            // For 0xad the expected page starts as the image page, so its first 512 bytes have to
            // be erased before the bitmap goes in.
            std::vector<u8> want = id == kImxEcc ? TemplatePage() : std::vector<u8>(2112, 0xFF);
            std::fill(want.begin(), want.begin() + 512, 0xFF);
            for (auto [i, v] : bitmap[static_cast<size_t>(s)]) want[i] = v;
            std::copy(kMainArea.begin(), kMainArea.end(), want.begin() + 512);
            // Runs after the bitmap bytes are set, because the code is calculated from them.
            make_ecc_512byte(want.data(), want.data() + 518);
            want[521] = 0xAA;
            want[522] = 0x01;
            EXPECT_EQ(p.socket[s], want);
        }
        // The expected pages take their code from make_ecc_512byte, so these literal bytes for
        // block 5 check that function's result as well.
        EXPECT_EQ(Bytes(p.socket[0], 518, 3), (std::vector<u8>{0xFF, 0xFF, 0xFC}));
    }
}

TEST(ImxEcc, AnImagePageWithoutTheSignatureStopsTheJob) {
    SchemeJob job(Pages2112());
    Parts(job, kEccParts);
    job.Build(kImxEcc);
    job.PowerUp(std::vector<u8>(2048, 0));
    std::vector<u8> image = TemplatePage();
    // Only the last of the six bytes differs, which shows that the comparison reaches the end of
    // the area.
    image[5] = 0xFE;  // 42 62 74 30 01 FE
    job.host.ClearEventLog();
    // The image is examined when page 0 of the table block is requested, so the build and the
    // power-up before it succeed.
    auto e = testsupport::ExpectHostError([&] { PageOf(job, 2047, 0, image); });
    EXPECT_EQ(e.code, 552u);
    EXPECT_EQ(e.text, "Bbt0 Signature not found in image.bin");
    EXPECT_EQ(e.file, "..\\BBMgr_GMPF_NFC_IMX_ECC_BBT");
    EXPECT_EQ(job.host.EventLog(), std::vector<std::string>{"BB-TABLE not found in image.bin - 0"});
    // Other pages of the block and the block below carry the image as it is.
    const HandedPage p1 = PageOf(job, 2047, 1, image);
    EXPECT_EQ(p1.socket[0], p1.image);
    const HandedPage below = PageOf(job, 2046, 0, image);
    EXPECT_EQ(below.socket[0], below.image);
}

// Only the main table moves; the table partition's other blocks keep their numbers and get
// no data where they are bad or hold the table.
TEST(ImxEcc, MovesTheMainTableOnly) {
    SchemeJob job(Pages2112());
    Parts(job, kEccParts, 1);
    job.Build(kImxEcc);
    job.host.ClearEventLog();
    job.PowerUp(BadArray(2048, {{}, {2047}, {2046, 2047}, {2040}}));
    // The table goes to the highest good block: 2046 on socket 1 and 2045 on socket 2. Logical
    // 2046 still translates to 2046 on both, although that block now holds a table or is bad. It
    // is the empty page, not the mapping, that keeps image data out of it.
    EXPECT_EQ(job.Translate(2047), (std::vector<u32>{2047, 2046, 2045, 2047}));
    EXPECT_EQ(job.Translate(2046), (std::vector<u32>{2046, 2046, 2046, 2046}));
    EXPECT_EQ(job.Translate(2040), (std::vector<u32>{2040, 2040, 2040, 2040}));
    // The log numbers sockets downwards, so socket 1 of the arrays is socket 3 here, while socket
    // 2 keeps its number.
    EXPECT_EQ(LogWith(job, "Mapped socket"),
              (std::vector<std::string>{"Mapped socket: 3  BB/PP-table blocks to: 2046 ",
                                        "Mapped socket: 2  BB/PP-table blocks to: 2045 "}));
    EXPECT_EQ(LogWith(job, "SKT:2, Blocks"),
              (std::vector<std::string>{"SKT:2, Blocks mapped 2046 --> 2046", "SKT:2, Blocks mapped 2047 --> 2045"}));
    // The table partition's data fill it: it has no reserve for a bad block.
    EXPECT_EQ(Failures(job), (std::vector<std::string>{"6 2 0 value 1", "6 4 0 value 1", "6 8 0 value 1"}));
    EXPECT_EQ(LogWith(job, "Not enough")[0], "Not enough blocks in partition 1 on DUT3 \n");
    const HandedPage p46 = PageOf(job, 2046, 1);
    EXPECT_EQ(p46.socket[0], p46.image);
    EXPECT_TRUE(p46.socket[1].empty());  // holds socket 3's table
    EXPECT_TRUE(p46.socket[2].empty());  // bad
    const HandedPage p45 = PageOf(job, 2045, 0);
    EXPECT_TRUE(p45.socket[2].empty());  // holds socket 2's table
    EXPECT_EQ(p45.socket[3], p45.image);
    // Bad block 2040 on socket 3 gets no data, and its contents are not moved elsewhere.
    const HandedPage p40 = PageOf(job, 2040, 0);
    EXPECT_TRUE(p40.socket[3].empty());
}

TEST(ImxEcc, ATablePartitionWithoutAGoodBlockFailsTheSocket) {
    SchemeJob job(Pages2112());
    Parts(job, {{0, 2045, 2000}, {2046, 2047, 2}});
    job.Build(kImxEcc);
    job.host.ClearEventLog();
    job.PowerUp(BadArray(2048, {{}, {2046, 2047}}));
    EXPECT_EQ(LogWith(job, "Too many bad"), std::vector<std::string>{"Too many bad (2) blocks in partition 1 on DUT3"});
    // The socket fails twice: first because the full partition is short of blocks for its data,
    // then because the search for a table block passed over both of its blocks, which is the 2 in
    // the third number.
    EXPECT_EQ(Failures(job), (std::vector<std::string>{"6 2 0 value 1", "6 2 2 value 17476"}));
    // With nowhere to put the table, the socket gets no page at all, not even the image's.
    EXPECT_TRUE(PageOf(job, 2047, 0, TemplatePage()).socket[1].empty());
}

// main and mirror are the device blocks expected for logical 2047 and 2046 on DUT 1. The two flags
// tell whether that socket gets page 0 of the table.
struct Imx27MapCase {
    std::string name;
    std::vector<u32> bad;  // on DUT 1
    u32 main, mirror;
    std::vector<std::string> failures;
    bool main_data, mirror_data;
};

class Imx27Map : public ::testing::TestWithParam<Imx27MapCase> {};

TEST_P(Imx27Map, TheTwoHighestGoodOfTheLastFour) {
    const Imx27MapCase& c = GetParam();
    SchemeJob job(Pages2112());
    Parts(job, kImx27Parts);
    job.Build(kImx27);
    job.host.ClearEventLog();
    job.PowerUp(BadArray(2048, {{}, c.bad}));
    EXPECT_EQ(job.Translate(2047), (std::vector<u32>{2047, c.main, 2047, 2047}));
    EXPECT_EQ(job.Translate(2046), (std::vector<u32>{2046, c.mirror, 2046, 2046}));
    EXPECT_EQ(Failures(job), c.failures);
    EXPECT_EQ(!PageOf(job, 2047, 0).socket[1].empty(), c.main_data);
    EXPECT_EQ(!PageOf(job, 2046, 0).socket[1].empty(), c.mirror_data);
    // Socket 0 has no bad blocks in these cases, so its line is the same each time. It is logged
    // although the debug level is 0.
    EXPECT_EQ(LogWith(job, "SKT:4 BBT"),
              std::vector<std::string>{"SKT:4 BBT[0] mapped 2047 --> 2047, BBT[1] mapped 2046 --> 2046\n"});
}

// The search runs from 2047 down to 2044: with 2047 bad, main takes 2046 and the mirror 2045. Main
// is placed first, so a single good block goes to it. A table without a place keeps its own number
// but gets no data, and the failure's third number counts the bad blocks among the four.
INSTANTIATE_TEST_SUITE_P(
    Cases, Imx27Map,
    ::testing::Values(Imx27MapCase{"AllGood", {}, 2047, 2046, {}, true, true},
                      Imx27MapCase{"LastBad", {2047}, 2046, 2045, {}, true, true},
                      // The mirror keeps its number, which is bad: no data there.
                      Imx27MapCase{"ThreeOfFourBad", {2045, 2046, 2047}, 2044, 2046, {"6 2 3 value 21845"}, true, false},
                      // The mirror's own block holds the main table.
                      Imx27MapCase{"OnlyTheMirrorsBlockGood", {2044, 2045, 2047}, 2046, 2046, {"6 2 3 value 21845"}, true, false},
                      Imx27MapCase{"AllFourBad", {2044, 2045, 2046, 2047}, 2047, 2046, {"6 2 4 value 21845"}, false, false}),
    [](const auto& info) { return info.param.name; });

TEST(Imx27, TheFailureLineCountsTheBadReservedBlocks) {
    SchemeJob job(Pages2112());
    Parts(job, kImx27Parts);
    job.Build(kImx27);
    job.host.ClearEventLog();
    job.PowerUp(BadArray(2048, {{}, {}, {2045, 2046, 2047}}));
    // Blocks 2045 to 2047 give the count of 3, and socket 2 is printed as 4 - 2 = 2.
    EXPECT_EQ(LogWith(job, "Too many bad"), std::vector<std::string>{"Too many bad (3) blocks in BBTs reserved blocks on DUT2"});
}

TEST(Imx27, OtherPagesOfTheTableBlocksGetNoData) {
    SchemeJob job(Pages2112());
    Parts(job, kImx27Parts);
    job.Build(kImx27);
    job.PowerUp(std::vector<u8>(2048, 0));
    // Unlike 0xfc, which hands out an erased page here, this scheme gives the later pages of both
    // table blocks to no socket.
    for (u32 blk : {2046u, 2047u})
        for (int s = 0; s < 4; ++s) EXPECT_TRUE(PageOf(job, blk, 3).socket[s].empty()) << blk << " " << s;
    // Logical 2045 is one of the four blocks a table can move to, but it is no table block itself
    // and so carries the image.
    const HandedPage below = PageOf(job, 2045, 0);
    EXPECT_EQ(below.socket[0], below.image);
}

TEST(ImxHamming, PreProgramsTheirTableBlocks) {
    for (u32 id : {kImxEcc, kImx27}) {
        SCOPED_TRACE(id);
        SchemeJob job(Pages2112());
        Parts(job, id == kImxEcc ? kEccParts : kImx27Parts);
        BadBlockMgr& s = job.Build(id);
        job.PowerUp(BadArray(2048, {{}, {2047}}));
        // 0xad has one main table to program ahead, 0x10e a main and a mirror table.
        ASSERT_EQ(s.GetNumBlocksPreProg(), id == kImxEcc ? 1u : 2u);
        job.host.ClearEventLog();
        u32 phys[4] = {0, 0, 0, 0};
        // The return value is the logical block, while phys receives the device block of each
        // socket. With 2047 bad on socket 1 the main table is at 2046 there, and the mirror of
        // 0x10e moves on to 2045.
        EXPECT_EQ(s.GetPreProgBlock(0, phys), 2047);
        EXPECT_EQ(std::vector<u32>(phys, phys + 4), (std::vector<u32>{2047, 2046, 2047, 2047}));
        if (id == kImx27) {
            EXPECT_EQ(s.GetPreProgBlock(1, phys), 2046);
            EXPECT_EQ(std::vector<u32>(phys, phys + 4), (std::vector<u32>{2046, 2045, 2046, 2046}));
        }
        // Both schemes print the same name in this line, so one expectation serves for 0xad and
        // 0x10e.
        EXPECT_EQ(LogWith(job, "PreProgram")[0], "GMPF_NFC_IMX_ECC- PreProgram (BB-table) Block # 2047 ");
    }
}

// The listings follow the debug level read after the map; an absent setting keeps the last
// value read, also from an earlier job.
TEST(ImxHamming, DebugLevelGatesTheListings) {
    struct Case {
        u32 id;
        long debug;  // -1: absent
        size_t table_lines, mapped_lines;
    };
    // The rows with -1 depend on the row before them, so their order matters: 0xad goes on with
    // level 1 and 0x10e with level 2.
    const Case cases[] = {
        {kImxEcc, 0, 0, 0}, {kImxEcc, 1, 4, 1}, {kImxEcc, -1, 4, 1},  // kept from the job before
        {kImx27, 0, 0, 0},  {kImx27, 2, 4, 0},  {kImx27, -1, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + std::to_string(c.debug));
        SchemeJob job(Pages2112());
        // Sets the partitions directly, because Parts would write a debug level and the absent
        // setting could not be tested.
        parttest::SetPartitions(job.host, c.id == kImxEcc ? kEccParts : kImx27Parts, 16);
        if (c.debug >= 0) job.host.SetValue("Debug Messages in Eventlog", static_cast<u32>(c.debug));
        job.Build(c.id);
        job.host.ClearEventLog();
        job.PowerUp(BadArray(2048, {{}, {7}}));
        EXPECT_EQ(LogWith(job, "Skt P StartB").size(), c.table_lines);
        EXPECT_EQ(LogWith(job, "Blocks mapped").size(), c.mapped_lines);
    }
}

TEST(ImxHamming, BuildLines) {
    for (auto [id, start] : {std::pair<u32, std::string>{kImxEcc, "BBMgr_GMPF_NFC_IMX_ECC_BBT was built on "},
                             {kImx27, "BBMgr_GMPF_NFC_IMX27_BBT was built on "}}) {
        SchemeJob job(Pages2112());
        Parts(job, id == kImxEcc ? kEccParts : kImx27Parts);
        job.Build(id);
        const std::vector<std::string> lines = LogWith(job, " was built on ");
        ASSERT_EQ(lines.size(), 1u);
        // Searching backwards from position 0 can match only at the very start of the line. The
        // text after the prefix varies and is left out of the comparison.
        EXPECT_EQ(lines[0].rfind(start, 0), 0u) << lines[0];
        EXPECT_EQ(lines[0].find("Bbt-P?"), std::string::npos);
    }
}

// ---- read-back

// The table page a device of socket d holds when blocks listed are bad.
std::vector<u8> DevicePage(u32 id, bool main, const std::vector<u32>& bad) {
    // Runs a complete job with the list on socket 0 and returns a copy of its table page, which
    // outlives that job. The page is requested by logical block, so it is available even when the
    // list marks 2047 itself bad; the caller chooses the device block to program.
    SchemeJob job(Pages2112());
    Parts(job, id == kImxEcc ? kEccParts : kImx27Parts);
    job.Build(id);
    job.PowerUp(BadArray(2048, {bad}));
    return PageOf(job, main ? 2047 : 2046, 0, TemplatePage()).socket[0];
}

TEST(ImxEcc, ASecondJobReadsTheMainTablesBack) {
    const std::vector<std::vector<u32>> bad = {{5}, {9, 100}, {}, {2040}};
    std::vector<std::vector<u8>> pages;
    for (const auto& b : bad) pages.push_back(DevicePage(kImxEcc, true, b));
    SchemeJob job(Pages2112());
    Parts(job, kEccParts, 2);
    job.Build(kImxEcc);
    // The pages are put on the devices ahead of power-up, which searches for them there.
    for (int d = 0; d < 4; ++d) job.Device(d).Program(2047, 0, pages[static_cast<size_t>(d)].data(), 2112);
    job.host.ClearEventLog();
    job.PowerUp(std::vector<u8>(2048, 0));
    // Power-up was told that no block is bad, so these lists can come only from the tables.
    EXPECT_EQ(job.BadBlockArray(), BadArray(2048, bad));
    EXPECT_EQ(LogWith(job, "Searching"), std::vector<std::string>{"GMPF_NFC_IMX_ECC- Searching BBTABLE pageindex:#0 800"});
    EXPECT_EQ(LogWith(job, "BB-Signature found").size(), 4u);
    EXPECT_EQ(LogWith(job, "BB-Signature found")[0], "BB-Signature found in device: 4  block: 2047  index: 3");
}

// Three devices carry their tables in the usual blocks, mirror below main: the mirror, read
// third, gives each its table and the reading ends before the main page.
TEST(Imx27, TheReadBackTakesTheMirrorAndEndsEarly) {
    const std::vector<std::vector<u32>> bad = {{5}, {9}, {}, {}};
    std::vector<std::vector<u8>> mirrors;
    for (const auto& b : bad) mirrors.push_back(DevicePage(kImx27, false, b));
    const std::vector<u8> main77 = DevicePage(kImx27, true, {77});
    SchemeJob job(Pages2112());
    Parts(job, kImx27Parts, 0);
    // Mask 7 activates sockets 0 to 2. Three tables therefore suffice to end the reading, and
    // socket 3 is left out.
    job.SetActiveDuts(0x7);
    BadBlockMgr& s = job.Build(kImx27);
    std::vector<std::vector<u16>> bufs(4, std::vector<u16>(2112));
    u16* pages[4] = {bufs[0].data(), bufs[1].data(), bufs[2].data(), bufs[3].data()};
    // Fills the buffers as if page number i of the read-back had just been read, one byte per
    // 16-bit word. Index 2 is the mirror and index 3 the main table; the two pages before them are
    // erased.
    const auto load = [&](int i) {
        for (int d = 0; d < 4; ++d) {
            std::vector<u8> p(2112, 0xFF);
            if (i == 2) p = mirrors[static_cast<size_t>(d)];
            if (i == 3) p = main77;
            for (u32 w = 0; w < 2112; ++w) bufs[static_cast<size_t>(d)][w] = p[w];
        }
    };
    ASSERT_EQ(s.BB_InitialHandleBBMark(), 1);
    for (int i = 0; i < 2; ++i) {
        load(i);
        // A result of 1 asks for more pages, since none of the active sockets has a table so far.
        EXPECT_EQ(s.BB_TableAnalyzeResult(i, pages), 1) << i;
    }
    load(2);
    EXPECT_EQ(s.BB_TableAnalyzeResult(2, pages), 0);
    // EEh is neither value of the expected array, so an entry that was not written would show up
    // in the comparison.
    std::vector<u8> info(2048, 0xEE);
    ASSERT_TRUE(s.BB_GetBadBlockInfo(info.data()));
    EXPECT_EQ(info, BadArray(2048, {{5}, {9}}));
    // A DUT with a table takes no mirror, but a main table still adds to it.
    load(3);
    EXPECT_EQ(s.BB_TableAnalyzeResult(3, pages), 0);
    ASSERT_TRUE(s.BB_GetBadBlockInfo(info.data()));
    // Block 77 is added to what the mirrors gave, so 5 and 9 remain. Socket 3 gets nothing from
    // the same page because it is not active.
    EXPECT_EQ(info, BadArray(2048, {{5, 77}, {9, 77}, {77}}));
}

TEST(ImxEcc, TheMirrorIsNoTable) {
    const std::vector<u8> mirror = DevicePage(kImx27, false, {5});
    SchemeJob job(Pages2112());
    Parts(job, kEccParts, 0);
    job.Build(kImxEcc);
    // The mirror lists block 5. If 0xad accepted it as a table, 5 would turn up in the result
    // below, which instead has only the block 9 given to power-up.
    for (int d = 0; d < 4; ++d) job.Device(d).Program(2046, 0, mirror.data(), 2112);
    job.PowerUp(BadArray(2048, {{}, {}, {}, {9}}));
    EXPECT_EQ(job.BadBlockArray(), BadArray(2048, {{}, {}, {}, {9}}));  // the mark scan's
}

// A main table that marks its own block bad, by debug level.
TEST(ImxHamming, ATableMarkingItsOwnBlock) {
    struct Case {
        u32 debug;
        std::vector<std::string> lines, selection;
    };
    // Level 0 leaves the selection alone, level 1 switches block 2047 off for erasing and
    // programming, and level 2 switches it on for both. At each level the block is dropped from
    // the bad list and only 5 remains.
    const Case cases[] = {
        {0, {}, {}},
        {1,
         {"BBmark found: s:4 b:2047 i:3, Disabling Erase & Program for BBTABLE block."},
         {"0,2047,0", "1,2047,0", "A"}},
        {2,
         {"BBmark found: s:4 b:2047 i:3, Enabling Erase & Program for BBTABLE block."},
         {"0,2047,1", "1,2047,1", "A"}},
    };
    for (u32 id : {kImxEcc, kImx27})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(id) + " " + std::to_string(c.debug));
            // In the job that makes this page 2047 is bad, so the table moves to another block.
            // Here the page is programmed into 2047 itself, and the table thus names the block it
            // lies in.
            const std::vector<u8> page = DevicePage(id, true, {2047, 5});
            SchemeJob job(Pages2112());
            Parts(job, id == kImxEcc ? kEccParts : kImx27Parts, c.debug);
            job.SetActiveDuts(0x1);
            job.Build(id);
            job.Device(0).Program(2047, 0, page.data(), 2112);
            job.host.ClearCalls();
            job.host.ClearEventLog();
            job.PowerUp(std::vector<u8>(2048, 0));
            EXPECT_EQ(job.BadBlockArray(), BadArray(2048, {{5}}));
            EXPECT_EQ(LogWith(job, "BBmark found"), c.lines);
            std::vector<std::string> sel = SelectCalls(job);
            // Counts before the list is cut to the expected length. At level 0 that length is
            // zero, so the comparison below would hold whatever was called, and only this count
            // shows that nothing was switched.
            const auto erase_calls = std::count_if(sel.begin(), sel.end(), [](const std::string& x) { return x[0] == '0'; });
            EXPECT_EQ(erase_calls, c.selection.empty() ? 0 : 1);
            sel.resize(std::min(sel.size(), c.selection.size()));
            EXPECT_EQ(sel, c.selection);
        }
}

}  // namespace

namespace {

// On a 16-bit bus each scheme's table pages go out with the bytes of every word exchanged
// and the decode exchanges them back: a second job on the same devices finds each socket's
// bad blocks. 64 blocks of 2 pages, 2048 + 64 bytes as 1024 + 32 words.
TEST(ImxTables, ASecondJobOnA16BitBusReadsTheTablesBack) {
    struct Case {
        const char* name;
        u32 id;
        std::vector<Part> parts;
        u32 signature_at;  // of the main table, in the page as built
    };
    // For 0xfc and 0xad the tables lie inside the last partition, 56 to 63. The last partition of
    // 0x10e ends at 59, so that 60 to 63 stay free for its tables.
    const Case cases[] = {
        {"fc", kImx25, {{0, 49, 40}, {56, 63, 4}}, 512},
        {"ad", kImxEcc, {{0, 49, 40}, {56, 63, 8}}, 256},
        {"10e", kImx27, {{0, 49, 40}, {50, 59, 5}}, 256},
    };
    SchemeGeometry g = Pages2112(64);
    g.pages_per_blk = 2;
    g.main_words = 1024;
    g.spare_words = 32;
    g.bus_bits = 16;
    // The image's own table page for 0xad: the main signature area first.
    std::vector<u8> image = SchemeJob::PatternImage(g, 64);
    const std::vector<u8> area = {0x42, 0x62, 0x74, 0x30, 0x01, 0xFF};
    // 63 blocks of 2 pages with 2112 bytes each lead to page 0 of the last block, which is where
    // 0xad looks for the signature.
    std::copy(area.begin(), area.end(), image.begin() + 63 * 2 * 2112);
    // Outside the table partitions: 0xad's has no room for a bad block.
    const std::vector<u8> bad = BadArray(64, {{10}, {45}, {5, 30}, {}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<bbmtest::DeviceImage> saved;
        {
            SchemeJob job(g);
            Parts(job, c.parts);
            job.SetImage(image);
            job.Build(c.id);
            job.PowerUp(bad);
            ASSERT_EQ(job.Program(), 0);
            EXPECT_TRUE(job.Verify().empty());
            // DUT 0's main table: block 10 in bitmap byte 2, which lies at byte 3 on the device.
            const std::vector<u8> main = job.Device(0).Page(63, 0);
            // Exchanging the bytes of each word turns 42 62 74 30 01 FF into 62 42 30 74 FF 01.
            EXPECT_EQ(Bytes(main, c.signature_at, 6), (std::vector<u8>{0x62, 0x42, 0x30, 0x74, 0xFF, 0x01}));
            EXPECT_EQ(Bytes(main, 2, 2), (std::vector<u8>{0xFF, 0xCF}));
            EXPECT_TRUE(Failures(job).empty());
            for (int d = 0; d < 4; ++d) saved.push_back(job.Device(d));
        }
        SchemeJob job(g);
        Parts(job, c.parts);
        job.Build(c.id);
        // Devices are carried over before power-up, so the second job starts from tables in the
        // exchanged byte order.
        for (int d = 0; d < 4; ++d) job.Device(d) = saved[static_cast<size_t>(d)];
        job.PowerUp(std::vector<u8>(64, 0));
        // Nothing was reported bad to this job, so a match means that signature and bitmap were
        // both read in the right byte order.
        EXPECT_EQ(job.BadBlockArray(), bad);
        EXPECT_TRUE(LogWith(job, "As error met").empty());
        EXPECT_TRUE(Failures(job).empty());
    }
}

}  // namespace
