// "Skip_MX31" through a job on 2048 + 64-byte pages: the main part skipped, the reserve
// left out, the boot area from the device end with the socket's copy of the record pages.
#include "bbm/skip/BBMgr_Skip_MX31.h"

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
using kwftest::Put32;
using testsupport::ExpectHostError;

namespace {

const u32 kMx31 = 0x86;
const u32 kCopyBytes = 16896;
const u32 kWorkSpace = 5 * kCopyBytes;
const u32 kNone = 0xFFFFFFFFu;

// 64 blocks of 16 pages, 6 bad at most: main part 0..53, reserve 54..59 (58, 59 unmapped),
// boot area 60..63.
SchemeGeometry Mx31Part() {
    SchemeGeometry g;
    g.dev_blocks = 64;
    g.img_blocks = 64;
    g.pages_per_blk = 16;
    g.blk_bad_max = 6;
    g.main_words = 2048;
    g.spare_words = 64;
    return g;
}

u32 EntryAt(u32 i) { return kwftest::EntryBlockAt(i, 16); }

// Used entries 0, 1, 9 (past the first sector), 10 (an unmapped block); entry 2 unused.
kwftest::Record Mx31Record() {
    kwftest::Record r{0x1234, 0x77, {}, {}};
    for (u32 i = 0; i < 16; ++i) r.type[i] = 0xFF, r.block[i] = 40 + i;
    const std::pair<u32, u32> used[] = {{0, 1}, {1, 10}, {9, 61}, {10, 58}};
    for (auto [i, b] : used) r.type[i] = 0, r.block[i] = b;
    r.block[2] = 7;
    return r;
}

std::vector<u8> Mx31Image(const SchemeGeometry& g, const kwftest::Record& r = Mx31Record()) {
    std::vector<u8> img = SchemeJob::PatternImage(g, g.img_blocks);
    kwftest::WriteRecord(img, static_cast<size_t>(60) * g.BlockBytes(), r, 16);
    return img;
}

struct DutCase {
    std::vector<u32> bad;
    std::vector<u32> boot;  // device blocks of logical 60..63
    u32 field;              // device block of logical 54
    u32 e0, e1, e9;         // entries naming logical 1, 10, 61
};

const DutCase kDuts[4] = {
    {{}, {60, 61, 62, 63}, 54, 1, 10, 61},
    {{61, 63}, {58, 59, 60, 62}, 54, 1, 10, 59},  // D - 1 and D - 3 bad
    {{5, 9}, {60, 61, 62, 63}, 56, 1, 12, 61},
    {{2, 62}, {59, 60, 61, 63}, 55, 1, 11, 60},
};

// The socket copy: the master with the socket's fields, then the codes of sectors 0..11.
std::vector<u8> ExpectedCopy(const SchemeJob& job, const DutCase& c) {
    const SchemeGeometry& g = job.Geometry();
    const auto first = job.Image().begin() + static_cast<long>(60 * g.BlockBytes());
    std::vector<u8> copy(first, first + kCopyBytes);
    Put32(copy, kwftest::kBlockFieldAt, c.field);
    Put32(copy, kwftest::kBadCountAt, static_cast<u32>(c.bad.size()));
    Put32(copy, EntryAt(0), c.e0);
    Put32(copy, EntryAt(1), c.e1);
    Put32(copy, EntryAt(9), c.e9);
    Put32(copy, EntryAt(10), kNone);
    for (u32 n = 0; n < 12; ++n) {
        u8* s = copy.data() + 528 * n;
        make_ecc_512byte(s, s + 518);
        make_ecc_3byte(s + 512, s + 521);
    }
    return copy;
}

std::vector<u8> CopyPage(const std::vector<u8>& copy, u32 page) {
    return std::vector<u8>(copy.begin() + 2112 * page, copy.begin() + 2112 * (page + 1));
}

std::vector<std::vector<u32>> BadLists() {
    std::vector<std::vector<u32>> bad;
    for (const DutCase& c : kDuts) bad.push_back(c.bad);
    return bad;
}

TEST(BBMgr_Skip_MX31, EachSocketGetsItsBootAreaByteForByte) {
    const SchemeGeometry g = Mx31Part();
    SchemeJob job(g);
    job.host.SetWorkSpace(kWorkSpace);
    job.SetImage(Mx31Image(g));
    job.Build(kMx31);
    EXPECT_EQ(job.Scheme().NumBlocksProgGet(), 64u);
    EXPECT_EQ(job.Scheme().NumBlocksReadGet(), 64u);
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
            for (u32 p = 0; p < g.pages_per_blk; ++p)
                EXPECT_EQ(job.Device(k).Page(phys, p), p < 8 ? CopyPage(copy, p) : job.ImagePage(logical, p))
                    << "block " << logical << " page " << p;
        }
        for (u32 j = 0; j < 54; ++j) {
            const u32 phys = job.Translate(j)[static_cast<size_t>(k)];
            EXPECT_EQ(job.Device(k).Page(phys, 3), job.ImagePage(j, 3)) << "block " << j;
        }
        EXPECT_EQ(job.Device(k).WrittenBlocks().size(), 58u);  // the reserve stays empty
        EXPECT_EQ(job.Translate(58)[static_cast<size_t>(k)], kNone);
    }
    EXPECT_EQ(job.Device(0).WrittenBlocks().back(), 63u);
    EXPECT_EQ(job.Device(0).WrittenBlocks()[53], 53u);
    EXPECT_TRUE(job.Verify().empty());
}

