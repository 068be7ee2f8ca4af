// "MTK YBL/RV4/DN7 Style V310" (0xe8) in jobs: the IM file's checks at Initialize, the
// per-socket maps and pages, the remark block, and the page-check scan that tells a device
// programmed before from a fresh one.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bbm/codes/Bch4Gf13.h"
#include "sim/os/DebugConsole.h"
#include "support/SimEnv.h"
#include "support/bbm/PartitionTest.h"
#include "support/bbm/SchemeJob.h"
#include "tests/bbm_codes/CodeTestUtil.h"
#include "tests/bbm_mtkv310/V310Image.h"
#include "tests/bbm_reserved/NRTestUtil.h"

namespace v310test {
namespace {

using bbmtest::SchemeGeometry;
using bbmtest::SchemeJob;
using codetest::Bytes;
using codetest::Hex;
using testsupport::ExpectHostError;

const u32 kV310 = 0xe8;
const u32 kDev = 2048, kPage = 2272, kPages = 8;

SchemeGeometry Geometry(u32 imgBlocks) {
    SchemeGeometry g;
    g.img_blocks = imgBlocks;
    g.pages_per_blk = kPages;
    return g;
}

// A job under 0xe8 with the two settings it needs.
struct Job {
    SchemeJob job;
    explicit Job(const ImFile& f = Standard()) : Job(f, Geometry(f.blocks)) {}
    Job(const ImFile& f, const SchemeGeometry& g) : job(g) {
        job.host.SetValue("bad block detection", 2);
        job.host.SetValue("Check BB Marker In DataFile", 0);
        job.SetImage(f.Build());
    }
    BadBlockMgr& Build() { return job.Build(kV310); }
};

std::vector<u8> Bad(const std::vector<std::vector<u32>>& perDut) { return parttest::BadArray(kDev, perDut); }

// Sockets 4, 3, 2, 1: none; the top block, 65 (boot record 1) and 100 (disk 0's remap area);
// 67 (the CBR image) and 107 (disk 0's data); 71 (the mapping-table image) and 110 (disk 1's
// remap area).
const std::vector<std::vector<u32>> kBad = {{}, {2047, 65, 100}, {67, 107}, {71, 110}};

// Image page to device page: 528-byte sectors of 512 data and 16 spare bytes, FF after 2112.
std::vector<u8> Device(const std::vector<u8>& img) {
    std::vector<u8> d(kPage, 0xFF);
    for (u32 i = 0; i < 4; ++i) {
        std::copy_n(img.begin() + 512 * i, 512, d.begin() + 528 * i);
        std::copy_n(img.begin() + 2048 + 16 * i, 16, d.begin() + 528 * i + 512);
    }
    return d;
}
std::vector<u8> Coded(std::vector<u8> d) {
    for (u32 i = 0; i < 4; ++i) make_ecc_512_4bit_v31(d.data() + 528 * i);
    return d;
}

std::vector<u8> ImagePage(const SchemeJob& job, u32 blk, u32 page) {
    const u64 at = (static_cast<u64>(blk) * kPages + page) * kPage;
    return std::vector<u8>(job.Image().begin() + static_cast<long>(at), job.Image().begin() + static_cast<long>(at + kPage));
}

std::string Mismatch(const std::vector<u8>& got, const std::vector<u8>& want) {
    for (size_t i = 0; i < got.size() && i < want.size(); ++i)
        if (got[i] != want[i]) return "byte " + std::to_string(i) + ": " + Hex(&got[i], 1) + " != " + Hex(&want[i], 1);
    return got.size() == want.size() ? "" : "size " + std::to_string(got.size());
}

// What PageDataGet hands each DUT for one logical page.
std::vector<std::vector<u8>> Hand(SchemeJob& job, u32 blk, u32 page) {
    std::vector<std::vector<u8>> pages;
    for (int s = 0; s < 4; ++s) pages.push_back(nrtest::SchemePage(job, s, blk, page));
    return pages;
}

const std::vector<u32> kSelected = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 15, 16};

// Field writes (main-area offset, hex) of the pages rebuilt on one DUT, by logical page.
using Writes = std::map<std::pair<u32, u32>, std::vector<std::pair<u32, const char*>>>;

struct SocketWant {
    std::vector<u32> phys;  // the device blocks of kSelected
    Writes writes;
};

// The expected maps and control pages of the four sockets of kBad (p = 8 pages a block).
std::vector<SocketWant> FourSockets() {
    // DUTs 0, 2, 3: boot A = 8, B = 24; P0 = 3; image 1 at w0 56, w1 79.
    const Writes common = {
        {{1, 1}, {{12, "08 00 00 00"}, {16, "18 00 00 00"}, {28, "08 00 00 00"}, {32, "18 00 00 00"}}},
        {{3, 0}, {{64, "03 00 00 00"}}},
        {{3, 2}, {{20, "02 00 00 00"}, {24, "03 00 00 00"}, {28, "06 00 00 00"}, {52, "38 00 00 00"}, {56, "4F 00 00 00"}}},
    };
    std::vector<SocketWant> w(4);
    w[0].phys = {2047, 0, 65, 67, 68, 71, 72, 74, 75, 107, 106, 100, 101, 112, 110};
    w[0].writes = common;
    w[0].writes[{3, 3}] = {{8, "07 00 00 00 08 00 00 00 09 00 00 00"},
                           {128, "0A 00 00 00 0A 00 00 00 0B 00 00 00 0B 00 00 00"}};
    w[0].writes[{5, 0}] = {{0, "08 00 00 00 0A 00 00 00"}};
    // DUT 1: the remark one block lower; boot record 1 on position 2; everything after one
    // position up; disk 0's remap block 12 replaced from entry 2 (row 1): words 1 and 2.
    w[1].phys = {2046, 0, 66, 68, 69, 72, 73, 75, 76, 107, 106, 102, 101, 112, 110};
    w[1].writes = {
        {{1, 1}, {{12, "10 00 00 00"}, {16, "20 00 00 00"}, {28, "10 00 00 00"}, {32, "20 00 00 00"}}},
        {{3, 0}, {{64, "04 00 00 00"}}},
        {{3, 2}, {{20, "03 00 00 00"}, {24, "04 00 00 00"}, {28, "07 00 00 00"}, {52, "40 00 00 00"}, {56, "57 00 00 00"}}},
        {{3, 3}, {{8, "08 00 00 00 09 00 00 00 0A 00 00 00"}, {128, "0B 00 00 00 0B 00 00 00 0C 00 00 00 0C 00 00 00"}}},
        {{5, 0}, {{0, "09 00 00 00 0B 00 00 00"}}},
        {{10, 0}, {{0, "01 00"}}},
        {{11, 0}, {{984, "02 00"}}},
    };
    for (u32 p = 1; p < kPages; ++p) w[1].writes[{10, p}] = {};  // the disk data, new codes only
    // DUT 2: the CBR's first block from the backup position 5 (block 69); disk 0's data from
    // entries 6 and 4.
    w[2].phys = {2047, 0, 65, 69, 68, 71, 72, 74, 75, 106, 104, 100, 101, 112, 110};
    w[2].writes = w[0].writes;
    // DUT 3: image 1 from position 8; disk 1's remap block from entry 1 (row 1).
    w[3].phys = {2047, 0, 65, 67, 68, 72, 73, 74, 75, 107, 106, 100, 101, 112, 111};
    w[3].writes = common;
    w[3].writes[{3, 3}] = {{8, "07 00 00 00 09 00 00 00 09 00 00 00"},
                           {128, "0A 00 00 00 0A 00 00 00 0B 00 00 00 0B 00 00 00"}};
    w[3].writes[{5, 0}] = {{0, "09 00 00 00 0A 00 00 00"}};
    w[3].writes[{15, 0}] = {{0, "01 00"}, {2032, "02 00"}};
    return w;
}

// The device page DUT s must hold for a logical page.
std::vector<u8> Want(const SchemeJob& job, const SocketWant& w, u32 blk, u32 page) {
    std::vector<u8> img = ImagePage(job, blk, page);
    auto it = w.writes.find({blk, page});
    if (it == w.writes.end()) return Device(img);
    for (const auto& [at, hex] : it->second) {
        const std::vector<u8> b = Bytes(hex);
        std::copy(b.begin(), b.end(), img.begin() + at);
    }
    if (blk == 3 && page == 3) {  // the space page's sum of words 0 to 66
        u32 sum = 0;
        for (u32 i = 0; i < 67; ++i)
            sum += img[4 * i] | img[4 * i + 1] << 8 | img[4 * i + 2] << 16 | static_cast<u32>(img[4 * i + 3]) << 24;
        Put32(img, 268, sum);
    }
    return Coded(Device(img));
}

std::vector<u8> RemarkPage(const char* textHex, const char* biHex) {
    std::vector<u8> p(kPage, 0xFF);
    const std::vector<u8> t = Bytes(textHex), bi = Bytes(biHex);
    std::copy(t.begin(), t.end(), p.begin());
    std::copy(bi.begin(), bi.end(), p.begin() + 512);
    return p;
}
const char kRemarkText[] = "52 45 4D 41 52 4B 45 44 20 42 4C 4F 43 4B";  // "REMARKED BLOCK"

void ExpectFourSockets(SchemeJob& job) {
    const std::vector<SocketWant> want = FourSockets();
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE("DUT " + std::to_string(s));
        std::vector<u32> phys;
        for (u32 l : kSelected) phys.push_back(job.Translate(l)[static_cast<size_t>(s)]);
        EXPECT_EQ(phys, want[s].phys);
        const bbmtest::DeviceImage& dev = job.Device(s);
        EXPECT_EQ(Mismatch(dev.Page(want[s].phys[0], 0), RemarkPage(kRemarkText, "34 12")), "") << "remark page";
        for (u32 p = 1; p < kPages; ++p) EXPECT_EQ(dev.Page(want[s].phys[0], p), std::vector<u8>(kPage, 0xFF)) << p;
        for (size_t i = 1; i < kSelected.size(); ++i)
            for (u32 p = 0; p < kPages; ++p)
                EXPECT_EQ(Mismatch(dev.Page(want[s].phys[i], p), Want(job, want[s], kSelected[i], p)), "")
                    << "logical " << kSelected[i] << " page " << p;
    }
}

