// "Skip_MX51" through a job on 4096 + 224-byte pages: the boot area's first four pages from
// the socket's copy with its BCH-8 codes, and page 0 of the table block with the socket's
// bad-block list.
#include "bbm/skip/BBMgr_Skip_MX51.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BootPages.h"
#include "bbm/codes/BootAreaCodes.h"
#include "sim/os/DebugConsole.h"
#include "support/SimEnv.h"
#include "support/bbm/SchemeJob.h"

using bbmtest::SchemeGeometry;
using bbmtest::SchemeJob;
using kwftest::BadArray;
using kwftest::Get32;
using kwftest::Put32;
using testsupport::ExpectHostError;

namespace {

const u32 kMx51 = 0xb1;
const u32 kPage = 4320;
const u32 kCopyBytes = 4 * kPage;
const u32 kWorkSpace = 5 * kCopyBytes;
const u32 kTableBlock = 30;

// 64 blocks of 8 pages, 6 bad at most: main part 0..53, reserve 54..59, boot area 60..63.
SchemeGeometry Mx51Part() {
    SchemeGeometry g;
    g.dev_blocks = 64;
    g.img_blocks = 64;
    g.pages_per_blk = 8;
    g.blk_bad_max = 6;
    g.main_words = 4096;
    g.spare_words = 224;
    return g;
}

u32 EntryAt(u32 i) { return kwftest::EntryBlockAt(i, 26); }

// Entries 10, 30, 0, ..., 0, then 61 from entry 9 on: the table is block 30; entries 0, 1
// and 9 (past the first chunk) are used.
kwftest::Record Mx51Record() {
    kwftest::Record r{0x1234, 0x77, {}, {}};
    for (u32 i = 0; i < 16; ++i) r.type[i] = 0xFF, r.block[i] = i < 9 ? 0 : 61;
    r.block[0] = 10;
    r.block[1] = kTableBlock;
    r.type[0] = r.type[1] = r.type[9] = 1;
    return r;
}

// The table page of the image: its signature, a stale count of 7 and list.
std::vector<u8> Mx51Image(const SchemeGeometry& g, const char* table_signature = "BADT") {
    std::vector<u8> img = SchemeJob::PatternImage(g, g.img_blocks);
    kwftest::WriteRecord(img, static_cast<size_t>(60) * g.BlockBytes(), Mx51Record(), 26);
    const size_t table = static_cast<size_t>(kTableBlock) * g.BlockBytes();
    for (u32 i = 0; i < 4; ++i) img[table + i] = static_cast<u8>(table_signature[i]);
    Put32(img, table + 4, 7);
    return img;
}

struct DutCase {
    std::vector<u32> bad;
    std::vector<u32> boot;  // device blocks of logical 60..63
    u32 field;              // device block of logical 54
    u32 e0, e1, e9;         // entries naming logical 10, 30, 61
};

const DutCase kDuts[4] = {
    {{}, {60, 61, 62, 63}, 54, 10, 30, 61},
    {{61, 63}, {58, 59, 60, 62}, 54, 10, 30, 59},
    {{5, 9, 20, 33, 40}, {60, 61, 62, 63}, 59, 12, 34, 61},
    {{2, 62}, {59, 60, 61, 63}, 55, 11, 31, 60},
};

std::vector<u8> ExpectedCopy(const SchemeJob& job, const DutCase& c) {
    const auto first = job.Image().begin() + static_cast<long>(60 * job.Geometry().BlockBytes());
    std::vector<u8> copy(first, first + kCopyBytes);
    const u8 tag[4] = {0x02, 0x00, 0x00, 0xCB};
    std::copy(tag, tag + 4, copy.begin() + 40);
    Put32(copy, 52, c.field);
    Put32(copy, 56, 1);
    Put32(copy, 60, 1);
    Put32(copy, 68, static_cast<u32>(c.bad.size()));
    Put32(copy, EntryAt(0), c.e0);
    Put32(copy, EntryAt(1), c.e1);
    Put32(copy, EntryAt(9), c.e9);
    for (u32 k = 0; k < 2; ++k) ECC_Skip_MX51_14BYTE(copy.data() + 538 * k, copy.data() + 538 * k + 524);
    return copy;
}

std::vector<u8> ExpectedTable(std::vector<u8> page, const std::vector<u32>& bad) {
    Put32(page, 4, static_cast<u32>(bad.size()));
    for (size_t i = 0; i < bad.size(); ++i) Put32(page, 8 + 4 * i, bad[i]);
    ECC_Skip_MX51_14BYTE(page.data(), page.data() + 524);
    return page;
}

std::vector<std::vector<u32>> BadLists() {
    std::vector<std::vector<u32>> bad;
    for (const DutCase& c : kDuts) bad.push_back(c.bad);
    return bad;
}

SchemeJob* StartJob(SchemeJob& job, std::vector<u8> image) {
    job.host.SetWorkSpace(kWorkSpace);
    job.SetImage(std::move(image));
    job.Build(kMx51);
    return &job;
}

TEST(BBMgr_Skip_MX51, EachSocketGetsItsBootAreaAndTablePageByteForByte) {
    const SchemeGeometry g = Mx51Part();
    SchemeJob job(g);
    StartJob(job, Mx51Image(g));
    EXPECT_EQ(static_cast<BBMgr_Skip_MX51&>(job.Scheme()).TableBlock(), kTableBlock);
    // The reserve D - M - 4 .. D - 5 is left out, as for the i.MX31 area.
    for (u32 b = 0; b < 64; ++b) EXPECT_EQ(job.host.Selected(1, b), b < 54 || b >= 60) << "block " << b;
    job.PowerUp(BadArray(g.dev_blocks, BadLists()));
    ASSERT_TRUE(job.host.CallsOf("MisCompare").empty());
    ASSERT_EQ(job.Program(), 0);

    for (int k = 0; k < 4; ++k) {
        const DutCase& c = kDuts[k];
        SCOPED_TRACE("DUT " + std::to_string(k));
        const std::vector<u8> copy = ExpectedCopy(job, c);
        for (u32 i = 0; i < 4; ++i) {
            const u32 logical = 60 + i, phys = c.boot[i];
            EXPECT_EQ(job.Translate(logical)[static_cast<size_t>(k)], phys);
            for (u32 p = 0; p < g.pages_per_blk; ++p) {
                const std::vector<u8> expect =
                    p < 4 ? std::vector<u8>(copy.begin() + kPage * p, copy.begin() + kPage * (p + 1)) : job.ImagePage(logical, p);
                EXPECT_EQ(job.Device(k).Page(phys, p), expect) << "block " << logical << " page " << p;
            }
        }
        const u32 table = job.Translate(kTableBlock)[static_cast<size_t>(k)];
        EXPECT_EQ(table, c.e1);
        EXPECT_EQ(job.Device(k).Page(table, 0), ExpectedTable(job.ImagePage(kTableBlock, 0), c.bad));
        EXPECT_EQ(job.Device(k).Page(table, 1), job.ImagePage(kTableBlock, 1));
    }
    // Five listed blocks: the rest of the stale list stays.
    const std::vector<u8> five = job.Device(2).Page(34, 0);
    EXPECT_EQ(Get32(five, 4), 5u);
    EXPECT_EQ(Get32(five, 28), Get32(job.ImagePage(kTableBlock, 0), 28));
    // No bad block: an empty list of its own.
    EXPECT_EQ(Get32(job.Device(0).Page(kTableBlock, 0), 4), 0u);
    EXPECT_TRUE(job.Verify().empty());
}

TEST(BBMgr_Skip_MX51, TableWithoutSignatureFailsEachSocketPerWrongByte) {
    const SchemeGeometry g = Mx51Part();
    SchemeJob job(g);
    StartJob(job, Mx51Image(g, "BAXY"));
    job.host.SetTakeFailedSocketsOut(false);
    job.PowerUp(BadArray(g.dev_blocks, {{}, {7}, {}, {}}));
    job.host.ClearCalls();
    job.Program(kTableBlock, 1);
    const auto fails = job.host.CallsOf("MisCompare");
    ASSERT_EQ(fails.size(), 8u);
    for (size_t i = 0; i < fails.size(); ++i) {
        EXPECT_EQ(fails[i].a, 6u);
        EXPECT_EQ(fails[i].b, 1u << (i / 2));
    }
    EXPECT_EQ(job.host.EventLog().back(), "BBT Signature is not correct in SKT1");
    EXPECT_EQ(job.Device(1).Page(31, 0), ExpectedTable(job.ImagePage(kTableBlock, 0), {7}));

    // A stop answer ends the page at once.
    job.Erase();
    job.host.ClearCalls();
    job.host.ClearEventLog();
    job.host.AnswerMisCompares({0});
    job.Program(kTableBlock, 1);
    EXPECT_EQ(job.host.CallsOf("MisCompare").size(), 1u);
    EXPECT_EQ(job.host.EventLog(), std::vector<std::string>{"BBT Signature is not correct in SKT4"});
}

TEST(BBMgr_Skip_MX51, SpecialMarkArrayAndMarkOffset) {
    struct Case {
        bool valid_set;
        u32 valid, offset;
        u32 mark_offset;
        std::vector<std::pair<u32, u16>> set;
    };
    const Case cases[] = {
        {false, 0, 0, 0, {{0, 3}, {199, 15}}},
        {true, 1, 2, 96, {{0, 3}, {2, 3}, {199, 15}}},
        {true, 1, 3, 183, {{0, 3}, {3, 3}, {199, 15}}},
        {true, 0, 198, 0, {{0, 3}, {199, 15}}},
        {true, 1, 198, 0, {{0, 3}, {198, 3}, {199, 15}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        const SchemeGeometry g = Mx51Part();
        SchemeJob job(g);
        if (c.valid_set) {
            job.host.SetValue("Special BB Mark Valid", c.valid);
            job.host.SetValue("Bad Block Marker Offset", c.offset);
        }
        StartJob(job, Mx51Image(g));
        EXPECT_EQ(job.Scheme().GetBadBlockMarkOffset(), c.mark_offset);
        ASSERT_TRUE(job.Scheme().HasSpecialBBmark());
        const u16* marks = job.Scheme().GetSpecialBBmark();
        ASSERT_NE(marks, nullptr);
        std::vector<u16> expect(200, 0);
        for (auto [at, code] : c.set) expect[at] = code;
        EXPECT_EQ(std::vector<u16>(marks, marks + 200), expect);
    }
}

TEST(BBMgr_Skip_MX51, SixteenBitBusComparesTheWholeWord) {
    SchemeGeometry g = Mx51Part();
    g.main_words = 2048;
    g.spare_words = 112;
    g.bus_bits = 16;
    SchemeJob job(g);
    StartJob(job, Mx51Image(g));
    EXPECT_EQ(job.Scheme().GetSpecialBBmark()[0], 1);
}

TEST(BBMgr_Skip_MX51, Refusals) {
    struct Case {
        const char* name;
        u32 main_words, spare_words;
        long fail_alloc_from;
        u32 offset;  // "Bad Block Marker Offset" with "Special BB Mark Valid" = 1
        u8 first_byte;
        u32 code;
        const char* text;  // null: no message
    };
    const Case cases[] = {
        {"this part's pages", 2048, 224, -1, 1, 0xB1, 40, nullptr},
        {"no signature", 4096, 224, -1, 1, 0x00, 40, nullptr},
        {"marker offset on the end entry", 4096, 224, -1, 199, 0xB1, 553, "Invalid setting for \"BB Marker Offset\""},
        {"marker offset setting on other pages", 2048, 224, -1, 2, 0xB1, 553, "Invalid setting for \"BB Marker Offset\""},
        {"no memory for the marks", 4096, 224, 5, 1, 0xB1, 553, "No Enough memory allocated\n"},
        {"no memory for a page", 4096, 224, 7, 1, 0xB1, 553, "No Enough memory allocated\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SchemeGeometry g = Mx51Part();
        g.main_words = c.main_words;
        g.spare_words = c.spare_words;
        SchemeJob job(g);
        job.host.SetValue("Special BB Mark Valid", 1);
        job.host.SetValue("Bad Block Marker Offset", c.offset);
        job.host.FailAllocationsFrom(c.fail_alloc_from);
        std::vector<u8> img = Mx51Image(g);
        img[static_cast<size_t>(60) * g.BlockBytes()] = c.first_byte;
        job.host.SetWorkSpace(kWorkSpace);
        job.SetImage(img);
        sim::DebugConsole::Get().Clear();
        const sim::HostError e = ExpectHostError([&] { job.Build(kMx51); });
        EXPECT_EQ(e.code, c.code);
        EXPECT_EQ(e.has_text, c.text != nullptr);
        if (c.text) {
            EXPECT_EQ(e.text, c.text);
        }
        EXPECT_EQ(e.file, "BBMgr_Skip_MX51");
    }
}

TEST(BBMgr_Skip_MX51, RefusalsSayWhy) {
    {
        SchemeGeometry g = Mx51Part();
        g.main_words = 2048;
        SchemeJob job(g);
        job.host.SetWorkSpace(kWorkSpace);
        ExpectHostError([&] { job.Build(kMx51); });
        EXPECT_TRUE(sim::DebugConsole::Get().Contains("BBM Skip_MX51 only support device with 4096 + 224 bytes page size.\n"));
    }
    const SchemeGeometry g = Mx51Part();
    SchemeJob job(g);
    std::vector<u8> img = Mx51Image(g);
    img[static_cast<size_t>(60) * g.BlockBytes() + 3] = 0x41;
    job.host.SetWorkSpace(kWorkSpace);
    job.SetImage(img);
    ExpectHostError([&] { job.Build(kMx51); });
    EXPECT_TRUE(job.host.EventLogContains("Wrong KWF Signature in data file"));
    EXPECT_TRUE(sim::DebugConsole::Get().Contains("Wrong KWF Signature.\n"));
}

TEST(BBMgr_Skip_MX51, DestructorGivesBackEveryBuffer) {
    const SchemeGeometry g = Mx51Part();
    SchemeJob job(g);
    StartJob(job, Mx51Image(g));
    EXPECT_EQ(job.host.LiveAllocations(), 9u);
    job.Destroy();
    EXPECT_EQ(job.host.LiveAllocations(), 0u);
}

}  // namespace
