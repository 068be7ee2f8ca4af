// What the i.MX table schemes refuse at Initialize, each under its own file name.
#include <gtest/gtest.h>

#include <functional>

#include "ImxTest.h"
#include "support/SimEnv.h"

using namespace imxt;
using testsupport::ExpectHostError;

namespace {

// Feeds schemes 0xfc, 0xad and 0x10e set-ups that break a rule and compares the error that Build
// raises. Each row from Cases() carries partitions plus two optional hooks, one changing the
// geometry and one the host's settings. The parameterized test applies them in a fixed order and
// checks code, text and the file name that FileOf gives for the id. A last test builds layouts
// that sit just inside the same limits, so a check that becomes too strict fails here as well.
const char* FileOf(u32 id) {
    switch (id) {
        case kImx25: return "..\\BBMgr_GMPF_NFC_IMX25_BBT";
        case kImxEcc: return "..\\BBMgr_GMPF_NFC_IMX_ECC_BBT";
        case kImx27: return "..\\BBMgr_GMPF_NFC_IMX27_BBT";
        case kLinBbt: return "..\\BBMgr_NFC_GMPF_LinBBT";
        default: return "..\\BBMgr_MPF_Uboot";
    }
}

// Either hook may be null, which leaves the 2048-block default geometry or the plain settings as
// they are.
struct Refusal {
    std::string name;
    u32 id;
    std::vector<Part> parts;
    std::function<void(SchemeGeometry&)> geometry;
    std::function<void(SchemeJob&)> settings;
    const char* text;
};

class Refuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(Refuses, AtInitialize) {
    const Refusal& c = GetParam();
    SchemeGeometry g = Pages2112();
    // The geometry has to change before the job is constructed from it; the settings hook further
    // down needs the job's host and therefore runs after, with Build last.
    if (c.geometry) c.geometry(g);
    SchemeJob job(g);
    parttest::SetPartitions(job.host, c.parts, 16);
    job.host.SetValue("Debug Messages in Eventlog", 0);
    if (c.settings) c.settings(job);
    auto e = ExpectHostError([&] { job.Build(c.id); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, c.text);
    EXPECT_EQ(e.file, FileOf(c.id));
}

// The lambda captures n by value because it runs long after this factory has returned. Device and
// image sizes move together, so the image never exceeds the device.
auto Blocks(u32 n) {
    return [=](SchemeGeometry& g) { g.dev_blocks = g.img_blocks = n; };
}
auto SmallPages(u32 n) {
    return [=](SchemeGeometry& g) {
        g.dev_blocks = g.img_blocks = n;
        g.main_words = 512;
        g.spare_words = 16;
    };
}
// 1024 + 32 words of two bytes are still 2112 bytes a page; only the bus width changes. Passed as
// a hook itself, not called like Blocks(n).
auto Sixteen(SchemeGeometry& g) {
    g.main_words = 1024;
    g.spare_words = 32;
    g.bus_bits = 16;
}
// Only the pointer is captured, so name must outlive the case table; string literals do.
auto Value(const char* name, u32 v) {
    return [=](SchemeJob& job) { job.host.SetValue(name, v); };
}
// Also sets the valid flag, unlike the 0xfc rows, which set the offset alone.
auto MarkAt(u32 offset) {
    return [=](SchemeJob& job) {
        job.host.SetValue("Special BB Mark Valid", 1);
        job.host.SetValue("Bad Block Marker Offset", offset);
    };
}
auto NoMemory(SchemeJob& job) { job.host.FailAllocationsFrom(1); }

// The fields are start, inclusive end and length. 2000 to 2047 holds exactly 48 blocks, so the
// data reaches the last block, as 0xad demands.
const std::vector<Part> kGood = {{0, 1999, 1990}, {2000, 2047, 48}};
const std::vector<Part> kNone = {};
// Accepted partitions: the last four blocks outside them for 0x10e.
std::vector<Part> GoodFor(u32 id) { return id == kImx27 ? std::vector<Part>{{0, 1999, 1990}, {2000, 2043, 4}} : kGood; }

// Row names become test names, so they must be unique and hold only letters, digits and
// underscores. The loops prefix the id in decimal (0xfc gives "252_"), the single rows in hex.
std::vector<Refusal> Cases() {
    std::vector<Refusal> v;
    for (u32 id : {kImx25, kImxEcc, kImx27}) {
        const std::string n = std::to_string(id) + "_";
        // Ends are inclusive, so 2048 is already one block past a 2048-block device.
        v.push_back({n + "EndAtN", id, {{0, 1999, 1990}, {2000, 2048, 4}}, nullptr, nullptr,
                     "Partition End Address exceeds device size."});
        v.push_back({n + "StartAboveEnd", id, {{0, 1999, 1990}, {2047, 2046, 0}}, nullptr, nullptr,
                     "Partition Start address exceeds end address."});
        // Both partitions claim block 1999. For 0xfc the end 2043 also breaks the last-block rule,
        // so the expected text shows that the overlap is reported first.
        v.push_back({n + "Overlap", id, {{0, 1999, 1990}, {1999, 2043, 4}}, nullptr, nullptr, "Partition overlap."});
        v.push_back({n + "NoPartition", id, kNone, nullptr, nullptr, "No partition is used."});
        // GoodFor supplies a layout the scheme accepts, which leaves the failing allocation as the
        // only reason to refuse.
        v.push_back({n + "NoMemory", id, GoodFor(id), nullptr, NoMemory, "Malloc is not successful."});
    }
    // Blocks 0 to 99 are 100 blocks, one fewer than the length of 101.
    v.push_back({"fc_LengthAboveSize", kImx25, {{0, 99, 101}, {2040, 2047, 4}}, nullptr, nullptr,
                 "Partition length exceeds part size."});
    v.push_back({"fc_LastEndsBelowTheTop", kImx25, {{0, 1999, 1990}, {2000, 2046, 4}}, nullptr, nullptr,
                 "BB table partition must end at the last block."});
    v.push_back({"fc_8192Blocks", kImx25, {{0, 1999, 1990}, {2000, 8191, 4}}, Blocks(8192), nullptr,
                 "BB table holds at most 4096 blocks."});
    // The same 4096 blocks are accepted on 2112-byte pages in AcceptedNextToTheirLimits.
    v.push_back({"fc_4096BlocksOnSmallPages", kImx25, {{0, 1999, 1990}, {2000, 4095, 4}}, SmallPages(4096), nullptr,
                 "BB table holds at most 2048 blocks."});
    v.push_back({"fc_MarkOffset63", kImx25, kGood, nullptr, Value("Bad Block Marker Offset", 63),
                 "Bad Block Marker Offset exceeds the special mark array."});
    v.push_back({"fc_MarkOffset126On16Bits", kImx25, kGood, Sixteen, Value("Bad Block Marker Offset", 126),
                 "Bad Block Marker Offset exceeds the special mark array."});
    for (u32 id : {kImxEcc, kImx27}) {
        const std::string n = std::to_string(id) + "_";
        // A Length above the size would select blocks past the partition.
        v.push_back({n + "LengthAboveSize", id, {{0, 99, 101}, {100, 2047, 1948}}, nullptr, nullptr,
                     "Partition length exceeds partition size."});
        // The bitmap of 4096 blocks would run onto the signature at 512.
        v.push_back({n + "4096Blocks", id, {{0, 1999, 1990}, {2000, 4095, 2096}}, Blocks(4096), nullptr,
                     "BB table holds at most 2048 blocks."});
        v.push_back({n + "MarkOffset63", id, GoodFor(id), nullptr, MarkAt(63),
                     "Bad Block Marker Offset exceeds the special mark array."});
    }
    // Without the last block in the data the table would never be written.
    v.push_back({"ad_DataBelowTheLastBlock", kImxEcc, {{0, 1999, 1990}, {2000, 2047, 47}}, nullptr, nullptr,
                 "BB table partition data must reach the last block."});
    // Blocks 2044 to 2047 must stay outside the partitions; an end of 2044 takes the first of
    // them, while 2043 is accepted.
    v.push_back({"10e_LastPartitionInTheTableArea", kImx27, {{0, 1999, 1990}, {2000, 2044, 4}}, nullptr, nullptr,
                 "There are no enough blocks for BBTs."});
    return v;
}

INSTANTIATE_TEST_SUITE_P(Cases, Refuses, ::testing::ValuesIn(Cases()), [](const auto& info) { return info.param.name; });

// Counterparts of the refusals: end 2043 against 2044 for 0x10e, length 48 against 47 for 0xad,
// 4096 blocks against 8192 for 0xfc. The last row shows that 0xfc takes a table partition of
// length 0.
TEST(ImxRefusals, AcceptedNextToTheirLimits) {
    struct Case {
        u32 id;
        std::vector<Part> parts;
        u32 blocks;
    };
    const Case cases[] = {
        {kImx27, {{0, 1999, 1990}, {2000, 2043, 4}}, 2048},
        {kImxEcc, {{0, 1999, 1990}, {2000, 2047, 48}}, 2048},
        {kImx25, {{0, 1999, 1990}, {2000, 4095, 4}}, 4096},
        {kImx25, {{0, 1999, 1990}, {2040, 2047, 0}}, 2048},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        SchemeJob job(Pages2112(c.blocks));
        parttest::SetPartitions(job.host, c.parts, 16);
        // One below the refused offset 63.
        job.host.SetValue("Bad Block Marker Offset", 62);
        EXPECT_NO_THROW(job.Build(c.id));
    }
}

}  // namespace
