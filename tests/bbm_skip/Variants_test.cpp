// Skip variants with a special mark array, a private area or block 0 only, and the entries
// that are "Skip Bad Blocks" under another name.
#include <gtest/gtest.h>

#include <map>

#include "tests/bbm_skip/SkipTestUtil.h"

using namespace skiptest;
using testsupport::ExpectHostError;

namespace {

// Checks the skip variants by what sets them apart from scheme 0x1: the special mark arrays of
// 0x3c and 0x96, the block limit of 0x6b and the single block of 0xd1. The tests store settings,
// call Build and then read the mark array, the block counts or the refusal text. Where placement
// matters they go on to PowerUp, Program and Verify. RunJob puts one fixed job through a given
// scheme, so that the entries expected to behave as 0x1 can be compared with it field by field.
const u32 kSkip = 0x1, kBBMark = 0x3c, kOsterwyn = 0x96, kPrivate = 0x6b, kBlock0Only = 0xd1;
// Marks a setting that is not stored at all. Zero cannot serve for this, because offset 0 and
// masks 0 are tested as real values.
const u32 kAbsent = ~0u;

// The caller supplies the array length, as the pointer carries none: 32 entries for 0x3c and 64
// for 0x96.
std::map<u32, u16> NonZero(const u16* marks, u32 entries) {
    std::map<u32, u16> out;
    for (u32 i = 0; i < entries; ++i)
        if (marks[i] != 0) out[i] = marks[i];
    return out;
}

// ---- "Skip with Specail Bad Block Mark"

struct BBMarkCase {
    const char* name;
    u8 bus_bits;
    u32 offset, masks;  // masks kAbsent: setting absent
    std::map<u32, u16> nonzero;
};

class BBMarkArray : public ::testing::TestWithParam<BBMarkCase> {};

TEST_P(BBMarkArray, MarksWordsZeroFiveAndTheOffsetWithTheBusCode) {
    const BBMarkCase& c = GetParam();
    // The spare area has 4 words, yet the mark array keeps its 32 entries with the end code 15 in
    // entry 31.
    SchemeGeometry g = Tiny(64, 4, 4);
    g.bus_bits = c.bus_bits;
    SchemeJob job(g);
    job.host.SetValue("Bad Block Marker Offset", c.offset);
    if (c.masks != kAbsent) job.host.SetValue("Bad Block Mark Masks", c.masks);
    BadBlockMgr& s = job.Build(kBBMark);
    EXPECT_EQ(s.HasSpecialBBmark(), 1);
    ASSERT_NE(s.GetSpecialBBmark(), nullptr);
    EXPECT_EQ(NonZero(s.GetSpecialBBmark(), 32), c.nonzero);
}

// On an 8-bit bus the code is 3 whatever the masks say. On 16 bits masks 0, 1 and 2 give the codes
// 1, 3 and 5, and masks 3 places none, so the end entry stands alone and even offset 40 builds.
// Offset 2 is marked on 8 bits but not on 16, where 0 and 5 remain.
INSTANTIATE_TEST_SUITE_P(
    Cases, BBMarkArray,
    ::testing::Values(BBMarkCase{"Bus8Offset0", 8, 0, kAbsent, {{0, 3}, {5, 3}, {31, 15}}},
                      BBMarkCase{"Bus8Offset2", 8, 2, kAbsent, {{0, 3}, {2, 3}, {5, 3}, {31, 15}}},
                      BBMarkCase{"Bus8Offset30", 8, 30, 2, {{0, 3}, {5, 3}, {30, 3}, {31, 15}}},
                      BBMarkCase{"Bus16Masks0Offset9", 16, 9, 0, {{0, 1}, {5, 1}, {9, 1}, {31, 15}}},
                      BBMarkCase{"Bus16Masks1Offset9", 16, 9, 1, {{0, 3}, {5, 3}, {9, 3}, {31, 15}}},
                      BBMarkCase{"Bus16Masks2Offset7", 16, 7, 2, {{0, 5}, {5, 5}, {7, 5}, {31, 15}}},
                      BBMarkCase{"Bus16Masks3", 16, 7, 3, {{31, 15}}},
                      BBMarkCase{"Bus16Masks0Offset2", 16, 2, 0, {{0, 1}, {5, 1}, {31, 15}}},
                      BBMarkCase{"Bus16NoCodeOffsetUnchecked", 16, 40, 3, {{31, 15}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
    const char* name;
    u32 id;
    u8 bus_bits;
    u32 offset;   // kAbsent: setting absent
    // Makes the host refuse memory, with the other settings valid so that nothing else can cause
    // the refusal.
    bool no_memory;
    std::string text;
};

class MarkArrayRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(MarkArrayRefusal, StopsTheSetUp) {
    const RefusalCase& c = GetParam();
    SchemeGeometry g = Tiny(64, 4, 4);
    g.bus_bits = c.bus_bits;
    SchemeJob job(g);
    if (c.offset != kAbsent) job.host.SetValue("Bad Block Marker Offset", c.offset);
    if (c.no_memory) job.host.FailAllocationsFrom(1);
    auto e = ExpectHostError([&] { job.Build(c.id); });
    // The refusals share this code, so the text is what tells the cases apart.
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, c.text);
}

// Offset 31 is refused because that entry holds the end code, and 40 lies beyond the 32 entries.
// Here the masks setting is absent, unlike the masks 3 case above that lets 40 through. 0x96 needs
// no offset, so its cases leave it out.
INSTANTIATE_TEST_SUITE_P(
    Cases, MarkArrayRefusal,
    ::testing::Values(RefusalCase{"NoOffset", kBBMark, 8, kAbsent, false, "Missing parameter: Bad Block Marker Offset"},
                      RefusalCase{"OffsetOnTheEnd", kBBMark, 8, 31, false, "Invalid setting for \"BB Marker Offset\""},
                      RefusalCase{"OffsetPastTheArray", kBBMark, 16, 40, false, "Invalid setting for \"BB Marker Offset\""},
                      RefusalCase{"BBMarkNoMemory", kBBMark, 8, 3, true, "Not enough memory for the special bad block mark array"},
                      RefusalCase{"BBMarkBus32", kBBMark, 32, 3, false, "device data width specified niether 16 nor 8!?"},
                      RefusalCase{"OsterwynNoMemory", kOsterwyn, 8, kAbsent, true,
                                  "Not enough memory for the special bad block mark array"},
                      RefusalCase{"OsterwynBus32", kOsterwyn, 32, kAbsent, false, "device data width specified niether 16 nor 8!?"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BBMark, IsBuiltOncePerObject) {
    SchemeJob job(Tiny(64, 4, 4));
    job.host.SetValue("Bad Block Marker Offset", 9);
    BadBlockMgr& s = job.Build(kBBMark);
    const u16* marks = s.GetSpecialBBmark();
    job.host.EraseValue("Bad Block Marker Offset");  // not read again
    // Without the erased setting a second build of the array would stop with "Missing parameter",
    // so returning normally already shows that it is kept.
    s.Initialize();
    EXPECT_EQ(s.GetSpecialBBmark(), marks);
    EXPECT_EQ(marks[9], 3);
}

// ---- "Osterwyn Navigation large blocks"

TEST(Osterwyn, BuildsItsArrayBeforeTheBaseSetUp) {
    struct Case {
        u8 bus_bits;
        std::map<u32, u16> nonzero;
    };
    for (Case c : {Case{8, {{5, 3}, {63, 15}}}, Case{16, {{0, 1}, {63, 15}}}}) {
        SchemeGeometry g = Tiny(64, 4, 4);
        g.bus_bits = c.bus_bits;
        SchemeJob job(g);
        BadBlockMgr& s = job.Build(kOsterwyn);
        EXPECT_EQ(s.HasSpecialBBmark(), 1);
        ASSERT_NE(s.GetSpecialBBmark(), nullptr);
        EXPECT_EQ(NonZero(s.GetSpecialBBmark(), 64), c.nonzero) << int(c.bus_bits);

        const auto& calls = job.host.Calls();
        // Gives the position of the first matching host call, or calls.size() when there is none,
        // so an allocation that did not happen fails the comparison below.
        auto at = [&](const std::string& op, const std::string& text) {
            for (size_t i = 0; i < calls.size(); ++i)
                if (calls[i].op == op && calls[i].text == text) return i;
            return calls.size();
        };
        // The base set-up is recognised by its reading of the required-good start block. The
        // allocation of the mark array has to come before it.
        EXPECT_LT(at("MemAlloc", ""), at("SFValueGet", "Required good block area: Start block"));
    }
}

// ---- "Skip Bad Blocks within PrivateArea"

struct PrivateCase {
    const char* name;
    u32 spare_words;
    u32 area;  // kAbsent: setting absent
    // Null when the build has to succeed; otherwise the exact text of the refusal.
    const char* refusal;
    u32 prog;  // of a 500-block image
};

class PrivateArea : public ::testing::TestWithParam<PrivateCase> {};

TEST_P(PrivateArea, ProgramsAtMostTheAreaAndRefusesWhatDoesNotFit) {
    const PrivateCase& c = GetParam();
    SchemeGeometry g = Spare64(2048, 500, 40);
    g.spare_words = c.spare_words;
    SchemeJob job(g);
    if (c.area != kAbsent) job.host.SetValue("Blocks of Private Area", c.area);
    if (c.refusal != nullptr) {
        auto e = ExpectHostError([&] { job.Build(kPrivate); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, c.refusal);
        EXPECT_EQ(e.file, "..\\BBMgr_Skip_PrivateArea");
        // A refused build leaves no scheme whose counts could be read.
        return;
    }
    BadBlockMgr& s = job.Build(kPrivate);
    // The count is the smaller of area and image: area 100 gives 100, and area 800 gives the 500
    // blocks of the image.
    EXPECT_EQ(s.NumBlocksProgGet(), c.prog);
    EXPECT_EQ(s.NumBlocksReadGet(), c.prog);
    char line[64];
    std::snprintf(line, sizeof line, "Blocks of Private Area=#%u\n", c.area);
    EXPECT_TRUE(sim::DebugConsole::Get().Contains(line));
}

// The largest area is the device less its permitted bad blocks: 2048 - 40 = 2008 builds and 2009
// is refused. The last row has a valid area, so the 224 spare words alone cause its refusal.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrivateArea,
    ::testing::Values(PrivateCase{"Area100", 64, 100, nullptr, 100}, PrivateCase{"AreaAboveTheImage", 64, 800, nullptr, 500},
                      PrivateCase{"Area2008", 64, 2008, nullptr, 500},
                      PrivateCase{"Area2009", 64, 2009, "the value of 'Blocks of Private Area' is over range!", 0},
                      PrivateCase{"NoArea", 64, kAbsent, "Missed Special Feature 'Blocks of Private Area'", 0},
                      PrivateCase{"SmallSpare", 224, 100, "Only Large page devices supportted by this BBM now", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrivateArea, TranslatesOverTheWholeDevice) {
    SchemeGeometry g = Spare64(2048, 500, 40);
    SchemeJob job(g);
    job.host.SetValue("Blocks of Private Area", 100);
    job.Build(kPrivate);
    job.PowerUp(Bad(2048, {{10, 0x2}, {50, 0x2}, {90, 0x2}}));
    // Logical 99 is the last of the area. On DUT 1 it steps over 10, 50 and 90 and lands on 99 + 3
    // = 102, so the area bounds the logical blocks and not the device blocks.
    EXPECT_EQ(job.Translate(99), (std::vector<u32>{99, 102, 99, 99}));
    ASSERT_EQ(job.Program(), 0);
    EXPECT_EQ(job.Device(1).WrittenBlocks().back(), 102u);
    // The image has 500 blocks, but a socket without bad blocks stops after block 99.
    EXPECT_FALSE(job.Device(0).Written(100, 0));
}

// ---- entries placed, counted and checked as "Skip Bad Blocks"

struct Outcome {
    std::vector<std::vector<u32>> written;  // per DUT
    std::vector<std::string> log;
    std::vector<Failure> failures;
    u32 prog, read;
};

Outcome RunJob(u32 id) {
    SchemeGeometry g = Tiny(64, 8, 4, 2);
    SchemeJob job(g);
    job.host.SetValue("Bad Block Marker Offset", 9);  // 0x3c requires it
    job.host.SetValue("Required good block area: Start block", 20);
    job.host.SetValue("Required good block area: Number of blocks", 4);
    job.Build(id);
    // Build logs the scheme name, which differs from entry to entry and would make the logs
    // unequal.
    job.host.ClearEventLog();
    // Covers a plain skip on DUT 0 and DUT 2, a bad block 0 on DUT 1, and on DUT 3 block 21 inside
    // the required-good range 20-23.
    job.PowerUp(Bad(64, {{1, 0x1}, {2, 0x4}, {3, 0x4}, {21, 0x8}, {0, 0x2}}));
    job.Program();
    Outcome o;
    for (int k = 0; k < 4; ++k) o.written.push_back(job.Device(k).WrittenBlocks());
    o.log = job.host.EventLog();
    o.failures = Failures(job);
    o.prog = job.Scheme().NumBlocksProgGet();
    o.read = job.Scheme().NumBlocksReadGet();
    EXPECT_TRUE(job.Verify().empty());
    return o;
}

class PlainSkip : public ::testing::TestWithParam<u32> {};

TEST_P(PlainSkip, PlacesCountsAndFailsAsSkipBadBlocks) {
    const Outcome skip = RunJob(kSkip);
    const Outcome o = RunJob(GetParam());
    EXPECT_EQ(o.written, skip.written);
    EXPECT_EQ(o.log, skip.log);
    EXPECT_EQ(o.failures, skip.failures);
    EXPECT_EQ(o.prog, skip.prog);
    EXPECT_EQ(o.read, skip.read);
    // Equal outcomes would also arise if both runs reported nothing, so the number of failures is
    // pinned down as well.
    EXPECT_EQ(skip.failures.size(), 2u) << "block 0 on DUT 1, the required-good area on DUT 3";
}

// 0x3c and 0x96 belong here too: their mark arrays leave placement, counts and failures as they
// are for 0x1.
INSTANTIATE_TEST_SUITE_P(Ids, PlainSkip, ::testing::Values(0x17u, 0xb5u, 0x116u, 0x12bu, 0xc0u, 0xfbu, kBBMark, kOsterwyn),
                         [](const auto& info) { return IdName(info.param); });

// ---- "Block 0 Only"

TEST(Block0Only, SelectsBlockZeroAloneAndCountsOneBlock) {
    SchemeGeometry g = Tiny(2048, 2048, 40);
    SchemeJob job(g);
    BadBlockMgr& s = job.Build(kBlock0Only);
    EXPECT_TRUE(job.host.Selected(1, 0));
    // The image fills the device, so the blocks tested up to the last one, 2047, would be in use
    // without the limit to block 0.
    for (u32 b : {1u, 1000u, 2046u, 2047u}) EXPECT_FALSE(job.host.Selected(1, b)) << b;
    EXPECT_EQ(job.host.ApplyCount(), 1);
    EXPECT_EQ(s.NumBlocksProgGet(), 1u);
    EXPECT_EQ(s.NumBlocksReadGet(), 1u);
}

TEST(Block0Only, ProgramsAndReadsOnlyBlockZeroWithBadBlocksAnywhere) {
    SchemeGeometry g = Tiny(2048, 2048, 40, 2);
    SchemeJob job(g);
    job.Build(kBlock0Only);
    // DUT 2 fails for its bad block 0 but has to stay in the job, as its written blocks are
    // checked below.
    job.host.SetTakeFailedSocketsOut(false);
    std::vector<u8> bad = Bad(2048, {{0, 0x4}, {5, 0x1}, {2047, 0x2}});
    // 30 bad blocks on DUT 3 stay under the limit of 40 and lie far from block 0.
    BadRun(bad, 2000, 30, 0x8);
    job.PowerUp(bad);
    EXPECT_EQ(LogLines(job, "Block 0"), std::vector<std::string>{"Block 0 is bad on Skt2"});
    ASSERT_EQ(job.Program(), 0);
    // DUT 2 moves to block 1 because its block 0 is bad. The bad blocks 5, 2047 and 2000 to 2029
    // on the others change nothing.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(job.Device(k).WrittenBlocks(), std::vector<u32>{k == 2 ? 1u : 0u}) << "DUT " << k;
    EXPECT_TRUE(job.Verify().empty());
    for (int k = 0; k < 4; ++k) {
        const std::vector<u8> read = job.Read(k);
        // Compares one block's worth of bytes, since block 0 is all that was programmed from the
        // larger image.
        EXPECT_TRUE(std::equal(read.begin(), read.begin() + g.BlockBytes(), job.Image().begin())) << "DUT " << k;
    }
}

}  // namespace
