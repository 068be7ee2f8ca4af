// "Orlasquin2" (0x33) and its revision 1 (0x41): the fixed areas and runs per socket, the
// management page of logical blocks 0 and 65, the rewritten address tables with their
// check words, and what the schemes refuse (shared-block data, small work space, a short
// image, the language count).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "bbm/codes/Hamming.h"
#include "support/SimEnv.h"
#include "support/bbm/RegistryEntries.h"
#include "support/bbm/SchemeJob.h"
#include "tests/bbm_codes/CodeTestUtil.h"
#include "tests/bbm_skip/SkipTestUtil.h"

namespace {

using bbmtest::SchemeGeometry;
using bbmtest::SchemeJob;
using codetest::Hex;
using skiptest::Bad;
using testsupport::ExpectHostError;

// This part: 2048 blocks; a block holds 131072 main bytes, 64 x 2272 image bytes.
const u32 kU = 131072;
const u32 kBB = 64 * 2272;

SchemeGeometry Geometry(u32 imgBlocks) {
    SchemeGeometry g;
    g.img_blocks = imgBlocks;
    return g;
}

// An erased image of blocks blocks (logical 82-192 must stay erased under 0x33).
std::vector<u8> Erased(u32 blocks) { return std::vector<u8>(static_cast<size_t>(blocks) * kBB, 0xFF); }

void PutWord(std::vector<u8>& img, u32 blk, u32 at, u32 v) {
    for (int i = 0; i < 4; ++i) img[static_cast<size_t>(blk) * kBB + at + i] = static_cast<u8>(v >> (24 - 8 * i));
}

std::string HexAt(const std::vector<u8>& v, size_t at, size_t n) { return Hex(v.data() + at, n); }

// Only the given logical blocks are programmed and verified (the scheme adds 65).
void SelectOnly(SchemeJob& job, std::initializer_list<u32> blocks) {
    job.host.SelectRange(1, 0, 2048, false);
    for (u32 b : blocks) job.host.Select(1, b, true);
}

// A table word as each DUT holds it: at byte at of page 0 of logical block logical.
struct WordCase {
    u32 logical, at;
    const char* word[4];
};

template <size_t N>
void ExpectWords(SchemeJob& job, const WordCase (&cases)[N]) {
    for (const WordCase& c : cases)
        for (int d = 0; d < 4; ++d) {
            const std::vector<u8> page = job.Device(d).Page(job.Translate(c.logical)[static_cast<size_t>(d)], 0);
            EXPECT_EQ(HexAt(page, c.at, 4), c.word[d]) << c.logical << " @" << c.at << " DUT " << d;
        }
}

// ---- 0x33

// 0x33's image reaches the last language table block, 1320 + 69.
const u32 k33Blocks = 1390;

// Bad blocks per DUT: 0: 66 (every run moves); 1: 1 and 250; 2: 525 and 592 (region 0's
// first run and first block after its runs); 3: 995 and 2000 (top area).
std::vector<u8> Bad33() {
    return Bad(2048, {{66, 1}, {1, 2}, {250, 2}, {525, 4}, {592, 4}, {995, 8}, {2000, 8}});
}

std::vector<u8> Image33() {
    std::vector<u8> img = Erased(k33Blocks);
    // Region 0's first table (block 524) and its check words (block 526).
    PutWord(img, 524, 0, 100 * kU + 0x10);   // into 82-192: block 192 everywhere
    PutWord(img, 524, 4, 600 * kU);          // offset 76 of region 0
    PutWord(img, 524, 2052, 300 * kU + 4);   // a spare byte position, in 193-448
    for (u32 at : {0u, 4u, 8u, 2052u}) PutWord(img, 526, at, 0xAA000000u + at);
    // Region 1's third table (922 + 68) and its check words (922 + 69).
    PutWord(img, 990, 0, 1000 * kU);
    PutWord(img, 991, 0, 0xAA000001u);
    // The table of block 79 with its check words in block 80.
    PutWord(img, 79, 0, 81 * kU + 0x20);
    PutWord(img, 79, 4, 10 * kU + 0x30);
    PutWord(img, 80, 0, 0xAA000011u);
    PutWord(img, 80, 4, 0xAA000012u);
    return img;
}

void Start33(SchemeJob& job, std::vector<u8> img, u32 workSpace = 100 * kBB) {
    job.host.SetWorkSpace(workSpace);
    job.SetImage(std::move(img));
    job.Build(0x33);
}

TEST(Orlasquin2, RegistryEntries) {
    bbmtest::ExpectRegistryEntries({{0x33, "Orlasquin2", "..\\BBMgr_Orlasquin2"},
                                    {0x41, "Orlasquin2", "..\\BBMgr_Orlasquin2_1_27"}});
}

struct MapCase {
    u32 logical;
    u32 phys[4];
};

// Every row of the map with the bad blocks of Bad33, as a read or a program asks it.
TEST(Orlasquin2, MapPerSocket) {
    SchemeJob job(Geometry(k33Blocks));
    Start33(job, Image33());
    job.PowerUp(Bad33());
    const MapCase cases[] = {
        {0, {0, 0, 0, 0}},           {1, {1, 2, 1, 1}},           {64, {64, 64, 64, 64}},
        {65, {67, 65, 65, 65}},      {66, {68, 66, 66, 66}},      {78, {80, 78, 78, 78}},
        {79, {81, 79, 79, 79}},      {81, {83, 81, 81, 81}},      {82, {192, 192, 192, 192}},
        {150, {192, 192, 192, 192}}, {192, {192, 192, 192, 192}}, {193, {193, 193, 193, 193}},
        {300, {300, 301, 300, 300}}, {448, {448, 448, 448, 448}}, {449, {449, 449, 449, 449}},
        {512, {512, 512, 512, 512}}, {513, {513, 513, 513, 513}}, {523, {523, 523, 523, 523}},
        {524, {524, 524, 526, 524}}, {525, {525, 525, 527, 525}}, {526, {526, 526, 528, 526}},
        {527, {527, 527, 529, 527}}, {528, {528, 528, 530, 528}}, {591, {591, 591, 591, 591}},
        {592, {592, 592, 593, 592}}, {921, {921, 921, 921, 921}}, {922, {922, 922, 922, 922}},
        {1000, {1000, 1000, 1000, 1001}}, {1717, {1717, 1717, 1717, 1717}},
        {1718, {1718, 1718, 1718, 1718}}, {2000, {2000, 2000, 2000, 2001}},
        {2046, {2046, 2046, 2046, 2047}}, {2047, {2047, 2047, 2047, 2047}},
    };
    for (const MapCase& c : cases)
        EXPECT_EQ(job.Translate(c.logical), std::vector<u32>(c.phys, c.phys + 4)) << c.logical;
    EXPECT_EQ(job.Scheme().NumBlocksProgGet(), 2048u);
    EXPECT_EQ(job.Scheme().NumBlocksReadGet(), 2048u);
}

// A top-area bad block on an inactive socket leaves D - 1 on the device.
TEST(Orlasquin2, TopAreaBadBlockOnAnInactiveSocketStaysOnTheDevice) {
    SchemeJob job(Geometry(k33Blocks));
    job.SetActiveDuts(0x1);
    Start33(job, Image33());
    job.PowerUp(Bad(2048, {{1800, 8}}));
    EXPECT_EQ(job.Translate(2047), (std::vector<u32>{2047, 2047, 2047, 2047}));
    EXPECT_EQ(job.Translate(1800), (std::vector<u32>{1800, 1800, 1800, 1801}));
}

// The management page of each DUT, byte for byte, on page 0 of logical 0 and 65.
std::vector<u8> ExpectedPage(const std::vector<std::pair<u32, u32>>& entries, const std::vector<u32>& bad) {
    std::vector<u8> p(2272, 0xFF);
    std::memcpy(p.data(), "Orlasquin2", 10);
    auto put = [&](u32 at, u32 v) {
        for (int i = 0; i < 4; ++i) p[at + i] = static_cast<u8>(v >> (24 - 8 * i));
    };
    for (auto [i, blk] : entries) put(i < 100 ? 10 + 4 * i : 128 + 4 * (i - 100), blk * kU);
    put(124, codes::tools_calculate_ecc(p.data(), 128));
    put(252, codes::tools_calculate_ecc(p.data() + 128, 128));
    for (size_t k = 0; k < bad.size(); ++k) put(static_cast<u32>(256 + 4 * k), bad[k] * kU);
    return p;
}

// Entries 0-25 and 100-117 of a DUT: first good at 1, runs r0..r7, first good at 193 and
// 449, region runs a_m, b_m and the first good blocks after B_m + 68.
std::vector<std::pair<u32, u32>> Entries33(u32 good1, const u32 r[8], const u32 a[3], const u32 b[3], const u32 g[3][2]) {
    std::vector<std::pair<u32, u32>> e = {{0, good1}, {1, 65}};
    for (u32 k = 0; k < 7; ++k) {
        e.push_back({2 + 2 * k, r[k]});
        e.push_back({3 + 2 * k, r[k] + 2});
    }
    e.insert(e.end(), {{16, r[7]}, {17, r[7] + 3}, {18, r[7] + 3}, {19, 193}, {20, 193}, {21, 449}, {22, 449},
                       {23, 513}, {24, 1718}, {25, 2048}});
    const u32 B[3] = {524, 922, 1320};
    const u32 next[3] = {922, 1320, 1718};
    for (u32 m = 0; m < 3; ++m)
        e.insert(e.end(), {{100 + 6 * m, a[m]}, {101 + 6 * m, b[m]}, {102 + 6 * m, B[m] + 68},
                           {103 + 6 * m, g[m][0]}, {104 + 6 * m, g[m][1]}, {105 + 6 * m, next[m]}});
    return e;
}

TEST(Orlasquin2, ManagementPagesForFourSockets) {
    SchemeJob job(Geometry(k33Blocks));
    SelectOnly(job, {0});
    Start33(job, Image33());
    EXPECT_TRUE(job.host.Selected(1, 65));
    job.PowerUp(Bad33());
    ASSERT_EQ(job.Program(), 0);
    EXPECT_TRUE(job.Verify().empty());

    const u32 rMoved[8] = {67, 69, 71, 73, 75, 77, 79, 81}, rPlain[8] = {65, 67, 69, 71, 73, 75, 77, 79};
    const u32 aPlain[3] = {524, 922, 1320}, bPlain[3] = {526, 924, 1322};
    const u32 aMoved[3] = {526, 922, 1320}, bMoved[3] = {528, 924, 1322};
    const u32 gPlain[3][2] = {{592, 593}, {990, 991}, {1388, 1389}};
    const u32 gMoved[3][2] = {{593, 594}, {990, 991}, {1388, 1389}};
    const std::vector<u8> want[4] = {
        ExpectedPage(Entries33(1, rMoved, aPlain, bPlain, gPlain), {66}),
        ExpectedPage(Entries33(2, rPlain, aPlain, bPlain, gPlain), {1, 250}),
        ExpectedPage(Entries33(1, rPlain, aMoved, bMoved, gMoved), {525, 592}),
        ExpectedPage(Entries33(1, rPlain, aPlain, bPlain, gPlain), {995, 2000}),
    };
    const u32 at65[4] = {67, 65, 65, 65};
    for (int d = 0; d < 4; ++d) {
        EXPECT_EQ(Hex(job.Device(d).Page(0, 0)), Hex(want[d])) << d;
        EXPECT_EQ(Hex(job.Device(d).Page(at65[d], 0)), Hex(want[d])) << d;
    }
    // Signature, entry 0 (block 1 or 2), entry 1 (65) and the check words' first byte.
    EXPECT_EQ(HexAt(job.Device(0).Page(0, 0), 0, 18), "4F 72 6C 61 73 71 75 69 6E 32 00 02 00 00 00 82 00 00");
    EXPECT_EQ(HexAt(job.Device(1).Page(0, 0), 10, 4), "00 04 00 00");
    EXPECT_EQ(HexAt(job.Device(0).Page(0, 0), 106, 8), "0D 6C 00 00 10 00 00 00");  // D - 330, D
    EXPECT_EQ(HexAt(job.Device(1).Page(0, 0), 256, 12), "00 02 00 00 01 F4 00 00 FF FF FF FF");
    for (int d = 0; d < 4; ++d) {
        EXPECT_EQ(job.Device(d).Page(0, 0)[124], 0x00) << d;
        EXPECT_EQ(job.Device(d).Page(0, 0)[252], 0x00) << d;
    }
}

// Bytes 124-127 are 00 and the column and line parities of bytes 0-123 plus four FF bytes.
TEST(Orlasquin2, PageCheckWordIsOverTheBytesWithTheirPlaceErased) {
    SchemeJob job(Geometry(k33Blocks));
    SelectOnly(job, {0});
    Start33(job, Image33());
    job.PowerUp(Bad(2048, {}));
    ASSERT_EQ(job.Program(), 0);
    std::vector<u8> page = job.Device(0).Page(0, 0);
    std::vector<u8> head(page.begin(), page.begin() + 128);
    std::memset(head.data() + 124, 0xFF, 4);
    const u32 w = codes::tools_calculate_ecc(head.data(), 128);
    EXPECT_EQ(HexAt(page, 124, 4), Hex(std::vector<u8>{0, static_cast<u8>(w >> 16), static_cast<u8>(w >> 8), static_cast<u8>(w)}));
    EXPECT_NE(w, codes::tools_calculate_ecc(page.data(), 128));
}

// The tables as each socket receives them: addresses moved to where the socket holds the
// block, with the check word of the new 4 bytes; the others keep the image's word and check.
TEST(Orlasquin2, TablesPatchedPerSocket) {
    SchemeJob job(Geometry(k33Blocks));
    SelectOnly(job, {79, 80, 524, 526, 990, 991});
    Start33(job, Image33());
    job.PowerUp(Bad33());
    ASSERT_EQ(job.Program(), 0);
    EXPECT_TRUE(job.Verify().empty());
    const WordCase cases[] = {
        // 100 x U + 10h: into block 192 on every socket; check word 00 1A 00 09.
        {524, 0, {"01 80 00 10", "01 80 00 10", "01 80 00 10", "01 80 00 10"}},
        {526, 0, {"00 1A 00 09", "00 1A 00 09", "00 1A 00 09", "00 1A 00 09"}},
        // 600 x U: 601 on DUT 2 (592 bad).
        {524, 4, {"04 B0 00 00", "04 B0 00 00", "04 B2 00 00", "04 B0 00 00"}},
        {526, 4, {"AA 00 00 04", "AA 00 00 04", "00 26 00 05", "AA 00 00 04"}},
        // FF FF FF FF and its check word stay.
        {524, 8, {"FF FF FF FF", "FF FF FF FF", "FF FF FF FF", "FF FF FF FF"}},
        {526, 8, {"AA 00 00 08", "AA 00 00 08", "AA 00 00 08", "AA 00 00 08"}},
        // In the spare bytes: 300 x U + 4, 301 on DUT 1.
        {524, 2052, {"02 58 00 04", "02 5A 00 04", "02 58 00 04", "02 58 00 04"}},
        {526, 2052, {"AA 00 08 04", "00 0F 00 0F", "AA 00 08 04", "AA 00 08 04"}},
        // Region 1's third table: 1000 x U, 1001 on DUT 3.
        {990, 0, {"07 D0 00 00", "07 D0 00 00", "07 D0 00 00", "07 D2 00 00"}},
        {991, 0, {"AA 00 00 01", "AA 00 00 01", "AA 00 00 01", "00 2A 00 05"}},
        // Block 79: every address into r7 + 2 at the same offset (83 on DUT 0, 81 elsewhere).
        {79, 0, {"00 A6 00 20", "00 A2 00 20", "00 A2 00 20", "00 A2 00 20"}},
        {80, 0, {"00 25 00 0A", "AA 00 00 11", "AA 00 00 11", "AA 00 00 11"}},
        {79, 4, {"00 A6 00 30", "00 A2 00 30", "00 A2 00 30", "00 A2 00 30"}},
        {80, 4, {"00 00 00 00", "00 19 00 06", "00 19 00 06", "00 19 00 06"}},
    };
    ExpectWords(job, cases);
    // The rest of the table pages is the image's.
    EXPECT_EQ(HexAt(job.Device(2).Page(526, 0), 12, 8), "FF FF FF FF FF FF FF FF");
}

// The copies are restored from the image at every scan: a second power-up with other bad
// blocks leaves nothing of the first.
TEST(Orlasquin2, EveryScanStartsFromTheImagesTables) {
    SchemeJob job(Geometry(k33Blocks));
    SelectOnly(job, {524});
    Start33(job, Image33());
    job.PowerUp(Bad33());
    job.PowerUp(Bad(2048, {}));
    ASSERT_EQ(job.Program(), 0);
    for (int d = 0; d < 4; ++d) EXPECT_EQ(HexAt(job.Device(d).Page(524, 0), 4, 4), "04 B0 00 00") << d;
}

// With more than 40 bad blocks the base check fails the socket; when the host goes on, the
// page's list stops at 40 entries.
TEST(Orlasquin2, BadBlockListInThePageStopsAtTheMost) {
    SchemeJob job(Geometry(k33Blocks));
    Start33(job, Image33());
    std::vector<u8> bad(2048, 0);
    skiptest::BadRun(bad, 1000, 41, 2);
    job.PowerUp(bad);
    ASSERT_EQ(job.host.MisCompares().size(), 1u);
    EXPECT_EQ(job.host.MisCompares()[0].dut_mask, 2u);
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
    u8* data[4] = {nullptr, nullptr, nullptr, nullptr};
    ImagePageInfo window{};
    job.Scheme().PageDataGet(0, 0, mode, data, window);
    ASSERT_EQ(mode, BadBlockMgr::DATA_MODE_SET);
    ASSERT_NE(data[1], nullptr);
    EXPECT_EQ(Hex(data[1] + 256, 4), "07 D0 00 00");             // 1000
    EXPECT_EQ(Hex(data[1] + 256 + 4 * 39, 8), "08 1E 00 00 FF FF FF FF");  // 1039, then none
}

// Host memory refused for DUT 3's page: that socket gets nothing on page 0 of 0 and 65.
TEST(Orlasquin2, NoPageBufferLeavesThatSocketsPagesUnwritten) {
    SchemeJob job(Geometry(k33Blocks));
    SelectOnly(job, {0});
    job.host.FailAllocationsFrom(4);
    Start33(job, Image33());
    job.PowerUp(Bad(2048, {}));
    ASSERT_EQ(job.Program(), 0);
    for (int d = 0; d < 3; ++d) EXPECT_EQ(HexAt(job.Device(d).Page(65, 0), 0, 10), "4F 72 6C 61 73 71 75 69 6E 32") << d;
    EXPECT_FALSE(job.Device(3).Written(0, 0));
    EXPECT_FALSE(job.Device(3).Written(65, 0));
    EXPECT_TRUE(job.Device(3).Written(65, 1));
}

TEST(Orlasquin2, TableWordPastTheDeviceRaises40) {
    SchemeJob job(Geometry(k33Blocks));
    std::vector<u8> img = Image33();
    PutWord(img, 1320, 16, 2048 * kU);
    Start33(job, std::move(img));
    auto e = ExpectHostError([&] { job.PowerUp(Bad33()); });
    EXPECT_EQ(e.code, 40u);
}

struct SharedCase {
    u32 blk, at;
    bool refused;
};

// Logical 82-191 share block 192 with logical 192: their data would be lost.
TEST(Orlasquin2, DataInTheSharedBlocksIsRefused) {
    const SharedCase cases[] = {
        {100, 5 * 2272 + 7, true}, {82, 0, true}, {191, kBB - 1, true}, {81, 0, false}, {192, 0, false},
    };
    for (const SharedCase& c : cases) {
        SchemeJob job(Geometry(k33Blocks));
        std::vector<u8> img = Image33();
        img[static_cast<size_t>(c.blk) * kBB + c.at] = 0x00;
        if (c.refused) {
            auto e = ExpectHostError([&] { Start33(job, std::move(img)); });
            EXPECT_EQ(e.code, 553u) << c.blk;
            EXPECT_EQ(e.file, "..\\BBMgr_Orlasquin2") << c.blk;
            EXPECT_EQ(e.text, "Image data in block " + std::to_string(c.blk) + ": blocks 82-192 share block 192");
        } else {
            Start33(job, std::move(img));
            for (u32 b : {82u, 150u, 191u}) EXPECT_FALSE(job.host.Selected(1, b)) << b;
            for (u32 b : {0u, 65u, 81u, 192u, 193u}) EXPECT_TRUE(job.host.Selected(1, b)) << b;
        }
    }
}

// ---- 0x41, "Orlasquin2 - language cnt" 4: regions 456-2047

const u32 k41Blocks = 1720;  // up to block 1650 + 69
const char* const kLanguageCnt = "Orlasquin2 - language cnt";

// Bad blocks per DUT: 0: 65 (every run moves); 1: none; 2: 82 (q8's run); 3: 129 and 460.
std::vector<u8> Bad41() { return Bad(2048, {{65, 1}, {82, 4}, {129, 8}, {460, 8}}); }

std::vector<u8> Image41() {
    std::vector<u8> img = Erased(k41Blocks);
    PutWord(img, 80, 0, 82 * kU + 0x40);
    PutWord(img, 81, 0, 0xAA000080u);
    PutWord(img, 84, 8, 5 * kU);
    PutWord(img, 85, 8, 0xAA000084u);
    PutWord(img, 456, 0, 460 * kU);
    PutWord(img, 458, 0, 0xAA000456u);
    PutWord(img, 1718, 0, 1800 * kU);
    PutWord(img, 1719, 0, 0xAA001718u);
    return img;
}

void Start41(SchemeJob& job, std::vector<u8> img, u32 workSpace = 140 * kBB) {
    job.host.SetWorkSpace(workSpace);
    job.host.SetValue(kLanguageCnt, 4);
    job.SetImage(std::move(img));
    job.Build(0x41);
}

TEST(Orlasquin2_1, MapPerSocket) {
    SchemeJob job(Geometry(k41Blocks));
    Start41(job, Image41());
    // The job works on the host's image: it is held once.
    EXPECT_EQ(job.Image().data(), job.host.Image().data());
    job.PowerUp(Bad41());
    const MapCase cases[] = {
        {0, {0, 0, 0, 0}},           {64, {64, 64, 64, 64}},      {65, {66, 65, 65, 65}},
        {66, {67, 66, 66, 66}},      {67, {68, 67, 67, 67}},      {79, {80, 79, 79, 79}},
        {80, {81, 80, 83, 80}},      {83, {84, 83, 86, 83}},      {84, {85, 84, 87, 84}},
        {87, {88, 87, 90, 87}},      {88, {128, 128, 128, 128}},  {128, {128, 128, 128, 128}},
        {129, {129, 129, 129, 130}}, {384, {384, 384, 384, 384}}, {385, {385, 385, 385, 385}},
        {448, {448, 448, 448, 448}}, {449, {449, 449, 449, 449}}, {455, {455, 455, 455, 455}},
        {456, {456, 456, 456, 456}}, {460, {460, 460, 460, 461}}, {523, {523, 523, 523, 523}},
        {524, {524, 524, 524, 524}}, {853, {853, 853, 853, 853}}, {854, {854, 854, 854, 854}},
        {1650, {1650, 1650, 1650, 1650}}, {2047, {2047, 2047, 2047, 2047}},
    };
    for (const MapCase& c : cases)
        EXPECT_EQ(job.Translate(c.logical), std::vector<u32>(c.phys, c.phys + 4)) << c.logical;
    EXPECT_EQ(job.Scheme().NumBlocksProgGet(), 2048u);
}

// Entries 0-26 and 100-123 of a DUT for runs q0..q9, first good blocks at 1, 129, 385, and
// the regions' runs (first good blocks after B_u + 68 as B_u + 68, B_u + 69).
std::vector<std::pair<u32, u32>> Entries41(u32 good129, const u32 q[10], u32 a0, u32 b0) {
    std::vector<std::pair<u32, u32>> e = {{0, 1}, {1, 65}, {2, q[0]}};
    for (u32 k = 1; k < 8; ++k) {
        e.push_back({1 + 2 * k, q[k]});
        e.push_back({2 + 2 * k, q[k] + 2});
    }
    e.insert(e.end(), {{17, q[8]}, {18, q[8] + 4}, {19, q[9]}, {20, q[9] + 4}, {21, q[9] + 4}, {22, 129},
                       {23, good129}, {24, 385}, {25, 385}, {26, 449}});
    for (u32 u = 0; u < 4; ++u) {
        const u32 B = 456 + 398 * u;
        e.insert(e.end(), {{100 + 6 * u, u == 0 ? a0 : B}, {101 + 6 * u, u == 0 ? b0 : B + 2}, {102 + 6 * u, B + 68},
                           {103 + 6 * u, B + 68}, {104 + 6 * u, B + 69}, {105 + 6 * u, B + 398}});
    }
    return e;
}

TEST(Orlasquin2_1, ManagementPagesAndTablesForFourSockets) {
    SchemeJob job(Geometry(k41Blocks));
    SelectOnly(job, {0, 80, 81, 84, 85, 456, 458, 1718, 1719});
    Start41(job, Image41());
    job.PowerUp(Bad41());
    ASSERT_EQ(job.Program(), 0);
    EXPECT_TRUE(job.Verify().empty());

    const u32 q0[10] = {66, 67, 69, 71, 73, 75, 77, 79, 81, 85};
    const u32 q1[10] = {65, 66, 68, 70, 72, 74, 76, 78, 80, 84};
    const u32 q2[10] = {65, 66, 68, 70, 72, 74, 76, 78, 83, 87};
    const std::vector<u8> want[4] = {
        ExpectedPage(Entries41(129, q0, 456, 458), {65}),
        ExpectedPage(Entries41(129, q1, 456, 458), {}),
        ExpectedPage(Entries41(129, q2, 456, 458), {82}),
        ExpectedPage(Entries41(130, q1, 456, 458), {129, 460}),
    };
    const u32 at65[4] = {66, 65, 65, 65};
    for (int d = 0; d < 4; ++d) {
        EXPECT_EQ(Hex(job.Device(d).Page(0, 0)), Hex(want[d])) << d;
        EXPECT_EQ(Hex(job.Device(d).Page(at65[d], 0)), Hex(want[d])) << d;
    }
    // Entries 19-21 (q9, q9 + 4 twice) and 22 (129) of DUT 1.
    EXPECT_EQ(HexAt(job.Device(1).Page(0, 0), 86, 16), "00 A8 00 00 00 B0 00 00 00 B0 00 00 01 02 00 00");

    const WordCase cases[] = {
        // Block 80: into q8 + 2 (83, 82, 85, 82).
        {80, 0, {"00 A6 00 40", "00 A4 00 40", "00 AA 00 40", "00 A4 00 40"}},
        {81, 0, {"00 2A 00 0A", "AA 00 00 80", "00 29 00 0A", "AA 00 00 80"}},
        // Block 84: into q9 + 2 (87, 86, 89, 86).
        {84, 8, {"00 AE 00 00", "00 AC 00 00", "00 B2 00 00", "00 AC 00 00"}},
        {85, 8, {"00 19 00 06", "00 0F 00 00", "00 3F 00 00", "00 0F 00 00"}},
        // Region 0's first table: 460 x U, 461 on DUT 3.
        {456, 0, {"03 98 00 00", "03 98 00 00", "03 98 00 00", "03 9A 00 00"}},
        {458, 0, {"AA 00 04 56", "AA 00 04 56", "AA 00 04 56", "00 00 00 00"}},
        // Region 3's third table: kept everywhere.
        {1718, 0, {"0E 10 00 00", "0E 10 00 00", "0E 10 00 00", "0E 10 00 00"}},
        {1719, 0, {"AA 00 17 18", "AA 00 17 18", "AA 00 17 18", "AA 00 17 18"}},
    };
    ExpectWords(job, cases);
}

TEST(Orlasquin2_1, DataInTheSharedBlocksIsRefused) {
    for (u32 blk : {88u, 127u}) {
        SchemeJob job(Geometry(k41Blocks));
        std::vector<u8> img = Image41();
        img[static_cast<size_t>(blk) * kBB + 100] = 0x5A;
        auto e = ExpectHostError([&] { Start41(job, std::move(img)); });
        EXPECT_EQ(e.code, 553u) << blk;
        EXPECT_EQ(e.file, "..\\BBMgr_Orlasquin2_1_27") << blk;
    }
    SchemeJob job(Geometry(k41Blocks));
    Start41(job, Image41());
    for (u32 b : {88u, 127u}) EXPECT_FALSE(job.host.Selected(1, b)) << b;
    for (u32 b : {87u, 128u}) EXPECT_TRUE(job.host.Selected(1, b)) << b;
}

struct CountCase {
    bool given;
    u32 value;
    const char* text;
};

// L = 5 would put the regions at 58, below 449; all refusals come before any image read.
TEST(Orlasquin2_1, LanguageCountRefusedBeforeTheImageIsRead) {
    const CountCase cases[] = {
        {false, 0, "Missing parameter: Orlasquin2 - language cnt"},
        {true, 3, "Parameter out of range: Orlasquin2 - language cnt "},
        {true, 5, "Parameter out of range: Orlasquin2 - language cnt "},
        {true, 6, "Parameter out of range: Orlasquin2 - language cnt "},
    };
    for (const CountCase& c : cases) {
        SchemeJob job(Geometry(k41Blocks));
        job.host.SetWorkSpace(170 * kBB);
        if (c.given) job.host.SetValue(kLanguageCnt, c.value);
        job.SetImage(Erased(k41Blocks));
        auto e = ExpectHostError([&] { job.Build(0x41); });
        EXPECT_EQ(e.code, 553u) << c.value;
        EXPECT_EQ(e.text, c.text) << c.value;
        EXPECT_TRUE(job.host.CallsOf("ImageBufGet").empty()) << c.value;
    }
}

// ---- both

struct Revision {
    u32 id;
    u32 blocks;  // image blocks up to the last table block
    void (*start)(SchemeJob& job, std::vector<u8> img, u32 workSpace);
    std::vector<u8> (*image)();
    u32 slots;   // work-space slots of one image block
    const char* short_text;
    const char* dtor;
};

const Revision kRevisions[] = {
    {0x33, k33Blocks, Start33, Image33, 100, "Image too short: block 1389 holds an address table",
     "BBMgr_Orlasquin2: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n"},
    {0x41, k41Blocks, Start41, Image41, 140, "Image too short: block 1719 holds an address table",
     "BBMgr_Orlasquin2_1: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n"},
};

// 100 slots for 0x33, 20 + 30 x 4 for 0x41: one byte less is refused before any image read.
TEST(Orlasquin2Both, WorkSpaceSmallerThanTheLayoutNeedsRaises545) {
    for (const Revision& r : kRevisions) {
        SchemeJob job(Geometry(r.blocks));
        auto e = ExpectHostError([&] { r.start(job, r.image(), r.slots * kBB - 1); });
        EXPECT_EQ(e.code, 545u) << r.id;
        EXPECT_EQ(e.text, "Not enough work space") << r.id;
        EXPECT_TRUE(job.host.CallsOf("ImageBufGet").empty()) << r.id;
    }
}

// The image ends one block before the last table check block.
TEST(Orlasquin2Both, ShortImageRaises553) {
    for (const Revision& r : kRevisions) {
        SchemeJob job(Geometry(r.blocks - 1));
        auto e = ExpectHostError([&] { r.start(job, Erased(r.blocks - 1), r.slots * kBB); });
        EXPECT_EQ(e.code, 553u) << r.id;
        EXPECT_EQ(e.text, r.short_text) << r.id;
    }
}

TEST(Orlasquin2Both, DestructorLine) {
    for (const Revision& r : kRevisions) {
        SchemeJob job(Geometry(r.blocks));
        r.start(job, r.image(), r.slots * kBB);
        sim::DebugConsole::Get().Clear();
        job.Destroy();
        EXPECT_EQ(skiptest::Console(), r.dtor) << r.id;
    }
}

}  // namespace
