// "FlashFX Pro 3.0 with MarvelECC" (0x8e): the two-stage map rule and the six-byte code of
// each sector of the BMP page at spare byte 40 + 6m.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "FlashFxTest.h"

using namespace ffxtest;

namespace {

const u32 kMarvell = 0x8e;

TEST(MarvellEcc, MapEdgeCases) {
    using Case = MapCase;
    const Case cases[] = {
        {"None", {}, {{0, kBmp}, {1, kBmp}}, 2046, {}},
        {"TopAndUser", {5, 2047}, {{0, kBad}, {1, kBmp}, {2, kBmp}, {3, 0x80000005u}}, 2045, {{5, 2044}}},
        {"GoodBlockAboveABadOne", {3, 2001, 2040, 2045, 2047},
         {{0, kBad}, {1, kBad}, {2, kBad}, {3, kBmp}, {4, kBmp}, {5, 0x80000003u}}, 2043, {{3, 2042}}},
        {"RunBelowThePair", {3, 7, 2044, 2045},
         {{0, kBmp}, {1, kBmp}, {2, kBad}, {3, kBad}, {4, 0x80000003u}, {5, 0x80000007u}}, 2046, {{3, 2043}, {7, 2042}}},
        {"LowestRbaBlock", {2000}, {{0, kBmp}, {1, kBmp}}, 2046, {{2000, 2045}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SchemeJob job;
        job.Build(kMarvell);
        job.PowerUp(BadArray(2048, {{}, c.bad}));
        EXPECT_TRUE(Failures(job).empty());
        const std::vector<u8> page = PageOf(job, 2000, 0).socket[1];
        EXPECT_EQ(Bytes(page, 0, 2048), Bytes(BmpPage(0, c.entries), 0, 2048));
        EXPECT_EQ(job.Translate(2000)[1], c.copy0);
        EXPECT_EQ(job.Translate(2001)[1], c.copy0 + 1);
        for (auto [from, to] : c.replaced) {
            u32* table = nullptr;
            const u32 n = job.Scheme().GetBadBlockTable(1, &table);
            ASSERT_GT(n, 0u);
            const BadBlockMgr::BadBlkTable* list = job.Scheme().m_bad_list[1];
            for (u32 k = 0; k < n; ++k) {
                if (list[k].block == from) {
                    EXPECT_EQ(list[k].replacement, to) << from;
                }
            }
            if (from < 2000) {
                EXPECT_EQ(job.Translate(from)[1], to) << from;
            }
        }
    }
}

TEST(MarvellEcc, EachSectorsCodeFollowsAtSpare40) {
    struct Case {
        std::vector<u32> bad;
        std::vector<u8> code0;
    };
    for (const Case& c : {Case{{}, {0x0C, 0xDC, 0xFF, 0xFC, 0x08, 0x00}}, Case{{5, 2047}, {0x58, 0xCB, 0xAA, 0x7C, 0x18, 0x00}}}) {
        SCOPED_TRACE(c.bad.size());
        SchemeJob job;
        job.Build(kMarvell);
        job.PowerUp(BadArray(2048, {c.bad}));
        for (u32 copy = 0; copy < 2; ++copy) {
            const std::vector<u8> page = PageOf(job, 2000 + copy, 0).socket[0];
            EXPECT_EQ(Bytes(page, 2048, 40), std::vector<u8>(40, 0xFF));
            EXPECT_EQ(Bytes(page, 2048 + 40, 6), c.code0) << copy;
            EXPECT_EQ(Bytes(page, 2048 + 46, 18), std::vector<u8>(18, 0x00));
            EXPECT_EQ(Bytes(page, 2048 + 64, 160), std::vector<u8>(160, 0xFF));
        }
    }
}

TEST(MarvellEcc, SixteenBitPagesStoreTheCodePairwiseSwapped) {
    const SchemeGeometry g = SixteenBit();
    SchemeJob job(g);
    job.Build(kMarvell);
    job.PowerUp(BadArray(2048, {}));
    const std::vector<u8> page = PageOf(job, 2000, 0).socket[0];
    EXPECT_EQ(Bytes(page, 2048 + 40, 6), (std::vector<u8>{0xDC, 0x0C, 0xFC, 0xFF, 0x00, 0x08}));
    EXPECT_EQ(Bytes(page, 0, 2), (std::vector<u8>{0xC0, 0xDB}));
}

// Sockets that pass the count but would need blocks below the RBA fail.
TEST(MarvellEcc, APairOrAReplacementBelowTheRbaFailsTheSocket) {
    struct Case {
        const char* name;
        std::vector<u32> bad;
        const char* line;
        u32 logical, phys;
    };
    std::vector<u32> pairs, users = {2046};
    for (u32 b = 2046; b >= 2000; b -= 2) pairs.push_back(b);
    for (u32 b = 1; b <= 45; ++b) users.push_back(b);
    const Case cases[] = {
        {"PairBelow", pairs, "Reserved block array too small, need:24 blocks on DUT2 \n", 2000, 1998},
        {"ReplacementBelow", users, "Reserved block array too small, need:46 blocks on DUT2 \n", 45, 1999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SchemeJob job;
        job.Build(kMarvell);
        job.PowerUp(BadArray(2048, {{}, c.bad}));
        EXPECT_EQ(LogWith(job, "Reserved"), std::vector<std::string>{c.line});
        EXPECT_EQ(Failures(job), std::vector<std::string>{"6 2 0 value 1"});
        EXPECT_EQ(job.Translate(c.logical)[1], c.phys);  // still a device block
    }
    // 46 user blocks without the RBA block fit.
    SchemeJob job;
    job.Build(kMarvell);
    users.erase(users.begin());
    users.push_back(46);
    job.PowerUp(BadArray(2048, {{}, users}));
    EXPECT_TRUE(Failures(job).empty());
    EXPECT_EQ(job.Translate(46)[1], 2000u);
}

TEST(MarvellEcc, Refusals) {
    SchemeGeometry small_spare;
    small_spare.spare_words = 63;
    SchemeJob job(small_spare);
    const sim::HostError e = ExpectHostError([&] { job.Build(kMarvell); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, "Spare area too small for the Marvell ECC of every sector");
    EXPECT_EQ(e.file, "..\\BBMgr_Datalight_v3_MVECC");
}

TEST(MarvellEcc, AMapBufferRefusedStops) {
    SchemeJob job;
    job.Build(kMarvell);
    job.host.FailAllocationsFrom(10);
    const sim::HostError e = ExpectHostError([&] { job.PowerUp(BadArray(2048, {})); });
    EXPECT_EQ(e.text, "Malloc is not successful.");
}

}  // namespace

namespace {

// 512-byte pages hold 120 entries; a socket whose map would need more gets no entry past them.
TEST(MarvellEcc, NoMapEntryPastWhatThePageHolds) {
    SchemeGeometry g;
    g.dev_blocks = g.img_blocks = 5120;  // R = 120
    g.pages_per_blk = 32;
    g.main_words = 512;
    g.spare_words = 64;
    SchemeJob job(g);
    job.Build(kMarvell);
    std::vector<u32> bad;
    for (u32 b = 1; b <= 119; ++b) bad.push_back(b);
    job.PowerUp(BadArray(5120, {{}, bad}));
    EXPECT_EQ(LogWith(job, "DUT2"), (std::vector<std::string>{"Reserved block array too small, need:119 blocks on DUT2 \n",
                                                              "Map table is too small for 119 blocks on DUT2 \n"}));
    const std::vector<u8> page = PageOf(job, 5000, 0).socket[1];
    ASSERT_EQ(page.size(), 576u);
    EXPECT_EQ(Bytes(page, 508, 4), (std::vector<u8>{0x76, 0x00, 0x00, 0x80}));  // entry 119: block 118
    EXPECT_EQ(Bytes(page, 512, 40), std::vector<u8>(40, 0xFF));                // the spare area follows
}

}  // namespace
