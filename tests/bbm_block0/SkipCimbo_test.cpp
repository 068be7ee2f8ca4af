// "Skip Cimbo" (0x10b): plain skipping, and block 0 page 0 carrying each socket's header of
// nine named partitions with their offsets and extents on that socket, BCH-8 guarded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Block0Test.h"
#include "bbm/codes/Bch8Gf13.h"
#include "bbm/partition/BBMgr_Skip_Cimbo.h"
#include "sim/os/DebugConsole.h"
#include "support/SimEnv.h"

using bbmtest::SchemeGeometry;
using bbmtest::SchemeJob;
using block0test::Differences;
using block0test::HexAt;
using block0test::kErasedSectorParity;
using parttest::BadArray;
using parttest::Part;
using testsupport::ExpectHostError;

namespace {

const u32 kCimbo = 0x10b;
const u32 kMain = 2048;
const u32 kBlock = 64 * 2048;  // main bytes per block
const char* const kNames[9] = {"boot1", "boot2", "ctrl", "nvdata", "k0", "k1", "root0", "root1", "CimboFS"};

const std::vector<Part> kNine = {{0, 99, 10},    {100, 199, 20},  {200, 299, 30},   {300, 399, 40},  {400, 499, 50},
                                 {500, 599, 60}, {600, 799, 70},  {800, 999, 80},   {1000, 2000, 90}};

BBMgr_Skip_Cimbo& Cimbo(BadBlockMgr& s) { return static_cast<BBMgr_Skip_Cimbo&>(s); }

// Only the given partitions' settings exist: the others are absent.
void SetTable(bbmtest::RecordingHost& host, const std::vector<Part>& parts) {
    parttest::SetPartitions(host, parts, static_cast<u32>(parts.size()));
}

// The device block that logical block b takes when the given blocks are skipped.
u32 Skip(const std::vector<u32>& bad, u32 b) {
    u32 phys = 0;
    for (u32 good = 0;; ++phys) {
        bool is_bad = false;
        for (u32 x : bad) is_bad = is_bad || x == phys;
        if (!is_bad && good++ == b) return phys;
    }
}

void PutLE32(std::vector<u8>& h, u32 at, u32 v) {
    for (int i = 0; i < 4; ++i) h[at + i] = static_cast<u8>(v >> (8 * i));
}

// Entry j begins where entry j - 1's extent ends and runs to the end of its last block.
std::vector<u8> Header(const std::vector<Part>& parts, const std::vector<u32>& bad) {
    std::vector<u8> h(428, 0);
    PutLE32(h, 0, 0xB005F1AD);
    PutLE32(h, 4, 9);
    u32 offset = 0, extent = 0;
    for (u32 j = 0; j < 9; ++j) {
        const u32 last = Skip(bad, parts[j].end);
        offset = j == 0 ? kBlock * Skip(bad, parts[0].start) : offset + extent;
        extent = kBlock * (last - offset / kBlock + 1);
        PutLE32(h, 8 + 28 * j, offset);
        PutLE32(h, 12 + 28 * j, kBlock * parts[j].length);
        PutLE32(h, 16 + 28 * j, extent);
        for (u32 c = 0; kNames[j][c] != '\0'; ++c) h[20 + 28 * j + c] = static_cast<u8>(kNames[j][c]);
    }
    return h;
}

TEST(SkipCimbo, WritesEachSocketsPartitionHeaderIntoBlockZeroPageZero) {
    SchemeGeometry g;
    g.img_blocks = 7;
    SchemeJob job(g);
    SetTable(job.host, kNine);
    BadBlockMgr& s = job.Build(kCimbo);
    const std::vector<std::vector<u32>> bad = {{}, {5}, {150, 151}, {1999, 2000}};
    job.PowerUp(BadArray(2048, bad));
    EXPECT_EQ(job.Program(), 0);

    // Logical 99 lands on 100 past bad block 5: entry 0 spans 101 blocks, entry 1 follows it.
    const std::vector<u8> dut1 = job.Device(1).Page(0, 0);
    EXPECT_EQ(HexAt(dut1, 0, 8), "AD F1 05 B0 09 00 00 00");
    EXPECT_EQ(HexAt(dut1, 8, 12), "00 00 00 00 00 00 14 00 00 00 CA 00");      // 0, 10 blocks, 101 blocks
    EXPECT_EQ(HexAt(dut1, 36, 4), "00 00 CA 00");                              // entry 1 at block 101
    EXPECT_EQ(HexAt(job.Device(0).Page(0, 0), 16, 4), "00 00 C8 00");          // 100 blocks without bad ones
    EXPECT_EQ(HexAt(dut1, 20, 16), "62 6F 6F 74 31 00 00 00 00 00 00 00 00 00 00 00");  // "boot1"

    for (int k = 0; k < 4; ++k) {
        std::vector<u8> want(g.PageBytes(), 0xFF);
        const std::vector<u8> h = Header(kNine, bad[static_cast<size_t>(k)]);
        std::copy(h.begin(), h.end(), want.begin());
        want[kMain + 1] = 0x85;
        want[kMain + 2] = 0x19;
        for (u32 q = 0; q < 4; ++q) Bch8Gf13Sector(want.data() + 512 * q, want.data() + kMain + 3 + 56 * q);
        const std::vector<u8> got = job.Device(k).Page(0, 0);
        EXPECT_EQ(Differences(got, want), std::vector<u32>{}) << k;
        // The header fills only the first sector.
        for (u32 at : {kMain + 59, kMain + 115, kMain + 171}) EXPECT_EQ(HexAt(got, at, 13), kErasedSectorParity) << k << " " << at;
        EXPECT_EQ(job.Device(k).Page(0, 1), job.ImagePage(0, 1)) << k;
    }
    EXPECT_EQ(std::vector<u8>(Cimbo(s).Head(2), Cimbo(s).Head(2) + 428), Header(kNine, bad[2]));
    EXPECT_EQ(job.Device(1).Page(6, 0), job.ImagePage(5, 0));  // plain skip past block 5
    EXPECT_TRUE(job.Verify().empty());
}

TEST(SkipCimbo, SkipsFromBlockZeroAndCountsTheBlocksBesideTheMostBadOnes) {
    struct Case {
        u32 img_blocks;
        u32 prog;
    };
    for (const Case c : {Case{3, 3}, Case{2048, 2008}}) {
        SchemeGeometry g;
        g.img_blocks = c.img_blocks;
        SchemeJob job(g);
        SetTable(job.host, kNine);
        BadBlockMgr& s = job.Build(kCimbo);
        EXPECT_EQ(s.NumBlocksProgGet(), c.prog);
        EXPECT_EQ(s.NumBlocksReadGet(), c.prog);
        job.PowerUp(BadArray(2048, {{}, {1}, {2, 3}}));
        EXPECT_EQ(job.Translate(2), (std::vector<u32>{2, 3, 4, 2}));
    }
}

TEST(SkipCimbo, SelectsByGapsThenBlockZeroAndReadsOptionalSettings) {
    SchemeJob job;
    SetTable(job.host, kNine);
    job.Build(kCimbo);
    const std::vector<std::string> calls = parttest::SelectionCalls(job.host);
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()), (std::vector<std::string>{"+0", "A"}));
    EXPECT_EQ(job.host.CallsOf("SectorSelectApply").size(), 17u);
    // Block 0 is written although the first partition's data are blocks 0-9 anyway; block 10 is reserve.
    EXPECT_TRUE(job.host.Selected(1, 0));
    EXPECT_FALSE(job.host.Selected(1, 10));
    EXPECT_FALSE(job.host.Selected(1, 2001));
    EXPECT_EQ(job.Scheme().HasSpecialBBmark(), 0);
    EXPECT_NE(sim::DebugConsole::Get().Text().find("m_blocksize = 0x20000\n"), std::string::npos);
}

