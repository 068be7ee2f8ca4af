// "Dovrane RBA style" (0xde): replacements counted down from N, the block-0 header and list
// pages with their spare code, the byte orders, the read-back of a list and the error-bit
// limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "bbm/codes/TableChunkCodes.h"
#include "tests/bbm_reserved/NRTestUtil.h"

using namespace nrtest;

namespace {

const u32 kDovrane = 0xde;
const char* const kFile = "..\\BBMgr_Dovrane_RBA";

// 512 + 16-byte pages, 32 a block, 1024 blocks.
SchemeGeometry SmallPage() {
    SchemeGeometry g;
    g.dev_blocks = 1024;
    g.img_blocks = 1;
    g.pages_per_blk = 32;
    g.main_words = 512;
    g.spare_words = 16;
    return g;
}

void Settings(SchemeJob& job, u32 reserved = 40) {
    job.host.SetValue("Dov: Manufactory ID", 0x1EC);  // only the low bytes are written
    job.host.SetValue("Dov: Device ID", 0xDA);
    job.host.SetValue("Dov: Number of Reserved blocks", reserved);
}

SchemeJob& Started(SchemeJob& job, u32 reserved = 40) {
    Settings(job, reserved);
    job.Build(kDovrane);
    return job;
}

std::vector<u8> BadOn(u32 dev, int dut, const std::vector<u32>& blocks) {
    std::vector<u8> bad(dev, 0);
    for (u32 b : blocks) bad[b] |= static_cast<u8>(1u << dut);
    return bad;
}

// The code spare bytes of the 512-byte chunk at offset: 00, the CRC byte three times, the
// code three times little-endian, all over the chunk with each group of four bytes reversed.
std::vector<u8> SpareCode(const std::vector<u8>& page, u32 offset) {
    std::vector<u8> in(512);
    for (u32 i = 0; i < 512; ++i) in[i] = page[offset + (i ^ 3)];
    u32 code = 0;
    u8 crc = 0;
    GenerateECCandCRC_512(in.data(), &code, &crc);
    std::vector<u8> out = {0x00, crc, crc, crc};
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 4; ++k) out.push_back(static_cast<u8>(code >> (8 * k)));
    return out;
}

// The image page with bytes laid over at the offsets given, and the code of the chunk at
// chunk written at spare offset spareAt.
std::vector<u8> Expected(std::vector<u8> page, const std::vector<std::pair<u32, const char*>>& over, u32 main,
                         u32 chunk, u32 spareAt) {
    for (const auto& [at, hex] : over) {
        const std::vector<u8> b = Bytes(hex);
        std::copy(b.begin(), b.end(), page.begin() + at);
    }
    const std::vector<u8> code = SpareCode(page, chunk);
    std::copy(code.begin(), code.end(), page.begin() + main + spareAt);
    return page;
}

// Page 0's header of this geometry: 2048 x 64 pages x 2048 main bytes, X = 40, mode 2.
const std::vector<std::pair<u32, const char*>> kLargeHeader = {
    {68, "EC DA 00 00 00 00 02 00 00 00 00 10"},
    {104, "28 00 00 00 00 FC 01 00"},
    {132, "00 08 00 00"},
};

struct ListCase {
    const char* what;
    std::vector<u32> bad;  // on DUT 1
    const char* list;      // page 63 from byte 1024
    std::vector<u32> phys;  // DUT 1's device block of each bad block below 2008
};

const ListCase kLists[] = {
    {"ascending", {10, 500}, "FF 07 0A 00 FE 07 F4 01", {2047, 2046}},
    {"replacement itself bad", {10, 2047}, "FF 07 0A 00 FE 07 FF 07", {2046}},
    {"lone 2047", {2047}, "FF 07 FF 07", {}},
    {"2046 maps to itself", {5, 2046}, "FF 07 05 00 FE 07 FE 07", {2047}},
    {"none", {}, "", {}},
};

class DovraneList : public ::testing::TestWithParam<ListCase> {};

