// "Skip KiroOne" (0x27): plain skipping, and block 0 page 15 carrying each socket's bad-block
// list between CE FA AD BA and AF DE FE CA, with the CRC-32 of the main area in the spare area.
#include <gtest/gtest.h>

#include "ImxTest.h"

using bbmtest::SchemeGeometry;
using bbmtest::SchemeJob;
using imxtest::Erased;
using imxtest::Hex;
using imxtest::HexAt;
using imxtest::Put;
using parttest::BadArray;

namespace {

const u32 kKiroOne = 0x27;

struct SocketPage {
    std::vector<u32> bad;
    const char* list;  // main bytes from 0, up to and with the end marker
    const char* crc;
};

TEST(KiroOne, BlockZeroPageFifteenHoldsEachSocketsListAndCrc) {
    const SocketPage sockets[4] = {
        {{}, "CE FA AD BA 00 00 00 00 AF DE FE CA", "A0 25 62 C5"},
        {{5, 9}, "CE FA AD BA 02 00 00 00 05 00 00 00 09 00 00 00 AF DE FE CA", "3F 91 39 4B"},
        {{2, 700}, "CE FA AD BA 02 00 00 00 02 00 00 00 BC 02 00 00 AF DE FE CA", "F0 E3 5D CA"},
        {{7, 1000, 2001}, "CE FA AD BA 03 00 00 00 07 00 00 00 E8 03 00 00 D1 07 00 00 AF DE FE CA", "F4 2F 09 2A"},
    };
    SchemeGeometry g;
    g.img_blocks = 12;
    SchemeJob job(g);
    job.Build(kKiroOne);
    job.PowerUp(BadArray(g.dev_blocks, {sockets[0].bad, sockets[1].bad, sockets[2].bad, sockets[3].bad}));
    EXPECT_EQ(job.Program(), 0);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        // 2048 main bytes: spare byte 0 stays FFh, the CRC takes spare bytes 1-4.
        std::vector<u8> want = Erased(g.PageBytes(), sockets[k].list);
        Put(want, 2049, sockets[k].crc);
        EXPECT_EQ(imxtest::Mismatch(job.Device(k).Page(0, 15), want), "");
        // The image's page 15 of block 0 is not written; its other pages are.
        EXPECT_EQ(job.Device(k).Page(0, 14), job.ImagePage(0, 14));
        EXPECT_EQ(job.Device(k).Page(0, 16), job.ImagePage(0, 16));
    }
    EXPECT_TRUE(job.Verify().empty());
    EXPECT_TRUE(job.host.MisCompares().empty());
    // Bad 5 and 9 on DUT 1: logical 5 goes to 6, logical 8 to 10.
    EXPECT_EQ(job.Translate(5), (std::vector<u32>{5, 6, 6, 5}));
    EXPECT_EQ(job.Translate(8), (std::vector<u32>{8, 10, 9, 9}));
    EXPECT_EQ(job.Device(1).Page(10, 3), job.ImagePage(8, 3));
    EXPECT_EQ(job.Scheme().NumBlocksProgGet(), 12u);
}

TEST(KiroOne, CrcSitsAtMainPlusOneOnlyOn2048WordPages) {
    struct Case {
        u32 main, spare;
        const char* crc;
        u32 at;
    };
    const Case cases[] = {{2048, 224, "A0 25 62 C5", 2049}, {512, 16, "B4 03 B6 3E", 512}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.main);
        SchemeGeometry g;
        g.main_words = c.main;
        g.spare_words = c.spare;
        g.img_blocks = 2;
        SchemeJob job(g);
        job.Build(kKiroOne);
        job.PowerUp(BadArray(g.dev_blocks, {}));
        job.Program();
        std::vector<u8> want = Erased(g.PageBytes(), "CE FA AD BA 00 00 00 00 AF DE FE CA");
        Put(want, c.at, c.crc);
        EXPECT_EQ(imxtest::Mismatch(job.Device(2).Page(0, 15), want), "");
    }
}

TEST(KiroOne, ThirdAndLaterEarlyBadBlocksEachFailTheSocket) {
    struct Case {
        std::vector<u32> bad;
        std::vector<std::string> lines;
        std::vector<std::string> miscompares;  // op mask address value
    };
    const Case cases[] = {
        {{1, 2}, {}, {}},
        {{1, 2, 5}, {}, {}},
        {{1, 2, 3}, {"Too many early bad blocks on Skt2"}, {"6 4 0 1"}},
        {{0, 1, 2, 3}, {"Block 0 is bad on Skt2", "Too many early bad blocks on Skt2", "Too many early bad blocks on Skt2"},
         {"6 4 0 1", "6 4 0 1", "6 4 0 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Hex(std::vector<u8>(c.bad.begin(), c.bad.end())));
        SchemeGeometry g;
        g.img_blocks = 4;
        SchemeJob job(g);
        job.Build(kKiroOne);
        job.PowerUp(BadArray(g.dev_blocks, {{}, {}, c.bad}));
        std::vector<std::string> lines;
        for (const std::string& l : job.host.EventLog())
            if (l.find("early") != std::string::npos || l.find("Block 0") != std::string::npos) lines.push_back(l);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(imxtest::MisCompares(job.host), c.miscompares);
    }
}

}  // namespace
