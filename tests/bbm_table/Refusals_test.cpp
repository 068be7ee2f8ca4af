// What the five table schemes refuse at Initialize, each under its own file name.
#include <gtest/gtest.h>

#include <functional>

#include "TableTest.h"
#include "support/SimEnv.h"

using namespace tbt;
using testsupport::ExpectHostError;

namespace {

// The error carries the scheme's own file name, so a check reported under another scheme's name
// fails here even when code and text match. The default branch serves kBch.
const char* FileOf(u32 id) {
    switch (id) {
        case kImx: return "..\\BBMgr_GMPF_NFC_IMX35_BBT";
        case kMecc: return "..\\BBMgr_MPF_MECC";
        case kXil: return "..\\BBMgr_GMPF_Xilinx_ECC_BBT";
        case kMpc: return "..\\BBMgr_GMPF_MPC8313_ECC_BBT";
        default: return "..\\BBMgr_GMPF_BCH24_45_ECC_BBT";
    }
}

// 512 + 16-byte pages for 0x123, 2048 + 64 for the others.
SchemeGeometry GeometryOf(u32 id) {
    SchemeGeometry g;
    g.spare_words = 64;
    if (id == kMpc) {
        g.main_words = 512;
        g.spare_words = 16;
    }
    return g;
}

struct Refusal {
    std::string name;
    u32 id;
    // May be empty, which leaves the geometry of GeometryOf as it is.
    std::function<void(SchemeGeometry&)> geometry;
    // Called without a test for empty, so a case that changes no setting passes kNone; an empty
    // std::function would throw.
    std::function<void(SchemeJob&)> settings;
    const char* text;
};

class Refuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(Refuses, AtInitialize) {
    const Refusal& c = GetParam();
    SchemeGeometry g = GeometryOf(c.id);
    if (c.geometry) c.geometry(g);
    SchemeJob job(g);
    // Starts from a valid set-up, so that a case breaks just one thing. The table partition ends
    // at the last block of the changed geometry; with a fixed 2047 the block count cases would run
    // into the partition check as well.
    Configure(job, {{0, 99, 90}, {100, g.dev_blocks - 1, 4}});
    c.settings(job);
    auto e = ExpectHostError([&] { job.Build(c.id); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, c.text);
    EXPECT_EQ(e.file, FileOf(c.id));
}

// Writes a new partition list in place of the valid one from Configure.
void Parts(SchemeJob& job, const std::vector<Part>& parts) { parttest::SetPartitions(job.host, parts, 16); }
auto Small(u32 main, u32 spare) {
    // Captures by value, because main and spare are gone by the time the test calls the lambda.
    return [=](SchemeGeometry& g) {
        g.main_words = main;
        g.spare_words = spare;
    };
}
auto Blocks(u32 n) {
    return [=](SchemeGeometry& g) {
        g.dev_blocks = n;
        g.img_blocks = n;
    };
}
const auto kNone = [](SchemeJob&) {};

// Seven checks shared by the five schemes plus ten on the layouts give 45 cases. The scheme prefix
// keeps the names unique, as gtest requires.
std::vector<Refusal> Cases() {
    std::vector<Refusal> v;
    for (u32 id : {kImx, kMecc, kXil, kMpc, kBch}) {
        const std::string n = id == kImx    ? "Imx"
                              : id == kMecc ? "Mecc"
                              : id == kXil  ? "Xil"
                              : id == kMpc  ? "Mpc"
                                            : "Bch";
        auto add = [&](const char* what, std::function<void(SchemeGeometry&)> g, std::function<void(SchemeJob&)> s,
                       const char* text) {
            v.push_back({n + what, id, g, s, text});
        };
        add(
            "MissingBbtEnabled", nullptr, [](SchemeJob& j) { j.host.EraseValue("BBT Enabled"); },
            "Missing parameter: BBT Enabled");
        // End is the last block itself, not one past it: on 2048 blocks 2047 is the highest
        // allowed, and 2048 is one too many.
        add(
            "EndAtTheDeviceSize", nullptr,
            [](SchemeJob& j) {
                Parts(j, {{0, 99, 90}, {100, 2048, 4}});
            },
            "Partition End Address exceeds device size.");
        // A partition of three kNo values counts as unused. Used ones must come first, and one
        // that follows an unused one is reported as an overlap.
        add(
            "UsedAfterAnUnusedOne", nullptr,
            [](SchemeJob& j) {
                Parts(j, {{kNo, kNo, kNo}, {100, 2047, 4}});
            },
            "Partition overlap.");
        add(
            "NoPartitionUsed", nullptr, [](SchemeJob& j) { Parts(j, {}); }, "No partition is used.");
        add(
            "TablePartitionBelowTheEnd", nullptr,
            [](SchemeJob& j) {
                Parts(j, {{0, 99, 90}, {100, 2000, 4}});
            },
            "BB table partition must end at the last block.");
        // The main table and its mirror need a block each, hence the minimum of 2.
        add(
            "TablePartitionOfOneBlock", nullptr,
            [](SchemeJob& j) {
                Parts(j, {{0, 99, 90}, {100, 2047, 1}});
            },
            "BB table partition Length must be 2 or more.");
        add(
            "MarkOffsetPastTheArray", nullptr,
            [](SchemeJob& j) {
                j.host.SetValue("Special BB Mark Valid", 1);
                j.host.SetValue("Bad Block Marker Offset", 63);
            },
            "Bad Block Marker Offset exceeds the special mark array.");
    }
    // Each size is one step past its limit. Here 2048 + 63 = 2111 is one byte short of four
    // sub-pages of 528, and 8192 blocks at four per byte fill the 4 * 512 bitmap bytes.
    v.push_back({"ImxPageTooSmall", kImx, Small(2048, 63), kNone, "BB table needs pages of at least 2112 bytes."});
    v.push_back({"ImxTooManyBlocks", kImx, Blocks(8193), kNone, "BB table holds at most 8192 blocks."});
    // The second code ends at 528 + 519 + 4 = 1051 bytes, and 1024 + 26 is 1050. The two coded
    // sub-pages hold 1024 bitmap bytes, enough for 4096 blocks.
    v.push_back({"MeccPageTooSmall", kMecc, Small(1024, 26), kNone, "BB table needs pages of at least 1051 bytes."});
    v.push_back({"MeccTooManyBlocks", kMecc, Blocks(4097), kNone, "BB table holds at most 4096 blocks."});
    v.push_back({"XilPageTooSmall", kXil, Small(2048, 63), kNone, "BB table needs pages of at least 2112 bytes."});
    // The bitmap runs from byte 0 up to the signature at 2056, and 2056 * 4 = 8224 blocks.
    v.push_back({"XilTooManyBlocks", kXil, Blocks(8225), kNone, "BB table holds at most 8224 blocks."});
    v.push_back({"BchPageTooSmall", kBch, Small(2048, 15), kNone, "BB table needs pages of at least 2064 bytes."});
    // With the signature at 2059 the bitmap has three bytes more than for kXil: 2059 * 4 = 8236
    // blocks. The five signature bytes end at 2064, the page size asked for above.
    v.push_back({"BchTooManyBlocks", kBch, Blocks(8237), kNone, "BB table holds at most 8236 blocks."});
    // This layout wants exactly 512 bytes, so a larger main area is refused too. Those 512 bytes
    // hold 2048 blocks.
    v.push_back({"MpcMainAreaNot512", kMpc, Small(2048, 64), kNone, "BB table needs a main area of 512 bytes."});
    v.push_back({"MpcTooManyBlocks", kMpc, Blocks(2049), kNone, "BB table holds at most 2048 blocks."});
    return v;
}

INSTANTIATE_TEST_SUITE_P(Checks, Refuses, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

// What a layout holds at its limits, and any layout with the table off, passes.
TEST(Refuses, NothingAtTheLimitsOrWithTheTableOff) {
    for (u32 id : {kImx, kMecc, kXil, kMpc, kBch}) {
        SCOPED_TRACE(id);
        SchemeGeometry g = GeometryOf(id);
        {
            SchemeJob job(g);
            Configure(job, {{0, 99, 90}, {100, 2047, 4}});
            job.Build(id);
        }
        // A page of 264 bytes is too small for any of the five layouts, and the partitions below
        // end at 2000 with a Length of 1. All of this passes because the checks on the table are
        // skipped when it is off.
        g.main_words = 256;
        g.spare_words = 8;
        SchemeJob job(g);
        Configure(job, {{0, 99, 90}, {100, 2000, 1}}, 1);
        job.Build(id);
    }
}

}  // namespace
