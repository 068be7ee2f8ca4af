// "Samsung GBBM2.2 For PIA File" (0x4d): six control blocks with the five GBBM2 structures,
// the XSRPARTI page, the chunk codes with their parity byte, the selection of the control
// blocks by logical block, and the refusals.
#include <gtest/gtest.h>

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
using gbbmtest::Filled;
using gbbmtest::Part;

const u32 kPia = 0x4d;
// Serves both as the registry entry's file and as the file that each refusal must report.
const char* const kFile = "..\\BBMgr_GBBM2_PIA_RFS121";

using gbbm22test::Areas;
using gbbm22test::kSockets;
using gbbm22test::Partition;
using gbbm22test::SocketCase;

// The default areas are unlocked from 128, RBA 208 with 48 blocks, and UBA 0. The RBA then ends at
// 208 + 48 = 256, so parts used with the defaults need 256 blocks.
void PiaConfigure(SchemeJob& job, const Areas& a = Areas(), const std::vector<Partition>& parts = {{1, 2, 0, 100}}) {
    gbbm22test::SetPartitions(job, parts);
    job.host.SetValue("Partition Table Format start size", 0);
    gbbm22test::SetAreas(job, a);
    job.host.SetOptionFlag(8, 1);
}

// The cast is unchecked: call this only after Build, and only for a scheme derived from the
// engine.
BBMgr_GbbmEngine& Engine(SchemeJob& job) { return static_cast<BBMgr_GbbmEngine&>(job.Scheme()); }

// A large page's chunk: the marker bytes, the code with its parity byte, FFh.
std::string Chunk(const std::vector<u8>& sector) {
    // The fourth byte tells the parity of the sector's one bits: F0 for an even number, A0 for an
    // odd one.
    u8 code[4];
    EccGen_SParity(sector.data(), code);
    return "FF FF FF FF FF FE FF FF " + Hex(code, 4) + " FF FF FF FF";
}

// Halves A and B, each a sector twice with the chunk given twice; an empty half is FFh.
std::vector<u8> LargePage(u32 bytes, const std::vector<u8>& a, const std::vector<u8>& b, const std::string& bChunk) {
    // B's chunk is passed in rather than computed, because it is not always the code of B: beside
    // a bitmap structure, the half that starts with FE FC 01 00 carries the chunk of half A.
    return gbbm22test::TwoHalfPage(bytes, a, a.empty() ? "" : Chunk(a), b, bChunk);
}

TEST(Gbbm2PiaRegistry, ListsTheScheme) {
    bbmtest::ExpectRegistryEntries({{0x4d, "Samsung GBBM2.2 For PIA File", "..\\BBMgr_GBBM2_PIA_RFS121"}});
}

TEST(Gbbm2Pia, SettingsSelectionAndBlockCounts) {
    SchemeJob job(Part(512, 16, 8));
    PiaConfigure(job);
    job.Build(kPia);
    const std::vector<std::string> reads = parttest::SettingReads(job.host);
    EXPECT_EQ(std::vector<std::string>(reads.begin(), reads.begin() + 6),
              (std::vector<std::string>{"Required good block area: Start block", "Required good block area: Number of blocks",
                                        "Spare area", "RBA area: Start block", "RBA area: Number of blocks",
                                        "UBA area: Start block"}));
    EXPECT_EQ(reads.size(), 6u);  // no OS settings
    EXPECT_EQ(parttest::SchemeLogLines(job.host),
              (std::vector<std::string>{"Partition info number is 1 \n",
                                        "Last partition info = 1, ID =    1, Attribute =    2, Start =    0, m_Length =   64, \n",
                                        "m_usRBAStartNo=208, m_usRBABlkAmount=48", "m_usUBAStartNo=0",
                                        "m_UnlockedAreaStartBlk=128"}));
    // With the UBA at 0 this is the 208 blocks below the RBA plus the six control blocks.
    EXPECT_EQ(job.Scheme().NumBlocksProgGet(), 214u);
    EXPECT_EQ(job.Scheme().NumBlocksReadGet(), 214u);  // a read-back covers the control blocks
    // The six control blocks come out of the RBA's 48, which leaves 42 replacements.
    EXPECT_EQ(job.Scheme().m_blk_bad_max, 42u);
    EXPECT_NE(sim::DebugConsole::Get().Text().find("BBMgr_GBBM2_PIA_RFS121::ctor\n"), std::string::npos);
}

