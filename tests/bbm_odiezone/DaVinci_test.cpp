// "MPF - Davinci" (0x11c): the boot partitions keep their blocks in place and leave a bad
// block out on the socket where it is bad; later partitions skip bad blocks.
#include <gtest/gtest.h>

#include <optional>

#include "OdieZone.h"
#include "support/SimEnv.h"

using namespace odz;
using parttest::BadArray;
using parttest::Range;
using testsupport::ExpectHostError;

namespace {

// Boot loader in 0..9 and 10..49, the rest from 50 on.
const std::vector<Part> kBoot = {{0, 9, 10}, {10, 49, 40}, {50, 2047, 1990}};

// Four pages per block keep the images small. imgBlocks sets how far Program and Verify reach:
// Small(64) ends at block 63, just past the bad block 60 of partition 3.
SchemeGeometry Small(u32 imgBlocks) {
    SchemeGeometry g;
    g.pages_per_blk = 4;
    g.img_blocks = imgBlocks;
    return g;
}

// Bad: block 3 (partition 1) on DUT 1, block 20 (partition 2) on DUT 2, block 60
// (partition 3) on DUT 0.
const std::vector<std::vector<u32>> kBad = {{60}, {3}, {20}};

// The parameter is the value of "Kernel Block #"; an empty optional leaves the setting out
// altogether.
class KernelBlock : public ::testing::TestWithParam<std::optional<u32>> {};

// Wherever "Kernel Block #" lies, a socket gets no data exactly for the pages whose block
// is bad on it: the boot partitions' bad blocks stay in place, partition 3's are passed by.
TEST_P(KernelBlock, LeavesOutASocketExactlyWhereItsBlockIsBad) {
    SchemeJob job(Small(64));
    SetParts(job, kDaVinci, kBoot);
    if (GetParam()) job.host.SetValue("Kernel Block #", *GetParam());
    job.Build(kDaVinci);
    job.PowerUp(BadArray(2048, kBad));
    // Bad boot blocks still translate to themselves on every socket. Only partition 3 shifts: on
    // DUT 0 block 60 becomes 61, while the other three stay at 60.
    EXPECT_EQ(job.Translate(3), All(3));
    EXPECT_EQ(job.Translate(20), All(20));
    EXPECT_EQ(job.Translate(60), On(0, 61, 60));
    // A socket left out for its bad block does not count as failed, so the returned mask stays 0.
    ASSERT_EQ(job.Program(), 0);
    EXPECT_FALSE(job.Device(1).Written(3, 0));
    EXPECT_FALSE(job.Device(2).Written(20, 0));
    EXPECT_FALSE(job.Device(0).Written(60, 0));
    EXPECT_EQ(job.Device(0).Page(3, 0), job.ImagePage(3, 0));
    EXPECT_EQ(job.Device(1).Page(20, 3), job.ImagePage(20, 3));
    // The shift carries on behind the bad block: on DUT 0 image block 60 lands in 61 and image
    // block 61 in 62, while DUT 3 keeps 60 in place.
    EXPECT_EQ(job.Device(0).Page(61, 0), job.ImagePage(60, 0));
    EXPECT_EQ(job.Device(0).Page(62, 2), job.ImagePage(61, 2));
    EXPECT_EQ(job.Device(3).Page(60, 0), job.ImagePage(60, 0));
    // Verify has to leave out the same sockets as Program, otherwise the unwritten blocks 3 on DUT
    // 1 and 20 on DUT 2 would show up as mismatches.
    EXPECT_TRUE(job.Verify().empty());
    EXPECT_TRUE(job.host.CallsOf("MisCompare").empty());
}

// Block 5 lies in partition 1 between the bad blocks 3 and 20; block 100 lies in partition 3 above
// all three bad blocks. The expectations are the same for each value.
INSTANTIATE_TEST_SUITE_P(Settings, KernelBlock, ::testing::Values(std::nullopt, 5u, 100u),
                         [](const auto& info) { return info.param ? "At" + std::to_string(*info.param) : std::string("Absent"); });

// The same zero page is written twice to block 3, first on the socket where that block is bad,
// then on one where it is good. Only the second may fail the check.
TEST(MPF_DaVinci, TheBlankCheckLeavesOutTheSocketWhoseBootBlockIsBad) {
    SchemeJob job(Small(2048));  // the blank check holds no image
    SetParts(job, kDaVinci, kBoot);
    job.Build(kDaVinci);
    EXPECT_EQ(job.Scheme().BBMDisturbBlankCheck(), 1);
    job.PowerUp(BadArray(2048, kBad));
    const std::vector<u8> zeros(job.Geometry().PageBytes(), 0);
    job.Device(1).Program(3, 0, zeros.data(), job.Geometry().PageBytes());  // bad block's own content
    EXPECT_EQ(job.BlankCheck(), 0);
    job.Device(3).Program(3, 0, zeros.data(), job.Geometry().PageBytes());
    // The result is a mask with one bit per DUT, so DUT 3 alone gives 8.
    EXPECT_EQ(job.BlankCheck(), 1u << 3);
}

// b1 to b3 go to bytes 1 to 3 of page 0 in block 1; byte 0 keeps its pattern value.
struct SignatureCase {
    const char* name;
    u8 b1, b2, b3;
    bool passes;
};

class BootSignature : public ::testing::TestWithParam<SignatureCase> {};

TEST_P(BootSignature, OfBlockOnePageZero) {
    const SignatureCase& c = GetParam();
    SchemeGeometry g = Small(4);
    SchemeJob job(g);
    // The image needs at least two blocks, because the signature bytes lie one whole block into
    // it.
    std::vector<u8> image = SchemeJob::PatternImage(g, 4);
    u8* page = image.data() + g.BlockBytes();
    page[1] = c.b1;
    page[2] = c.b2;
    page[3] = c.b3;
    // Byte 4 is fixed so that the log line is predictable. It is printed as the fourth byte but
    // cannot rescue an image: the Erased case is refused although this byte is not 0xFF.
    page[4] = 0x42;
    job.SetImage(image);
    SetParts(job, kDaVinci, kBoot);
    job.Build(kDaVinci);
    job.PowerUp(std::vector<u8>(2048, 0));
    if (c.passes) {
        EXPECT_EQ(job.Program(), 0);
        EXPECT_TRUE(LogWith(job, "Signature").empty());
        return;
    }
    // The signature is looked at while programming, so Build and PowerUp must already have
    // succeeded when the error comes.
    auto e = ExpectHostError([&] { job.Program(); });
    EXPECT_EQ(e.code, 552u);
    EXPECT_EQ(e.text, "Signature missing in image.");
    EXPECT_EQ(e.file, "..\\BBMgr_MPF_DaVinci");
    EXPECT_EQ(LogWith(job, "Signature"), std::vector<std::string>{"Image does not have proper Signature- FF FF FF 42!"});
}

// Of these cases only three 0xFF bytes are refused. One byte that differs is enough to pass, even
// 0x00, so this is a test for erased content rather than a full match of ED AC A1.
INSTANTIATE_TEST_SUITE_P(Bytes, BootSignature,
                         ::testing::Values(SignatureCase{"Present", 0xED, 0xAC, 0xA1, true},
                                           SignatureCase{"Erased", 0xFF, 0xFF, 0xFF, false},
                                           SignatureCase{"OneByteMatches", 0xED, 0xFF, 0xFF, true},
                                           SignatureCase{"AZeroByte", 0x00, 0xFF, 0xFF, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MPF_DaVinci, AtOrAboveTheKernelBlockNoSignatureIsAsked) {
    SchemeGeometry g = Small(4);
    SchemeJob job(g);
    std::vector<u8> image = SchemeJob::PatternImage(g, 4);
    // Bytes 0 to 3 of block 1 become 0xFF, which covers the three bytes that make the Erased case
    // fail. With "Kernel Block #" at 1, block 1 is no longer below the kernel block and the image
    // passes.
    std::fill_n(image.begin() + g.BlockBytes(), 4, 0xFF);
    job.SetImage(image);
    SetParts(job, kDaVinci, kBoot);
    job.host.SetValue("Kernel Block #", 1);
    job.Build(kDaVinci);
    job.PowerUp(std::vector<u8>(2048, 0));
    EXPECT_EQ(job.Program(), 0);
}

// A boot partition fails a socket only without a single good block; partition 3 by its reserve.
TEST(MPF_DaVinci, ABootPartitionFailsASocketOnlyWhenEveryBlockIsBad) {
    struct Case {
        std::vector<u32> bad;  // on DUT 3
        std::vector<std::string> lines;
    };
    // Partition 1 needs all nine of its blocks 1 to 9, so it has no spare block; partition 3 has
    // ten blocks for a length of nine, so one spare.
    const std::vector<Part> parts = {{1, 9, 9}, {10, 49, 40}, {50, 59, 9}};
    // Range includes both ends. Bad blocks 1 to 8 leave block 9 good and draw no message, 1 to 9
    // leave none. Two bad blocks in partition 3 exceed its single spare. The messages count
    // partitions from 0 and print DUT 3 as DUT1, that is, 4 minus the index.
    for (const Case& c : {Case{Range(1, 8), {}}, Case{Range(1, 9), {"Not enough good blocks in partition 0 on DUT1 \n"}},
                          Case{{50, 51}, {"Not enough blocks in partition 2 on DUT1 \n"}}}) {
        SchemeJob job(Small(4));
        SetParts(job, kDaVinci, parts);
        job.Build(kDaVinci);
        job.PowerUp(BadArray(2048, {{}, {}, {}, c.bad}));
        EXPECT_EQ(LogWith(job, "Not enough"), c.lines);
        EXPECT_EQ(job.host.CallsOf("MisCompare").size(), c.lines.size());
        // Translation of a boot block does not depend on the outcome: block 5 stays 5 even on the
        // socket that was just failed.
        EXPECT_EQ(job.Translate(5), All(5));
    }
}

struct DebugCase {
    u32 level;
    std::vector<std::string> lines;
};

class DaVinciDebug : public ::testing::TestWithParam<DebugCase> {};

TEST_P(DaVinciDebug, LinesOfTheLevel) {
    // Twelve image blocks include the bad boot block 3 but stop short of block 55, whose mapping
    // line is expected all the same.
    SchemeJob job(Small(12));
    SetParts(job, kDaVinci, kBoot);
    job.host.SetValue("Debug Messages in Eventlog", GetParam().level);
    job.Build(kDaVinci);
    job.PowerUp(BadArray(2048, {{}, {3}, {}, {55}}));
    job.Program();
    std::vector<std::string> lines;
    // Only lines with one of three prefixes are kept, in log order, so other messages do not
    // disturb the comparison.
    for (const auto& l : job.host.EventLog())
        if (l.rfind("BB found", 0) == 0 || l.rfind("SKT:", 0) == 0 || l.rfind("Device bad", 0) == 0) lines.push_back(l);
    EXPECT_EQ(lines, GetParam().lines);
}

// Each level adds to the one below: level 0 has only the moved block of partition 3, level 1 adds
// the ignored boot block, level 2 adds the scan's finding and the "Not used" mapping.
INSTANTIATE_TEST_SUITE_P(
    Levels, DaVinciDebug,
    ::testing::Values(DebugCase{0, {"SKT:1, Blocks mapped 55 --> 56"}},
                      DebugCase{1, {"SKT:1, Blocks mapped 55 --> 56", "Device bad block igored DUT 3 block#: 3"}},
                      DebugCase{2,
                                {"BB found & ignored for Skt: 3 P: 0 i:1 LogB:    3 Map2:    3 EndP:    9",
                                 "SKT:1, Blocks mapped 55 --> 56", "SKT:3, Blocks mapped 3 --> Not used",
                                 "Device bad block igored DUT 3 block#: 3"}}),
    [](const auto& info) { return "Level" + std::to_string(info.param.level); });

TEST(MPF_DaVinci, LeavesTheOnDieEccOffAndOffersNoTablePages) {
    SchemeJob job;
    SetParts(job, kDaVinci, kBoot);
    job.Build(kDaVinci);
    job.PowerUp(std::vector<u8>(2048, 0));
    // Blocks 49 and 50 are the two sides of the border between the boot partitions and partition
    // 3.
    for (int b : {0, 49, 50, 2047}) EXPECT_EQ(job.Scheme().QueryExpOnChipECCState(b), 0);
    int blk = 0, page = 0;
    // The mark style is a table, yet no page is offered for it, so a caller must check this return
    // value before using blk and page.
    EXPECT_EQ(job.Scheme().BB_TableQueryPage(0, blk, page), 0);
    EXPECT_EQ(job.Scheme().BB_QueryStyle(), BadBlockMgr::BBMARK_TABLE);
    EXPECT_EQ(job.Scheme().GetNumBlocksPreProg(), 0u);
    const auto line = LogFrom(job, "BBMgr_MPF_DaVinci was built on ");
    ASSERT_FALSE(line.empty());
    // Only the end of the build line is compared, as the text after "built on" may vary. This test
    // sets no debug level and the line reports 1.
    const std::string tail = "    Bbt-P?:50 dbg:1";
    EXPECT_EQ(line[0].substr(line[0].size() - tail.size()), tail);
}

}  // namespace
