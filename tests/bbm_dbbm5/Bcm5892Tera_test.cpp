// "FlashFX Pro 3.3 with BCM5892" (0xd0) and "Datalight FlashFX Tera" (0x107): the dBBM5.00
// header with the controller's signature and software codes in the header pages' spare.
#include <gtest/gtest.h>

#include <string>

#include "Dbbm5Test.h"
#include "bbm/filesystem/BBMgr_Datalight_v33.h"

using namespace dbbmtest;

namespace {

SchemeGeometry Small() {
    SchemeGeometry g;
    g.main_words = 512;
    g.spare_words = 16;
    return g;
}

// The header page's spare area: FFh with the given bytes, the codes of each sector of the
// page at from.
std::vector<u8> Spare(const std::vector<u8>& page, u32 main, u32 spare, const std::map<u32, std::vector<u8>>& at,
                      u32 from) {
    std::vector<u8> s(spare, 0xFF);
    for (const auto& [off, v] : at)
        for (size_t k = 0; k < v.size(); ++k) s[off + k] = v[k];
    for (u32 j = 0; j < main / 512; ++j) {
        const std::vector<u8> c = SectorCode(page, j);
        std::copy(c.begin(), c.end(), s.begin() + from + 3 * j);
    }
    return s;
}

TEST(Bcm5892, HeaderPageSpareAreas) {
    const std::vector<u8> ff3 = {0xFF, 0xFF, 0xFF};
    struct Case {
        const char* name;
        SchemeGeometry g;
        std::map<std::string, u32> settings;
        u32 from;
        std::map<u32, std::vector<u8>> fixed;
        std::string line;
    };
    const Case cases[] = {
        {"Page2048",
         SchemeGeometry(),
         {},
         32,
         {{0, {0xFF, 0x0F, 0x42, 0x64, 0xD9, 0x12}}, {44, {0xC2, 0xC2}}},
         "ECC result store from #32 byte of spare area, 0 based.\n"},
        {"Page512",
         Small(),
         {},
         8,
         {{0, {0x42, 0x64, 0xD9, 0x12, 0x0F, 0xFF, 0xFF, 0xFF}}, {11, {0xE2, 0xE2}}},
         "ECC result store from #8 byte of spare area, 0 based.\n"},
        {"LastStartThatFits",
         SchemeGeometry(),
         {{"ECC store from", 210}},
         210,
         {{0, {0xFF, 0x0F, 0x42, 0x64, 0xD9, 0x12}}, {222, {0xC2, 0xC2}}},
         "ECC result store from #210 byte of spare area, 0 based.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SchemeJob job(c.g);
        for (const auto& [n, v] : c.settings) job.host.SetValue(n, v);
        job.Build(kBcm);
        EXPECT_EQ(LogWith(job, "ECC result store from"), std::vector<std::string>{c.line});
        EXPECT_TRUE(LogWith(job, "WARNNING! The value").empty());
        job.PowerUp(BadArray(2048, {{}, {10}, {2047}, {}}));
        const u32 main = c.g.main_words, spare = c.g.spare_words;
        const HandedPage p = PageOf(job, 2046, 0, std::vector<u8>(main + spare, 0xFF));
        ASSERT_EQ(p.mode, BadBlockMgr::DATA_MODE_SET);
        for (int s = 0; s < 4; ++s) {
            SCOPED_TRACE(s);
            EXPECT_EQ(Head(p.socket[s], 8), (std::vector<u8>{0x64, 0x42, 0x42, 0x4D, 0x35, 0x2E, 0x30, 0x30}));
            EXPECT_EQ(Bytes(p.socket[s], main, spare), Spare(p.socket[s], main, spare, c.fixed, c.from));
            // Sectors past the header are FFh.
            if (main == 2048) {
                EXPECT_EQ(SectorCode(p.socket[s], 3), ff3);
            }
        }
        // The same page asked again is built the same way.
        EXPECT_EQ(PageOf(job, 2046, 0, std::vector<u8>(main + spare, 0xFF)).socket[1], p.socket[1]);
        // Other pages are the image's.
        EXPECT_EQ(PageOf(job, 2046, 1).mode, BadBlockMgr::DATA_MODE_GANG);
        EXPECT_EQ(PageOf(job, 2045, 0).socket[0], PageOf(job, 2045, 0).image);
    }
}

TEST(Bcm5892, RefusedStartKeepsTheDefault) {
    SchemeJob job;
    job.host.SetValue("ECC store from", 211);
    job.Build(kBcm);
    EXPECT_EQ(LogWith(job, "ECC result store from"),
              std::vector<std::string>{"ECC result store from #32 byte of spare area, 0 based.\n"});
    EXPECT_EQ(LogWith(job, "WARNNING! The value"),
              std::vector<std::string>{"WARNNING! The value 211 of [ECC store from] is invalid, max #210 allowed\n"});
    job.PowerUp(BadArray(2048, {}));
    const HandedPage p = PageOf(job, 2046, 0, std::vector<u8>(2272, 0xFF));
    EXPECT_EQ(Bytes(p.socket[0], 2048 + 44, 2), (std::vector<u8>{0xC2, 0xC2}));
    EXPECT_EQ(Bytes(p.socket[0], 2048 + 211, 13), std::vector<u8>(13, 0xFF));
}

// The header and replacements are the 3.3 scheme's.
TEST(Bcm5892, HeaderAsThe33Scheme) {
    SchemeJob job;
    job.Build(kBcm);
    job.PowerUp(BadArray(2048, {{}, {10, 20}, {2047}, {}}));
    const HandedPage p = PageOf(job, 2046, 0);
    EXPECT_EQ(Head(p.socket[1], 248), Header(2047, {{48, 0x100007FFu}, {52, 0x100007FEu}, {56, 10}, {60, 20}}));
    EXPECT_EQ(Head(p.socket[2], 248), Header(2046, {{48, 0x000007FFu}, {52, 0x100007FEu}, {56, 0x100007FDu}}));
    EXPECT_EQ(job.Translate(2046), Four(2046, 2046, 2045, 2046));
    EXPECT_EQ(job.Translate(20)[1], 2044u);
}

TEST(Bcm5892, UnsupportedPageSize) {
    SchemeGeometry g;
    g.main_words = 4096;
    g.spare_words = 224;
    g.pages_per_blk = 2;
    g.img_blocks = 2048;
    SchemeJob job(g);
    job.Build(kBcm);
    job.PowerUp(BadArray(2048, {}));
    const sim::HostError e = ExpectHostError([&] { PageOf(job, 2046, 0); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, "Page size note supported yet!\n");
}

// Tera: M = 40, R = 42, header length 216, the header in logical block 2047.
const std::vector<u8> kTeraHead = {0x64, 0x42, 0x42, 0x4D, 0x35, 0x2E, 0x30, 0x30, 0x00, 0x00, 0x00, 0x00,
                                   0x0C, 0x00, 0x00, 0x00, 0x40, 0x00, 0x0B, 0x00, 0x2A, 0x00, 0x00, 0x00,
                                   0xD6, 0x07, 0x00, 0x00, 0x2A, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};

TEST(Tera, HeaderBlocksOfFourSockets) {
    struct Socket {
        std::vector<u32> bad;
        u32 header, next;
        std::map<u32, u32> entries;
    };
    const Socket sockets[4] = {
        {{}, 2047, 2046, {{48, 0x100007FFu}, {52, 0x100007FEu}}},
        {{2047}, 2046, 2045, {{48, 0x000007FFu}, {52, 0x100007FEu}, {56, 0x100007FDu}}},
        // 2046 listed last: the search starts at 2045, 2047 carries nothing.
        {{2046}, 2045, 2044, {{52, 0x000007FEu}, {56, 0x100007FDu}, {60, 0x100007FCu}}},
        {{10, 2046, 2047}, 2045, 2044, {{48, 0x7FFu}, {52, 0x7FEu}, {56, 0x100007FDu}, {60, 0x100007FCu}, {64, 10}}},
    };
    SchemeJob job;
    job.host.SetValue("ECC store from", 32);
    job.Build(kTera);
    std::vector<std::vector<u32>> bad;
    for (const Socket& c : sockets) bad.push_back(c.bad);
    job.PowerUp(BadArray(2048, bad));
    EXPECT_TRUE(job.host.CallsOf("MisCompare").empty());
    const HandedPage p = PageOf(job, 2047, 0, std::vector<u8>(2272, 0xFF));
    ASSERT_EQ(p.mode, BadBlockMgr::DATA_MODE_SET);
    auto& scheme = static_cast<BBMgrDbbm5&>(job.Scheme());
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(scheme.m_HeaderPhyBlock[s], sockets[s].header);
        EXPECT_EQ(scheme.m_HeaderPhyBlockNext[s], sockets[s].next);
        EXPECT_EQ(job.Translate(2047)[s], sockets[s].header);
        EXPECT_EQ(Head(p.socket[s], 217), [&] {
            std::vector<u8> h = Header(sockets[s].next, sockets[s].entries, 216, kTeraHead);
            h.push_back(0xFF);
            return h;
        }());
        EXPECT_EQ(Bytes(p.socket[s], 2048, 224),
                  Spare(p.socket[s], 2048, 224, {{0, {0xFF, 0x0F, 0x42, 0x64, 0xD9, 0x12}}, {44, {0xC2, 0xC2}}}, 32));
    }
    EXPECT_EQ(job.Translate(10)[3], 2043u);
    EXPECT_EQ(PageOf(job, 2046, 0).mode, BadBlockMgr::DATA_MODE_GANG);
}

TEST(Tera, SpareAreasAndStarts) {
    struct Case {
        const char* name;
        SchemeGeometry g;
        u32 from;
        std::map<u32, std::vector<u8>> fixed;
    };
    const Case cases[] = {
        {"Page512", Small(), 8, {{0, {0x42, 0x64, 0xD9, 0x12, 0x0F, 0xFF}}, {11, {0xC2, 0xC2}}}},
        // The codes from 40 cover the fixed bytes at 44..45.
        {"CodesOverTheFixedBytes", SchemeGeometry(), 40, {{0, {0xFF, 0x0F, 0x42, 0x64, 0xD9, 0x12}}}},
        {"LastStartThatFits", SchemeGeometry(), 212, {{0, {0xFF, 0x0F, 0x42, 0x64, 0xD9, 0x12}}, {44, {0xC2, 0xC2}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SchemeJob job(c.g);
        job.host.SetValue("ECC store from", c.from);
        job.Build(kTera);
        job.PowerUp(BadArray(2048, {}));
        const u32 main = c.g.main_words, spare = c.g.spare_words;
        const HandedPage p = PageOf(job, 2047, 0, std::vector<u8>(main + spare, 0xFF));
        EXPECT_EQ(Bytes(p.socket[2], main, spare), Spare(p.socket[2], main, spare, c.fixed, c.from));
    }
}

TEST(Tera, SelectionAndLogLines) {
    SchemeJob job;
    job.host.SetValue("ECC store from", 32);
    job.Build(kTera);
    std::vector<std::string> want;
    for (u32 h = 2046; h >= 2008; --h) want.push_back("-" + std::to_string(h));
    want.push_back("+2047");
    want.push_back("A");
    EXPECT_EQ(parttest::SelectionCalls(job.host), want);
    EXPECT_EQ(parttest::SchemeLogLines(job.host),
              (std::vector<std::string>{
                  "Please note the blocks from #2008 to #2047 of data file will be truncated as this is bad block "
                  "reserved area!\n",
                  "Please NOTE that LOAD FROM MASTER with this BBM might cannot work!\n"}));
}

TEST(Tera, Refusals) {
    struct Case {
        const char* name;
        SchemeGeometry g;
        std::map<std::string, u32> settings;
        bool at_page;
        u32 code;
        std::string text;
    };
    SchemeGeometry big;
    big.main_words = 4096;
    big.pages_per_blk = 2;
    const Case cases[] = {
        {"NoEccStart", SchemeGeometry(), {}, false, 545, "<<ECC store from>> missed, check Database !!!"},
        {"CodesPastTheSpare",
         SchemeGeometry(),
         {{"ECC store from", 213}},
         false,
         553,
         "WARNNING! The value 213 of [ECC store from] is invalid, max #212 allowed\n"},
        {"Page4096", big, {{"ECC store from", 32}}, true, 545, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SchemeJob job(c.g);
        for (const auto& [n, v] : c.settings) job.host.SetValue(n, v);
        sim::HostError e(0, 0, "", nullptr);
        if (c.at_page) {
            job.Build(kTera);
            job.PowerUp(BadArray(2048, {}));
            e = ExpectHostError([&] { PageOf(job, 2047, 0); });
        } else {
            e = ExpectHostError([&] { job.Build(kTera); });
        }
        EXPECT_EQ(e.code, c.code);
        EXPECT_EQ(e.text, c.text);
        EXPECT_EQ(e.has_text, !c.text.empty());
    }
}

// The variants keep the replacements at D - M or above: with M = 10 the ninth user-area bad
// block fails the socket.
TEST(Bcm5892Tera, ReplacementBelowTheReservedTruncationFailsTheSocket) {
    for (u32 id : {kBcm, kTera}) {
        SCOPED_TRACE(id);
        SchemeJob job;
        job.host.SetValue("BB: max allowed", 10);
        job.host.SetValue("ECC store from", 32);
        job.Build(id);
        job.host.AnswerMisCompares({1});
        job.PowerUp(BadArray(2048, {parttest::Range(100, 108), {}, parttest::Range(100, 107)}));
        EXPECT_EQ(LogWith(job, "FAILED"), std::vector<std::string>{"FAILED to found replacement block at dut0"});
        EXPECT_EQ(Failures(job), std::vector<std::string>{"6 1 0 value 1"});
        EXPECT_EQ(job.Translate(107)[2], 2038u);
    }
}

// Tera's second header block lies below its first: 2047 bad puts the first at 2046, and
// 2045 .. 2038 bad push the second below D - M = 2038. The socket fails; a stop ends the
// power-up before the replacements.
TEST(Tera, SecondHeaderBlockBelowTheReservedTruncationFailsTheSocket) {
    for (bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stop" : "go on");
        SchemeJob job;
        job.host.SetValue("BB: max allowed", 10);
        job.host.SetValue("ECC store from", 32);
        job.Build(kTera);
        job.host.AnswerMisCompares({static_cast<u8>(stop ? 0 : 1)});
        std::vector<u32> bad = parttest::Range(2038, 2045);
        bad.push_back(2047);
        const std::vector<u8> array = BadArray(2048, {{}, bad});
        if (stop) {
            const sim::HostError e = ExpectHostError([&] { job.PowerUp(array); });
            EXPECT_EQ(e.code, 553u);
            EXPECT_EQ(e.text, "unexpected number or position of bad blocks see eventlog");
        } else {
            job.PowerUp(array);
        }
        // Going on, the replacements fail too: every block from D - M up is bad or a
        // header block.
        std::vector<std::string> lines = {"FAILED to found m_HeaderPhyBlockNext at dut1"};
        if (!stop) lines.push_back("FAILED to found replacement block at dut1");
        EXPECT_EQ(LogWith(job, "FAILED"), lines);
        EXPECT_EQ(Failures(job), std::vector<std::string>(lines.size(), "6 2 0 value 1"));
    }
}

}  // namespace
