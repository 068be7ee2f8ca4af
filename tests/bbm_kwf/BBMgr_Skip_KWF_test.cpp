// "Skip with KWF" through a job: boot copies on the last good blocks, page 0 of each with
// the socket's KWF record and fresh sector codes.
#include "bbm/skip/BBMgr_Skip_KWF.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BootPages.h"
#include "bbm/codes/BootAreaCodes.h"
#include "support/SimEnv.h"
#include "support/bbm/SchemeJob.h"

using bbmtest::SchemeGeometry;
using bbmtest::SchemeJob;
using kwftest::BadArray;
using kwftest::Put32;
using testsupport::ExpectHostError;

namespace {

const u32 kKwf = 0x54;
const u32 kImageBlocks = 12;  // P = 12: logical 8..11 are the boot copies

SchemeGeometry KwfPart() {
    SchemeGeometry g;  // this part, 2048 + 224-byte pages
    g.img_blocks = kImageBlocks;
    return g;
}

// Raw offset of entry i's block number in a 528-byte-sector page.
u32 EntryAt(u32 i) { return kwftest::EntryBlockAt(i, 16); }

// Record A: entries 10, 20, 15, ... (only w0 and w1 ascend), w15 = 2047; record B: w0..w14
// ascending 0..14 (only w0..w13 are translated), w15 = 2040.
kwftest::Record RecordA() {
    kwftest::Record r{6, 0x77, {}, {}};
    const u32 w[16] = {10, 20, 15, 3, 300, 301, 302, 303, 304, 305, 306, 307, 308, 309, 310, 2047};
    for (u32 i = 0; i < 16; ++i) r.type[i] = i, r.block[i] = w[i];
    return r;
}
kwftest::Record RecordB() {
    kwftest::Record r{0, 0x77, {}, {}};
    for (u32 i = 0; i < 16; ++i) r.type[i] = 0xFF, r.block[i] = i < 15 ? i : 2040;
    return r;
}

std::vector<u8> KwfImage(const SchemeGeometry& g) {
    std::vector<u8> img = SchemeJob::PatternImage(g, g.img_blocks);
    for (u32 b = 8; b < 12; ++b) {
        const size_t at = static_cast<size_t>(b) * g.BlockBytes();
        kwftest::WriteRecord(img, at, b == 9 ? RecordB() : RecordA(), 16);
        // An erased last sector in copy 8.
        if (b == 8)
            for (u32 i = 1584; i < 1584 + 512; ++i) img[at + i] = 0xFF;
    }
    return img;
}

// What the socket's page 0 must hold: the image page with these fields and the four codes.
std::vector<u8> ExpectedRecordPage(std::vector<u8> page, u32 field, u32 count, const std::vector<std::pair<u32, u32>>& w) {
    Put32(page, kwftest::kBlockFieldAt, field);
    Put32(page, kwftest::kBadCountAt, count);
    for (auto [i, v] : w) Put32(page, EntryAt(i), v);
    for (u32 s = 0; s < 4; ++s) make_ecc_512byte(page.data() + 528 * s, page.data() + 528 * s + 518);
    return page;
}

struct DutCase {
    std::vector<u32> bad;
    std::vector<u32> main;  // device blocks of logical 0..7
    std::vector<u32> boot;  // device blocks of logical 8..11
    u32 field_a;
    std::vector<std::pair<u32, u32>> w_a;  // translated entries of record A
    std::vector<std::pair<u32, u32>> w_b;  // of record B
};

const DutCase kDuts[4] = {
    // No bad block: fields as in the image, count 0.
    {{}, {0, 1, 2, 3, 4, 5, 6, 7}, {2044, 2045, 2046, 2047}, 6, {{0, 10}, {1, 20}, {15, 2047}}, {{15, 2040}}},
    // The last two blocks bad: the copies move to 2042..2045, w15 counts down past them.
    {{2046, 2047}, {0, 1, 2, 3, 4, 5, 6, 7}, {2042, 2043, 2044, 2045}, 6, {{0, 10}, {1, 20}, {15, 2045}}, {{15, 2038}}},
    // Bad blocks in the main part shift the block field and the ascending run.
    {{3, 6},
     {0, 1, 2, 4, 5, 7, 8, 9},
     {2044, 2045, 2046, 2047},
     8,
     {{0, 12}, {1, 22}, {15, 2047}},
     {{3, 4}, {4, 5}, {5, 7}, {6, 8}, {7, 9}, {8, 10}, {9, 11}, {10, 12}, {11, 13}, {12, 14}, {13, 15}, {14, 14}, {15, 2040}}},
    // One of each.
    {{1, 2045},
     {0, 2, 3, 4, 5, 6, 7, 8},
     {2043, 2044, 2046, 2047},
     7,
     {{0, 11}, {1, 21}, {15, 2047}},
     {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 10}, {10, 11}, {11, 12}, {12, 13}, {13, 14}, {15, 2039}}},
};

