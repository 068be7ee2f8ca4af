// "XSR with ADI solution" (0xac): the boot area skip-mapped in front of the UBA, the six
// control blocks with the XSRPARTI page of the probed partitions and the header-only map,
// the rotated chunk codes, built once after the scan, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>

#include "bbm/codes/EccGen.h"
#include "bbm/gbbm2/BBMgr_GbbmEngine.h"
#include "sim/os/DebugConsole.h"
#include "support/SimEnv.h"
#include "support/bbm/PartitionTest.h"
#include "support/bbm/RegistryEntries.h"
#include "tests/bbm_codes/CodeTestUtil.h"
#include "tests/bbm_gbbm2/GbbmTest.h"
#include "tests/bbm_gbbm22/Gbbm22Test.h"

namespace {

using bbmtest::SchemeGeometry;
using bbmtest::SchemeJob;
using codetest::Hex;
using gbbm22test::Areas;
using gbbm22test::Partition;
using gbbmtest::Filled;
using gbbmtest::Part;

const u32 kAdi = 0xac;
const char* const kFile = "..\\BBMgr_ADI_XSR";

// Areas of 256 blocks: unlocked from 128, RBA 208-255; the UBA setting is set but never read.
void Configure(SchemeJob& job, u32 bootBlocks = 3, const Areas& a = Areas(), const std::vector<Partition>& parts = {{1, 2, 0, 100}}) {
    gbbm22test::SetPartitions(job, parts);
    job.host.SetValue("Partition Table Format start size", 0);
    gbbm22test::SetAreas(job, a);
    job.host.SetValue("BootCode SizeBlock", bootBlocks);
    job.host.SetOptionFlag(8, 1);
}

BBMgr_GbbmEngine& Engine(SchemeJob& job) { return static_cast<BBMgr_GbbmEngine&>(job.Scheme()); }

size_t ReadsOf(const SchemeJob& job, const std::string& name) {
    size_t n = 0;
    for (const auto& c : job.host.CallsOf("SFValueGet")) n += c.text == name;
    return n;
}

// The setting names read, from the first partition setting on.
std::vector<std::string> Reads(const SchemeJob& job) {
    std::vector<std::string> out;
    for (const auto& c : job.host.CallsOf("SFValueGet"))
        if (!out.empty() || c.text == "Partition 1 ID") out.push_back(c.text);
    return out;
}

// A large page's chunk: the marker bytes, the sector's rotated code, FFh.
std::string Chunk(const std::vector<u8>& sector, u8 busBits) {
    u8 code[3];
    EccGen_SRotated(sector.data(), code, busBits);
    return "FF FF FF FF FF FE FF FF " + Hex(code, 3) + " FF FF FF FF FF";
}

// Halves A and B, each a sector twice with its own chunk twice; an empty half is FFh.
std::vector<u8> LargePage(u32 bytes, u8 busBits, const std::vector<u8>& a, const std::vector<u8>& b) {
    return gbbm22test::TwoHalfPage(bytes, a, a.empty() ? "" : Chunk(a, busBits), b, b.empty() ? "" : Chunk(b, busBits));
}

TEST(AdiXsrRegistry, ListsTheScheme) {
    bbmtest::ExpectRegistryEntries({{0xac, "XSR with ADI solution", "..\\BBMgr_ADI_XSR"}});
}

TEST(AdiXsr, SettingsLinesSelectionAndBlockCounts) {
    SchemeJob job(Part(512, 16, 8));
    Configure(job);
    job.Build(kAdi);
    EXPECT_EQ(Reads(job), (std::vector<std::string>{"Partition 1 ID", "Partition 1 Attribute", "Partition 1 Start",
                                                    "Partition 1 Length", "Partition 2 ID", "Unlocked area: Start block",
                                                    "RBA area: Number of blocks", "Required good block area: Start block",
                                                    "Required good block area: Number of blocks", "Spare area",
                                                    "RBA area: Start block", "RBA area: Number of blocks", "BootCode SizeBlock"}));
    EXPECT_EQ(parttest::SchemeLogLines(job.host),
              (std::vector<std::string>{"Partition info number is 1 \n",
                                        "Last partition info = 1, ID =    1, Attribute =    2, Start =    0, m_Length =   64, \n",
                                        "m_usRBAStartNo=208, m_usRBABlkAmount=48 m_dwBootLoaderBlks = 3",
                                        "m_UnlockedAreaStartBlk=128"}));
    // Program selection only: off for the boot area past the code, on for the six control
    // blocks, off for the rest of the RBA.
    std::vector<std::string> want;
    for (u32 b = 3; b < 8; ++b) want.push_back("-" + std::to_string(b));
    for (u32 b = 208; b < 214; ++b) want.push_back("+" + std::to_string(b));
    for (u32 b = 214; b < 256; ++b) want.push_back("-" + std::to_string(b));
    want.push_back("A");
    EXPECT_EQ(parttest::SelectionCalls(job.host), want);
    for (const auto& c : job.host.CallsOf("SectorSelectSet")) EXPECT_EQ(c.a, 1u) << c.ToString();
    EXPECT_EQ(job.Scheme().NumBlocksProgGet(), 214u);
    EXPECT_EQ(job.Scheme().NumBlocksReadGet(), 214u);  // a read-back covers the control blocks
    EXPECT_EQ(job.Scheme().m_blk_bad_max, 42u);
    const std::string console = sim::DebugConsole::Get().Text();
    EXPECT_NE(console.find("BBMgr_ADI_XSR::Initialize\n"), std::string::npos);
    EXPECT_NE(console.find("m_partition_num = 1\n"), std::string::npos);
    EXPECT_EQ(console.find("BBMgr_ADI_XSR::ctor"), std::string::npos);
    job.Destroy();
    EXPECT_NE(sim::DebugConsole::Get().Text().find("BBMgr_ADI_XSR: dtor\n"), std::string::npos);
}

// The boot area: logical blocks 0-7 skip DUT 2's bad blocks from block 1 on (block 0 never
// counts); only the boot code's blocks are programmed; too many bad blocks below 8 fail it.
TEST(AdiXsr, BootAreaSkipAndItsLimit) {
    struct Case {
        const char* what;
        u32 boot;
        std::vector<u32> bad;  // DUT 2's
        std::vector<u32> dev;  // its device blocks of logical 0-7
        const char* line;      // the failure line, or none
    };
    const char* const kBootLine = "There are too many bad blocks in BootLoader Area on the device need:2 blocks of padding on DUT2 \n";
    const Case cases[] = {
        {"bad 2 and 5, boot code 3", 3, {2, 5}, {0, 1, 3, 4, 6, 7, 8, 9}, nullptr},
        {"five bad below 8, boot code 3", 3, {1, 2, 3, 4, 5}, {0, 6, 7, 8, 9, 10, 11, 12}, nullptr},
        {"six bad below 8, boot code 3", 3, {1, 2, 3, 4, 5, 6}, {0, 7, 8, 9, 10, 11, 12, 13}, kBootLine},
        {"one bad, boot code 7", 7, {4}, {0, 1, 2, 3, 5, 6, 7, 8}, nullptr},
        {"two bad, boot code 7", 7, {4, 6}, {0, 1, 2, 3, 5, 7, 8, 9}, kBootLine},
        {"seven bad, boot code 0", 0, {1, 2, 3, 4, 5, 6, 7}, {0, 8, 9, 10, 11, 12, 13, 14}, nullptr},
        {"no bad block, boot code 0", 0, {}, {0, 1, 2, 3, 4, 5, 6, 7}, nullptr},
        // The base check fails the socket; the skip still leaves block 0 in place.
        {"bad block 0", 3, {0, 3}, {0, 1, 2, 4, 5, 6, 7, 8}, "Block 0 is bad on Skt2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SchemeJob job(Part(512, 16, 8));
        Configure(job, c.boot);
        job.Build(kAdi);
        job.host.AnswerMisCompares({1});
        job.PowerUp(parttest::BadArray(256, {{}, {}, c.bad}));
        for (u32 l = 0; l < 8; ++l) EXPECT_EQ(job.Translate(l), (std::vector<u32>{l, l, c.dev[l], l})) << "logical " << l;
        const auto fails = job.host.CallsOf("MisCompare");
        if (c.line == nullptr) {
            EXPECT_EQ(fails.size(), 0u);
        } else {
            ASSERT_EQ(fails.size(), 1u);
            EXPECT_EQ(fails[0].a, 6u);  // read
            EXPECT_EQ(fails[0].b, 4u);  // DUT 2
            EXPECT_TRUE(job.host.EventLogContains(c.line));
        }
        if (c.line != nullptr) continue;
        EXPECT_EQ(job.Program(), 0);
        EXPECT_TRUE(job.Verify().empty());
        for (int d = 0; d < 4; ++d)
            for (u32 b = 0; b < 8; ++b) {
                const std::vector<u32> mine = d == 2 ? c.dev : std::vector<u32>{0, 1, 2, 3, 4, 5, 6, 7};
                const auto at = std::find(mine.begin(), mine.end(), b);
                const bool code = at != mine.end() && static_cast<u32>(at - mine.begin()) < c.boot;
                EXPECT_EQ(job.Device(d).Written(b, 0), code) << "DUT " << d << " block " << b;
                if (code) {
                    EXPECT_EQ(job.Device(d).Page(b, 0), job.ImagePage(static_cast<u32>(at - mine.begin()), 0));
                }
            }
        // Logical 8 on is its own block: what the skip reaches past 7 is not programmed from it.
        EXPECT_EQ(job.Device(2).Page(9, 0), job.ImagePage(9, 0));
    }
}

TEST(AdiXsr, AStopAnswerEndsTheScan) {
    SchemeJob job(Part(512, 16, 8));
    Configure(job);
    job.Build(kAdi);
    job.host.AnswerMisCompares({0});
    const sim::HostError e = testsupport::ExpectHostError([&] { job.PowerUp(parttest::BadArray(256, {{1, 2, 3, 4, 5, 6}})); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, "unexpected number or position of bad blocks see eventlog");
    EXPECT_TRUE(job.host.EventLogContains(
        "There are too many bad blocks in BootLoader Area on the device need:2 blocks of padding on DUT4 \n"));
}

TEST(AdiXsr, Refusals) {
    struct Case {
        const char* what;
        SchemeGeometry g;
        u32 boot;
        Areas areas;
        u32 code;
        const char* text;
        const char* last_read;
    };
    SchemeGeometry shortImage = Part(512, 16, 8), longImage = Part(512, 16, 8);
    shortImage.img_blocks = 200;
    longImage.img_blocks = 300;
    const Case cases[] = {
        {"boot code 8", Part(512, 16, 8), 8, {}, 553, "bootloader block size overlaps with XSR area", "BootCode SizeBlock"},
        {"unlocked start 7", Part(512, 16, 8), 3, {7, 208, 48, 0}, 553, "Start of second partition is below UBA start",
         "BootCode SizeBlock"},
        {"unlocked start at the RBA", Part(512, 16, 8), 3, {208, 208, 48, 0}, 553,
         "Start of second partition overlaps with RBA area", "BootCode SizeBlock"},
        {"RBA short of the end", Part(512, 16, 8), 3, {128, 200, 48, 0}, 553, "RBA area is not at the end of the device",
         "BootCode SizeBlock"},
        {"RBA past the end", Part(512, 16, 8), 3, {128, 220, 48, 0}, 553, "RBA area exceeds device size.", "BootCode SizeBlock"},
        {"image short of the device", shortImage, 3, {}, 553, "Image blks do not match device blks", "BootCode SizeBlock"},
        {"image past the device", longImage, 3, {}, 553, "Image blks exceed device blks", "BootCode SizeBlock"},
        // Before the base sizes its lists from the maximum.
        {"RBA of five", Part(512, 16, 8), 3, {128, 251, 5, 0}, 553, "RBA area: Number of blocks must be 6 or more.",
         "RBA area: Number of blocks"},
        {"1024 words on 8 bits", Part(1024, 32, 8), 3, {}, 552, "Not defined spare area.", "BootCode SizeBlock"},
        {"2048 words on 16 bits", Part(2048, 64, 16), 3, {}, 552, "Not defined spare area.", "BootCode SizeBlock"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SchemeJob job(c.g);
        Configure(job, c.boot, c.areas);
        const sim::HostError e = testsupport::ExpectHostError([&] { job.Build(kAdi); });
        EXPECT_EQ(e.code, c.code);
        EXPECT_EQ(e.text, c.text);
        EXPECT_EQ(e.file, kFile);
        EXPECT_EQ(job.host.ValueReads().back(), c.last_read);
    }
    SchemeJob job(Part(512, 16, 8));
    Configure(job);
    job.host.EraseValue("BootCode SizeBlock");
    const sim::HostError e = testsupport::ExpectHostError([&] { job.Build(kAdi); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, "Missing parameter: BootCode SizeBlock");
}

// Unlocked start 8: the locked part is empty and a bad block at 10 is in the unlocked map.
TEST(AdiXsr, UnlockedStartAtTheUbaStartIsAccepted) {
    SchemeJob job(Part(512, 16, 8));
    Configure(job, 3, Areas{8, 208, 48, 0});
    job.Build(kAdi);
    job.PowerUp(parttest::BadArray(256, {{10}}));
    EXPECT_EQ(job.Translate(10), (std::vector<u32>{212, 10, 10, 10}));
    EXPECT_EQ(Hex(Engine(job).m_struct[0][3], 12), "FE FC 01 00 0A 00 04 00 FF FF FF FF");
    EXPECT_EQ(Hex(Engine(job).m_struct[0][4], 8), "FE FC 01 00 FF FF FF FF");
}

TEST(AdiXsr, PartitionTables) {
    struct Case {
        const char* what;
        std::vector<Partition> parts;
        std::vector<std::string> lines;  // the partition lines of the event log
        const char* head;                // XSRPARTI bytes 0-15
        size_t format_reads;
    };
    std::vector<Partition> all;
    for (u32 i = 1; i <= 31; ++i) all.push_back({i, 0, 10 * i, 10});
    const Case cases[] = {
        {"none", {}, {"Partition info number is 0 \n",
                      "Last partition info = 0, ID =    0, Attribute =    0, Start =    0, m_Length =    0, \n"},
         "58 53 52 50 41 52 54 49 00 00 01 00 00 00 00 00", 0},
        // Zero Starts and Lengths count too.
        {"three with zeros", {{1, 2, 0, 10}, {3, 4, 0, 0}, {5, 6, 30, 40}},
         {"Partition info number is 3 \n",
          "Last partition info = 3, ID =    5, Attribute =    6, Start =   1E, m_Length =   28, \n"},
         "58 53 52 50 41 52 54 49 00 00 01 00 03 00 00 00", 3},
        {"all 31", all, {}, "58 53 52 50 41 52 54 49 00 00 01 00 1F 00 00 00", 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SchemeJob job(Part(512, 16, 8));
        Configure(job, 3, Areas(), c.parts);
        job.Build(kAdi);
        job.PowerUp(std::vector<u8>(256, 0));
        std::vector<std::string> lines = parttest::SchemeLogLines(job.host);
        lines.resize(lines.size() - 2);  // the area lines
        EXPECT_EQ(lines, c.lines);
        const u8* x = Engine(job).m_struct[1][1];
        EXPECT_EQ(Hex(x, 16), c.head);
        std::string entries;
        for (const Partition& p : c.parts)
            for (u32 v : {p.id, p.attribute, p.start, p.length})
                entries += " " + Hex(std::vector<u8>{static_cast<u8>(v), static_cast<u8>(v >> 8), 0, 0});
        const size_t n = 16 * c.parts.size();
        EXPECT_EQ(" " + Hex(x + 16, n), entries.empty() ? " " : entries);
        EXPECT_EQ(Hex(x + 16 + n, 496 - n), Hex(std::vector<u8>(496 - n, 0xFF)));
        EXPECT_EQ(ReadsOf(job, "Partition Table Format start size"), c.format_reads);
    }
}

// Byte values become blocks of 64 pages of 2048 bytes (131072 bytes).
TEST(AdiXsr, PartitionBytesBecomeBlocks) {
    SchemeJob job(Part(2048, 64, 8, 256, 64));
    Configure(job, 3, Areas(), {{1, 2, 0, 262144}, {3, 4, 262144, 393216}, {5, 6, 262143, 131071}});
    job.host.SetValue("Partition Table Format start size", 1);
    job.Build(kAdi);
    job.PowerUp(std::vector<u8>(256, 0));
    EXPECT_EQ(Hex(Engine(job).m_struct[0][1] + 16, 48),
              "01 00 00 00 02 00 00 00 00 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00 02 00 00 00 03 00 00 00 "
              "05 00 00 00 06 00 00 00 01 00 00 00 00 00 00 00");
}

// PCB 3 at 1951: the ULOCKPCH page handed out carries FC FF CC in both chunks of its half A.
TEST(AdiXsr, UlockpchNaming1951CarriesItsRotatedCode) {
    SchemeJob job(Part(2048, 224, 8, 2048, 2));
    Configure(job, 3, Areas{1000, 1948, 100, 0});
    job.Build(kAdi);
    job.PowerUp(std::vector<u8>(2048, 0));
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
    u8* data[4] = {nullptr, nullptr, nullptr, nullptr};
    ImagePageInfo window{};
    job.Scheme().PageDataGet(1950, 0, mode, data, window);
    ASSERT_EQ(mode, BadBlockMgr::DATA_MODE_SET);
    ASSERT_NE(data[0], nullptr);
    EXPECT_EQ(Hex(data[0], 20), "55 4C 4F 43 4B 50 43 48 01 00 9F 07 00 00 00 00 00 00 00 00");
    EXPECT_EQ(Hex(data[0] + 512, 20), "55 4C 4F 43 4B 50 43 48 01 00 9F 07 00 00 00 00 00 00 00 00");
    const std::string chunk = "FF FF FF FF FF FE FF FF FC FF CC FF FF FF FF FF";
    EXPECT_EQ(Hex(data[0] + 2048, 32), chunk + " " + chunk);
    EXPECT_EQ(Hex(data[0] + 2080, 224 - 32), Hex(std::vector<u8>(224 - 32, 0xFF)));
    EXPECT_EQ(Hex(data[0] + 1024, 1024), Hex(std::vector<u8>(1024, 0xFF)));
}

// RBA 122-255 (134 blocks, at most 128 bad): 127 listed bad blocks on DUT 2 pass, 128 fail it.
TEST(AdiXsr, MapTableHolds127) {
    for (u32 listed : {127u, 128u}) {
        SCOPED_TRACE(listed);
        std::vector<u32> bad = parttest::Range(1, 121);  // boot area, locked and unlocked part
        for (u32 b = 130; b < 136; ++b) bad.push_back(b);
        if (listed == 128) bad.push_back(140);
        ASSERT_EQ(bad.size(), listed);
        SchemeJob job(Part(512, 16, 8));
        Configure(job, 0, Areas{64, 122, 134, 0});
        job.Build(kAdi);
        job.host.AnswerMisCompares({1});
        job.PowerUp(parttest::BadArray(256, {{}, {}, bad}));
        const auto fails = job.host.CallsOf("MisCompare");
        const u8* header = Engine(job).m_struct[2][0];
        if (listed == 127) {
            EXPECT_EQ(fails.size(), 0u);
            EXPECT_EQ(Hex(header, 8), "55 4C 4F 43 4B 50 43 48");
            // 56 locked-part blocks (8-63), 58 unlocked (64-121); the boot area's in neither.
            EXPECT_EQ(Hex(Engine(job).m_struct[2][4], 12), "FE FC 01 00 08 00 83 00 09 00 82 00");
            EXPECT_EQ(Hex(Engine(job).m_struct[2][4] + 4 + 4 * 56, 4), "FF FF FF FF");
            EXPECT_EQ(Hex(Engine(job).m_struct[2][3], 12), "FE FC 01 00 40 00 04 00 41 00 05 00");
            EXPECT_EQ(Hex(Engine(job).m_struct[2][3] + 4 + 4 * 58, 4), "FF FF FF FF");
            continue;
        }
        ASSERT_EQ(fails.size(), 1u);
        EXPECT_EQ(fails[0].b, 4u);
        EXPECT_TRUE(job.host.EventLogContains("Map table is too small for 128 blocks on DUT3 \n"));
        EXPECT_EQ(Hex(header, 8), "FF FF FF FF FF FF FF FF");  // not built
    }
}

// Four sockets: none bad; the top block and boot block 1; the RBA start and boot block 7;
// boot blocks 2 and 5 with 100 (locked part, down from below PCB 5) and 150 (unlocked, up
// from above PCB 3).
struct Socket {
    int dut;
    std::vector<u32> bad;
    u32 pcb[6];
    const char* unlocked_map;
    const char* locked_map;
    u32 boot[3];  // device blocks of logical 0-2
};
const Socket kSockets[] = {
    {0, {}, {208, 209, 210, 211, 255, 254}, "FE FC 01 00", "FE FC 01 00", {0, 1, 2}},
    {1, {1, 255}, {208, 209, 210, 211, 254, 253}, "FE FC 01 00", "FE FC 01 00", {0, 2, 3}},
    {2, {7, 208}, {209, 210, 211, 212, 255, 254}, "FE FC 01 00", "FE FC 01 00", {0, 1, 2}},
    {3, {2, 5, 100, 150}, {208, 209, 210, 211, 255, 254}, "FE FC 01 00 96 00 04 00", "FE FC 01 00 64 00 2D 00", {0, 1, 3}},
};

void ExpectFourSockets(const SchemeGeometry& g) {
    const u32 P = g.PageBytes();
    SchemeJob job(g);
    Configure(job);
    job.Build(kAdi);
    job.PowerUp(gbbmtest::BadOfSockets(kSockets, 256));
    EXPECT_EQ(job.Program(), 0);
    EXPECT_TRUE(job.Verify().empty());
    EXPECT_EQ(job.host.CallsOf("MisCompare").size(), 0u);
    const std::vector<u8> head = Filled(512, {{0, "FE FC 01 00"}});
    for (const Socket& c : kSockets) {
        SCOPED_TRACE("DUT " + std::to_string(c.dut));
        const std::vector<std::vector<u8>> st = gbbm22test::FiveStructures(
            c.pcb, "58 53 52 50 41 52 54 49 00 00 01 00 01 00 00 00 01 00 00 00 02 00 00 00 00 00 00 00 64 00 00 00", c.pcb[5],
            c.unlocked_map, c.locked_map);
        gbbm22test::ControlBlockPages want = gbbm22test::FiveStructurePages(g, st);
        if (g.main_words != 512) {
            want[2][0] = LargePage(P, g.bus_bits, st[0], {});
            want[2][1] = LargePage(P, g.bus_bits, st[3], head);
            want[4][0] = LargePage(P, g.bus_bits, st[2], st[1]);
            want[4][1] = LargePage(P, g.bus_bits, st[4], head);
        }
        gbbm22test::ExpectControlBlocks(job, c.dut, c.pcb, want);
        for (u32 l = 0; l < 3; ++l) EXPECT_EQ(job.Device(c.dut).Page(c.boot[l], 0), job.ImagePage(l, 0)) << "logical " << l;
        for (u32 b = 0; b < 8; ++b) {
            if (std::find(std::begin(c.boot), std::end(c.boot), b) == std::end(c.boot)) {
                EXPECT_FALSE(job.Device(c.dut).Written(b, 0)) << "block " << b;
            }
        }
    }
    EXPECT_EQ(job.Translate(100), (std::vector<u32>{100, 100, 100, 253}));
    EXPECT_EQ(job.Translate(150), (std::vector<u32>{150, 150, 150, 212}));
    EXPECT_EQ(job.Device(3).Page(253, 0), job.ImagePage(100, 0));
    EXPECT_EQ(job.Device(3).Page(212, 0), job.ImagePage(150, 0));
}

TEST(AdiXsr, PagesOfFourSocketsOnThisPart) { ExpectFourSockets(Part(2048, 224, 8, 256, 2)); }
TEST(AdiXsr, PagesOfFourSocketsOn512Words8Bit) { ExpectFourSockets(Part(512, 16, 8)); }
TEST(AdiXsr, PagesOfFourSocketsOn512Words16Bit) { ExpectFourSockets(Part(512, 16, 16)); }
// 1024 words of 16 bits: 2048 main bytes, each chunk's code rotated by 6.
TEST(AdiXsr, PagesOfFourSocketsOn1024Words16Bit) { ExpectFourSockets(Part(1024, 32, 16, 256, 2)); }

// Built once at the scan: a second program pass reads no setting and builds nothing again.
TEST(AdiXsr, PagesAreBuiltOnceAfterTheScan) {
    SchemeJob job(Part(512, 16, 8));
    Configure(job);
    job.Build(kAdi);
    job.PowerUp(gbbmtest::BadOfSockets(kSockets, 256));
    EXPECT_EQ(job.Program(), 0);
    const std::vector<u8> first = job.Device(3).Page(210, 4);
    EXPECT_EQ(job.Program(), 0);
    EXPECT_TRUE(job.Verify().empty());
    EXPECT_EQ(job.Device(3).Page(210, 4), first);
    EXPECT_EQ(ReadsOf(job, "Partition Table Format start size"), 1u);
    const std::string console = sim::DebugConsole::Get().Text();
    // Initialize's line, and the scan's under the same text.
    const std::string named = "BBMgr_ADI_XSR::Initialize\n";
    size_t times = 0;
    for (size_t at = console.find(named); at != std::string::npos; at = console.find(named, at + 1)) ++times;
    EXPECT_EQ(times, 2u);
    size_t lines = 0;
    for (size_t at = console.find(" m_first_UPCB_blk[0] = 210 m_first_LPCB_blk[0] = 255\n"); at != std::string::npos;
         at = console.find(" m_first_UPCB_blk[0] =", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u);
}

TEST(AdiXsr, BlocksAndPagesOutOfRange) {
    SchemeJob job(Part(512, 16, 8));
    Configure(job);
    job.Build(kAdi);
    job.PowerUp(std::vector<u8>(256, 0));
    auto page = [&](u32 blk, u32 pg) {
        return [&job, blk, pg] {
            BadBlockMgr::DATA_MODE_E mode;
            u8* data[4];
            ImagePageInfo window{};
            job.Scheme().PageDataGet(blk, pg, mode, data, window);
        };
    };
    auto translate = [&](u32 blk) {
        return [&job, blk] {
            u32 phys[4] = {blk, blk, blk, blk};
            job.Scheme().BlockNumTranslate(blk, phys);
        };
    };
    gbbmtest::ExpectRaise40({{"translate past the count", translate(215)},
                             {"translate PCB index 6", translate(214)},
                             {"page past the count", page(215, 0)},
                             {"page of PCB index 6", page(214, 0)},
                             {"page past the block", page(210, 9)}});
}

}  // namespace