TEST(MtkYblV310, FourSocketsWithDifferentBadBlocksByteExact) {
    Job j;
    j.Build();
    j.job.PowerUp(Bad(kBad));
    EXPECT_TRUE(j.job.host.EventLogContains("Use BBMARK_DEFAULT BB mark style As error met\n"));
    EXPECT_TRUE(j.job.host.CallsOf("MisCompare").empty());
    ASSERT_EQ(j.job.Program(), 0);
    EXPECT_TRUE(j.job.Verify().empty());
    ExpectFourSockets(j.job);
    // Disk headers (9, 14) carry nothing: neither selected nor mapped.
    EXPECT_EQ(parttest::Deselected(j.job.host, 17), (std::vector<u32>{9, 14}));
    sim::DebugConsole::Get().Clear();
    EXPECT_EQ(j.job.Translate(14), (std::vector<u32>{2047, 2047, 2047, 2047}));
    EXPECT_NE(sim::DebugConsole::Get().Text().find("unused 14 blk has called\n"), std::string::npos);
}

TEST(MtkYblV310, PagesThatAreOnlyConverted) {
    Job j;
    j.Build();
    j.job.PowerUp(Bad(kBad));
    // CBR page 1, the mapping table's page 1 (past its two entries), a disk page on DUT 1 only.
    for (auto [blk, page] : {std::pair<u32, u32>{3, 1}, {5, 1}}) {
        const std::vector<std::vector<u8>> h = Hand(j.job, blk, page);
        for (int s = 0; s < 4; ++s) EXPECT_EQ(h[s], Device(ImagePage(j.job, blk, page))) << blk << "/" << page;
    }
    // One page per socket (mode 1): DUT 3's rebuilt, the others' the image's.
    const std::vector<std::vector<u8>> h = Hand(j.job, 15, 0);
    for (int s = 0; s < 3; ++s) EXPECT_EQ(h[s], Device(ImagePage(j.job, 15, 0))) << s;
    EXPECT_NE(h[3], h[0]);
    EXPECT_EQ(Hex(h[3].data(), 2), "01 00");
    // A rebuilt sector keeps the image's spare bytes 14 and 15 around the parity.
    const std::vector<u8> img = ImagePage(j.job, 15, 0);
    EXPECT_EQ(h[3][527], img[2048 + 15]);
    EXPECT_EQ(h[3][526] & 0xF0, img[2048 + 14] & 0xF0);
}