TEST(BBMgr_Skip_KWF, EachSocketGetsItsBootCopiesAndRecordsByteForByte) {
    const SchemeGeometry g = KwfPart();
    SchemeJob job(g);
    job.SetImage(KwfImage(g));
    job.Build(kKwf);
    std::vector<std::vector<u32>> bad;
    for (const DutCase& c : kDuts) bad.push_back(c.bad);
    job.PowerUp(BadArray(g.dev_blocks, bad));
    ASSERT_TRUE(job.host.CallsOf("MisCompare").empty());
    EXPECT_EQ(job.Scheme().NumBlocksProgGet(), kImageBlocks);
    EXPECT_EQ(job.Scheme().NumBlocksReadGet(), kImageBlocks - 4);
    ASSERT_EQ(job.Program(), 0);

    for (int k = 0; k < 4; ++k) {
        const DutCase& c = kDuts[k];
        SCOPED_TRACE("DUT " + std::to_string(k));
        for (u32 b = 0; b < 8; ++b) {
            EXPECT_EQ(job.Translate(b)[static_cast<size_t>(k)], c.main[b]);
            EXPECT_EQ(job.Device(k).Page(c.main[b], 0), job.ImagePage(b, 0));
        }
        for (u32 i = 0; i < 4; ++i) {
            const u32 logical = 8 + i, phys = c.boot[i];
            EXPECT_EQ(job.Translate(logical)[static_cast<size_t>(k)], phys);
            const u32 count = static_cast<u32>(c.bad.size());
            const std::vector<u8> expect = logical == 9 ? ExpectedRecordPage(job.ImagePage(logical, 0), 0, count, c.w_b)
                                                        : ExpectedRecordPage(job.ImagePage(logical, 0), c.field_a, count, c.w_a);
            EXPECT_EQ(job.Device(k).Page(phys, 0), expect) << "boot copy " << logical;
            for (u32 p = 1; p < g.pages_per_blk; ++p) EXPECT_EQ(job.Device(k).Page(phys, p), job.ImagePage(logical, p));
        }
        // The erased sector's code.
        const std::vector<u8> copy8 = job.Device(k).Page(c.boot[0], 0);
        EXPECT_EQ(std::vector<u8>(copy8.begin() + 1584 + 518, copy8.begin() + 1584 + 521), std::vector<u8>(3, 0xFF));
    }
    EXPECT_TRUE(job.Verify().empty());
}

TEST(BBMgr_Skip_KWF, WithoutBadBlocksOnlyTheCountAndTheCodesChange) {
    const SchemeGeometry g = KwfPart();
    SchemeJob job(g);
    job.SetImage(KwfImage(g));
    job.Build(kKwf);
    job.PowerUp({});
    job.Program();
    for (u32 logical = 8; logical < 12; ++logical) {
        const std::vector<u8> image = job.ImagePage(logical, 0), got = job.Device(0).Page(2036 + logical, 0);
        for (u32 i = 0; i < image.size(); ++i) {
            const bool rewritten = (i >= 68 && i < 72) || (i < 2112 && i % 528 >= 518 && i % 528 < 521);
            if (!rewritten) {
                EXPECT_EQ(got[i], image[i]) << "byte " << i;
            }
        }
        EXPECT_EQ(kwftest::Get32(got, 68), 0u);
    }
}

