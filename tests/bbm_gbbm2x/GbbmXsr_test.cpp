// "Samsung GBBM2 XSR" (0x106): the probed partitions in the PARTI page, the locked map's
// header, the control pages of four sockets on its three geometries with the 16-bit sector
// codes of 1024-word pages, and its refusals.
#include <gtest/gtest.h>

#include "bbm/codes/EccGen.h"
#include "sim/os/DebugConsole.h"
#include "support/SimEnv.h"
#include "support/bbm/RegistryEntries.h"
#include "tests/bbm_codes/CodeTestUtil.h"
#include "tests/bbm_gbbm2/GbbmTest.h"
#include "tests/bbm_table/TableTest.h"

namespace {

using bbmtest::SchemeGeometry;
using bbmtest::SchemeJob;
using codetest::Bytes;
using codetest::Hex;
using gbbmtest::Filled;
using gbbmtest::Le16;
using gbbmtest::Part;
using gbbmtest::Slice;
using gbbmtest::SmallSpare;
using tbt::Failures;
using tbt::PageOf;
using testsupport::ExpectHostError;

const u32 kXsr = 0x106;

// RBA 208-255, unlocked from 128; partitions 1-3, "Partition 4 ID" absent.
void Configure(SchemeJob& job) {
    job.host.SetValue("Unlocked area: Start block", 128);
    job.host.SetValue("RBA area: Start block", 208);
    job.host.SetValue("RBA area: Number of blocks", 48);
    job.host.SetValue("UBA area: Start block", 0);
    const u32 parts[3][4] = {{1, 0x10, 0, 40}, {2, 0x20, 40, 160}, {3, 0x30, 200, 8}};
    const char* names[4] = {"ID", "Attribute", "Start", "Length"};
    for (u32 i = 0; i < 3; ++i)
        for (u32 f = 0; f < 4; ++f) job.host.SetValue("Partition " + std::to_string(i + 1) + " " + names[f], parts[i][f]);
    job.host.SetValue("Partition Table Format start size", 0);
    job.host.SetOptionFlag(8, 1);
}

const char* const kParti =
    "50 41 52 54 49 00 00 00 00 10 01 00 03 00 00 00 "
    "01 00 00 00 10 00 00 00 00 00 00 00 28 00 00 00 02 00 00 00 20 00 00 00 28 00 00 00 A0 00 00 00 "
    "03 00 00 00 30 00 00 00 C8 00 00 00 08 00 00 00";

TEST(GbbmXsrRegistry, ListsTheScheme) {
    bbmtest::ExpectRegistryEntries({{0x106, "Samsung GBBM2 XSR", "..\\BBMgr_Samsung_GBBM2_XSR"}});
}

TEST(GbbmXsr, ProbesThePartitionsFirstAndReadsNoOsSettings) {
    SchemeJob job(Part(512, 16, 8));
    Configure(job);
    job.Build(kXsr);
    const std::vector<std::string> all = job.host.ValueReads();
    const auto first = std::find(all.begin(), all.end(), "Partition 1 ID");
    ASSERT_GE(all.end() - first, 21);
    EXPECT_EQ(std::vector<std::string>(first + 12, first + 21),
              (std::vector<std::string>{"Partition 4 ID", "Unlocked area: Start block", "RBA area: Number of blocks",
                                        "Required good block area: Start block", "Required good block area: Number of blocks",
                                        "Spare area", "RBA area: Start block", "RBA area: Number of blocks",
                                        "UBA area: Start block"}));
    EXPECT_EQ(std::count(all.begin(), all.end(), "OS: Start block"), 0);
    EXPECT_NE(sim::DebugConsole::Get().Text().find("OK1\nm_partition_num = 3\nOK1\n"), std::string::npos);
    EXPECT_EQ(tbt::LogWith(job, "Partition info number is"), std::vector<std::string>{"Partition info number is 3 \n"});
    EXPECT_EQ(job.Scheme().NumBlocksProgGet(), 211u);
}


// A large page's chunk code: bytes 8-11 = c1, c0, FF, c2 of each sector.
void Code1024(std::vector<u8>& p) {
    for (u32 j = 0; j < 4; ++j) {
        u8 c[3];
        ECC_GenM(p.data() + 512 * j, c);
        const u32 at = 2048 + 16 * j + 8;
        p[at] = c[1];
        p[at + 1] = c[0];
        p[at + 2] = 0xFF;
        p[at + 3] = c[2];
    }
}

void ExpectControlPages(const SchemeGeometry& g) {
    const u32 P = g.PageBytes();
    SchemeJob job(g);
    Configure(job);
    job.Build(kXsr);
    job.PowerUp(gbbmtest::BadOfSockets(gbbmtest::kThreePcbSockets, 256));
    EXPECT_EQ(job.Program(), 0);
    EXPECT_TRUE(job.Verify().empty());
    EXPECT_TRUE(Failures(job).empty());
    const std::vector<u8> ff(P, 0xFF);
    for (const gbbmtest::ThreePcbSocket& c : gbbmtest::kThreePcbSockets) {
        SCOPED_TRACE("DUT " + std::to_string(c.dut));
        const std::string unlocked_map = std::string("FE FC 01 00") + c.unlocked_entries;
        const std::string locked_map = std::string("FE FC 00 00") + c.locked_entries;
        for (u32 i = 0; i < 3; ++i) EXPECT_EQ(job.Translate(208 + i)[c.dut], c.pcb[i]);
        std::vector<u8> parti(512, 0x00);
        const std::vector<u8> head = Bytes(kParti);
        std::copy(head.begin(), head.end(), parti.begin());
        const std::vector<std::vector<u8>> st = {
            Filled(512, {{0, "55 4C 4F 43 4B 50 43 48 01 00 " + Le16(c.pcb[1]) + " 00 00 00 00 00 00 00 00"}}),
            parti,
            Filled(512, {{0, "4C 4F 43 4B 50 43 48 44 01 00 " + Le16(c.pcb[2]) + " 00 00 00 00 00 00 00 00"}}),
            Filled(512, {{0, unlocked_map}}),
            Filled(512, {{0, locked_map}}),
        };
        auto small = [&](u32 type) { return gbbmtest::SmallPage(g, st[type], type); };
        std::vector<std::vector<u8>> want[3];
        for (auto& pages : want) pages.assign(8, ff);
        if (g.main_words == 512 && g.bus_bits == 8) {
            want[0] = {small(0), small(0), ff, ff, small(3), small(3), small(3), small(3)};
            want[2] = {small(2), small(2), small(1), small(1), small(4), small(4), small(4), small(4)};
        } else if (g.main_words == 512) {
            want[0] = {small(0), ff, small(3), small(3), ff, ff, ff, ff};
            want[2] = {small(2), small(1), small(4), small(4), ff, ff, ff, ff};
        } else {
            const std::string marker = "FF FF FF FF FF FE FF FF";
            auto large = [&](u32 a, const std::vector<u8>& sector23, const std::string& chunk23) {
                std::vector<u8> p(P, 0xFF);
                for (u32 j = 0; j < 2; ++j) {
                    std::copy(st[a].begin(), st[a].end(), p.begin() + 512 * j);
                    std::copy(sector23.begin(), sector23.end(), p.begin() + 1024 + 512 * j);
                    const std::vector<u8> m = Bytes(marker), c23 = Bytes(chunk23);
                    std::copy(m.begin(), m.end(), p.begin() + 2048 + 16 * j);
                    std::copy(c23.begin(), c23.end(), p.begin() + 2080 + 16 * j);
                }
                Code1024(p);
                return p;
            };
            want[0][0] = large(0, Filled(512, {{4, "01 F8 00 00"}}), "FF FF FF FF FE");
            want[0][1] = large(3, Filled(512, {{0, "FE FC 01 00"}}), marker);
            want[2][0] = large(2, parti, marker);
            want[2][1] = large(4, Filled(512, {{0, "FE FC 00 00"}}), marker);
        }
        for (u32 pcb = 0; pcb < 3; ++pcb)
            for (u32 p = 0; p < 8; ++p) {
                SCOPED_TRACE("PCB " + std::to_string(pcb) + " page " + std::to_string(p));
                EXPECT_TRUE(job.Device(c.dut).Page(c.pcb[pcb], p) == want[pcb][p]);
            }
        // PARTI: 00 to the end of the main area.
        const std::vector<u8> x = PageOf(job, 210, g.main_words == 512 && g.bus_bits == 8 ? 2 : g.main_words == 512 ? 1 : 0).socket[c.dut];
        const u32 from = g.main_words == 1024 ? 1024 : 0;
        EXPECT_EQ(Hex(x.data() + from, 16), "50 41 52 54 49 00 00 00 00 10 01 00 03 00 00 00");
        EXPECT_EQ(Slice(x, from + 64, 448), std::vector<u8>(448, 0x00));
    }
    EXPECT_EQ(job.Translate(5), (std::vector<u32>{5, 5, 5, 254}));
    EXPECT_EQ(job.Translate(150), (std::vector<u32>{150, 150, 150, 210}));
}

TEST(GbbmXsr, ControlPagesOfFourSocketsOn512Words8Bit) { ExpectControlPages(Part(512, 16, 8)); }
TEST(GbbmXsr, ControlPagesOfFourSocketsOn512Words16Bit) { ExpectControlPages(Part(512, 16, 16)); }
TEST(GbbmXsr, ControlPagesOfFourSocketsOn1024Words16Bit) { ExpectControlPages(Part(1024, 32, 16)); }

TEST(GbbmXsr, TheMarkedSectorsAndTheirSpareOnPcb0Page0) {
    SchemeJob job(Part(1024, 32, 16));
    Configure(job);
    job.Build(kXsr);
    job.PowerUp(std::vector<u8>(256, 0));
    const std::vector<u8> p = PageOf(job, 208, 0).socket[0];
    EXPECT_EQ(Hex(p.data() + 1028, 4), "01 F8 00 00");
    EXPECT_EQ(Hex(p.data() + 1540, 4), "01 F8 00 00");
    EXPECT_EQ(p[2084], 0xFE);
    EXPECT_EQ(p[2100], 0xFE);
    EXPECT_EQ(Hex(p.data() + 2048, 8), "FF FF FF FF FF FE FF FF");
    // The FF page's codes leave it unchanged.
    EXPECT_EQ(PageOf(job, 209, 0).socket[3], std::vector<u8>(2112, 0xFF));
}

// The codes are those of the page as handed out, after the pair swap.
TEST(GbbmXsr, SectorCodesOfASwappedPage) {
    SchemeJob job(Part(1024, 32, 16));
    Configure(job);
    job.host.SetOptionFlag(8, 0);
    job.Build(kXsr);
    job.PowerUp(std::vector<u8>(256, 0));
    const std::vector<u8> p = PageOf(job, 210, 0).socket[0];
    EXPECT_EQ(Hex(p.data(), 8), "4F 4C 4B 43 43 50 44 48");
    u8 c[3];
    ECC_GenM(p.data(), c);
    EXPECT_EQ(Hex(p.data() + 2048 + 8, 4), Hex(std::vector<u8>{c[1], c[0], 0xFF, c[2]}));
    ECC_GenM(p.data() + 1024, c);
    EXPECT_EQ(Hex(p.data() + 2048 + 32 + 8, 4), Hex(std::vector<u8>{c[1], c[0], 0xFF, c[2]}));
    EXPECT_EQ(Hex(p.data() + 1024, 6), "41 50 54 52 00 49");  // PARTI swapped
}

TEST(GbbmXsr, SixteenBitSmallPagesSwappedPutTheMarkersAt4And20) {
    SchemeJob job(Part(512, 16, 16));
    Configure(job);
    job.host.SetOptionFlag(8, 0);
    job.Build(kXsr);
    job.PowerUp(std::vector<u8>(256, 0));
    const std::vector<u8> p = PageOf(job, 208, 0).socket[0];
    EXPECT_EQ(Hex(p.data(), 8), "4C 55 43 4F 50 4B 48 43");
    EXPECT_EQ(Hex(p.data() + 512, 8), "4C 55 43 4F 50 4B 48 43");
    EXPECT_EQ(p[1024 + 4], 0xFE);
    EXPECT_EQ(p[1024 + 20], 0xFE);
    EXPECT_EQ(p[1024 + 5], 0xFF);
}

TEST(GbbmXsr, RefusalsAndTheLateFormatSetting) {
    {
        SchemeJob job(Part(1024, 32, 8));
        Configure(job);
        const sim::HostError e = ExpectHostError([&] { job.Build(kXsr); });
        EXPECT_EQ(e.code, 552u);
        EXPECT_EQ(e.text, "Not defined spare area.");
        EXPECT_EQ(e.file, "..\\BBMgr_Samsung_GBBM2_XSR");
    }
    {
        SchemeJob job(Part(2048, 64, 8, 256, 2));
        Configure(job);
        job.Build(kXsr);
        job.PowerUp(std::vector<u8>(256, 0));
        const sim::HostError e = ExpectHostError([&] { PageOf(job, 208, 0); });
        EXPECT_EQ(e.code, 552u);
        EXPECT_EQ(e.text, "Under development.");
    }
    SchemeJob job(Part(512, 16, 8));
    Configure(job);
    job.host.EraseValue("Partition Table Format start size");
    job.Build(kXsr);  // not read before the scan
    const sim::HostError e = ExpectHostError([&] { job.PowerUp(std::vector<u8>(256, 0)); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, "Missing parameter: Partition Table Format start size");
    EXPECT_EQ(e.file, "..\\BBMgr_Samsung_GBBM2_XSR");
}

TEST(GbbmXsr, Block511WritesADebugLinePerControlPage) {
    SchemeGeometry g = Part(512, 16, 8, 560, 2);
    SchemeJob job(g);
    Configure(job);
    job.host.SetValue("RBA area: Start block", 511);
    job.host.SetValue("RBA area: Number of blocks", 49);
    job.Build(kXsr);
    job.PowerUp(std::vector<u8>(560, 0));
    const std::string before = sim::DebugConsole::Get().Text();
    PageOf(job, 511, 0);
    PageOf(job, 511, 1);
    const std::string added = sim::DebugConsole::Get().Text().substr(before.size());
    EXPECT_EQ(added, "block_num = 511, blk_num = 0\nblock_num = 511, blk_num = 0\n");
}

}  // namespace