// The mapping-table image's first block: with 0x40 it goes behind the image's other blocks;
// with 0x20 the table starts at page 1. Its entries: the positions of logical blocks 6 and 7.
TEST(MtkYblV310, MappingTableAttributes) {
    struct Case {
        u32 attributes;
        u32 phys5, phys6;  // DUT 0
        u32 page;
        const char* entries;  // null: the image's page
    };
    const Case cases[] = {
        {0x40, 72, 71, 0, "07 00 00 00 0A 00 00 00"},
        {0x21, 71, 72, 0, nullptr},
        {0x21, 71, 72, 1, "08 00 00 00 0A 00 00 00"},
        {0x21, 71, 72, 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.attributes) + " page " + std::to_string(c.page));
        ImFile f = Standard();
        f.images[1].attributes = c.attributes;
        Job j(f);
        j.Build();
        j.job.PowerUp(Bad({}));
        EXPECT_EQ(j.job.Translate(5)[0], c.phys5);
        EXPECT_EQ(j.job.Translate(6)[0], c.phys6);
        std::vector<u8> want = Device(ImagePage(j.job, 5, c.page));
        if (c.entries != nullptr) {
            std::vector<u8> img = ImagePage(j.job, 5, c.page);
            const std::vector<u8> b = Bytes(c.entries);
            std::copy(b.begin(), b.end(), img.begin());
            want = Coded(Device(img));
        }
        EXPECT_EQ(Mismatch(Hand(j.job, 5, c.page)[0], want), "");
    }
}