TEST(BBMgr_Skip_KWF, ReadCoversTheImageWithoutTheBootCopies) {
    const SchemeGeometry g = KwfPart();
    SchemeJob job(g);
    job.SetImage(KwfImage(g));
    job.Build(kKwf);
    job.PowerUp(BadArray(g.dev_blocks, {{3}, {}, {2047}, {}}));
    job.Program();
    const std::vector<u8> image = job.Image();
    const size_t read_bytes = static_cast<size_t>(8) * g.BlockBytes();
    for (int k = 0; k < 4; ++k) {
        const std::vector<u8> got = job.Read(k);
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + static_cast<long>(read_bytes), image.begin())) << "DUT " << k;
        EXPECT_TRUE(std::all_of(got.begin() + static_cast<long>(read_bytes), got.end(), [](u8 v) { return v == 0; }));
    }
}

TEST(BBMgr_Skip_KWF, SpecialMarkArrayEndsOnEitherBus) {
    struct Case {
        u32 main_words, spare_words;
        u8 bus_bits;
        std::vector<std::pair<u32, u16>> set;  // every other entry 0
    };
    const Case cases[] = {
        {2048, 224, 8, {{0, 3}, {53, 3}, {54, 15}}},
        {1024, 32, 16, {{0, 1}, {1, 15}}},
    };
    for (const Case& c : cases) {
        SchemeGeometry g = KwfPart();
        g.main_words = c.main_words;
        g.spare_words = c.spare_words;
        g.bus_bits = c.bus_bits;
        SchemeJob job(g);
        job.Build(kKwf);
        ASSERT_TRUE(job.Scheme().HasSpecialBBmark());
        const u16* marks = job.Scheme().GetSpecialBBmark();
        ASSERT_NE(marks, nullptr);
        std::vector<u16> expect(56, 0);
        for (auto [at, code] : c.set) expect[at] = code;
        EXPECT_EQ(std::vector<u16>(marks, marks + 56), expect) << int(c.bus_bits);
    }
}

TEST(BBMgr_Skip_KWF, InitializeRefusals) {
    struct Case {
        const char* name;
        u32 main_words, spare_words;
        u8 bus_bits;
        long fail_alloc_from;
        const char* text;
    };
    const Case cases[] = {
        {"bus of 32 bits", 512, 16, 32, -1, "device data width specified niether 16 nor 8!?"},
        {"512-byte pages", 512, 16, 8, -1, "BBM Skip_KWF only support device with page size of at least 2112 bytes."},
        {"no memory for the marks", 2048, 224, 8, 1, "Allocation of special BB mark array Failed."},
        {"no memory for a page", 2048, 224, 8, 3, "Allocation of KWF Failed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SchemeGeometry g = KwfPart();
        g.main_words = c.main_words;
        g.spare_words = c.spare_words;
        g.bus_bits = c.bus_bits;
        SchemeJob job(g);
        job.host.FailAllocationsFrom(c.fail_alloc_from);
        const sim::HostError e = ExpectHostError([&] { job.Build(kKwf); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, c.text);
        EXPECT_EQ(e.file, "BBMgr_Skip_KWF");
    }
}

TEST(BBMgr_Skip_KWF, DestructorGivesBackEveryBuffer) {
    const SchemeGeometry g = KwfPart();
    SchemeJob job(g);
    job.Build(kKwf);
    EXPECT_EQ(job.host.LiveAllocations(), 5u);
    job.Destroy();
    EXPECT_EQ(job.host.LiveAllocations(), 0u);
}

}  // namespace