TEST(BBMgr_Skip_MX31, NewDevicesStartFromTheMasterCopy) {
    const SchemeGeometry g = Mx31Part();
    SchemeJob job(g);
    job.host.SetWorkSpace(kWorkSpace);
    job.SetImage(Mx31Image(g));
    job.Build(kMx31);
    job.PowerUp(BadArray(g.dev_blocks, BadLists()));
    job.PowerUp(BadArray(g.dev_blocks, {{}, {}, {}, {}}));
    job.Erase();
    job.Program();
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(job.Device(k).Page(60, 0), CopyPage(ExpectedCopy(job, kDuts[0]), 0)) << "DUT " << k;
}

TEST(BBMgr_Skip_MX31, MarkOffsetSetting) {
    {
        SchemeGeometry g = Mx31Part();
        SchemeJob job(g);
        job.host.SetWorkSpace(kWorkSpace);
        job.SetImage(Mx31Image(g));
        job.host.SetValue("Bad Block Marker Offset", 1);
        EXPECT_EQ(job.Build(kMx31).GetBadBlockMarkOffset(), 48u);
    }
    SchemeGeometry g = Mx31Part();
    g.main_words = 1024;
    g.spare_words = 32;
    g.bus_bits = 16;
    SchemeJob job(g);
    job.host.SetValue("Bad Block Marker Offset", 1);
    const sim::HostError e = ExpectHostError([&] { job.Build(kMx31); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, "Invalid setting for \"BB Marker Offset\"");
}

TEST(BBMgr_Skip_MX31, InitializeRefusals) {
    struct Case {
        const char* name;
        u32 spare_words;
        u32 work_space;
        u32 image_blocks;
        u32 entry10_block;  // a used entry
        u8 first_byte;
        u32 code;
        const char* text;  // null: no message
        u32 blk_bad_max = 6;
    };
    const Case cases[] = {
        {"this part's 2272-byte pages", 224, kWorkSpace, 64, 58, 0xB1, 553,
         "BBM Skip_MX31 only support device with page size up to 2112 bytes."},
        {"no signature", 64, kWorkSpace, 64, 58, 0xB0, 40, nullptr},
        {"small work space", 64, kWorkSpace - 1, 64, 58, 0xB1, 545, "Work space too small for the boot area copies."},
        {"short image", 64, kWorkSpace, 60, 58, 0xB1, 552, "Image data too short for the boot area copy."},
        {"entry past the device", 64, kWorkSpace, 64, 64, 0xB1, 552, "KWF entry 10 names block 64 beyond the device."},
        // 60 reserve blocks and the four of the boot area: no main part left.
        {"no main part", 64, kWorkSpace, 64, 58, 0xB1, 553, "Device too small for the boot area and its reserve.", 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SchemeGeometry g = Mx31Part();
        g.spare_words = c.spare_words;
        g.blk_bad_max = c.blk_bad_max;
        SchemeJob job(g);
        job.host.SetWorkSpace(c.work_space);
        kwftest::Record r = Mx31Record();
        r.block[10] = c.entry10_block;
        std::vector<u8> img = Mx31Image(g, r);
        img[static_cast<size_t>(60) * g.BlockBytes()] = c.first_byte;
        img.resize(static_cast<size_t>(c.image_blocks) * g.BlockBytes());
        job.SetImage(img);
        const sim::HostError e = ExpectHostError([&] { job.Build(kMx31); });
        EXPECT_EQ(e.code, c.code);
        EXPECT_EQ(e.has_text, c.text != nullptr);
        if (c.text) {
            EXPECT_EQ(e.text, c.text);
        }
    }
}

TEST(BBMgr_Skip_MX31, DestructorGivesBackTheMaps) {
    const SchemeGeometry g = Mx31Part();
    SchemeJob job(g);
    job.host.SetWorkSpace(kWorkSpace);
    job.SetImage(Mx31Image(g));
    job.Build(kMx31);
    EXPECT_EQ(job.host.LiveAllocations(), 4u);
    sim::DebugConsole::Get().Clear();
    job.Destroy();
    EXPECT_EQ(job.host.LiveAllocations(), 0u);
    EXPECT_TRUE(sim::DebugConsole::Get().Contains("BBMgr_Skip_MX31: dtor\n"));
}

}  // namespace
