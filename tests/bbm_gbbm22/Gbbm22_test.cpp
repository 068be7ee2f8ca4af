// "ORBE GBBM v2.2" (0x70): its settings and checks, six control blocks per socket, the
// XSRPARTI, EPIA and four-sector map structures, the control pages of four sockets on three
// geometries with their spare codes, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "bbm/codes/EccGen.h"
#include "sim/os/DebugConsole.h"
#include "support/SimEnv.h"
#include "support/bbm/RegistryEntries.h"
#include "tests/bbm_codes/CodeTestUtil.h"
#include "tests/bbm_gbbm2/GbbmTest.h"
#include "tests/bbm_gbbm22/Gbbm22Test.h"
#include "tests/bbm_table/TableTest.h"

namespace {

using bbmtest::SchemeGeometry;
using bbmtest::SchemeJob;
using codetest::Bytes;
using codetest::Hex;
using gbbmtest::Filled;
using gbbmtest::Part;
using gbbmtest::Slice;
using gbbmtest::SmallSpare;
using tbt::Failures;
using tbt::LogWith;
using tbt::PageOf;
using testsupport::ExpectHostError;

// The scheme number given to each Build in these tests; the registry test below ties it to its
// name and path.
const u32 kOrbe = 0x70;
// The refusal test compares this with the file recorded in the raised HostError, so a refusal
// raised from another source file fails even when its code and text match.
const char* const kFile = "..\\BBMgr_GBBM22_ORBE";

using gbbm22test::Areas;
using gbbm22test::Configure;
using gbbm22test::Partition;

TEST(Gbbm22Registry, ListsTheScheme) { bbmtest::ExpectRegistryEntries({{0x70, "ORBE GBBM v2.2", "..\\BBMgr_GBBM22_ORBE"}}); }

// With the UBA at 0, logical and device numbers agree, so the program and erase selections of a
// control block show as the same number twice.
TEST(Gbbm22, ReadsItsSettingsInOrderAndSelectsTheControlBlocks) {
    SchemeJob job(Part(512, 16, 8));
    Configure(job, Areas(), {{1, 2, 0, 100}, {3, 4, 100, 28}});
    job.host.SelectRange(1, 0, 256, false);
    job.host.SelectRange(0, 0, 256, false);
    job.Build(kOrbe);
    const std::vector<std::string> all = job.host.ValueReads();
    const auto first = std::find(all.begin(), all.end(), "NumOfPartEntry");
    // Stops the test before first + 21 could run past the end of the list. If NumOfPartEntry was
    // never read, the difference is 0 and the test also ends here. The 21 names are 1 count, 2 x 4
    // partition settings and 12 others; "RBA area: Number of blocks" is among them twice.
    ASSERT_GE(all.end() - first, 21);
    EXPECT_EQ(std::vector<std::string>(first, first + 21),
              (std::vector<std::string>{"NumOfPartEntry", "Partition 1 ID", "Partition 1 Attribute", "Partition 1 Start",
                                        "Partition 1 Length", "Partition 2 ID", "Partition 2 Attribute", "Partition 2 Start",
                                        "Partition 2 Length", "Unlocked area: Start block", "RBA area: Number of blocks",
                                        "Required good block area: Start block", "Required good block area: Number of blocks",
                                        "Spare area", "RBA area: Start block", "RBA area: Number of blocks",
                                        "UBA area: Start block", "EPIAID", "EPIASize", "EPIAInf1", "EPIAInf2"}));
    // The work space is asked for after the base's settings, before the RBA start.
    std::vector<std::string> order;
    // WorkSpaceGet is matched by its operation because it carries no text, which is why its
    // expected entry below ends in a blank.
    for (const bbmtest::HostCall& c : job.host.Calls())
        if (c.op == "WorkSpaceGet" || c.text == "Spare area" || c.text == "RBA area: Start block") order.push_back(c.op + " " + c.text);
    EXPECT_EQ(order, (std::vector<std::string>{"SFValueGet Spare area", "WorkSpaceGet ", "SFValueGet RBA area: Start block"}));
    EXPECT_EQ(parttest::SchemeLogLines(job.host),
              (std::vector<std::string>{"m_usRBAStartNo=208, m_usRBABlkAmount=48", "m_usUBAStartNo=0",
                                        "m_UnlockedAreaStartBlk=128"}));
    // Program by logical block (208-213), erase by device block (RBA start 208 on).
    EXPECT_EQ(parttest::SelectionCalls(job.host), (std::vector<std::string>{"+208", "+208", "+209", "+209", "+210", "+210", "+211",
                                                                            "+211", "+212", "+212", "+213", "+213", "A"}));
    // Programming covers the 208 image blocks and the six control blocks, 208 + 6 = 214; reading
    // stops in front of the control blocks.
    EXPECT_EQ(job.Scheme().NumBlocksProgGet(), 214u);
    EXPECT_EQ(job.Scheme().NumBlocksReadGet(), 208u);
    // Of the 48 RBA blocks six go to the control blocks, which leaves 42 to stand in for bad ones.
    EXPECT_EQ(job.Scheme().m_blk_bad_max, 42u);
    EXPECT_NE(sim::DebugConsole::Get().Text().find("BBMgr_GBBM22_ORBE::ctor\n"), std::string::npos);
}

// A UBA start of 4 separates the two numberings: logical block = device block - 4. The first
// control block is programmed as 208 - 4 = 204 but erased as 208, and the last as 209 and 213.
TEST(Gbbm22, EraseSelectionKeepsTheDeviceBlocksOfTheRba) {
    SchemeJob job(Part(512, 16, 8));
    Configure(job, Areas{132, 208, 48, 4});
    job.host.SelectRange(1, 0, 256, false);
    job.host.SelectRange(0, 0, 256, false);
    job.Build(kOrbe);
    EXPECT_EQ(parttest::SelectionCalls(job.host), (std::vector<std::string>{"+204", "+208", "+205", "+209", "+206", "+210", "+207",
                                                                            "+211", "+208", "+212", "+209", "+213", "A"}));
}

// ---- four sockets, three geometries

using gbbm22test::kSockets;
using gbbm22test::SocketCase;

// Byte b describes block b and bit k stands for DUT k: block 255 becomes 02, block 208 becomes 04,
// and blocks 5, 100 and 150 become 08. The OR keeps the other sockets' bits if a block is bad on
// several. Each listed block must be below dev.
std::vector<u8> BadOfSockets(u32 dev) {
    std::vector<u8> bad(dev, 0);
    for (const SocketCase& c : kSockets)
        for (u32 b : c.bad) bad[b] |= static_cast<u8>(1u << c.dut);
    return bad;
}

// Low byte first, as the control structures store block numbers: 211 gives "D3 00" and 1951 gives
// "9F 07". Bits above 16 are dropped.
std::string Le16(u32 v) { return Hex(std::vector<u8>{static_cast<u8>(v), static_cast<u8>(v >> 8)}); }

// The first 512 bytes of each structure type of a socket.
std::vector<std::vector<u8>> Sectors(const SocketCase& c) {
    // The EPIA sector is filled exactly: 4 bytes of ID and 4 of size, both low byte first, then
    // 252 bytes of each information block at 8 and 260, ending at 512. Configure hands over 260
    // bytes per block, so the last 8 of each must not appear here.
    std::vector<u8> epia(512, 0xFF);
    const std::vector<u8> head = Bytes("44 33 22 11 00 02 00 00");
    std::copy(head.begin(), head.end(), epia.begin());
    for (u32 i = 0; i < 252; ++i) {
        epia[8 + i] = static_cast<u8>(0x01 + i);
        // The cast wraps the count: Inf2 runs from 80 through FF on to 00 and ends at 7B.
        epia[260 + i] = static_cast<u8>(0x80 + i);
    }
    // The position in this list is the type number that ExpectControlPages uses. The headers name
    // partner blocks: type 0, stored in PCB 2, names PCB 3; type 5, stored in PCB 3, names PCB 2;
    // type 2, stored in PCB 4, names PCB 5. Type 1 spells out Configure's default partition {1, 2,
    // 0, 100}, with 100 as 64 00 00 00. Types 3 and 4 are the first sectors of the two maps, and
    // type 6 is the EPIA sector.
    return {
        Filled(512, {{0, "55 4C 4F 43 4B 50 43 48 01 00 " + Le16(c.pcb[3]) + " 00 00 00 00 00 00 00 00"}}),
        Filled(512, {{0, "58 53 52 50 41 52 54 49 00 10 01 00 01 00 00 00 01 00 00 00 02 00 00 00 00 00 00 00 64 00 00 00"}}),
        Filled(512, {{0, "4C 4F 43 4B 50 43 48 44 01 00 " + Le16(c.pcb[5]) + " 00 00 00 00 00 00 00 00"}}),
        Filled(512, {{0, c.unlocked_map}}),
        Filled(512, {{0, c.locked_map}}),
        Filled(512, {{0, "55 4C 4F 43 4B 50 43 48 01 00 " + Le16(c.pcb[2]) + " 00 00 00 00 00 00 00 00"}}),
        epia,
    };
}


// A large page's 16-byte chunk of a sector.
std::string Chunk(const std::vector<u8>& sector) {
    // The three code bytes depend on the 512 sector bytes alone and land at bytes 8-10 of the
    // chunk, after the FE at byte 5. Both copies of a sector therefore get identical chunks.
    u8 code[3];
    EccGen_S(sector.data(), code);
    return "FF FF FF FF FF FE FF FF " + Hex(code, 3) + " FF FF FF FF FF";
}

// Large page: halves A and B, each a sector twice with its chunk twice; empty: all FFh.
std::vector<u8> LargePage(u32 bytes, const std::vector<u8>& a, const std::vector<u8>& b) {
    // The page needs at least 2112 bytes, since the last chunk starts at 2048 + 32 + 16 = 2096. On
    // pages with a longer spare, the bytes from 2112 on stay FFh.
    std::vector<u8> p(bytes, 0xFF);
    const std::vector<u8>* half[2] = {&a, &b};
    for (u32 h = 0; h < 2; ++h) {
        // An empty half gets no chunk either, so its 32 spare bytes stay FFh instead of carrying
        // the marker byte and a code.
        if (half[h]->empty()) continue;
        const std::vector<u8> chunk = Bytes(Chunk(*half[h]));
        for (u32 j = 0; j < 2; ++j) {
            // Main and spare positions go together: the second copy of half B is at 1024 + 512 =
            // 1536 and its chunk at 2048 + 32 + 16 = 2096.
            std::copy(half[h]->begin(), half[h]->end(), p.begin() + 1024 * h + 512 * j);
            std::copy(chunk.begin(), chunk.end(), p.begin() + 2048 + 32 * h + 16 * j);
        }
    }
    return p;
}

// Programs one geometry with the four sockets' bad blocks, then builds each socket's 48 control
// pages independently and compares them whole, spare included. The geometry must have 256 blocks
// of 8 pages, because the block numbers in kSockets and the page loops rely on it.
void ExpectControlPages(const SchemeGeometry& g) {
    const u32 P = g.PageBytes();
    SchemeJob job(g);
    Configure(job);
    job.Build(kOrbe);
    job.PowerUp(BadOfSockets(256));
    EXPECT_EQ(job.Program(), 0);
    EXPECT_TRUE(job.Verify().empty());
    EXPECT_TRUE(Failures(job).empty());
    const std::vector<u8> ff(P, 0xFF);
    const std::vector<u8> none;
    for (const SocketCase& c : kSockets) {
        SCOPED_TRACE("DUT " + std::to_string(c.dut));
        const bbmtest::DeviceImage& dev = job.Device(c.dut);
        for (u32 i = 0; i < 6; ++i) EXPECT_EQ(job.Translate(208 + i)[c.dut], c.pcb[i]) << "PCB " << i;
        const std::vector<std::vector<u8>> st = Sectors(c);
        // No socket has more than two entries in a map, so the second map sector holds just the
        // four header bytes. It is the same for the locked and the unlocked map.
        const std::vector<u8> mapSector1 = Filled(512, {{0, "FE FC 01 00"}});
        // What each PCB's page 0 .. 7 holds.
        std::vector<std::vector<u8>> want[6];
        // All pages start as FFh and just the ones carrying structures are replaced below. PCBs 0,
        // 1 and 5 are thus required to stay blank on every geometry, and PCB 3 on all but the
        // 2048-word one.
        for (auto& pages : want) pages.assign(8, ff);
        auto small = [&](u32 type) { return gbbmtest::SmallPage(g, st[type], type); };
        // A 528-byte page holds one copy of a sector, so the copies are spread over successive
        // pages: two for each header and four for each map.
        if (g.main_words == 512 && g.bus_bits == 8) {
            want[2] = {small(0), small(0), ff, ff, small(3), small(3), small(3), small(3)};
            want[4] = {small(2), small(2), small(1), small(1), small(4), small(4), small(4), small(4)};
        } else if (g.main_words == 512) {
            // With 1024 main bytes a page holds the sector twice by itself, so a header takes one
            // page and a map two.
            want[2] = {small(0), ff, small(3), small(3), ff, ff, ff, ff};
            want[4] = {small(2), small(1), small(4), small(4), ff, ff, ff, ff};
        } else {
            // On 1024 words of 16 bits, half B of the first page stays blank and PCB 3 carries
            // nothing. On 2048 words of 8 bits, that half holds the EPIA sector, and PCB 3 repeats
            // PCB 2 apart from its header, which names PCB 2 in return.
            const bool wide = g.bus_bits == 16;
            want[2][0] = LargePage(P, st[0], wide ? none : st[6]);
            want[2][1] = LargePage(P, st[3], mapSector1);
            if (!wide) {
                want[3][0] = LargePage(P, st[5], st[6]);
                want[3][1] = want[2][1];
            }
            want[4][0] = LargePage(P, st[2], st[1]);
            want[4][1] = LargePage(P, st[4], mapSector1);
        }
        for (u32 pcb = 0; pcb < 6; ++pcb)
            for (u32 p = 0; p < 8; ++p) {
                SCOPED_TRACE("PCB " + std::to_string(pcb) + " page " + std::to_string(p));
                EXPECT_TRUE(dev.Page(c.pcb[pcb], p) == want[pcb][p]);
            }
    }
    // Blocks below 128 are replaced downwards from under PCB 5 at 254: 5 goes to 253 and 100 to
    // 252. The locked map stores these as offsets from the RBA start, 253 - 208 = 45 (2D) and 44
    // (2C).
    EXPECT_EQ(job.Translate(5), (std::vector<u32>{5, 5, 5, 253}));
    EXPECT_EQ(job.Translate(100), (std::vector<u32>{100, 100, 100, 252}));
    // Block 150 lies in the unlocked area, so it takes the first block above PCB 3: 211 + 1 = 212,
    // offset 4 in the unlocked map.
    EXPECT_EQ(job.Translate(150), (std::vector<u32>{150, 150, 150, 212}));
    // A bad block inside the RBA is listed with itself as replacement. It gets no map entry; the
    // control blocks simply move past it.
    EXPECT_EQ(job.Scheme().m_bad_list[2][0].replacement, 208u);
}

TEST(Gbbm22, ControlPagesOfFourSocketsOn512Words8Bit) { ExpectControlPages(Part(512, 16, 8)); }
TEST(Gbbm22, ControlPagesOfFourSocketsOn512Words16Bit) { ExpectControlPages(Part(512, 16, 16)); }
TEST(Gbbm22, ControlPagesOfFourSocketsOn1024Words16Bit) { ExpectControlPages(Part(1024, 32, 16)); }
TEST(Gbbm22, ControlPagesOfFourSocketsOn2048Words8Bit) { ExpectControlPages(Part(2048, 64, 8)); }
// The 224-byte spare must give the same pages as the 64-byte one, with the rest of the spare at
// FFh.
TEST(Gbbm22, ControlPagesOfFourSocketsOnThisPart) { ExpectControlPages(Part(2048, 224, 8)); }

// How pages are handed out: FF pages to all sockets at once or per socket.
TEST(Gbbm22, FfPagesAreGangedOnlyWhereTheLayoutSaysSo) {
    {
    SchemeJob job(Part(2048, 64, 8));
    Configure(job);
    job.Build(kOrbe);
    job.PowerUp(BadOfSockets(256));
    EXPECT_EQ(PageOf(job, 208, 0).mode, BadBlockMgr::DATA_MODE_GANG);
    EXPECT_EQ(PageOf(job, 209, 1).mode, BadBlockMgr::DATA_MODE_GANG);
    // Blank content alone does not make a page ganged: page 2 of PCB 2 and page 0 of PCB 5 are FFh
    // too, yet they are handed out per socket.
    EXPECT_EQ(PageOf(job, 210, 2).mode, BadBlockMgr::DATA_MODE_SET);
    EXPECT_EQ(PageOf(job, 213, 0).mode, BadBlockMgr::DATA_MODE_SET);
    const tbt::HandedPage h = PageOf(job, 210, 0);
    EXPECT_EQ(h.mode, BadBlockMgr::DATA_MODE_SET);
    EXPECT_EQ(Hex(h.socket[0].data(), 12), "55 4C 4F 43 4B 50 43 48 01 00 D3 00");
    // Block 208 is bad on DUT 2, so its PCB 3 is 212 (D4) where DUT 0 has 211 (D3). This is why
    // header pages cannot be shared between sockets.
    EXPECT_EQ(Hex(h.socket[2].data(), 12), "55 4C 4F 43 4B 50 43 48 01 00 D4 00");
    EXPECT_EQ(Hex(h.socket[2].data() + 512, 12), "55 4C 4F 43 4B 50 43 48 01 00 D4 00");
    // Spare from byte 64 on stays FFh.
    EXPECT_EQ(h.socket[0].size(), 2112u);
    }
    SchemeJob wide(Part(2048, 224, 8, 256, 2));
    Configure(wide);
    wide.Build(kOrbe);
    wide.PowerUp(std::vector<u8>(256, 0));
    const std::vector<u8> p = PageOf(wide, 210, 0).socket[1];
    // The page is 2048 + 224 = 2272 bytes and the four 16-byte chunks end at 2112, which leaves
    // 160 bytes that must be FFh.
    EXPECT_EQ(Slice(p, 2112, 160), std::vector<u8>(160, 0xFF));
    EXPECT_EQ(Hex(p.data() + 2048, 8), "FF FF FF FF FF FE FF FF");
    // 2096 is the last of the four chunks, the one for the second copy in half B.
    EXPECT_EQ(Hex(p.data() + 2096, 8), "FF FF FF FF FF FE FF FF");
}

TEST(Gbbm22, SixteenBitPagesAreStoredPairSwappedWhenTheHostAsks) {
    SchemeJob job(Part(1024, 32, 16));
    Configure(job);
    // Must follow Configure, which sets this option to 1, and come before Build.
    job.host.SetOptionFlag(8, 0);
    job.Build(kOrbe);
    job.PowerUp(std::vector<u8>(256, 0));
    const std::vector<u8> p = PageOf(job, 210, 0).socket[0];
    // Each pair of bytes changes places: 55 4C becomes 4C 55, and block number D3 00 becomes 00
    // D3. In the spare, the FE moves from byte 5 to byte 4 in the same way.
    EXPECT_EQ(Hex(p.data(), 12), "4C 55 43 4F 50 4B 48 43 00 01 00 D3");
    EXPECT_EQ(Hex(p.data() + 2048, 8), "FF FF FF FF FE FF FF FF");
}

// ---- the Part's 2048-block device

// 2048 blocks of 2 pages, 2048 + 64 bytes; the image of one page (the control pages read none).
SchemeJob* LargeJob(std::unique_ptr<SchemeJob>& holder, const Areas& a, const std::vector<Partition>& parts = {{1, 2, 0, 100}}) {
    // The caller's holder owns the job and the returned pointer is a shorthand for it, valid until
    // the holder is reset or destroyed. The job is configured but not built, so a test can still
    // change settings.
    holder = std::make_unique<SchemeJob>(Part(2048, 64, 8, 2048, 2));
    Configure(*holder, a, parts);
    holder->SetImage(std::vector<u8>(2112, 0x5A));
    return holder.get();
}

// The bad blocks belong to DUT 1 alone, and DUT 0 is checked alongside to show that one socket's
// replacements do not shift another's.
TEST(Gbbm22, PcbsAndReplacementsOfThePartsCases) {
    struct Case {
        const char* what;
        Areas areas;
        std::vector<u32> bad;  // DUT 1's
        u32 pcb[6];
        std::vector<std::pair<u32, u32>> replaced;
        const char* unlocked_map;
        const char* locked_map;
    };
    // In the second case 700 (BC 02) takes 1952, the first block above PCB 3, at offset 1952 -
    // 1948 = 4. Block 5 takes 2045, the first below PCB 5, at offset 97 (61). In the last case
    // 2046 is bad, so PCB 5 drops to 2045 and the locked replacements start at 2044. The closing
    // FF in each map string makes the comparison reach one byte past the last entry, so a surplus
    // entry is noticed.
    const Case cases[] = {
        {"no bad block, RBA of 100", {512, 1948, 100, 0}, {}, {1948, 1949, 1950, 1951, 2047, 2046}, {}, "FE FC 01 00 FF", "FE FC 01 00 FF"},
        {"5 and 700", {512, 1948, 100, 0}, {5, 700}, {1948, 1949, 1950, 1951, 2047, 2046}, {{5, 2045}, {700, 1952}},
         "FE FC 01 00 BC 02 04 00 FF", "FE FC 01 00 05 00 61 00 FF"},
        {"an RBA block among the first four", {512, 1948, 100, 0}, {1949}, {1948, 1950, 1951, 1952, 2047, 2046}, {{1949, 1949}},
         "FE FC 01 00 FF", "FE FC 01 00 FF"},
        {"a top block and successive ones", {512, 1948, 100, 0}, {6, 7, 600, 601, 2046}, {1948, 1949, 1950, 1951, 2047, 2045},
         {{6, 2044}, {7, 2043}, {600, 1952}, {601, 1953}, {2046, 2046}},
         "FE FC 01 00 58 02 04 00 59 02 05 00 FF", "FE FC 01 00 06 00 60 00 07 00 5F 00 FF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<SchemeJob> holder;
        SchemeJob& job = *LargeJob(holder, c.areas);
        job.Build(kOrbe);
        job.PowerUp(parttest::BadArray(2048, {{}, c.bad}));
        EXPECT_TRUE(Failures(job).empty());
        // With the UBA at 0 the image takes logical blocks 0-1947, and PCB i follows as logical
        // block 1948 + i.
        const u32 first = 2048 - 100;  // UBA image blocks
        EXPECT_EQ(job.Scheme().NumBlocksProgGet(), first + 6);
        const u32 clean[6] = {1948, 1949, 1950, 1951, 2047, 2046};
        for (u32 i = 0; i < 6; ++i) {
            EXPECT_EQ(job.Translate(first + i)[1], c.pcb[i]) << "PCB " << i;
            EXPECT_EQ(job.Translate(first + i)[0], clean[i]) << "PCB " << i;
        }
        for (const auto& [b, r] : c.replaced) {
            // From 1948 on, logical numbers mean control blocks, so a bad RBA block such as 2046
            // cannot be looked up by Translate. For those, the bad block list below is the check.
            if (b < 1948) {
                EXPECT_EQ(job.Translate(b), (std::vector<u32>{b, r, b, b})) << b;
            }
            u32* table = nullptr;
            const u32 n = job.Scheme().GetBadBlockTable(1, &table);
            // Stays false when b is not in the list at all, so a missing entry fails just as a
            // wrong replacement does.
            bool found = false;
            for (u32 j = 0; j < n; ++j)
                if (job.Scheme().m_bad_list[1][j].block == b) found = job.Scheme().m_bad_list[1][j].replacement == r;
            EXPECT_TRUE(found) << b;
        }
        const std::string um = c.unlocked_map, lm = c.locked_map;
        // The expected strings differ in length, so the number of bytes compared is taken from
        // each of them.
        const u32 umLen = static_cast<u32>(Bytes(um).size()), lmLen = static_cast<u32>(Bytes(lm).size());
        EXPECT_EQ(Hex(PageOf(job, first + 2, 1).socket[1].data(), umLen), um);
        EXPECT_EQ(Hex(PageOf(job, first + 4, 1).socket[1].data(), lmLen), lm);
        EXPECT_EQ(Hex(PageOf(job, first + 4, 1).socket[1].data() + 512, lmLen), lm);
        // Each socket's header names its own blocks.
        EXPECT_EQ(Hex(PageOf(job, first + 4, 0).socket[1].data() + 10, 2), Le16(c.pcb[5]));
        EXPECT_EQ(Hex(PageOf(job, first + 2, 0).socket[1].data() + 10, 2), Le16(c.pcb[3]));
        EXPECT_EQ(Hex(PageOf(job, first + 3, 0).socket[1].data() + 10, 2), Le16(c.pcb[2]));
    }
}

TEST(Gbbm22, UlockpchNaming1951CarriesThePartsChunks) {
    std::unique_ptr<SchemeJob> holder;
    SchemeJob& job = *LargeJob(holder, Areas{512, 1948, 100, 0});
    job.Build(kOrbe);
    job.PowerUp(std::vector<u8>(2048, 0));
    // Logical block 1950 is PCB 2, whose page 0 has the ULOCKPCH header in half A. It names PCB 3,
    // block 1951 = 079Fh, stored as 9F 07.
    const std::vector<u8> p = PageOf(job, 1950, 0).socket[0];
    EXPECT_EQ(Hex(p.data(), 20), "55 4C 4F 43 4B 50 43 48 01 00 9F 07 00 00 00 00 00 00 00 00");
    EXPECT_EQ(Slice(p, 20, 492), std::vector<u8>(492, 0xFF));
    EXPECT_EQ(Slice(p, 512, 512), Slice(p, 0, 512));
    // These are the two chunks of half A. They are equal because the two sector copies are, with
    // the code at bytes 8-10 of each.
    EXPECT_EQ(Hex(p.data() + 2048, 32),
              "FF FF FF FF FF FE FF FF CC FF CF FF FF FF FF FF FF FF FF FF FF FE FF FF CC FF CF FF FF FF FF FF");
}

TEST(Gbbm22, PartitionPageOfZeroAndOneEntries) {
    struct Case {
        std::vector<Partition> parts;
        const char* head;
    };
    // The fixed part is 16 bytes with the entry count at byte 12, and each entry adds four 32-bit
    // values, low byte first. The heads are thus 16, 32 and 48 bytes long, and the ID A1B2C3D4
    // appears as D4 C3 B2 A1.
    const Case cases[] = {
        {{}, "58 53 52 50 41 52 54 49 00 10 01 00 00 00 00 00"},
        {{{1, 2, 0, 100}}, "58 53 52 50 41 52 54 49 00 10 01 00 01 00 00 00 01 00 00 00 02 00 00 00 00 00 00 00 64 00 00 00"},
        {{{1, 2, 0, 100}, {0xA1B2C3D4, 0x10, 100, 0}},
         "58 53 52 50 41 52 54 49 00 10 01 00 02 00 00 00 01 00 00 00 02 00 00 00 00 00 00 00 64 00 00 00 "
         "D4 C3 B2 A1 10 00 00 00 64 00 00 00 00 00 00 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parts.size());
        std::unique_ptr<SchemeJob> holder;
        SchemeJob& job = *LargeJob(holder, Areas{512, 1948, 100, 0}, c.parts);
        job.Build(kOrbe);
        job.PowerUp(std::vector<u8>(2048, 0));
        // Logical block 1952 is PCB 4. Its page 0 has the LOCKPCHD header in half A and the
        // partitions in half B, which is why the checks start at byte 1024.
        const std::vector<u8> p = PageOf(job, 1952, 0).socket[3];
        const u32 n = static_cast<u32>(Bytes(c.head).size());
        EXPECT_EQ(Hex(p.data() + 1024, n), c.head);
        EXPECT_EQ(Slice(p, 1024 + n, 512 - n), std::vector<u8>(512 - n, 0xFF));
        EXPECT_EQ(Slice(p, 1536, 512), Slice(p, 1024, 512));
    }
}

// 127 unlocked bad blocks fill map sector 0; the 128th opens sector 1 (page 1, bytes 1024 on).
TEST(Gbbm22, UnlockedMapSpillsIntoItsSecondSector) {
    // A map sector has a 4-byte header and 4 bytes per entry, and 4 + 127 x 4 = 512 fills it
    // exactly.
    for (u32 listed : {127u, 128u}) {
        SCOPED_TRACE(listed);
        std::unique_ptr<SchemeJob> holder;
        // An RBA of 400 leaves 394 blocks for replacements, so neither 127 nor 128 bad blocks
        // reach that limit.
        SchemeJob& job = *LargeJob(holder, Areas{512, 1648, 400, 0});
        std::vector<u32> bad;
        for (u32 b = 0; b < listed; ++b) bad.push_back(600 + b);
        job.Build(kOrbe);
        job.PowerUp(parttest::BadArray(2048, {bad}));
        EXPECT_TRUE(Failures(job).empty());
        const std::vector<u8> p = PageOf(job, 1648 + 2, 1).socket[0];
        // Entry 127: block 726 (D6 02) by 1652 + 126 = 1778, offset 130 (82 00).
        EXPECT_EQ(Hex(p.data() + 4 + 126 * 4, 4), "D6 02 82 00");
        EXPECT_EQ(Slice(p, 512, 512), Slice(p, 0, 512));
        // The second sector starts with its own header. The 128th entry is block 727 (D7 02),
        // replaced by 1652 + 127 = 1779, offset 131 (83 00). With 127 entries just the header is
        // there.
        EXPECT_EQ(Hex(p.data() + 1024, 8), listed == 127 ? "FE FC 01 00 FF FF FF FF" : "FE FC 01 00 D7 02 83 00");
        EXPECT_EQ(Slice(p, 1536, 512), Slice(p, 1024, 512));
    }
}

// A socket with more listed bad blocks than the programmed map sectors hold fails without
// control structures: 255 on 2048-byte pages, 128 on 512-word pages.
TEST(Gbbm22, SocketsWithMoreBadBlocksThanTheMapsHoldFail) {
    struct Case {
        u32 main_words, spare_words, listed;
        std::vector<std::string> lines;
    };
    // Two map sectors of 127 entries are programmed on 2048-byte pages, which allows 254; 512-word
    // pages carry one, which allows 127. Each limit is tried at its last good value and one above.
    const Case cases[] = {
        {2048, 64, 254, {}},
        {2048, 64, 255, {"Map table is too small for 255 blocks on DUT3 \n"}},
        {512, 16, 127, {}},
        {512, 16, 128, {"Map table is too small for 128 blocks on DUT3 \n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.main_words) + " " + std::to_string(c.listed));
        SchemeJob job(Part(c.main_words, c.spare_words, 8, 2048, 2));
        // The bad blocks start at 1 and stay below 1000, so they all belong in the locked map. The
        // RBA of 400 has replacements enough for them, so the map size is the limit that is
        // reached.
        Configure(job, Areas{1000, 1648, 400, 0});
        job.SetImage(std::vector<u8>(job.Geometry().PageBytes(), 0x5A));
        std::vector<u32> bad;
        for (u32 b = 0; b < c.listed; ++b) bad.push_back(1 + b);
        job.Build(kOrbe);
        // Drops what Build recorded, so the messages and failures checked next come from PowerUp.
        job.host.ClearCalls();
        job.PowerUp(parttest::BadArray(2048, {{}, {}, bad}));
        EXPECT_EQ(LogWith(job, "Map table is too small"), c.lines);
        EXPECT_EQ(Failures(job), c.lines.empty() ? std::vector<std::string>{} : std::vector<std::string>{"6 4 0 value 1"});
        const u32 header = 1648 + 2;
        const std::vector<u8> p = PageOf(job, header, 0).socket[2];
        if (c.lines.empty()) {
            EXPECT_EQ(Hex(p.data(), 8), "55 4C 4F 43 4B 50 43 48");
        } else {
            // The failed socket gets FFh in place of the header page.
            EXPECT_EQ(p, std::vector<u8>(job.Geometry().PageBytes(), 0xFF));
        }
        // The rebuild at block 0 page 0 fails the socket again and is not answered.
        job.host.ClearCalls();
        PageOf(job, 0, 0);
        // A failing case logs its message twice for this one request, and a case that fits logs
        // nothing: 1 x 2 or 0 x 2 lines.
        EXPECT_EQ(LogWith(job, "Map table is too small").size(), c.lines.size() * 2);
    }
}

TEST(Gbbm22, RbaOfSixAllowsNoBadBlock) {
    SchemeJob job(Part(512, 16, 8));
    // Six is the smallest RBA accepted, and 250 + 6 = 256 places it at the end of the device as
    // required.
    Configure(job, Areas{128, 250, 6, 0});
    job.Build(kOrbe);
    EXPECT_EQ(job.Scheme().m_blk_bad_max, 0u);
    job.PowerUp(std::vector<u8>(256, 0));
    // The first four control blocks ascend from 250 to 253 and the last two descend from the top,
    // 255 then 254.
    for (u32 i = 0; i < 6; ++i) EXPECT_EQ(job.Translate(250 + i)[0], i < 4 ? 250 + i : 255 - (i - 4));
    EXPECT_NE(sim::DebugConsole::Get().Text().find(" m_first_UPCB_blk[3] = 252 m_first_LPCB_blk[3] = 255\n"), std::string::npos);
    job.host.ClearCalls();
    // One bad block outside the RBA is enough: all six RBA blocks are control blocks, so none is
    // left to replace it.
    job.PowerUp(parttest::BadArray(256, {{7}}));
    EXPECT_EQ(Failures(job), std::vector<std::string>{"6 1 0 value 1"});
    EXPECT_EQ(LogWith(job, "To many bad blocks"), std::vector<std::string>{"To many bad blocks on Skt4, need:2 blocks"});
}

TEST(Gbbm22, UnlockedStartAtTheUbaIsAcceptedAtTheRbaStartRefused) {
    {
        SchemeJob job(Part(512, 16, 8));
        // With unlocked start and UBA start both at 16 there is no locked area. Bad block 20
        // therefore goes to the unlocked map, and the locked map has a bare header.
        Configure(job, Areas{16, 208, 48, 16});
        job.Build(kOrbe);
        job.PowerUp(parttest::BadArray(256, {{20}}));
        EXPECT_EQ(Hex(PageOf(job, 192 + 4, 4).socket[0].data(), 8), "FE FC 01 00 FF FF FF FF");  // locked map (PCB 4)
        // Map entries hold device block numbers: 20 (14) is listed although its logical number is
        // 20 - 16 = 4. The offset 4 is its replacement 212, counted from 208.
        EXPECT_EQ(Hex(PageOf(job, 192 + 2, 4).socket[0].data(), 8), "FE FC 01 00 14 00 04 00");  // unlocked map
    }
    SchemeJob job(Part(512, 16, 8));
    Configure(job, Areas{208, 208, 48, 16});
    const sim::HostError e = ExpectHostError([&] { job.Build(kOrbe); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, "Start of second partition overlaps with RBA area");
}

// Each case starts from working settings and spoils one thing. Besides code, text and file it
// checks the last setting read, which pins how far Build got: a bad partition count is refused at
// once, while the area checks come after all settings have been read.
TEST(Gbbm22, RefusesLayoutsAndSettingsItCannotServe) {
    struct Case {
        const char* what;
        u32 main_words, spare_words;
        u8 bus;
        Areas areas;
        std::function<void(SchemeJob&)> change;
        u32 code;
        const char* text;
        const char* last_read;  // the last setting asked before the refusal
    };
    // Makes a change that removes one setting. The lambda keeps the pointer, so the name must
    // outlive the call, as string literals do.
    auto erase = [](const char* n) { return [n](SchemeJob& j) { j.host.EraseValue(n); }; };
    const Case cases[] = {
        {"32 partition entries", 512, 16, 8, {}, [](SchemeJob& j) { j.host.SetValue("NumOfPartEntry", 32); }, 553,
         "NumOfPartEntry must be 31 or less.", "NumOfPartEntry"},
        {"a partition setting absent", 512, 16, 8, {}, erase("Partition 1 Length"), 553, "Missing parameter: Partition 1 Length",
         "Partition 1 Length"},
        {"RBA of five", 512, 16, 8, {128, 251, 5, 0}, nullptr, 553, "RBA area: Number of blocks must be 6 or more.",
         "RBA area: Number of blocks"},
        {"work space of 27 pages", 512, 16, 8, {}, [](SchemeJob& j) { j.host.SetWorkSpace(27 * 528); }, 553,
         "Work space too small: 28 pages of 528 bytes needed.", "Spare area"},
        {"no work space", 512, 16, 8, {}, [](SchemeJob& j) { j.host.SetWorkSpace(0); }, 553,
         "Work space too small: 28 pages of 528 bytes needed.", "Spare area"},
        {"no EPIAInf1", 512, 16, 8, {}, nullptr, 553, "Missing parameter: EPIAInf1", "EPIAInf1"},
        {"no EPIAInf2", 512, 16, 8, {}, nullptr, 553, "Missing parameter: EPIAInf2", "EPIAInf2"},
        {"no EPIAID", 512, 16, 8, {}, erase("EPIAID"), 553, "Missing parameter: EPIAID", "EPIAID"},
        {"image past the device", 512, 16, 8, {}, nullptr, 553, "Image blks exceed device blks", "EPIAInf2"},
        {"UBA past the device", 512, 16, 8, {128, 208, 48, 256}, nullptr, 553, "UBA area exceeds device size.", "EPIAInf2"},
        {"RBA past the device", 512, 16, 8, {128, 210, 48, 0}, nullptr, 553, "RBA area exceeds device size.", "EPIAInf2"},
        {"RBA short of the end", 512, 16, 8, {128, 200, 48, 0}, nullptr, 553, "RBA area is not at the end of the device", "EPIAInf2"},
        {"UBA in the RBA", 512, 16, 8, {220, 208, 48, 210}, nullptr, 553, "UBA start block is in RBA area.", "EPIAInf2"},
        {"unlocked below the UBA", 512, 16, 8, {8, 208, 48, 16}, nullptr, 553, "Start of second partition is below UBA start",
         "EPIAInf2"},
        {"1024 words on 8 bits", 1024, 32, 8, {}, nullptr, 552, "Not defined spare area.", "EPIAInf2"},
        {"2048 words on 16 bits", 2048, 64, 16, {}, nullptr, 552, "Not defined spare area.", "EPIAInf2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SchemeGeometry g = Part(c.main_words, c.spare_words, c.bus, 256, 2);
        // The case's label selects this change, so rewording it in the table would leave the image
        // at 256 blocks and the refusal would not come.
        if (std::string(c.what) == "image past the device") g.img_blocks = 300;
        SchemeJob job(g);
        const std::string what = c.what;
        // The label matters here too: "no EPIAInf1" loses its first three characters, and
        // Configure leaves out the data named by the rest. Other labels pass an empty name, and
        // both data blocks are set.
        Configure(job, c.areas, {{1, 2, 0, 100}}, what.rfind("no EPIAInf", 0) == 0 ? what.substr(3) : "");
        // Runs after Configure, which would otherwise overwrite the changed value. Cases with
        // nullptr are defined by their areas, geometry or label.
        if (c.change) c.change(job);
        const sim::HostError e = ExpectHostError([&] { job.Build(kOrbe); });
        EXPECT_EQ(e.code, c.code);
        EXPECT_EQ(e.text, c.text);
        EXPECT_EQ(e.file, kFile);
        const std::vector<std::string> reads = job.host.ValueReads();
        // back() on an empty vector is undefined, so the test stops here if nothing was read.
        ASSERT_FALSE(reads.empty());
        EXPECT_EQ(reads.back(), c.last_read);
    }
}

// Build accepts these page sizes; the refusal comes during PowerUp.
TEST(Gbbm22, PageSizesWithoutControlPagesStopTheScan) {
    struct Case {
        u32 main_words, spare_words;
        const char* text;
    };
    for (const Case& c : {Case{256, 8, "Under development."}, Case{4096, 128, "Not defined spare area."}}) {
        SCOPED_TRACE(c.main_words);
        SchemeGeometry g = Part(c.main_words, c.spare_words, 8, 256, 2);
        SchemeJob job(g);
        Configure(job);
        job.Build(kOrbe);
        const sim::HostError e = ExpectHostError([&] { job.PowerUp(std::vector<u8>(256, 0)); });
        EXPECT_EQ(e.code, 552u);
        EXPECT_EQ(e.text, c.text);
    }
    EXPECT_NE(sim::DebugConsole::Get().Text().find("m_page_size = 4096\n"), std::string::npos);
}

TEST(Gbbm22, BlocksAndPagesOutOfRangeRaise40) {
    SchemeJob job(Part(512, 16, 8));
    Configure(job);
    job.Build(kOrbe);
    job.PowerUp(std::vector<u8>(256, 0));
    // The calls are stored here and run inside ExpectRaise40, so each one is checked on its own.
    // They hold job by reference. Valid logical blocks end at 213, the last control block, so 214
    // is the first refused and would be control block 214 - 208 = 6; pages end at 7.
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"block past the PCBs", [&] { u32 p[4]; job.Scheme().BlockNumTranslate(214, p); }},
        {"block past the count", [&] { u32 p[4]; job.Scheme().BlockNumTranslate(215, p); }},
        {"page past the block", [&] { PageOf(job, 210, 9); }},
        {"PCB index 6", [&] { PageOf(job, 214, 0); }},
    };
    gbbmtest::ExpectRaise40(cases);
}

}  // namespace