// UBA from 4: the program selection takes the control blocks' logical blocks (200-205), the
// erase selection the device blocks from the RBA start (208-213); left out by the host, the
// control blocks are still programmed.
TEST(Gbbm2Pia, ControlBlocksAreSelectedByLogicalBlockWithTheUbaAt4) {
    SchemeJob job(Part(512, 16, 8));
    PiaConfigure(job, Areas{128, 208, 48, 4});
    // Both selections are emptied before Build, so the additions expected below come from the
    // scheme itself.
    job.host.SelectRange(1, 0, 256, false);
    job.host.SelectRange(0, 0, 256, false);
    job.Build(kPia);
    // Each pair is a logical block and then its device block. The first control block is device
    // block 208 and logical 208 - 4 = 204; the sixth pair is 209 and 213.
    EXPECT_EQ(parttest::SelectionCalls(job.host),
              (std::vector<std::string>{"+204", "+208", "+205", "+209", "+206", "+210", "+207", "+211", "+208", "+212",
                                        "+209", "+213", "A"}));
    // 208 - 4 blocks from the UBA to the RBA, plus the six control blocks.
    EXPECT_EQ(job.Scheme().NumBlocksProgGet(), 210u);
    job.PowerUp(std::vector<u8>(256, 0));
    EXPECT_EQ(job.Program(), 0);
    for (int d = 0; d < 4; ++d) {
        SCOPED_TRACE(d);
        // Bytes 10 and 11 hold a block number, low byte first: D3 00 is 211, the block after this
        // one, while the header in block 255 names 255 itself.
        EXPECT_EQ(Hex(gbbmtest::Slice(job.Device(d).Page(210, 0), 0, 12)), "55 4C 4F 43 4B 50 43 48 01 00 D3 00");
        EXPECT_EQ(Hex(gbbmtest::Slice(job.Device(d).Page(255, 0), 0, 12)), "4C 4F 43 4B 50 43 48 44 01 00 FF 00");
    }
}

TEST(Gbbm2Pia, NoBadBlockWithTheRbaAt2000) {
    SchemeJob job(Part(2048, 64, 8, 2048, 2));
    PiaConfigure(job, Areas{1000, 2000, 48, 0});
    job.Build(kPia);
    job.PowerUp(std::vector<u8>(2048, 0));
    // The first four control blocks go up from the RBA start and the last two go down from the end
    // of the device, so logical 2004 is block 2047 and logical 2005 is block 2046.
    const u32 pcb[6] = {2000, 2001, 2002, 2003, 2047, 2046};
    for (u32 i = 0; i < 6; ++i) EXPECT_EQ(job.Translate(2000 + i), (std::vector<u32>(4, pcb[i]))) << i;
    const std::string console = sim::DebugConsole::Get().Text();
    for (int d = 0; d < 4; ++d) {
        const std::string line = " m_first_UPCB_blk[" + std::to_string(d) + "] = 2002 m_first_LPCB_blk[" + std::to_string(d) + "] = 2047\n";
        EXPECT_NE(console.find(line), std::string::npos) << line;
    }
    // Structure 0 names 0x7D3 = 2003, the block after the first UPCB block on the console, and
    // structure 2 names 0x7FF = 2047, the first LPCB block itself.
    EXPECT_EQ(Hex(Engine(job).m_struct[0][0], 12), "55 4C 4F 43 4B 50 43 48 01 00 D3 07");
    EXPECT_EQ(Hex(Engine(job).m_struct[0][2], 12), "4C 4F 43 4B 50 43 48 44 01 00 FF 07");
}

