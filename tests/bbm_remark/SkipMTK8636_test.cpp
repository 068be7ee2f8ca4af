// "Skip MTK8636": page-check detection at bytes 1024 and 1025 of pages 0 and 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/os/DebugConsole.h"
#include "support/SimEnv.h"
#include "support/bbm/SchemeJob.h"

using bbmtest::SchemeGeometry;
using bbmtest::SchemeJob;
using testsupport::ExpectHostError;

namespace {

// The scheme number passed to SchemeJob::Build in every test of this file.
const u32 kId = 0x122;

// The one page layout the scheme accepts. Bus width and pages per block keep the defaults of
// SchemeGeometry; the refusal test below starts from this part and changes single values.
SchemeGeometry Part2k64() {
    SchemeGeometry g;
    g.dev_blocks = 32;
    g.img_blocks = 4;
    g.blk_bad_max = 4;
    g.main_words = 2048;
    g.spare_words = 64;
    return g;
}

// The index counts from the start of the page, so 1024 lies in the main area and 2048 is the first
// spare byte.
struct Byte {
    u32 index;
    u8 value;
};

// A page written earlier on the DUTs of mask: erased except for the bytes given.
void Preprogram(SchemeJob& job, u8 duts, u32 blk, u32 page, const std::vector<Byte>& bytes) {
    // Writes straight to the simulated devices, one bit of duts per socket, so the marks are in
    // place before PowerUp scans for them.
    std::vector<u8> data(job.Geometry().PageBytes(), 0xFF);
    for (Byte b : bytes) data[b.index] = b.value;
    for (int k = 0; k < 4; ++k)
        if (duts & (1u << k)) job.Device(k).Program(blk, page, data.data(), static_cast<u32>(data.size()));
}

TEST(SkipMTK8636, BlockIsBadWhereByte1024Or1025OfPage0Or1ReadsZero) {
    struct Case {
        const char* name;
        u8 duts;
        u32 page;
        std::vector<Byte> bytes;
        u8 want;
    };
    // One zero byte at either position on either page is enough. The byte must be exactly 0x00:
    // 0x10 and 0x01, with a single bit set, leave the block good.
    const Case cases[] = {
        {"1024 of page 1 on DUT 2", 0x4, 1, {{1024, 0x00}}, 0x04},
        {"1025 of page 0 on DUTs 0 and 1", 0x3, 0, {{1025, 0x00}}, 0x03},
        {"both bytes", 0x2, 0, {{1024, 0x00}, {1025, 0x00}}, 0x02},
        {"5A and FF everywhere", 0xF, 0, {{1024, 0x5A}, {1025, 0xFF}}, 0x00},
        {"one bit set is not a mark", 0xF, 1, {{1024, 0x10}, {1025, 0x01}}, 0x00},
        {"first spare byte not looked at", 0xF, 0, {{2048, 0x00}}, 0x00},
        {"page 2 not read", 0xF, 2, {{1024, 0x00}}, 0x00},
        {"inactive DUT 3 not counted", 0x8, 0, {{1024, 0x00}}, 0x00},
    };
    for (const Case& c : cases) {
        const SchemeGeometry g = Part2k64();
        SchemeJob job(g);
        // Switches on the scheme's own page check and has to be set before Build.
        job.host.SetValue("bad block detection", 1);
        job.Build(kId);
        EXPECT_EQ(job.MarkStyle(), 1);
        // Leaves DUT 3 inactive, so a mark found there must not appear in the result.
        job.SetActiveDuts(0x7);
        Preprogram(job, c.duts, 5, c.page, c.bytes);
        // A second mark, the same in every case. It shows that the scan goes on after block 5 and
        // that results of different blocks and sockets do not mix.
        Preprogram(job, 0x1, 7, 1, {{1024, 0x00}});
        std::vector<u8> marks(g.dev_blocks, 0);
        // Block 9 is reported through the ordinary marks only and is missing from the expected
        // array below.
        marks[9] = 0x7;  // the default mark scan is not used
        job.PowerUp(marks);
        std::vector<u8> want(g.dev_blocks, 0);
        want[5] = c.want;
        want[7] = 0x01;
        EXPECT_EQ(job.BadBlockArray(), want) << c.name;
    }
}

TEST(SkipMTK8636, BlocksFoundBadAreSkippedAndTheScanStartsAfresh) {
    const SchemeGeometry g = Part2k64();
    SchemeJob job(g);
    job.host.SetValue("bad block detection", 1);
    job.Build(kId);
    Preprogram(job, 0x2, 1, 0, {{1025, 0x00}});
    job.PowerUp({});
    EXPECT_TRUE(job.host.CallsOf("MisCompare").empty());
    // Only DUT 1 moves: its block 1 carries the mark, so logical 1 goes to block 2.
    EXPECT_EQ(job.Translate(1), (std::vector<u32>{1, 2, 1, 1}));

    // Erasing removes the mark itself. If the second PowerUp kept earlier results, block 1 would
    // still be listed as bad on DUT 1.
    job.Device(1).EraseBlock(1);
    job.PowerUp({});
    EXPECT_EQ(job.BadBlockArray(), std::vector<u8>(g.dev_blocks, 0));
    EXPECT_EQ(job.Translate(1), (std::vector<u32>{1, 1, 1, 1}));
    EXPECT_TRUE(sim::DebugConsole::Get().Contains("BBMARKPOS1 = 0x1024\n"));
    EXPECT_TRUE(sim::DebugConsole::Get().Contains("BBMARKPOS2 = 0x1025\n"));
}

TEST(SkipMTK8636, AcceptsOnly8Bit2048Plus64Parts) {
    struct Case {
        u32 main_words, spare_words;
        u8 bus_bits;
        const char* text;
    };
    // The third part has 2048 + 64 bytes a page as well, counted as 1024 + 32 words. Only its bus
    // width is wrong, and that has its own message.
    for (Case c : {Case{2048, 224, 8, "Current only support 2048+64 8bit."},  // this part
                   Case{4096, 224, 8, "Current only support 2048+64 8bit."},
                   Case{1024, 32, 16, "Current only support 8 bit device."}}) {
        SchemeGeometry g = Part2k64();
        g.main_words = c.main_words;
        g.spare_words = c.spare_words;
        g.bus_bits = c.bus_bits;
        SchemeJob job(g);
        auto e = ExpectHostError([&] { job.Build(kId); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, c.text);
    }
}

}  // namespace