// On a 16-bit bus the tables are read after the pair exchange, values are words high byte
// first, and the code of a rebuilt sector is that of its bytes exchanged in pairs.
TEST(MtkYblV310, SixteenBitBus) {
    ImFile f = Standard();
    f.wide = true;
    f.io_width = 16;
    SchemeGeometry g = Geometry(f.blocks);
    g.bus_bits = 16;
    g.main_words = 1024;
    g.spare_words = 112;
    Job j(f, g);
    j.Build();
    j.job.PowerUp(Bad(kBad));
    ASSERT_EQ(j.job.Program(), 0);
    EXPECT_TRUE(j.job.Verify().empty());
    const bbmtest::DeviceImage& dut1 = j.job.Device(1);
    EXPECT_EQ(j.job.Translate(0)[1], 2046u);
    EXPECT_EQ(Mismatch(dut1.Page(2046, 0), RemarkPage("45 52 41 4D 4B 52 44 45 42 20 4F 4C 4B 43", "12 34")), "");
    auto swapped = [](std::vector<u8> p) {
        for (size_t i = 0; i + 1 < p.size(); i += 2) std::swap(p[i], p[i + 1]);
        return p;
    };
    struct Case {
        u32 blk, page, phys;  // DUT 1
        std::vector<std::pair<u32, const char*>> writes;
    };
    const Case cases[] = {
        {1, 1, 0, {{12, "00 10 00 00"}, {16, "00 20 00 00"}, {28, "00 10 00 00"}, {32, "00 20 00 00"}}},
        {3, 0, 68, {{64, "00 04 00 00"}}},
        {10, 0, 107, {{0, "00 01"}}},
        {11, 0, 106, {{984, "00 02"}}},
    };
    for (const Case& c : cases) {
        std::vector<u8> img = ImagePage(j.job, c.blk, c.page);
        for (const auto& [at, hex] : c.writes) {
            const std::vector<u8> b = Bytes(hex);
            std::copy(b.begin(), b.end(), img.begin() + at);
        }
        EXPECT_EQ(Mismatch(dut1.Page(c.phys, c.page), swapped(Coded(swapped(Device(img))))), "") << c.blk << "/" << c.page;
    }
}