// PCB 3 at 1951: the ULOCKPCH naming 1951 and its chunk with CC FF CF F0.
TEST(Gbbm2Pia, UlockpchNaming1951CarriesItsCodeAndParity) {
    SchemeJob job(Part(2048, 64, 8, 2048, 2));
    PiaConfigure(job, Areas{1000, 1948, 100, 0});
    job.Build(kPia);
    job.PowerUp(std::vector<u8>(2048, 0));
    const u8* st = Engine(job).m_struct[0][0];
    EXPECT_EQ(Hex(st, 20), "55 4C 4F 43 4B 50 43 48 01 00 9F 07 00 00 00 00 00 00 00 00");
    // The page has 2048 main bytes, so the first chunk starts at 2048. Its code covers the
    // 512-byte header sector, not the whole page.
    EXPECT_EQ(Hex(st + 2048, 16), "FF FF FF FF FF FE FF FF CC FF CF F0 FF FF FF FF");
}

TEST(Gbbm2Pia, FourPartitionsAndTheFifthAbsent) {
    SchemeJob job(Part(512, 16, 8));
    PiaConfigure(job, Areas(), {{1, 2, 0, 10}, {3, 4, 10, 20}, {5, 6, 30, 40}, {7, 8, 70, 50}});
    job.Build(kPia);
    job.PowerUp(std::vector<u8>(256, 0));
    const u8* x = Engine(job).m_struct[0][1];
    // A 16-byte head, with the number of entries (4) at byte 12, is followed by 16 bytes per
    // partition. The last one, {7, 8, 70, 50}, ends in 46 and 32 hexadecimal.
    EXPECT_EQ(Hex(x, 80),
              "58 53 52 50 41 52 54 49 00 10 01 00 04 00 00 00 "
              "01 00 00 00 02 00 00 00 00 00 00 00 0A 00 00 00 03 00 00 00 04 00 00 00 0A 00 00 00 14 00 00 00 "
              "05 00 00 00 06 00 00 00 1E 00 00 00 28 00 00 00 07 00 00 00 08 00 00 00 46 00 00 00 32 00 00 00");
    // 16 + 4 * 16 = 80 bytes are used; the other 432 of the sector stay FFh.
    EXPECT_EQ(Hex(x + 80, 432), Hex(std::vector<u8>(432, 0xFF)));
}

void ExpectControlPages(const SchemeGeometry& g) {
    const u32 P = g.PageBytes();
    SchemeJob job(g);
    PiaConfigure(job);
    job.Build(kPia);
    job.PowerUp(gbbmtest::BadOfSockets(kSockets, 256));
    EXPECT_EQ(job.Program(), 0);
    EXPECT_TRUE(job.Verify().empty());
    EXPECT_EQ(job.host.CallsOf("MisCompare").size(), 0u);
    for (const SocketCase& c : kSockets) {
        SCOPED_TRACE("DUT " + std::to_string(c.dut));
        // The partition bytes repeat the default of PiaConfigure, one entry {1, 2, 0, 100} with
        // 100 as 64 hexadecimal; the two must be changed together.
        const std::vector<std::vector<u8>> st = gbbm22test::FiveStructures(
            c.pcb, "58 53 52 50 41 52 54 49 00 10 01 00 01 00 00 00 01 00 00 00 02 00 00 00 00 00 00 00 64 00 00 00", c.pcb[4],
            c.unlocked_map, c.locked_map);
        gbbm22test::ControlBlockPages want = gbbm22test::FiveStructurePages(g, st);
        // Pages of 512 words hold one structure each and use the helper's pages as they are.
        // Larger pages are rebuilt here so that their chunks carry the parity byte. Structures 0
        // and 3 go to the third control block, and structures 2, 1 and 4 to the fifth.
        if (g.main_words != 512) {
            const std::vector<u8> head = Filled(512, {{0, "FE FC 01 00"}});
            want[2][0] = LargePage(P, st[0], {}, "");
            want[2][1] = LargePage(P, st[3], head, Chunk(st[3]));
            want[4][0] = LargePage(P, st[2], st[1], Chunk(st[1]));
            want[4][1] = LargePage(P, st[4], head, Chunk(st[4]));
        }
        gbbm22test::ExpectControlBlocks(job, c.dut, c.pcb, want);
    }
    // Only the fourth socket moves these blocks. Block 5, below the unlocked start of 128, goes to
    // 253, just under the control blocks at 255 and 254; block 150, above it, goes to 212, just
    // after those at 208 to 211.
    EXPECT_EQ(job.Translate(5), (std::vector<u32>{5, 5, 5, 253}));
    EXPECT_EQ(job.Translate(150), (std::vector<u32>{150, 150, 150, 212}));
}

