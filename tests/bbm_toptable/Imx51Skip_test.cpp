// "Skip_iMX51_2Kpage" (0xc5): byte-addressed partitions, the skip placement, the two table
// pages with their BCH code on the socket's top good blocks, and what it refuses.
#include <gtest/gtest.h>

#include <functional>

#include "TopTableTest.h"
#include "bbm/codes/BootAreaCodes.h"

using namespace toptable;
using parttest::SelectionCalls;
using testsupport::ExpectHostError;

namespace {

const u32 kBlockBytes = 4 * 2048;  // main-area bytes of a block of Small()
const std::vector<u8> kMirrorHead = {0x31, 0x74, 0x62, 0x42, 0x01, 0xFF, 0xFF, 0xFF};
const std::vector<u8> kMainHead = {0x42, 0x62, 0x74, 0x30, 0x01, 0xFF, 0xFF, 0xFF};

// "SMP Partition Number" and the partitions' byte addresses.
void Smp(SchemeJob& job, const std::vector<Part>& parts) {
    job.host.SetValue("SMP Partition Number", static_cast<u32>(parts.size()));
    if (!parts.empty()) parttest::SetPartitions(job.host, parts, static_cast<u32>(parts.size()), 1, "SMP Partition");
}

// Blocks first .. first + blocks - 1 hold data.
Part Blocks(u32 first, u32 last, u32 blocks) {
    return {first * kBlockBytes, (last + 1) * kBlockBytes - 1, blocks * kBlockBytes};
}

// A table page: the bitmap bytes given, the head, the code of bytes 0..519 at 520.
std::vector<u8> TablePage(const SchemeGeometry& g, bool main, const std::map<u32, u8>& bitmap) {
    std::vector<u8> p = Page(g, {{512, main ? kMainHead : kMirrorHead}});
    for (auto [at, v] : bitmap) p[at] = v;
    ECC_Skip_iMX51_8BYTE(p.data(), p.data() + 520);
    return p;
}

TEST(Imx51Skip, AllGoodTablePagesCarryThePartsCodesOnBothSpareSizes) {
    OnBothSpareSizes(
        [](u32 spare) { return Small(spare); },
        [](SchemeJob& job) {
            Smp(job, {});
            job.Build(kImx51);
        },
        BadArray(64, {}), [](SchemeJob& job, const SchemeGeometry& g) {
            const HandedPage mirror = PageOf(job, 62, 0), main = PageOf(job, 63, 0);
            EXPECT_EQ(mirror.mode, BadBlockMgr::DATA_MODE_SET);
            const std::vector<u8> want_mirror =
                Page(g, {{512, kMirrorHead}, {520, {0x25, 0x50, 0x13, 0xAD, 0x3D, 0x2D, 0xFF, 0x4F}}});
            const std::vector<u8> want_main =
                Page(g, {{512, kMainHead}, {520, {0x53, 0x63, 0xF5, 0x8A, 0xC1, 0x18, 0xFF, 0x8F}}});
            for (int s = 0; s < 4; ++s) {
                EXPECT_EQ(mirror.socket[s], want_mirror) << s;
                EXPECT_EQ(main.socket[s], want_main) << s;
            }
            // Other pages of the table blocks are image pages.
            const HandedPage other = PageOf(job, 63, 1);
            EXPECT_EQ(other.mode, BadBlockMgr::DATA_MODE_GANG);
            EXPECT_EQ(other.socket[0], other.image);
        });
}

// DUT 0: blocks 4-7; DUT 1: 63; DUT 2: 62; DUT 3: 9, 61 and 63. Main on the highest good
// block, the mirror on the next good one below.
TEST(Imx51Skip, FourSocketsGetTheirOwnTablesOnTheirTopGoodBlocks) {
    OnBothSpareSizes(
        [](u32 spare) { return Small(spare); },
        [](SchemeJob& job) {
            Smp(job, {Blocks(0, 31, 20)});
            job.Build(kImx51);
        },
        BadArray(64, {{4, 5, 6, 7}, {63}, {62}, {9, 61, 63}}), [](SchemeJob& job, const SchemeGeometry& g) {
            EXPECT_EQ(job.Translate(63), (std::vector<u32>{63, 62, 63, 62}));
            EXPECT_EQ(job.Translate(62), (std::vector<u32>{62, 61, 61, 60}));
            EXPECT_EQ(job.Translate(4), (std::vector<u32>{8, 4, 4, 4}));
            EXPECT_EQ(job.Translate(9), (std::vector<u32>{13, 9, 9, 10}));
            EXPECT_EQ(job.Program(), 0);
            const std::map<u32, u8> bitmaps[4] = {{{1, 0x00}}, {{15, 0x3F}}, {{15, 0xCF}}, {{2, 0xF3}, {15, 0x33}}};
            const u32 main_blk[4] = {63, 62, 63, 62}, mirror_blk[4] = {62, 61, 61, 60};
            for (int s = 0; s < 4; ++s) {
                EXPECT_EQ(job.Device(s).Page(main_blk[s], 0), TablePage(g, true, bitmaps[s])) << s;
                EXPECT_EQ(job.Device(s).Page(mirror_blk[s], 0), TablePage(g, false, bitmaps[s])) << s;
                EXPECT_EQ(job.Device(s).Page(main_blk[s], 2), job.ImagePage(63, 2)) << s;
            }
            EXPECT_EQ(job.Device(0).Page(8, 0), job.ImagePage(4, 0));
            EXPECT_TRUE(job.Verify().empty());
            EXPECT_TRUE(Failures(job).empty());
        });
}

TEST(Imx51Skip, BlocksFourToSevenBadOnSocketZeroClearByteOneOfItsTablesOnly) {
    const SchemeGeometry g = Small();
    SchemeJob job(g);
    Smp(job, {});
    job.Build(kImx51);
    job.PowerUp(BadArray(64, {{4, 5, 6, 7}}));
    for (u32 blk : {62u, 63u}) {
        const HandedPage p = PageOf(job, blk, 0);
        EXPECT_EQ(p.socket[0][1], 0x00);
        for (int s = 1; s < 4; ++s) EXPECT_EQ(p.socket[s][1], 0xFF) << s;
    }
}

TEST(Imx51Skip, ASecondScanRebuildsTheTablesFromScratch) {
    const SchemeGeometry g = Small();
    SchemeJob job(g);
    Smp(job, {});
    job.Build(kImx51);
    job.PowerUp(BadArray(64, {{4, 5, 6, 7}, {63}}));
    job.PowerUp(BadArray(64, {{}, {}, {9}}));
    EXPECT_EQ(PageOf(job, 63, 0).socket[0], TablePage(g, true, {}));
    EXPECT_EQ(PageOf(job, 63, 0).socket[2], TablePage(g, true, {{2, 0xF3}}));
    EXPECT_EQ(job.Translate(63), (std::vector<u32>{63, 63, 63, 63}));
}

// The Part's case: Start byte 0, End the last main byte of block 31, Length one and a half
// blocks. Then from block 32 on nothing but the two table blocks.
TEST(Imx51Skip, ByteAddressedPartitionSelectsItsDataBlocksAndTheTableBlocks) {
    SchemeJob job(Small());
    Smp(job, {{0, 32 * kBlockBytes - 1, kBlockBytes + kBlockBytes / 2}});
    job.host.ClearCalls();
    job.Build(kImx51);
    std::vector<std::string> want = {"+0", "+1"};
    for (u32 b = 2; b < 62; ++b) want.push_back("-" + std::to_string(b));
    for (const char* c : {"+62", "+63", "A"}) want.push_back(c);
    EXPECT_EQ(SelectionCalls(job.host), want);
    job.PowerUp(BadArray(64, {}));
    EXPECT_EQ(job.Program(), 0);
    EXPECT_EQ(job.Device(0).WrittenBlocks(), (std::vector<u32>{0, 1, 62, 63}));
}

TEST(Imx51Skip, WithoutPartitionsOnlyTheTableBlocksAreSelected) {
    SchemeJob job(Small());
    Smp(job, {});
    job.host.ClearCalls();
    job.Build(kImx51);
    std::vector<std::string> want;
    for (u32 b = 0; b < 62; ++b) want.push_back("-" + std::to_string(b));
    for (const char* c : {"+62", "+63", "A"}) want.push_back(c);
    EXPECT_EQ(SelectionCalls(job.host), want);
}

TEST(Imx51Skip, BadBlockMarkerOffsetBecomesTheMarkOffsetAndNothingIsReadBack) {
    {
        SchemeJob job(Small());
        Smp(job, {});
        job.host.SetValue("Bad Block Marker Offset", 5);
        job.host.SetValue("bad block detection", 2);
        job.Build(kImx51);
        EXPECT_EQ(job.Scheme().GetBadBlockMarkOffset(), 5u);
        EXPECT_EQ(job.MarkStyle(), 0);
    }
    SchemeJob job(Small());
    Smp(job, {});
    job.Build(kImx51);
    EXPECT_EQ(job.Scheme().GetBadBlockMarkOffset(), 0u);
}

// Seven bad blocks below the tables of DUT 2 push image block 55 (the last of 56) onto
// its mirror block 62; six leave it on 61.
TEST(Imx51Skip, ASocketWhoseImageReachesATableBlockFails) {
    ExpectFailedSockets(
        Small(),
        [](SchemeJob& job) {
            Smp(job, {Blocks(0, 55, 56)});
            job.Build(kImx51);
        },
        BadArray(64, {{1, 2, 3, 4, 5, 6}, {}, {1, 2, 3, 4, 5, 6, 7}}), "falls on",
        {"Image block 55 falls on BB-table block 62 on SKT 2 \n"}, {"6 4 0 value 1"},
        [](SchemeJob& job) { EXPECT_EQ(job.Translate(55), (std::vector<u32>{61, 55, 62, 55})); });
}

TEST(Imx51Skip, ADeselectedBlockOnATableBlockIsNoClash) {
    SchemeJob job(Small());
    Smp(job, {Blocks(0, 55, 40)});
    job.Build(kImx51);
    job.host.ClearCalls();
    job.PowerUp(BadArray(64, {{}, {}, {1, 2, 3, 4, 5, 6, 7}}));
    EXPECT_TRUE(Failures(job).empty());
}

struct Refusal {
    std::string name;
    std::function<void(SchemeJob&)> settings;
    const char* text;
};

class Imx51Refuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(Imx51Refuses, AtInitialize) {
    SchemeJob job(Small());
    GetParam().settings(job);
    auto e = ExpectHostError([&] { job.Build(kImx51); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, GetParam().text);
    EXPECT_EQ(e.file, "..\\BBMgr_Skip_iMX51_2Kpage");
}

const u32 B = kBlockBytes;

INSTANTIATE_TEST_SUITE_P(
    Cases, Imx51Refuses,
    ::testing::Values(
        Refusal{"SeventeenPartitions",
                [](SchemeJob& j) {
                    Smp(j, {});
                    j.host.SetValue("SMP Partition Number", 17);
                },
                "SMP Partition Number exceeds 16."},
        Refusal{"EndAtTheDeviceEnd", [](SchemeJob& j) { Smp(j, {{0, 65 * B - 1, B}}); },
                "Partition End Address exceeds device size."},
        Refusal{"EndOneBlockPastTheDevice", [](SchemeJob& j) { Smp(j, {{0, 66 * B - 1, B}}); },
                "Partition End Address exceeds device size."},
        Refusal{"EndAllOnes", [](SchemeJob& j) { Smp(j, {{0, 0xFFFFFFFFu, B}}); },
                "Partition End Address is invalid value."},
        Refusal{"EndBelowTheFirstBlocksLastByte", [](SchemeJob& j) { Smp(j, {{0, B - 2, B}}); },
                "Partition End Address is invalid value."},
        Refusal{"DataPastTheSkipRoom", [](SchemeJob& j) { Smp(j, {{50 * B, 60 * B - 1, 6 * B + 1}}); },
                "Partition Length is invalid value."},
        Refusal{"Descending", [](SchemeJob& j) { Smp(j, {{20 * B, 30 * B - 1, B}, {0, 10 * B - 1, B}}); },
                "Partition overlap."},
        Refusal{"Overlapping", [](SchemeJob& j) { Smp(j, {{0, 10 * B - 1, B}, {9 * B, 20 * B - 1, B}}); },
                "Partition overlap."},
        Refusal{"MissingEnd",
                [](SchemeJob& j) {
                    Smp(j, {{0, 10 * B - 1, B}});
                    j.host.SetValue("SMP Partition 2 Start", 0);
                    j.host.SetValue("SMP Partition Number", 2);
                },
                "Missing parameter: SMP Partition 2 End"}),
    [](const ::testing::TestParamInfo<Refusal>& i) { return i.param.name; });

TEST(Imx51Skip, TheLastBlockOfTheRoomAndEndAtTheLastBlockPass) {
    SchemeJob job(Small());
    Smp(job, {{50 * B, 64 * B - 1, 6 * B}});
    job.Build(kImx51);
    job.PowerUp(BadArray(64, {}));
    EXPECT_TRUE(Failures(job).empty());
}

TEST(Imx51Skip, RefusesDevicesItsBitmapCannotHold) {
    SchemeJob job(Small(64, 2052));
    Smp(job, {});
    auto e = ExpectHostError([&] { job.Build(kImx51); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, "BB table holds at most 2048 blocks.");
}

TEST(Imx51Skip, OtherMainAreasRaise40WithoutText) {
    SchemeGeometry g = Small();
    g.main_words = 4096;
    g.spare_words = 224;
    SchemeJob job(g);
    Smp(job, {});
    auto e = ExpectHostError([&] { job.Build(kImx51); });
    EXPECT_EQ(e.code, 40u);
    EXPECT_FALSE(e.has_text);
}

TEST(Imx51Skip, RefusedHostMemoryStops) {
    for (long n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        SchemeJob job(Small());
        Smp(job, {});
        job.host.FailAllocationsFrom(n);
        auto e = ExpectHostError([&] { job.Build(kImx51); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, "Malloc is not successful.");
        EXPECT_EQ(e.file, "..\\BBMgr_Skip_iMX51_2Kpage");
    }
}

}  // namespace
