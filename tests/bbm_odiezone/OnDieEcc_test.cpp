// "MPF IECC" (0x101) and "Skip with mixed ECC" (0x103): the on-die ECC zone each answers per
// block, and how each places, checks and reports its partitions.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "OdieZone.h"
#include "bbm/partition/BBMgr_MPF_IECC.h"
#include "support/SimEnv.h"

using namespace odz;
using parttest::BadArray;
using parttest::Deselected;
using parttest::Join;
using parttest::MarkEntries;
using parttest::Range;
using testsupport::ExpectHostError;

namespace {

// The first partition has 100 blocks for a length of 90, so ten spare blocks; the shortage tests
// below count on this number. Both together cover the whole device.
const std::vector<Part> kTwo = {{0, 99, 90}, {100, 2047, 1900}};

// The cast is unchecked: use it only on a job built with kIecc.
BBMgr_MPF_IECC& Iecc(SchemeJob& job) { return static_cast<BBMgr_MPF_IECC&>(job.Scheme()); }

// ---- the zone: the DUT mask of on-die ECC per block

struct ZoneCase {
    const char* name;
    u32 id;
    // Left empty, the setting is not written at all, which tests the scheme's default.
    std::optional<u32> ecc_start;  // "Internal ECC Starting Block #"
    std::vector<Part> parts;
    // Bit n of the mask stands for DUT n, so 15 means on-die ECC on all four sockets and 0 on
    // none.
    std::vector<std::pair<int, u16>> answers;  // block, mask
};

class EccZone : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(EccZone, AnswersTheMaskOfEachBlock) {
    const ZoneCase& c = GetParam();
    SchemeJob job;
    SetParts(job, c.id, c.parts);
    if (c.ecc_start) job.host.SetValue("Internal ECC Starting Block #", *c.ecc_start);
    job.Build(c.id);
    // An all-zero array has no bad block on any socket, so the answers depend on the zone alone.
    job.PowerUp(std::vector<u8>(2048, 0));
    for (auto [blk, mask] : c.answers) EXPECT_EQ(job.Scheme().QueryExpOnChipECCState(blk), mask) << blk;
}

// The start block itself belongs to the zone: with 100, block 99 answers 0 and block 100 answers
// 15. A start of 2048 lies behind the last block, so nothing is in the zone. The mixed scheme
// takes the start of partition 2 instead of the setting: block 100 answers 15 although the setting
// says 1234. Without a partition 2 it has no zone.
INSTANTIATE_TEST_SUITE_P(
    Zones, EccZone,
    ::testing::Values(ZoneCase{"IeccOnEverywhereByDefault", kIecc, std::nullopt, kTwo, {{0, 15}, {99, 15}, {2047, 15}}},
                      ZoneCase{"IeccFromTheStartBlock", kIecc, 100, kTwo, {{0, 0}, {99, 0}, {100, 15}, {2047, 15}}},
                      ZoneCase{"IeccStartAtTheDeviceSizeOffEverywhere", kIecc, 2048, kTwo, {{0, 0}, {2047, 0}}},
                      ZoneCase{"MixedFromPartitionTwo", kMixed, 1234, kTwo, {{0, 0}, {99, 0}, {100, 15}, {2047, 15}}},
                      ZoneCase{"MixedWithoutPartitionTwoOffEverywhere", kMixed, std::nullopt, {{0, 2047, 2000}},
                               {{0, 0}, {1000, 0}, {2047, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Blocks of the zone are verified on their main area only: a spare area the part rewrote
// there passes, one outside the zone does not.
TEST(MPF_IECC, VerifiesTheSpareAreaOnlyOutsideTheZone) {
    SchemeGeometry g;
    g.img_blocks = 4;
    SchemeJob job(g);
    // The zone starts where partition 2 does, so image blocks 0 and 1 lie outside it and blocks 2
    // and 3 inside.
    SetParts(job, kIecc, {{0, 1, 2}, {2, 2047, 2}});
    job.host.SetValue("Internal ECC Starting Block #", 2);
    job.Build(kIecc);
    job.PowerUp(std::vector<u8>(2048, 0));
    ASSERT_EQ(job.Program(), 0);
    // The same change is made to one block on each side of the border, so any difference in the
    // result comes from the zone.
    for (u32 b : {1u, 3u}) {
        std::vector<u8> page = job.Device(2).Page(b, 0);
        // The main area fills bytes 0 to 2047; everything from 2048 on is spare area and is
        // overwritten with zeros.
        std::fill(page.begin() + 2048, page.end(), 0);  // the part's own parity bytes
        job.Device(2).Program(b, 0, page.data(), g.PageBytes());
    }
    auto m = job.Verify();
    // Only block 1 is reported. Block 3 carries the same change but is inside the zone. The byte
    // index confirms that the mismatch lies in the spare area.
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].dut, 2);
    EXPECT_EQ(m[0].blk, 1u);
    EXPECT_GE(m[0].byte_index, 2048u);
}

// ---- MPF IECC: settings, checks, selection

TEST(MPF_IECC, ReadsItsOwnSettingsAndPostsTheBuildLineBeforeTheBase) {
    SchemeJob job;
    SetParts(job, kIecc, kTwo);
    job.host.SetValue("Internal ECC Starting Block #", 100);
    job.host.SetValue("Debug Messages in Eventlog", 0);
    job.Build(kIecc);
    std::vector<std::string> reads;
    // The recorded reads keep their order, which lets the test check what is read directly before
    // and after the start block setting.
    for (const auto& c : job.host.CallsOf("SFValueGet")) reads.push_back(c.text);
    auto at = std::find(reads.begin(), reads.end(), "Internal ECC Starting Block #");
    // The comparison takes one element before and one after the match, so both neighbours must
    // exist.
    ASSERT_TRUE(at != reads.begin() && at + 2 <= reads.end());
    EXPECT_EQ(std::vector<std::string>(at - 1, at + 2),
              (std::vector<std::string>{"Debug Messages in Eventlog", "Internal ECC Starting Block #",
                                        "Required good block area: Start block"}));
    const auto line = LogFrom(job, "BBMgr_MPF_IECC was built on ");
    ASSERT_FALSE(line.empty());
    const std::string tail = "  Int. ECC Block# :100 dbg:0";
    // The length is checked first because the subtraction below is unsigned and would wrap around
    // on a shorter line.
    ASSERT_GT(line[0].size(), tail.size());
    EXPECT_EQ(line[0].substr(line[0].size() - tail.size()), tail) << line[0];
}

// Every table here must be refused during Build, before any scan.
struct BadTable {
    const char* name;
    std::vector<Part> parts;
    const char* text;
};

class IeccRefuses : public ::testing::TestWithParam<BadTable> {};

TEST_P(IeccRefuses, TheTable) {
    SchemeJob job;
    SetParts(job, kIecc, GetParam().parts);
    auto e = ExpectHostError([&] { job.Build(kIecc); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, GetParam().text);
    EXPECT_EQ(e.file, "..\\BBMgr_MPF_IECC");
}

// Each table breaks one rule: an end of 2049 on 2048 blocks, a start of 300 above an end of 200, a
// length of 101 in 100 blocks, and block 99 in two partitions. A used partition behind an unused
// one is refused too, with the same text as an overlap.
INSTANTIATE_TEST_SUITE_P(
    Checks, IeccRefuses,
    ::testing::Values(BadTable{"EndBeyondTheDevice", {{0, 99, 90}, {100, 2049, 100}}, "Partition End Address exceeds device size."},
                      BadTable{"StartAboveEnd", {{0, 99, 90}, {300, 200, 10}}, "Partition Start address exceeds end address."},
                      BadTable{"LengthAboveSize", {{0, 99, 101}}, "Partition length exceeds partition size."},
                      BadTable{"Overlap", {{0, 99, 90}, {99, 199, 90}}, "Partition overlap."},
                      BadTable{"FirstUnused", {{kNo, kNo, kNo}, {100, 199, 90}}, "Partition overlap."},
                      BadTable{"GapAmongThem", {{0, 99, 90}, {kNo, kNo, kNo}, {200, 299, 90}}, "Partition overlap."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MPF_IECC, AnEndEqualToTheDevicePassesInitializeAndStopsTheScan) {
    SchemeJob job;
    // The last block is 2047, so an end of 2048 is one too many. Build lets it through, unlike
    // 2049, and the scan in PowerUp stops on it with a different error code.
    SetParts(job, kIecc, {{0, 99, 90}, {100, 2048, 100}});
    job.Build(kIecc);
    auto e = ExpectHostError([&] { job.PowerUp(std::vector<u8>(2048, 0)); });
    EXPECT_EQ(e.code, 32u);
    EXPECT_EQ(e.text, "assert failed: endPart<m_dev_blocks");
    EXPECT_EQ(e.file, "..\\BBMgr_MPF_IECC");
}

// Blocks outside the partitions keep their own number but get no data; the translation
// refuses blocks past the device.
TEST(MPF_IECC, OutsideThePartitionsBlocksMapToThemselvesAndAreDeselected) {
    SchemeJob job;
    SetParts(job, kIecc, {{10, 99, 90}, {100, 1999, 1800}});
    job.Build(kIecc);
    // The second partition has a length of 1800 from block 100, so its data ends at 1899. Blocks
    // 1900 to 1999 are its reserve and 2000 to 2047 lie in no partition; both groups are
    // deselected, as are 0 to 9. This is already settled after Build, before the scan.
    EXPECT_EQ(Deselected(job.host, 2048), Join(Range(0, 9), Range(1900, 2047)));
    job.PowerUp(BadArray(2048, {{20}}));
    EXPECT_EQ(job.Translate(5), All(5));
    EXPECT_EQ(job.Translate(2047), All(2047));
    // The first partition has no spare block, yet the bad block 20 on DUT 0 is still passed by and
    // 21 is returned.
    EXPECT_EQ(job.Translate(20), On(0, 21, 20));
    u32 phys[4] = {};
    // 2048 is the first number past the device. 2047 above is outside the partitions too, but
    // still translates to itself.
    auto e = ExpectHostError([&] { job.Scheme().BlockNumTranslate(2048, phys); });
    EXPECT_EQ(e.code, 552u);
    EXPECT_EQ(e.text, "Wrong Block # Passed In");
}

// Ten spare blocks in partition 1: ten bad blocks fit, eleven fail the socket.
TEST(MPF_IECC, OneBadBlockMoreThanTheSpareBlocksFailsTheSocket) {
    // Range(1, bad) holds exactly that many blocks, all in the first partition.
    for (u32 bad : {10u, 11u}) {
        SchemeJob job;
        SetParts(job, kIecc, kTwo);
        job.Build(kIecc);
        job.PowerUp(BadArray(2048, {{}, Range(1, bad)}));
        const auto lines = LogWith(job, "Not enough");
        const auto fails = job.host.CallsOf("MisCompare");
        if (bad == 10) {
            EXPECT_TRUE(lines.empty());
            EXPECT_TRUE(fails.empty());
        } else {
            // The message says DUT3 for DUT 1, because it prints 4 minus the index. MisCompare
            // gets the mask 1 << 1 = 2.
            EXPECT_EQ(lines, std::vector<std::string>{"Not enough blocks in partition 0 on DUT3 \n"});
            ASSERT_EQ(fails.size(), 1u);
            EXPECT_EQ(fails[0].b, 2u);
        }
    }
}

// Per active socket from DUT 3 down the partition table, then each socket's moved bad blocks.
TEST(MPF_IECC, PostsThePartitionTablesAndTheMappedBadBlocksAfterEachScan) {
    SchemeJob job;
    SetParts(job, kIecc, kTwo);
    job.Build(kIecc);
    // The mask 0x7 selects DUT 0 to 2. It has to be set before PowerUp, as the scan posts the
    // tables for the active sockets.
    job.SetActiveDuts(0x7);  // DUT 3 sits out
    job.PowerUp(BadArray(2048, {{}, {5, 150}}));
    // Sockets are printed as 4 minus the DUT index, so DUT 2, 1 and 0 appear as 2, 3 and 4. DUT 1
    // has one bad block in each partition, which gives the two counts of 1 for socket 3. The
    // comparison runs to the end of the log, so any extra line fails it.
    const std::vector<std::string> want = {
        "Skt P StartB EndB Size BB",      "  2 0    0   99   90    0", "  2 1  100 2047 1900    0",
        "Skt P StartB EndB Size BB",      "  3 0    0   99   90    1", "  3 1  100 2047 1900    1",
        "Skt P StartB EndB Size BB",      "  4 0    0   99   90    0", "  4 1  100 2047 1900    0",
        "SKT:3, Blocks mapped 5 --> 6",   "SKT:3, Blocks mapped 150 --> 151"};
    EXPECT_EQ(LogFrom(job, "Skt P StartB"), want);
}

// ---- MPF IECC: the scan

TEST(MPF_IECC, OffersTheLastFourBlocksAsTablePagesButTheScanFallsBackToTheMarks) {
    SchemeJob job;
    SetParts(job, kIecc, kTwo);
    job.host.SetValue("bad block detection", 2);
    job.Build(kIecc);
    EXPECT_EQ(job.MarkStyle(), BadBlockMgr::BBMARK_TABLE);
    // Table page i is page 0 of block 2044 + i, up to the last block 2047. The starting values of
    // -1 show that both outputs are really written.
    for (int i = 0; i < 4; ++i) {
        int blk = -1, page = -1;
        EXPECT_EQ(job.Scheme().BB_TableQueryPage(i, blk, page), 1);
        EXPECT_EQ(blk, 2044 + i);
        EXPECT_EQ(page, 0);
    }
    int blk = 0, page = 0;
    // A return of 0 for index 4 ends the list of table pages.
    EXPECT_EQ(job.Scheme().BB_TableQueryPage(4, blk, page), 0);
    // No table is placed on the device, so the bad block 7 can only be found through the marks.
    // The translation to 8 on DUT 0 proves that the fallback did its work, and the log names it
    // once.
    job.PowerUp(BadArray(2048, {{7}}));
    EXPECT_EQ(job.Translate(7), On(0, 8, 7));
    EXPECT_EQ(LogWith(job, "Use BBMARK_DEFAULT BB mark style As error met\n").size(), 1u);
}

TEST(MPF_IECC, WithBadBlockDetectionOneTheScanFailsLoudly) {
    SchemeJob job;
    SetParts(job, kIecc, kTwo);
    // The value 1 rules out the fallback that the value 2 allows: the scan raises an error instead
    // of going on with the marks. The line searched for is also the tail of the fallback message,
    // so the error is what tells the two apart.
    job.host.SetValue("bad block detection", 1);
    job.Build(kIecc);
    auto e = ExpectHostError([&] { job.PowerUp(std::vector<u8>(2048, 0)); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(LogWith(job, "BB mark style As error met\n").size(), 1u);
}

// ---- MPF IECC: the 64-entry mark array

struct MarkCase {
    const char* name;
    u32 main_words, spare_words;
    u8 bus_bits;
    // The three mark settings in the order in which the test writes them: "Special BB Mark Valid",
    // "Bad Block Marker Offset" and "Bad Block Mark Masks".
    u32 valid, offset, masks;
    std::vector<std::pair<u32, u16>> entries;
};

class IeccMarks : public ::testing::TestWithParam<MarkCase> {};

TEST_P(IeccMarks, TheEntries) {
    const MarkCase& c = GetParam();
    SchemeGeometry g;
    g.main_words = c.main_words;
    g.spare_words = c.spare_words;
    g.bus_bits = c.bus_bits;
    SchemeJob job(g);
    SetParts(job, kIecc, kTwo);
    job.host.SetValue("Special BB Mark Valid", c.valid);
    job.host.SetValue("Bad Block Marker Offset", c.offset);
    job.host.SetValue("Bad Block Mark Masks", c.masks);
    job.Build(kIecc);
    EXPECT_EQ(job.Scheme().HasSpecialBBmark(), 1);
    // The array is read up to its full 64 entries, so a stray mark anywhere in it would fail the
    // comparison.
    EXPECT_EQ(MarkEntries(job.Scheme().GetSpecialBBmark(), 64), c.entries);
    EXPECT_EQ(Iecc(job).m_special_entries, 64u);
}

// With 8 bits a 512-byte page is marked at entry 5 only, a larger one at entry 0. With 16 bits the
// small page, 256 words or 512 bytes, has both. A valid special mark is added to these and does
// not replace them. In the 16-bit cases the mask setting changes the value of every mark, 5 for
// masks 2 and 3 for masks 1, but not the end code 15 at entry 63.
INSTANTIATE_TEST_SUITE_P(
    Arrays, IeccMarks,
    ::testing::Values(MarkCase{"X8LargePage", 2048, 224, 8, 0, 0, 0, {{0, 3}, {63, 15}}},
                      MarkCase{"X8SmallPageAtByteFiveOnly", 512, 16, 8, 0, 0, 0, {{5, 3}, {63, 15}}},
                      MarkCase{"X8SpecialMark", 2048, 224, 8, 1, 2, 0, {{0, 3}, {2, 3}, {63, 15}}},
                      MarkCase{"X8LastFreeEntry", 2048, 224, 8, 1, 62, 0, {{0, 3}, {62, 3}, {63, 15}}},
                      MarkCase{"X16SmallPageMasksTwo", 256, 8, 16, 1, 3, 2, {{0, 5}, {3, 5}, {5, 5}, {63, 15}}},
                      MarkCase{"X16LargePageMasksOne", 2048, 112, 16, 1, 3, 1, {{0, 3}, {3, 3}, {63, 15}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The end code holds entry 63: an offset there or beyond is refused instead of overrunning it.
TEST(MPF_IECC, RefusesAMarkOffsetWithoutRoomInTheArray) {
    // 63 is the first offset refused; 62 is accepted in the X8LastFreeEntry case above.
    for (u32 offset : {63u, 64u, 1000u}) {
        SchemeJob job;
        SetParts(job, kIecc, kTwo);
        job.host.SetValue("Special BB Mark Valid", 1);
        job.host.SetValue("Bad Block Marker Offset", offset);
        auto e = ExpectHostError([&] { job.Build(kIecc); });
        EXPECT_EQ(e.code, 553u) << offset;
        EXPECT_EQ(e.text, "Bad Block Marker Offset exceeds the special mark array.");
    }
}

TEST(MPF_IECC, RefusesABusNeitherEightNorSixteenBitsWide) {
    SchemeGeometry g;
    g.bus_bits = 32;
    SchemeJob job(g);
    // The partition table is valid, so the bus width alone causes the error. The text is spelled
    // differently from the one the Nexol and Marvell schemes give.
    SetParts(job, kIecc, kTwo);
    auto e = ExpectHostError([&] { job.Build(kIecc); });
    EXPECT_EQ(e.text, "device data width specified nither 16 nor 8!?");
}

// ---- Skip with mixed ECC

// No marks, no page-size or width tests: a 1024-byte page on a 32-bit bus is accepted.
TEST(Skip_MixedECC, OffersNoMarksAndTestsNoPageSizeOrWidth) {
    SchemeGeometry g;
    g.main_words = 256;
    g.spare_words = 8;
    g.bus_bits = 32;
    SchemeJob job(g);
    SetParts(job, kMixed, kTwo);
    // Even a mark declared valid is ignored: the scheme reports no special marks and returns a
    // null array, so callers must ask HasSpecialBBmark first.
    job.host.SetValue("Special BB Mark Valid", 1);
    job.Build(kMixed);
    EXPECT_EQ(job.Scheme().HasSpecialBBmark(), 0);
    EXPECT_EQ(job.Scheme().GetSpecialBBmark(), nullptr);
}

TEST(Skip_MixedECC, PlacesAsTheSixteenPartitionSchemeWithOneBufferForAllSockets) {
    SchemeGeometry g;
    g.img_blocks = 12;
    SchemeJob job(g);
    // The lengths 6 and 2 cover logical blocks 0 to 5 and 10 to 11; image block 11 is thus the
    // last block of the second partition's data.
    SetParts(job, kMixed, {{0, 9, 6}, {10, 1999, 2}});
    job.Build(kMixed);
    job.PowerUp(BadArray(2048, {{}, {}, {2}}));
    EXPECT_EQ(job.Translate(2), On(2, 3, 2));
    // A block in no partition has no physical number here, whereas MPF IECC maps it to itself.
    EXPECT_EQ(job.Translate(2000), All(kNo));  // in no partition
    ASSERT_EQ(job.Program(), 0);
    // DUT 2 passes by its bad block 2, so image block 2 is found in block 3. The second partition
    // is not shifted by this, because each partition counts its own bad blocks.
    EXPECT_EQ(job.Device(2).Page(3, 0), job.ImagePage(2, 0));
    EXPECT_EQ(job.Device(0).Page(11, 63), job.ImagePage(11, 63));
    EXPECT_TRUE(job.Verify().empty());
}

TEST(Skip_MixedECC, TheShortageLineNamesTheSocket) {
    SchemeJob job;
    SetParts(job, kMixed, kTwo);
    job.Build(kMixed);
    // Eleven bad blocks against ten spare ones fail DUT 0, printed as SKT 4. MPF IECC writes DUT
    // in this place but numbers the sockets in the same way.
    job.PowerUp(BadArray(2048, {Range(1, 11)}));
    EXPECT_EQ(LogWith(job, "Not enough"), std::vector<std::string>{"Not enough blocks in partition 0 on SKT 4 \n"});
}

}  // namespace