// A device programmed before: the remark BI on its top good block.
TEST(MtkYblV310, AllSocketsProgrammedBeforeGiveTheirOwnArray) {
    std::vector<bbmtest::DeviceImage> devices;
    {
        Job j;
        j.Build();
        j.job.PowerUp(Bad(kBad));
        ASSERT_EQ(j.job.Program(), 0);
        for (int s = 0; s < 4; ++s) devices.push_back(j.job.Device(s));
    }
    Job j;
    for (int s = 0; s < 4; ++s) {
        j.job.Device(s) = devices[static_cast<size_t>(s)];
        // The bad blocks show their factory mark where the scan looks.
        for (u32 b : kBad[static_cast<size_t>(s)]) j.job.Device(s).Program(b, 0, std::vector<u8>(kPage, 0).data(), kPage);
    }
    j.Build();
    j.job.PowerUp(Bad({}));
    EXPECT_EQ(j.job.BadBlockArray(), Bad(kBad));  // 2046 on DUT 1 (the remark) not bad
    EXPECT_FALSE(j.job.host.EventLogContains("As error met"));
    EXPECT_TRUE(j.job.host.CallsOf("MisCompare").empty());
    ASSERT_EQ(j.job.Program(), 0);
    EXPECT_TRUE(j.job.Verify().empty());
    ExpectFourSockets(j.job);
}