TEST(Gbbm2Pia, ControlPagesOfFourSocketsOn512Words8Bit) { ExpectControlPages(Part(512, 16, 8)); }
TEST(Gbbm2Pia, ControlPagesOfFourSocketsOn512Words16Bit) { ExpectControlPages(Part(512, 16, 16)); }
TEST(Gbbm2Pia, ControlPagesOfFourSocketsOnThisPart) { ExpectControlPages(Part(2048, 224, 8, 256, 2)); }

// A read-back covers the six control blocks: the read socket's PCB 2 and PCB 4 come back.
TEST(Gbbm2Pia, ReadBackCoversTheControlBlocks) {
    SchemeJob job(Part(512, 16, 8));
    PiaConfigure(job);
    job.Build(kPia);
    job.PowerUp(std::vector<u8>(256, 0));
    EXPECT_EQ(job.Program(), 0);
    const std::vector<u8> read = job.Read(0);
    // The image's 256 blocks of 8 pages of 528 bytes; logical 210 (PCB 2) and 212 (PCB 4), page 0.
    const u32 page = 528;
    ASSERT_EQ(read.size(), 256u * 8 * page);
    EXPECT_EQ(Hex(gbbmtest::Slice(read, 210 * 8 * page, 12)), "55 4C 4F 43 4B 50 43 48 01 00 D3 00");
    // Logical 212 lies in device block 255, as the number in the header shows, so the read-back
    // has followed the translation.
    EXPECT_EQ(Hex(gbbmtest::Slice(read, 212 * 8 * page, 12)), "4C 4F 43 4B 50 43 48 44 01 00 FF 00");
}

TEST(Gbbm2Pia, RefusesAnRbaBelowSixAndPagesItCannotServe) {
    struct Case {
        const char* what;
        u32 main_words, spare_words;
        u8 bus;
        Areas areas;
        u32 code;
        const char* text;
        const char* last_read;
    };
    // Each row breaks one rule: 251 + 5 does reach block 256 but has too few blocks, 200 + 48
    // stops at 248, and the last two rows keep the default areas so that only the page shape is at
    // fault.
    const Case cases[] = {
        // Before the base sizes its lists from the maximum.
        {"RBA of five", 512, 16, 8, {128, 251, 5, 0}, 553, "RBA area: Number of blocks must be 6 or more.", "RBA area: Number of blocks"},
        {"RBA short of the end", 512, 16, 8, {128, 200, 48, 0}, 553, "RBA area is not at the end of the device", "UBA area: Start block"},
        {"1024 words on 8 bits", 1024, 32, 8, {}, 552, "Not defined spare area.", "UBA area: Start block"},
        {"2048 words on 16 bits", 2048, 64, 16, {}, 552, "Not defined spare area.", "UBA area: Start block"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SchemeJob job(Part(c.main_words, c.spare_words, c.bus, 256, 2));
        PiaConfigure(job, c.areas);
        const sim::HostError e = testsupport::ExpectHostError([&] { job.Build(kPia); });
        EXPECT_EQ(e.code, c.code);
        EXPECT_EQ(e.text, c.text);
        EXPECT_EQ(e.file, kFile);
        // The last setting read shows where Build stopped: the RBA of five is refused before the
        // UBA start is even asked for, the others after it.
        EXPECT_EQ(job.host.ValueReads().back(), c.last_read);
    }
}

}  // namespace
