// "TI X-Loader and FFX3.0" (0x8d): two boot images skipping bad blocks in their regions, the
// FlashFX area above them with replacements from the top and its own BMP header.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "FlashFxTest.h"

using namespace ffxtest;

namespace {

const u32 kTi = 0x8d;

// The defaults' header: (D - F) - R' = 1839, 2048 x 64 words (low half 0), R' = 44.
const std::vector<u8> kTiHeader = {0xDB, 0xC0, 0x95, 0x77, 0x7A, 0x5C, 0xF7, 0x2C, 0x2F, 0x07, 0x00, 0x80, 0x00, 0x80,
                                   0x00, 0x00, 0x2F, 0x07, 0x00, 0x80, 0x00, 0x80, 0x00, 0x08, 0xFF, 0xFF, 0x2C, 0x00,
                                   0x2C, 0x00, 0xFF, 0xFF};

std::vector<u8> TiPage(int copy, const std::map<u32, u32>& entries) {
    std::vector<u8> p = BmpPage(copy, entries);
    std::copy(kTiHeader.begin(), kTiHeader.end(), p.begin());
    p[14] = p[15] = copy == 0 ? 0x00 : 0xFF;
    return p;
}

TEST(TiXLoader, DefaultLayoutWithoutBadBlocks) {
    SchemeJob job;  // R = 40, the part's bad-block maximum
    BadBlockMgr& s = job.Build(kTi);
    EXPECT_EQ(LogWith(job, " ptn, start"),
              (std::vector<std::string>{"1st ptn, start at blk #0, total #52 blks\n",
                                        "2nd ptn, start at blk #53, total #56 blks\n", "FFX ptn, start at blk #165\n"}));
    EXPECT_EQ(s.NumBlocksProgGet(), 2010u);
    EXPECT_EQ(s.NumBlocksReadGet(), 2008u);
    EXPECT_EQ(s.HasSpecialBBmark(), 0);
    for (u32 b : {52u, 109u, 164u}) EXPECT_FALSE(job.host.Selected(1, b)) << b;
    for (u32 b : {0u, 51u, 53u, 108u, 165u, 2008u, 2009u}) EXPECT_TRUE(job.host.Selected(1, b)) << b;
    job.PowerUp(BadArray(2048, {}));
    const std::vector<std::pair<u32, u32>> places = {{0, 0}, {51, 51}, {52, 0}, {53, 53}, {108, 108},
                                                     {109, 0}, {165, 165}, {2007, 2007}, {2008, 2046}, {2009, 2047}};
    for (auto [l, p] : places) EXPECT_EQ(job.Translate(l), Four(p, p, p, p)) << l;
    for (int copy = 0; copy < 2; ++copy)
        EXPECT_EQ(PageOf(job, 2008 + static_cast<u32>(copy), 0).socket[2], TiPage(copy, {{0, kBmp}, {1, kBmp}}));
}

TEST(TiXLoader, BootImagesSkipInsideTheirRegions) {
    struct Case {
        const char* name;
        std::vector<u32> bad;
        std::vector<std::pair<u32, u32>> places;
    };
    const Case cases[] = {
        {"Image1", {5}, {{4, 4}, {5, 6}, {51, 52}, {53, 53}}},
        {"PaddingThenImage2", {52, 53}, {{51, 51}, {53, 54}, {108, 109}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SchemeJob job;
        job.Build(kTi);
        job.PowerUp(BadArray(2048, {{}, c.bad}));
        EXPECT_TRUE(Failures(job).empty());
        for (auto [l, p] : c.places) EXPECT_EQ(job.Translate(l)[1], p) << l;
    }
}

TEST(TiXLoader, TooManyBadBlocksInAnImageFailTheSocket) {
    struct Case {
        std::vector<u32> bad;
        const char* line;
    };
    // Image 2 of 110 blocks leaves a padding of 2.
    for (const Case& c :
         {Case{{5, 20}, "There are too many bad blocks in Image 1 on the device need:1 blocks of padding on DUT3 \n"},
          Case{{60, 61, 62}, "There are too many bad blocks in Image 2 on the device need:2 blocks of padding on DUT3 \n"}}) {
        SCOPED_TRACE(c.line);
        SchemeJob job;
        job.host.SetValue("TI Partition: 2nd Image Code Size (blocks)", 110);
        job.Build(kTi);
        job.PowerUp(BadArray(2048, {{}, c.bad}));
        EXPECT_EQ(LogWith(job, "too many bad blocks in Image"), std::vector<std::string>{c.line});
        EXPECT_EQ(Failures(job), std::vector<std::string>{"6 2 0 value 1"});
    }
    // A stop answer ends the power-up before any map is built.
    SchemeJob job;
    job.Build(kTi);
    job.host.StopAtMisCompare(1);
    const sim::HostError e = ExpectHostError([&] { job.PowerUp(BadArray(2048, {{5, 20}})); });
    EXPECT_EQ(e.text, "unexpected number or position of bad blocks see eventlog");
}

TEST(TiXLoader, MapEdgeCases) {
    using Case = MapCase;
    const Case cases[] = {
        {"BadAtTheTop", {200, 2001, 2040, 2045, 2047},
         {{0, kBad}, {1, kBad}, {2, kBad}, {3, kBmp}, {4, kBmp}, {5, 0x00000023u}, {6, 0x8000072Cu}}, 2043,
         {{200, 2042}, {2001, 2041}}},
        {"RunBelowThePair", {165, 300, 2044, 2045},
         {{0, kBmp}, {1, kBmp}, {2, kBad}, {3, kBad}, {4, 0x80000000u}, {5, 0x80000087u}}, 2046, {{165, 2043}, {300, 2042}}},
        {"BootBlocksArePassedOver", {5, 400}, {{0, kBmp}, {1, kBmp}, {2, 0x800000EBu}}, 2046, {{5, 6}, {400, 2045}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SchemeJob job;
        job.Build(kTi);
        job.PowerUp(BadArray(2048, {c.bad}));
        EXPECT_TRUE(Failures(job).empty());
        EXPECT_EQ(PageOf(job, 2008, 0).socket[0], TiPage(0, c.entries));
        EXPECT_EQ(job.Translate(2008)[0], c.copy0);
        for (auto [from, to] : c.replaced) EXPECT_EQ(job.Translate(from)[0], to) << from;
    }
}

TEST(TiXLoader, APairBelowTheReservedAreaFailsTheSocket) {
    std::vector<u32> bad;
    for (u32 b = 2046; b >= 2008; b -= 2) bad.push_back(b);
    SchemeJob job;
    job.Build(kTi);
    job.PowerUp(BadArray(2048, {{}, {}, bad}));
    EXPECT_EQ(LogWith(job, "Reserved"), std::vector<std::string>{"Reserved block array too small, need:20 blocks on DUT3 \n"});
    EXPECT_EQ(Failures(job), std::vector<std::string>{"6 4 0 value 1"});
    EXPECT_EQ(job.Translate(2008)[2], 2006u);
}

// Image 1 starts after what the blocks below it used.
TEST(TiXLoader, Image1GoesOnAfterTheBlocksBelowIt) {
    SchemeJob job;
    job.host.SetValue("TI Parition: 1st Image Start Block", 10);
    job.host.SetValue("TI Partition: 1st Image Code Size (blocks)", 40);
    job.Build(kTi);
    job.PowerUp(BadArray(2048, {{3}}));
    EXPECT_EQ(job.Translate(9)[0], 10u);
    EXPECT_EQ(job.Translate(10)[0], 11u);
    EXPECT_EQ(job.Translate(49)[0], 50u);
    EXPECT_EQ(job.Translate(10)[1], 10u);
}

TEST(TiXLoader, Refusals) {
    struct Case {
        const char* name;
        std::map<std::string, u32> settings;
        const char* text;
    };
    const Case cases[] = {
        {"S1EqualsS2", {{"TI Parition: 1st Image Start Block", 53}}, "Image 1 followed by 2 then File System"},
        {"S2EqualsF", {{"TI Partition: 2nd Image Start Block", 165}}, "Image 1 followed by 2 then File System"},
        {"FPastTheDevice", {{"TI Partition: FS Image Start Block", 2049}}, "Image 1 followed by 2 then File System"},
        {"Code1TooLarge", {{"TI Partition: 1st Image Code Size (blocks)", 54}}, "Image code size exceeds its partition"},
        {"Code2TooLarge", {{"TI Partition: 2nd Image Code Size (blocks)", 113}}, "Image code size exceeds its partition"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SchemeJob job;
        for (const auto& [name, v] : c.settings) job.host.SetValue(name, v);
        const sim::HostError e = ExpectHostError([&] { job.Build(kTi); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, c.text);
        EXPECT_EQ(e.file, "..\\BBMgr_TI_XL_FFX3");
    }
}

}  // namespace