TEST(MtkYblV310, ScanStates) {
    std::vector<bbmtest::DeviceImage> programmed;
    {
        Job j;
        j.Build();
        j.job.PowerUp(Bad({}));
        ASSERT_EQ(j.job.Program(), 0);
        for (int s = 0; s < 4; ++s) programmed.push_back(j.job.Device(s));
    }
    struct Case {
        const char* name;
        u32 detection;
        u8 before;   // DUTs programmed before
        u8 neither;  // DUTs whose every block shows neither BI
        std::vector<u8> answers;
        std::vector<std::string> log;  // the scheme's event-log lines
        std::vector<u32> miscompare;   // op, mask of the one MisCompare
        const char* console;           // on the debug console
        const char* error;             // the host error of the scan, null: none
    };
    const Case cases[] = {
        {"fresh and programmed before together",
         2,
         0x3,
         0,
         {1},
         {"BYTE 3 will to disable re-program ones\n"},
         {3, 0x3},
         nullptr,
         nullptr},
        {"the same, answer stop",
         2,
         0x3,
         0,
         {0},
         {"BYTE 3 will to disable re-program ones\n"},
         {3, 0x3},
         "Exception\n ",
         nullptr},
        {"fresh devices under detection 1", 1, 0, 0, {}, {}, {}, nullptr, "Unknown error calling BadBlockMemUpdate"},
        {"a device that shows neither",
         2,
         0,
         0x1,
         {},
         {"BBMgr_MTK_YBL_V310::BB_GetBadBlockInfo BI != 0xFFFF && BI != 0x1234 on socket 4\n"},
         {},
         "we are exception here,Exception of disable re-program socket 0\n",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Job j;
        j.job.host.SetValue("bad block detection", c.detection);
        for (int s = 0; s < 4; ++s) {
            if (c.before & (1u << s)) j.job.Device(s) = programmed[static_cast<size_t>(s)];
            if (c.neither & (1u << s))
                for (u32 b = 0; b < kDev; ++b) j.job.Device(s).Program(b, 0, std::vector<u8>(kPage, 0).data(), kPage);
        }
        j.Build();
        j.job.host.AnswerMisCompares(c.answers);
        sim::DebugConsole::Get().Clear();
        if (c.error != nullptr) {
            EXPECT_EQ(ExpectHostError([&] { j.job.PowerUp(Bad({})); }).text, c.error);
            EXPECT_TRUE(j.job.host.EventLogContains("BB mark style As error met\n"));
            continue;
        }
        j.job.PowerUp(Bad({}));
        EXPECT_EQ(parttest::SchemeLogLines(j.job.host), c.log);
        const auto mc = j.job.host.CallsOf("MisCompare");
        if (c.miscompare.empty()) {
            EXPECT_TRUE(mc.empty());
        } else {
            ASSERT_EQ(mc.size(), 1u);
            EXPECT_EQ(mc[0].a, c.miscompare[0]);
            EXPECT_EQ(mc[0].b, c.miscompare[1]);
        }
        if (c.console != nullptr) {
            EXPECT_NE(sim::DebugConsole::Get().Text().find(c.console), std::string::npos);
        }
        // The device algorithm then scans the marks.
        EXPECT_TRUE(j.job.host.EventLogContains("Use BBMARK_DEFAULT BB mark style As error met\n"));
    }
}

// A socket whose blocks run out: "Not enough blocks on SKT n" and operation 6; with go on
// the socket's next table still runs.
TEST(MtkYblV310, SocketsThatRunOutOfBlocks) {
    struct Case {
        const char* name;
        u32 ctrl;              // entries of the loader's list
        std::vector<u32> bad;  // on DUT 1
        std::vector<u8> answers;
        const char* error;  // null: the job goes on
    };
    const Case cases[] = {
        {"the B-Image past the list, go on", 12, {65}, {1}, nullptr},
        {"the B-Image past the list, stop", 12, {65}, {0}, "unexpected number or position of bad blocks see eventlog"},
        {"disk 0's group 1 spares all bad", 32, {101, 103, 105}, {1}, nullptr},
        {"disk 0's data entries below the spares in use", 32, {100, 102, 104}, {1}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImFile f = Standard();
        f.phy.resize(c.ctrl);
        Job j(f);
        j.Build();
        j.job.host.AnswerMisCompares(c.answers);
        const std::vector<u8> bad = Bad({{}, c.bad, {}, {}});
        if (c.error != nullptr) {
            EXPECT_EQ(ExpectHostError([&] { j.job.PowerUp(bad); }).text, c.error);
        } else {
            j.job.PowerUp(bad);
        }
        EXPECT_EQ(parttest::SchemeLogLines(j.job.host), (std::vector<std::string>{"Not enough blocks on SKT 3 \n"}));
        const auto mc = j.job.host.CallsOf("MisCompare");
        ASSERT_EQ(mc.size(), 1u);
        EXPECT_EQ(mc[0].a, 6u);
        EXPECT_EQ(mc[0].b, 0x2u);
        if (c.error != nullptr) continue;
        // The file-system table ran after the code table failed.
        if (c.ctrl == 12) {
            EXPECT_EQ(j.job.Translate(15)[1], 112u);
        }
        ASSERT_EQ(j.job.Program(), 0);
        EXPECT_EQ(j.job.Translate(12)[0], 100u);
    }
}

// The YBL map check runs on every socket not failed: a disk entry on boot record 1's block.
TEST(MtkYblV310, MapCheckFailsOverlappingBlocks) {
    ImFile f = Standard();
    f.disks[0].table[6] = 65 << 8;
    Job j(f);
    j.Build();
    j.job.host.AnswerMisCompares({1, 1, 1});
    j.job.PowerUp(Bad({{}, {65}, {}, {}}));
    EXPECT_EQ(parttest::SchemeLogLines(j.job.host),
              (std::vector<std::string>{"Block map overlap: logical 2 and 11 on DUT4 \n",
                                        "Block map overlap: logical 2 and 11 on DUT2 \n",
                                        "Block map overlap: logical 2 and 11 on DUT1 \n"}));
    EXPECT_EQ(j.job.Translate(11)[1], 104u);  // DUT 1: 65 is bad, disk 0 takes entry 4
}

TEST(MtkYblV310, InitializeRefusesImFiles) {
    struct Case {
        const char* name;
        std::function<void(ImFile&)> change;
        const char* error;  // null: accepted
    };
    auto disk0 = [](std::function<void(Disk&)> f) { return [f](ImFile& im) { f(im.disks[0]); }; };
    auto one_disk = [](u32 h7) {
        return [h7](ImFile& f) {
            f.disks.resize(1);
            f.disks[0].h7 = h7;
            f.images[4].count = 4;
        };
    };
    const Case cases[] = {
        {"built for 4096-byte pages", [](ImFile& f) { f.page_size = 4096; }, "IM File is unmatch with device"},
        {"another block size", [](ImFile& f) { f.block_size = 128; }, "IM File is unmatch with device"},
        {"a 16-bit bus", [](ImFile& f) { f.io_width = 16; }, "IM File is unmatch with device"},
        {"feature set 1", [](ImFile& f) { f.feature = 1; }, "IM File is not supported"},
        {"FDM 0x400", [](ImFile& f) { f.fdm = 0x400; }, "IM File is not supported"},
        {"ECC 2", [](ImFile& f) { f.ecc = 2; }, "IM File is not supported"},
        {"IMEX 2", [](ImFile& f) { f.imex = 2; }, "IM File is not supported"},
        {"U-Image last",
         [](ImFile& f) {
             f.images[3].attributes = 0x10;
             f.images[2].attributes = 0;
         },
         nullptr},
        {"U-Image before the B-Image", [](ImFile&) {}, nullptr},
        {"U-Image before the last, no B-Image", [](ImFile& f) { f.images[3].attributes = 0; },
         "U-Image is not the last code image"},
        {"B-Image before the last", [](ImFile& f) { f.images[1].attributes = 0x80; }, "B-Image is not the last code image"},
        {"boot record on block 0",
         [](ImFile& f) {
             f.boot[0] = {0, 2, 0, 0};
         },
         "DummyBlk shouldn't be programmed!"},
        {"no boot record", [](ImFile& f) { f.boot.clear(); }, "IM File Error.\n"},
        // The tables index the per-block arrays.
        {"a loader entry past the device", [](ImFile& f) { f.phy[5] = 2048; }, "IM File Error.\n"},
        {"a loader entry on the last block", [](ImFile& f) { f.phy[31] = 2047; }, nullptr},
        {"a boot record past the device",
         [](ImFile& f) {
             f.boot[1] = {2047, 2, 0, 0};
         },
         "IM File Error.\n"},
        {"a code image past the device",
         [](ImFile& f) {
             f.images[2] = {2040, 9, 0x10, 0};
         },
         "IM File Error.\n"},
        {"the CBR's normal blocks past the device", [](ImFile& f) { f.normal_cbr = 1023; }, "IM File Error.\n"},
        {"a file-system record past the device",
         [](ImFile& f) {
             f.images[4] = {9, 2040, 0x04, 0};
         },
         "IM File Error.\n"},
        {"a disk past its record", [](ImFile& f) { f.images[4].count = 7; }, "IM File Error.\n"},
        {"a disk entry past the device", disk0([](Disk& d) { d.table[7] = 2048u << 8; }), "IM File Error.\n"},
        {"a disk entry of group h1", disk0([](Disk& d) { d.table[3] = 103 << 8 | 2; }), "IM File Error.\n"},
        {"nine groups", disk0([](Disk& d) { d.h1 = 9; }), "IM File Error.\n"},
        // One disk of 4 blocks: 2 remap words before the last 16 bytes of its data.
        {"a remap area over the last 16 bytes", one_disk(19), "IM File Error.\n"},
        {"a remap area just fitting", one_disk(20), nullptr},
        {"a remap area longer than the table", disk0([](Disk& d) {
             d.h2 = 1;
             d.table.resize(1);
         }),
         "IM File Error.\n"},
        {"a disk of no blocks", disk0([](Disk& d) {
             d.h0 = 0;
             d.h3 = 0;
             d.h7 = 0;
         }),
         "IM File Error.\n"},
        // Limits below the count.
        {"a boot record's limit equal to its count",
         [](ImFile& f) {
             f.boot[1] = {2, 1, 0, 1};
         },
         nullptr},
        {"a boot record's limit below its count",
         [](ImFile& f) {
             f.boot[0] = {1, 2, 0, 1};
             f.boot[1].start = 3;
         },
         "IM File Error.\n"},
        {"the CBR's limit below its two normal blocks", [](ImFile& f) { f.images[0].count = 1; }, "IM File Error.\n"},
        {"a code image's limit below its count", [](ImFile& f) { f.images[1].limit = 1; }, "IM File Error.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImFile f = Standard();
        c.change(f);
        Job j(f);
        if (c.error == nullptr) {
            j.Build();
            continue;
        }
        const sim::HostError e = ExpectHostError([&] { j.Build(); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, c.error);
        EXPECT_EQ(e.file, "BBMgr_MTK_YBL_V310");
    }
}

// A CBR image of no blocks passes Initialize (no limit) and stops the scan.
TEST(MtkYblV310, CbrImageOfNoBlocks) {
    for (auto change : {+[](ImFile& f) { f.images[0].count = 0; }, +[](ImFile& f) { f.normal_cbr = 0; }}) {
        ImFile f = Standard();
        change(f);
        Job j(f);
        j.Build();
        const sim::HostError e = ExpectHostError([&] { j.job.PowerUp(Bad({})); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, "Invalid mImage[0] blocks");
    }
}

// More boot records or code images than the BRLYT and list pages hold.
TEST(MtkYblV310, InitializeRefusesMoreRecordsThanThePagesHold) {
    for (u32 n : {102u, 103u}) {
        ImFile f = Standard();
        while (f.boot.size() < n) f.boot.push_back({2, 0, 0, 0});
        Job j(f);
        if (n == 102) {
            j.Build();  // the last record's w1 at bytes 2032 to 2035
            continue;
        }
        EXPECT_EQ(ExpectHostError([&] { j.Build(); }).text, "IM File Error.\n") << n;
    }
    for (u32 n : {126u, 127u}) {
        ImFile f = Standard();
        f.images.resize(3);  // the CBR, the mapping-table image, then plain images
        f.images[2].attributes = 0;
        while (f.images.size() < n) f.images.push_back({8, 0, 0, 0});
        f.disks.clear();
        f.image_at = 3 * 2272;  // page 3
        Job j(f);
        if (n == 126) {
            j.Build();  // image 125's w1 at bytes 2040 to 2043
            continue;
        }
        EXPECT_EQ(ExpectHostError([&] { j.Build(); }).text, "IM File Error.\n") << n;
    }
}

TEST(MtkYblV310, RemarkPatternSettings) {
    {
        Job j;
        j.job.host.SetString("MTK: Rmark pattern", "V310 OK");
        j.job.host.SetValue("MTK: Rmark pattern BI", 0x5678);
        j.Build();
        // No other setting: the IM file carries the layout.
        EXPECT_EQ(parttest::SettingReads(j.job.host), (std::vector<std::string>{"Required good block area: Start block",
                                                                                "Required good block area: Number of blocks",
                                                                                "Spare area", "MTK: Rmark pattern BI"}));
        j.job.PowerUp(Bad({}));
        EXPECT_EQ(Hand(j.job, 0, 0)[0], RemarkPage("56 33 31 30 20 4F 4B", "78 56"));
        // The text is read once per scheme object: a later scan keeps it.
        j.job.host.SetString("MTK: Rmark pattern", "OTHER");
        j.job.PowerUp(Bad({}));
        EXPECT_EQ(Hand(j.job, 0, 0)[0], RemarkPage("56 33 31 30 20 4F 4B", "78 56"));
        EXPECT_EQ(j.job.host.CallsOf("SFDataGet").size(), 1u);
    }
    {
        // The BI of a job holds for the next one (module-wide); 0x1234 brings it back.
        Job j;
        j.Build();
        j.job.PowerUp(Bad({}));
        EXPECT_EQ(Hand(j.job, 0, 0)[0], RemarkPage(kRemarkText, "78 56"));
    }
    {
        Job j;
        j.job.host.SetValue("MTK: Rmark pattern BI", 0x1234);
        j.Build();
        j.job.PowerUp(Bad({}));
        EXPECT_EQ(Hand(j.job, 0, 0)[0], RemarkPage(kRemarkText, "34 12"));
    }
    for (u32 n : {512u, 513u}) {
        Job j;
        j.job.host.SetString("MTK: Rmark pattern", std::string(n, 'R'));
        if (n == 512) {
            j.Build();
            j.job.PowerUp(Bad({}));
            const std::vector<u8> p = Hand(j.job, 0, 0)[0];
            EXPECT_EQ(std::vector<u8>(p.begin(), p.begin() + 512), std::vector<u8>(512, 'R'));
            EXPECT_EQ(Hex(p.data() + 512, 2), "34 12");
            continue;
        }
        const sim::HostError e = ExpectHostError([&] { j.Build(); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, "MTK: Rmark pattern is longer than 512 characters.\n");
    }
}

}  // namespace
}  // namespace v310test