TEST(SkipCimbo, RefusesPartitionsThatAreNotContiguous) {
    SchemeJob job;
    SetTable(job.host, {{0, 199, 10}, {201, 299, 10}});
    const sim::HostError e = ExpectHostError([&] { job.Build(kCimbo); });
    EXPECT_EQ(e.code, 40u);
    EXPECT_FALSE(e.has_text);
    EXPECT_EQ(e.file, "..\\BBMgr_Skip_Cimbo");
    EXPECT_EQ(parttest::SchemeLogLines(job.host),
              (std::vector<std::string>{"BBMgr_Skip_Cimbo::Initialize===> Partition table check failed!",
                                        "Partition 1 start 201 not contiguous with Parition 0 end 199\n"}));
}

TEST(SkipCimbo, NeedsNinePartitionsForItsHeader) {
    SchemeJob job;
    SetTable(job.host, {{0, 99, 10}, {100, 199, 10}, {200, 2047, 10}});
    job.Build(kCimbo);
    const sim::HostError e = ExpectHostError([&] { job.PowerUp(std::vector<u8>(2048, 0)); });
    EXPECT_EQ(e.code, 40u);
    EXPECT_FALSE(e.has_text);
}

TEST(SkipCimbo, ReturnsItsBuffersAndWritesTheSkipSchemesLine) {
    SchemeJob job;
    SetTable(job.host, kNine);
    job.Build(kCimbo);
    job.PowerUp(std::vector<u8>(2048, 0));
    job.Destroy();
    EXPECT_NE(sim::DebugConsole::Get().Text().find("BBMgr_Skip: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n"), std::string::npos);
    EXPECT_EQ(job.host.LiveAllocations(), 0u);
}

}  // namespace