TEST_P(DovraneList, ListPageAndTranslation) {
    const ListCase& c = GetParam();
    SchemeJob job(LargePage());
    Started(job);
    job.PowerUp(BadOn(2048, 1, c.bad));
    EXPECT_TRUE(Failures(job).empty());
    ASSERT_EQ(job.Program(), 0);
    EXPECT_TRUE(job.Verify().empty());
    const std::vector<u8> list = job.Device(1).Page(0, 63);
    const size_t n = Bytes(c.list).size();
    EXPECT_EQ(HexAt(list, 1024, n), c.list);
    EXPECT_EQ(list, Expected(job.ImagePage(0, 63), {{1024, c.list}}, 2048, 1024, 32));
    for (size_t j = 0; j < c.phys.size(); ++j) EXPECT_EQ(Phys(job, c.bad[j]), (std::vector<u32>{c.bad[j], c.phys[j], c.bad[j], c.bad[j]}));
    EXPECT_EQ(job.Scheme().NumBlocksProgGet(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, DovraneList, ::testing::ValuesIn(kLists), [](const auto& info) { return CaseName(info.param.what); });

// Four sockets with different bad blocks: page 0 and the list page of each, whole.
TEST(Dovrane, FourSocketsGetTheirOwnWholeBlock0Pages) {
    SchemeJob job(LargePage());
    Started(job);
    job.PowerUp(Bad(2048, {{3, 0x1}, {7, 0x3}, {300, 0x4}, {2040, 0x4}, {1000, 0x8}, {2047, 0x8}}));
    ASSERT_EQ(job.Program(), 0);
    EXPECT_TRUE(job.Verify().empty());
    const char* lists[4] = {
        "FF 07 03 00 FE 07 07 00",
        "FF 07 07 00",
        "FF 07 2C 01 FE 07 F8 07",
        "FF 07 E8 03 FE 07 FF 07",
    };
    for (int dut = 0; dut < 4; ++dut) {
        SCOPED_TRACE(dut);
        EXPECT_EQ(job.Device(dut).Page(0, 0), Expected(job.ImagePage(0, 0), kLargeHeader, 2048, 0, 0));
        EXPECT_EQ(job.Device(dut).Page(0, 63), Expected(job.ImagePage(0, 63), {{1024, lists[dut]}}, 2048, 1024, 32));
        EXPECT_EQ(job.Device(dut).Page(0, 1), job.ImagePage(0, 1));
    }
    EXPECT_EQ(Phys(job, 7), (std::vector<u32>{2046, 2047, 7, 7}));
}

TEST(Dovrane, SwapModes) {
    struct Case {
        u32 mode;
        const char* entry;   // (7FFh, 0Ah)
        const char* header;  // offset 72: 131072 main words a block
    };
    const Case cases[] = {{1, "0A 00 FF 07", "02 00 00 00"}, {3, "00 0A 07 FF", "00 02 00 00"}, {0, "00 0A 07 FF", "00 02 00 00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        SchemeJob job(LargePage());
        job.host.SetValue("Dov: Data Swap Mode", c.mode);
        Started(job);
        job.PowerUp(BadOn(2048, 0, {10}));
        ASSERT_EQ(job.Program(), 0);
        EXPECT_EQ(HexAt(job.Device(0).Page(0, 63), 1024, 4), c.entry);
        EXPECT_EQ(HexAt(job.Device(0).Page(0, 0), 72, 4), c.header);
    }
}

TEST(Dovrane, SmallPagesListOnPage30FromByte0) {
    SchemeJob job(SmallPage());
    Started(job, 20);
    job.PowerUp(BadOn(1024, 2, {10, 500}));
    ASSERT_EQ(job.Program(), 0);
    EXPECT_TRUE(job.Verify().empty());
    // 512 x 32 = 16384 = 4000h words a block, 1024 blocks: 01000000h; list at 15360 = 3C00h.
    const std::vector<std::pair<u32, const char*>> header = {
        {68, "EC DA 00 00 00 40 00 00 00 00 00 01"}, {104, "28 00 00 00 00 3C 00 00"}, {132, "00 02 00 00"}};
    for (int dut = 0; dut < 4; ++dut) {
        SCOPED_TRACE(dut);
        EXPECT_EQ(job.Device(dut).Page(0, 0), Expected(job.ImagePage(0, 0), header, 512, 0, 0));
        EXPECT_EQ(job.Device(dut).Page(0, 30),
                  Expected(job.ImagePage(0, 30), {{0, dut == 2 ? "FF 03 0A 00 FE 03 F4 01" : ""}}, 512, 0, 0));
        EXPECT_EQ(job.Device(dut).Page(0, 31), job.ImagePage(0, 31));
    }
    EXPECT_EQ(Phys(job, 500), (std::vector<u32>{500, 500, 1022, 500}));
}

// An image whose list positions (page 63, bytes 1024-1279) are erased: the read-back takes
// every one of the 64 positions that is not FFFFh.
std::vector<u8> ListImage(const SchemeGeometry& g) {
    std::vector<u8> image = SchemeJob::PatternImage(g, 1);
    std::fill_n(image.begin() + 63 * g.PageBytes() + 1024, 256, 0xFF);
    return image;
}

using Devices = std::vector<bbmtest::DeviceImage>;

// A first job programs the image over these bad blocks; check looks at it before its four
// devices are taken for a second job.
Devices FirstJobDevices(const SchemeGeometry& g, const std::vector<u8>& image, u32 reserved, const std::vector<u8>& bad,
                        const std::function<void(SchemeJob&)>& check = {}) {
    SchemeJob job(g);
    job.SetImage(image);
    Started(job, reserved);
    job.PowerUp(bad);
    EXPECT_TRUE(Failures(job).empty());
    EXPECT_EQ(job.Program(), 0);
    if (check) check(job);
    Devices devices;
    for (int k = 0; k < 4; ++k) devices.push_back(job.Device(k));
    return devices;
}

// A second job on those devices, powered up without marks: the lists are the information.
void SecondJobPowerUp(SchemeJob& job, const std::vector<u8>& image, u32 reserved, const Devices& devices) {
    job.SetImage(image);
    job.host.SetValue("bad block detection", 1);
    Started(job, reserved);
    for (int k = 0; k < 4; ++k) job.Device(k) = devices[static_cast<size_t>(k)];
    job.PowerUp(std::vector<u8>(job.Geometry().dev_blocks, 0));
}

// The read-back: a second job on the first job's devices finds each socket's list there.
TEST(Dovrane, SecondJobReadsTheListsBack) {
    const std::vector<u8> bad = Bad(2048, {{3, 0x1}, {7, 0x3}, {300, 0x4}, {1000, 0x8}, {2047, 0x8}});
    const Devices devices = FirstJobDevices(LargePage(), ListImage(LargePage()), 40, bad);
    SchemeJob job(LargePage());
    SecondJobPowerUp(job, ListImage(LargePage()), 40, devices);
    ASSERT_EQ(job.MarkStyle(), 2);
    EXPECT_EQ(job.BadBlockArray(), bad);
    EXPECT_EQ(Phys(job, 7), (std::vector<u32>{2046, 2047, 7, 7}));
    EXPECT_EQ(Phys(job, 1000), (std::vector<u32>{1000, 1000, 1000, 2046}));
    ASSERT_EQ(job.Program(), 0);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(job.Device(k).Page(0, 63), devices[static_cast<size_t>(k)].Page(0, 63));
    job.PowerDown();
    EXPECT_TRUE(LogLines(job, "Inconsistent").empty());
}

// On 512 + 16-byte pages the list sits on page 30 from byte 0: a second job finds a full
// list of 20 (the reserve), the top block bad, and a block that replaces itself.
TEST(Dovrane, SecondJobReadsSmallPageListsBack) {
    const SchemeGeometry g = SmallPage();
    std::vector<u32> full;
    for (u32 b = 100; b < 120; ++b) full.push_back(b);
    std::vector<u8> bad = Bad(1024, {{1023, 0x1}, {7, 0x2}, {1022, 0x2}, {10, 0x4}, {500, 0x4}});
    for (u32 b : full) bad[b] |= 0x8;
    std::vector<u8> image = SchemeJob::PatternImage(g, 1);
    std::fill_n(image.begin() + 30 * g.PageBytes(), 512, 0xFF);
    std::vector<std::vector<u32>> phys;
    const Devices devices = FirstJobDevices(g, image, 20, bad, [&](SchemeJob& job) {
        EXPECT_EQ(HexAt(job.Device(3).Page(0, 30), 76, 4), "EC 03 77 00");  // entry 20 of 20: 119 -> 1004
        for (u32 b : {7u, 10u, 100u, 119u, 500u}) phys.push_back(Phys(job, b));
    });
    SchemeJob job(g);
    SecondJobPowerUp(job, image, 20, devices);
    EXPECT_EQ(job.BadBlockArray(), bad);
    EXPECT_TRUE(Failures(job).empty());
    size_t i = 0;
    for (u32 b : {7u, 10u, 100u, 119u, 500u}) EXPECT_EQ(Phys(job, b), phys[i++]) << b;
    EXPECT_EQ(Phys(job, 7), (std::vector<u32>{7, 1023, 7, 7}));
    EXPECT_EQ(Phys(job, 119), (std::vector<u32>{119, 119, 119, 1004}));
}

// On a 16-bit bus the list is written and read back in the same byte order: the second job
// finds each socket's blocks, and a hand-written list at byte 1024 reads as on an 8-bit bus.
TEST(Dovrane, ReadBackOnA16BitBus) {
    const SchemeGeometry g = LargePage(16);
    const std::vector<u8> bad = Bad(2048, {{3, 0x1}, {7, 0x3}, {300, 0x4}, {1000, 0x8}});
    const Devices devices =
        FirstJobDevices(g, ListImage(g), 40, bad, [](SchemeJob& job) { EXPECT_TRUE(job.Verify().empty()); });
    {
        SchemeJob job(g);
        SecondJobPowerUp(job, ListImage(g), 40, devices);
        EXPECT_EQ(job.BadBlockArray(), bad);
        EXPECT_EQ(Phys(job, 7), (std::vector<u32>{2046, 2047, 7, 7}));
    }
    SchemeJob hand(g);
    hand.host.SetValue("bad block detection", 1);
    Started(hand);
    std::vector<u8> page(2112, 0xFF);
    const std::vector<u8> e = Bytes("FF 07 0A 00 FE 07 F4 01");
    std::copy(e.begin(), e.end(), page.begin() + 1024);
    hand.Device(2).Program(0, 63, page.data(), static_cast<u32>(page.size()));
    hand.PowerUp(std::vector<u8>(2048, 0));
    EXPECT_EQ(hand.BadBlockArray(), BadOn(2048, 2, {10, 500}));
}

// A list longer than 64 entries (R = 100, 70 bad blocks on DUT 1) comes back whole; one that
// would reach the spare (257 entries from byte 1024) fails its socket instead of being cut
// by the chunk's code.
TEST(Dovrane, LongListsComeBackWholeAndNeverReachTheSpare) {
    SchemeGeometry g = LargePage();
    g.blk_bad_max = 300;
    std::vector<u32> blocks;
    for (u32 b = 10; b < 80; ++b) blocks.push_back(b);
    const std::vector<u8> image(g.BlockBytes(), 0xFF);
    const Devices devices = FirstJobDevices(g, image, 100, BadOn(2048, 1, blocks), [](SchemeJob& job) {
        // Entry 70 (the last) at 1024 + 4 x 69 = 1300: 2047 - 69 = 07BA for block 79.
        EXPECT_EQ(HexAt(job.Device(1).Page(0, 63), 1300, 8), "BA 07 4F 00 FF FF FF FF");
    });
    {
        SchemeJob job(g);
        SecondJobPowerUp(job, image, 100, devices);
        EXPECT_EQ(job.BadBlockArray(), BadOn(2048, 1, blocks));
    }
    blocks.clear();
    for (u32 b = 10; b < 267; ++b) blocks.push_back(b);
    SchemeJob job(g);
    Started(job, 300);
    job.PowerUp(BadOn(2048, 2, blocks));
    EXPECT_EQ(LogLines(job, "Found"), (std::vector<std::string>{"Found too many bad blocks: 257, on DUT2, max allowed is 300 \n"}));
    EXPECT_EQ(Failures(job), (std::vector<std::string>{"6 4 0 value 1"}));
}

// List pages written by hand, read back in each mode.
TEST(Dovrane, ReadBackEntries) {
    struct Case {
        const char* what;
        u32 mode;
        const char* page;  // from byte 1024 of page 63
        std::vector<u32> bad;
    };
    const Case cases[] = {
        {"erased page", 2, "", {}},
        {"FF 00 is a block", 2, "05 00 FF 00", {255}},
        {"FF FF skipped, later entries read", 2, "FF 07 0A 00 FF FF FF FF FE 07 F4 01", {10, 500}},
        {"a block past the device ignored", 2, "FF 07 00 08 FE 07 0A 00", {10}},
        {"mode 1", 1, "0A 00 FF 07 F4 01 FE 07", {10, 500}},
        {"mode 3", 3, "00 0A 07 FF 01 F4 07 FE", {10, 500}},
        {"mode 1 empty half", 1, "FF FF 0A 00", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SchemeJob job(LargePage());
        job.host.SetValue("bad block detection", 1);
        job.host.SetValue("Dov: Data Swap Mode", c.mode);
        Started(job);
        std::vector<u8> page(2112, 0xFF);
        const std::vector<u8> e = Bytes(c.page);
        std::copy(e.begin(), e.end(), page.begin() + 1024);
        job.Device(3).Program(0, 63, page.data(), static_cast<u32>(page.size()));
        job.PowerUp(std::vector<u8>(2048, 0));
        EXPECT_EQ(job.BadBlockArray(), BadOn(2048, 3, c.bad));
    }
}

TEST(Dovrane, TooManyBadBlocksFailTheSocketWhichTranslatesToItself) {
    SchemeJob job(LargePage());
    Started(job, 1);
    job.PowerUp(Bad(2048, {{10, 0x2}, {500, 0x2}, {20, 0x1}}));
    EXPECT_EQ(LogLines(job, "Found"), (std::vector<std::string>{"Found too many bad blocks: 2, on DUT3, max allowed is 1 \n"}));
    EXPECT_EQ(Failures(job), (std::vector<std::string>{"6 2 0 value 1"}));
    EXPECT_EQ(Phys(job, 10), (std::vector<u32>{10, 10, 10, 10}));
    EXPECT_EQ(Phys(job, 500), (std::vector<u32>{500, 500, 500, 500}));
    EXPECT_EQ(Phys(job, 20), (std::vector<u32>{2047, 20, 20, 20}));
}

TEST(Dovrane, StopAnswerEndsTheJob) {
    SchemeJob job(LargePage());
    Started(job, 1);
    job.host.AnswerMisCompares({0});
    auto e = ExpectHostError([&] { job.PowerUp(Bad(2048, {{10, 0x2}, {500, 0x2}})); });
    EXPECT_EQ(e.code, 553u);
}

// N below D: 98 -> 99 -> 98 never ends; the socket fails and translates to itself.
TEST(Dovrane, ChainThatDoesNotEndFailsTheSocket) {
    SchemeGeometry g = LargePage();
    g.img_blocks = 200;
    SchemeJob job(g);
    job.host.SetValue("Dov: Next Block of Reserved Area", 100);
    Started(job);
    job.PowerUp(Bad(2048, {{98, 0x1}, {99, 0x1}, {50, 0x2}}));
    EXPECT_EQ(LogLines(job, "Found"), (std::vector<std::string>{"Found too many bad blocks: 2, on DUT4, max allowed is 40 \n"}));
    EXPECT_EQ(Failures(job), (std::vector<std::string>{"6 1 0 value 1"}));
    EXPECT_EQ(Phys(job, 98), (std::vector<u32>{98, 98, 98, 98}));
    EXPECT_EQ(Phys(job, 50), (std::vector<u32>{50, 99, 50, 50}));
}

// Only chains of blocks the job programs are followed: a lone 2047 and 2046 of {5, 2046}
// map to themselves above the job's 2008 blocks and pass.
TEST(Dovrane, SelfMappedBlocksAboveTheJobPass) {
    SchemeGeometry g = LargePage();
    g.img_blocks = 2048;
    SchemeJob job(g);
    job.SetImage(SchemeJob::PatternImage(g, 1));
    Started(job);
    job.PowerUp(Bad(2048, {{5, 0x2}, {2046, 0x2}, {2047, 0x1}}));
    EXPECT_TRUE(Failures(job).empty());
    EXPECT_EQ(job.Scheme().NumBlocksProgGet(), 2008u);
    EXPECT_EQ(Phys(job, 5), (std::vector<u32>{5, 2047, 5, 5}));
}

TEST(Dovrane, TranslationPastTheDeviceRaises40) {
    SchemeJob job(LargePage());
    job.host.SetValue("Dov: Next Block of Reserved Area", 2100);
    Started(job);
    job.PowerUp(BadOn(2048, 0, {10}));
    auto e = ExpectHostError([&] { Phys(job, 10); });
    EXPECT_EQ(e.code, 40u);
}

TEST(Dovrane, RequiredSettings) {
    struct Case {
        const char* left_out;
        const char* text;
    };
    const Case cases[] = {
        {"Dov: Manufactory ID", "Missed Special Feature 'Dov: Manufactory ID'"},
        {"Dov: Device ID", "Missed Special Feature 'Dov: Device ID'"},
        {"Dov: Number of Reserved blocks", "Missed Special Feature 'Dov: Number of Reserved blocks'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left_out);
        SchemeJob job(LargePage());
        for (const char* name : {"Dov: Manufactory ID", "Dov: Device ID", "Dov: Number of Reserved blocks"})
            if (std::string(name) != c.left_out) job.host.SetValue(name, 1);
        auto e = ExpectHostError([&] { job.Build(kDovrane); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, c.text);
        EXPECT_EQ(e.file, kFile);
    }
    SchemeJob job(LargePage());
    Settings(job, 2049);
    auto e = ExpectHostError([&] { job.Build(kDovrane); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, "the value of 'Dov: Number of Reserved blocks' is over range!");
}

TEST(Dovrane, TopReservedBlocksCarryNoImage) {
    SchemeGeometry g = LargePage();
    g.img_blocks = 2048;
    SchemeJob job(g);
    Started(job, 40);
    EXPECT_EQ(job.Scheme().NumBlocksProgGet(), 2008u);
    EXPECT_EQ(job.Scheme().NumBlocksReadGet(), 2008u);
    std::vector<std::string> off;
    for (const auto& c : job.host.CallsOf("SectorSelectSet"))
        if (c.c == 0) off.push_back(std::to_string(c.b));
    ASSERT_EQ(off.size(), 40u);
    EXPECT_EQ(off.front(), "2008");
    EXPECT_EQ(off.back(), "2047");
}

TEST(Dovrane, ErrorBitLimits) {
    SchemeJob job(LargePage());
    job.host.SetValue("Max Error Bits Per Block", 4);
    job.host.SetValue("No Error Bits Area: Start Block", 0xFFFFFFFFu);  // -1
    job.host.SetValue("No Error Bits Area: Num Blocks", 3);
    Started(job);
    BadBlockMgr& s = job.Scheme();
    EXPECT_EQ(s.ErrorBitsAllowedPerSector(-1), 0u);
    EXPECT_EQ(s.ErrorBitsAllowedPerSector(0), 0u);
    EXPECT_EQ(s.ErrorBitsAllowedPerSector(1), 0u);
    EXPECT_EQ(s.ErrorBitsAllowedPerSector(2), 0xFFFFFFFFu);
    EXPECT_EQ(s.TotallyErrorBitsAllowedInBlock(5), 4u);
    EXPECT_EQ(LogLines(job, "Only"), (std::vector<std::string>{"Only #4 error-bits allowed at maximum per block\n"}));
    EXPECT_EQ(LogLines(job, "#3"), (std::vector<std::string>{"#3 Block(s) from #-1 DO NOT allow error-bits\n"}));
}

TEST(Dovrane, ErrorBitLimitsByDefault) {
    SchemeJob job(LargePage());
    Started(job);
    EXPECT_EQ(job.Scheme().ErrorBitsAllowedPerSector(0), 0xFFFFFFFFu);
    EXPECT_EQ(job.Scheme().TotallyErrorBitsAllowedInBlock(0), 0xFFFFFFFFu);
}

}  // namespace
