// "Datalight FlashFX Pro 3.3" (0xce): the dBBM5.00 header and the replacement
// of bad blocks from the top of the device, and the codes they use.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Dbbm5Test.h"
#include "bbm/codes/Hamming.h"
#include "bbm/codes/ReflectedCrc.h"
#include "bbm/filesystem/BBMgr_Datalight_v33.h"

using namespace dbbmtest;
using parttest::Range;

namespace {

TEST(Dbbm5Codes, Crc32OfTheCheckString) {
    const std::string check = "123456789";
    const codes::ReflectedCrc32 crc("104C11DB7", 0xFFFFFFFFu, true);
    EXPECT_EQ(crc(reinterpret_cast<const u8*>(check.data()), 9), 0xCBF43926u);
    EXPECT_EQ(BitwiseCrc32(std::vector<u8>(check.begin(), check.end())), 0xCBF43926u);
}

TEST(Dbbm5Codes, SoftwareEccOfSectors) {
    struct Case {
        const char* name;
        std::map<u32, u8> bytes;  // over a sector of fill
        u8 fill;
        u32 code;
        std::vector<u8> stored;
    };
    const Case cases[] = {
        {"FirstByte01", {{0, 0x01}}, 0xFF, 0xFFF000u, {0xFF, 0x0F, 0x00}},
        {"AllFF", {}, 0xFF, 0x000000u, {0xFF, 0xFF, 0xFF}},
        {"AllZero", {}, 0x00, 0x000000u, {0xFF, 0xFF, 0xFF}},
        // One 1 bit (d0) in byte 511: P at every index bit set, bits 12-14 from
        // d0.
        {"Bit0OfLastByte", {{511, 0x01}}, 0x00, 0x007FF8u, {0x07, 0x80, 0xFF}},
        // d7 of byte 0: bits 0-2 and P at every clear index bit.
        {"Bit7OfFirstByte", {{0, 0x80}}, 0x00, 0xFF8007u, {0xF8, 0x7F, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<u8> sector(512, c.fill);
        for (auto [at, v] : c.bytes) sector[at] = v;
        EXPECT_EQ(codes::NANDCalcSwEcc(sector.data(), 512), c.code);
        u8 out[3];
        codes::NANDSwEccStore(codes::NANDCalcSwEcc(sector.data(), 512), out);
        EXPECT_EQ(std::vector<u8>(out, out + 3), c.stored);
    }
}

// Four sockets with different bad blocks, default settings (M 48, R 50).
struct SocketCase {
    std::vector<u32> bad;
    u32 header, next;
    std::map<u32, u32> entries;
    std::vector<std::pair<u32, u32>> replaced;
};

const SocketCase kSockets[4] = {
    {{}, 2046, 2047, {{48, 0x100007FFu}, {52, 0x100007FEu}}, {}},
    {{10, 20}, 2046, 2047, {{48, 0x100007FFu}, {52, 0x100007FEu}, {56, 10}, {60, 20}}, {{10, 2045}, {20, 2044}}},
    // 2047 lies above D - M: replaced by itself.
    {{2047}, 2045, 2046, {{48, 0x000007FFu}, {52, 0x100007FEu}, {56, 0x100007FDu}}, {{2047, 2047}}},
    // The replacement of 30 passes both header blocks and the listed 2045.
    {{30, 2045},
     2046,
     2047,
     {{48, 0x100007FFu}, {52, 0x100007FEu}, {56, 0x000007FDu}, {60, 30}},
     {{30, 2044}, {2045, 2045}}},
};

TEST(Datalight33, HeaderAndReplacementsOfFourSockets) {
    SchemeJob job;
    job.Build(kPro33);
    std::vector<std::vector<u32>> bad;
    for (const SocketCase& c : kSockets) bad.push_back(c.bad);
    job.PowerUp(BadArray(2048, bad));
    EXPECT_TRUE(job.host.CallsOf("MisCompare").empty());
    EXPECT_EQ(job.Translate(2046), Four(2046, 2046, 2045, 2046));
    const HandedPage p0 = PageOf(job, 2046, 0);
    ASSERT_EQ(p0.mode, BadBlockMgr::DATA_MODE_SET);
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        const SocketCase& c = kSockets[s];
        auto& scheme = static_cast<BBMgrDbbm5&>(job.Scheme());
        EXPECT_EQ(scheme.m_HeaderPhyBlock[s], c.header);
        EXPECT_EQ(scheme.m_HeaderPhyBlockNext[s], c.next);
        // Header bytes, then FFh to the end of the main area, then the image's
        // spare bytes.
        std::vector<u8> want = Header(c.next, c.entries);
        want.resize(2048, 0xFF);
        want.resize(2272, 0x5A);
        EXPECT_EQ(p0.socket[s], want);
        for (auto [blk, to] : c.replaced) EXPECT_EQ(job.Translate(blk)[s], to) << blk;
    }
    // Only page 0 carries the header: page 1 is the image's.
    const HandedPage p1 = PageOf(job, 2046, 1);
    EXPECT_EQ(p1.mode, BadBlockMgr::DATA_MODE_GANG);
    EXPECT_EQ(p1.socket[0], p1.image);
    EXPECT_EQ(job.Translate(1999), Four(1999, 1999, 1999, 1999));
    EXPECT_EQ(job.Scheme().NumBlocksProgGet(), 2048u);
    EXPECT_EQ(job.Scheme().NumBlocksReadGet(), 2048u);
}

TEST(Datalight33, HeaderFieldsFollowTheSettings) {
    {
        SchemeJob job;
        job.host.SetValue("BB: max allowed", 10);
        job.host.SetValue("Serial Number", 0x12345678);
        job.Build(kPro33);
        job.PowerUp(BadArray(2048, {}));
        // R 12, D - R 2036, header 4 x 12 + 48 = 96 bytes.
        const std::vector<u8> first = {0x64, 0x42, 0x42, 0x4D, 0x35, 0x2E, 0x30, 0x30, 0x78, 0x56, 0x34, 0x12,
                                       0x0C, 0x00, 0x00, 0x00, 0x40, 0x00, 0x0B, 0x00, 0x0C, 0x00, 0x00, 0x00,
                                       0xF4, 0x07, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};
        const std::vector<u8> want = Header(2047, {{48, 0x100007FFu}, {52, 0x100007FEu}}, 96, first);
        EXPECT_EQ(Head(PageOf(job, 2046, 0).socket[3], 97), [&] {
            std::vector<u8> w = want;
            w.push_back(0xFF);
            return w;
        }());
    }
    // "BB: max allowed" at D is ignored.
    SchemeJob other;
    other.host.SetValue("BB: max allowed", 2048);
    other.Build(kPro33);
    other.PowerUp(BadArray(2048, {}));
    EXPECT_EQ(Head(PageOf(other, 2046, 0).socket[0], 248), Header(2047, {{48, 0x100007FFu}, {52, 0x100007FEu}}));
}

TEST(Datalight33, LogLinesAndSelection) {
    struct Case {
        const char* name;
        u32 img_blocks;
        std::vector<std::string> lines;
        std::vector<std::string> selection;
    };
    std::vector<std::string> all;
    for (u32 h = 2047; h >= 2000; --h)
        if (h != 2046) all.push_back("-" + std::to_string(h));
    all.push_back("+2046");
    all.push_back("A");
    const Case cases[] = {
        {"WholeDevice",
         2048,
         {"Please note the blocks from #2000 to #2047 of data file will be "
          "truncated as this is bad block reserved "
          "area!\n",
          "Please NOTE that LOAD FROM MASTER with this BBM might cannot work!\n"},
         all},
        {"ShortImage",
         2010,
         {"WARNNING!!!!Only #2010 blocks had been supported by the algo while "
          "this chips has #2048 blocks, Please "
          "note the block#2008th within your data file have to be empty, "
          "otherwise this BBM CANNOT work properly!\n",
          "Please note the blocks from #2000 to #2047 of data file will be "
          "truncated as this is bad block reserved "
          "area!\n",
          "Please NOTE that LOAD FROM MASTER with this BBM might cannot work!\n"},
         {"-2009", "-2007", "-2006", "-2005", "-2004", "-2003", "-2002", "-2001", "-2000", "+2008", "A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SchemeGeometry g;
        g.img_blocks = c.img_blocks;
        SchemeJob job(g);
        job.Build(kPro33);
        EXPECT_EQ(parttest::SchemeLogLines(job.host), c.lines);
        EXPECT_EQ(parttest::SelectionCalls(job.host), c.selection);
        EXPECT_EQ(parttest::SettingReads(job.host),
                  (std::vector<std::string>{"Required good block area: Start block",
                                            "Required good block area: Number of blocks", "Spare area"}));
    }
}

TEST(Datalight33, SettingsReadBeforeTheFramework) {
    SchemeJob job;
    job.Build(kPro33);
    std::vector<std::string> reads;
    for (const auto& c : job.host.CallsOf("SFValueGet")) reads.push_back(c.text);
    const auto at = [&](const std::string& n) { return std::find(reads.begin(), reads.end(), n) - reads.begin(); };
    EXPECT_LT(at("BB: max allowed"), at("Serial Number"));
    EXPECT_LT(at("Serial Number"), at("Required good block area: Start block"));
}

// Header searches and replacements that fail a socket; M = 10 (D - M = 2038).
TEST(Datalight33, SocketFailures) {
    struct Case {
        const char* name;
        std::vector<std::vector<u32>> bad;
        std::vector<u8> answers;
        bool stops;
        std::vector<std::string> lines;
        std::vector<std::string> failures;
    };
    const Case cases[] = {
        // 2047 .. 2039 bad: the search for the second header block runs down to
        // 2038.
        {"SecondHeaderBlock",
         {{}, Range(2039, 2047)},
         {1},
         false,
         {"FAILED to found m_HeaderPhyBlockNext at dut1"},
         {"6 2 0 value 1"}},
        // 2047 good, 2046 .. 2038 bad: the header block goes below 2038.
        // The listed 2038 then finds no replacement at 2038 or above either.
        {"HeaderBlock",
         {{}, {}, Range(2038, 2046)},
         {1, 1},
         false,
         {"FAILED to found m_HeaderPhyBlock at dut2", "FAILED to found replacement block at dut2"},
         {"6 4 0 value 1", "6 4 0 value 1"}},
        // Nine user-area bad blocks: 2045 .. 2038 take eight, the ninth would be
        // 2037.
        {"NinthReplacement",
         {{}, {}, {}, Range(100, 108)},
         {1},
         false,
         {"FAILED to found replacement block at dut3"},
         {"6 8 0 value 1"}},
        {"EightReplacementsFit", {{}, {}, {}, Range(100, 107)}, {}, false, {}, {}},
        // The host stops: the later sockets are not processed.
        {"Stop",
         {{}, Range(2039, 2047), {10}},
         {0},
         true,
         {"FAILED to found m_HeaderPhyBlockNext at dut1"},
         {"6 2 0 value 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SchemeJob job;
        job.host.SetValue("BB: max allowed", 10);
        job.Build(kPro33);
        job.host.AnswerMisCompares(c.answers);
        if (c.stops) {
            const sim::HostError e = ExpectHostError([&] { job.PowerUp(BadArray(2048, c.bad)); });
            EXPECT_EQ(e.text, "unexpected number or position of bad blocks see eventlog");
        } else {
            job.PowerUp(BadArray(2048, c.bad));
        }
        EXPECT_EQ(LogWith(job, "FAILED"), c.lines);
        EXPECT_EQ(Failures(job), c.failures);
        if (c.stops) {
            // No header was built: DUT 2's page holds the FFh of Initialize, 10 no
            // replacement.
            EXPECT_EQ(Head(PageOf(job, 2046, 0).socket[2], 96), std::vector<u8>(96, 0xFF));
            EXPECT_EQ(job.Translate(10)[2], 0u);
        }
    }
}

// Every replacement of the eight that fit stays at D - M or above.
TEST(Datalight33, EightReplacementsFromTheTop) {
    SchemeJob job;
    job.host.SetValue("BB: max allowed", 10);
    job.Build(kPro33);
    job.PowerUp(BadArray(2048, {{}, {}, {}, Range(100, 107)}));
    for (u32 k = 0; k < 8; ++k) EXPECT_EQ(job.Translate(100 + k)[3], 2045 - k);
}

// 512 + 16-byte pages with R = 116: the header is 512 bytes long, so page 1 of
// the header block is replaced too, with an all-FFh main area.
TEST(Datalight33, HeaderOfExactlyOnePage) {
    SchemeGeometry g;
    g.main_words = 512;
    g.spare_words = 16;
    SchemeJob job(g);
    job.host.SetValue("BB: max allowed", 114);
    job.Build(kPro33);
    job.PowerUp(BadArray(2048, {}));
    const HandedPage p0 = PageOf(job, 2046, 0);
    EXPECT_EQ(Bytes(p0.socket[0], 16, 6), (std::vector<u8>{0x40, 0x00, 0x09, 0x00, 0x74, 0x00}));
    EXPECT_EQ(Bytes(p0.socket[0], 24, 8), (std::vector<u8>{0x8C, 0x07, 0x00, 0x00, 0x74, 0x00, 0x00, 0x00}));
    EXPECT_EQ(Bytes(p0.socket[0], 508, 4), (std::vector<u8>{0xFF, 0xFF, 0xFF, 0xFF}));
    const HandedPage p1 = PageOf(job, 2046, 1);
    ASSERT_EQ(p1.mode, BadBlockMgr::DATA_MODE_SET);
    std::vector<u8> want(512, 0xFF);
    want.resize(528, 0x5A);
    EXPECT_EQ(p1.socket[1], want);
    EXPECT_EQ(PageOf(job, 2046, 2).mode, BadBlockMgr::DATA_MODE_GANG);
}

// A whole job on 512 + 16-byte pages, two pages a block: each socket's header
// block and replacements are programmed and verify.
TEST(Datalight33, ProgramsAndVerifiesFourSockets) {
    SchemeGeometry g;
    g.pages_per_blk = 2;
    g.main_words = 512;
    g.spare_words = 16;
    SchemeJob job(g);
    job.Build(kPro33);
    job.PowerUp(BadArray(2048, {{}, {10, 20}, {2047}, {30, 2045}}));
    EXPECT_EQ(job.Program(), 0);
    EXPECT_TRUE(job.Verify().empty());
    EXPECT_EQ(job.Device(1).Page(2045, 0), job.ImagePage(10, 0));
    EXPECT_EQ(job.Device(3).Page(2044, 1), job.ImagePage(30, 1));
    EXPECT_EQ(Head(job.Device(2).Page(2045, 0), 8), (std::vector<u8>{0x64, 0x42, 0x42, 0x4D, 0x35, 0x2E, 0x30, 0x30}));
    EXPECT_EQ(Bytes(job.Device(2).Page(2045, 0), 512, 16), Bytes(job.ImagePage(2046, 0), 512, 16));
    EXPECT_EQ(job.Device(2).Page(2045, 1), job.ImagePage(2046, 1));
    for (int s = 0; s < 4; ++s) EXPECT_FALSE(job.Device(s).Written(2001, 0)) << s;
}

}  // namespace
