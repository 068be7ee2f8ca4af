// "Samsung GBBM2_UPCB" (0x1c) through the front end on this part: four sockets with different
// bad blocks, the control blocks left out of the job's selection; each socket's dump holds
// its own ULOCKPCH over the image's sectors 2-3.
#include <string>
#include <vector>

#include "support/NandprogProcess.h"

namespace {

using namespace nandprogtest;
using G = sim::JobGeometry;

std::string Le16(u32 v) { return HexBytes(std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}); }

TEST(NandprogGbbm2xJob, UpcbWritesEachSocketsControlPagesOverTheImage) {
    TempDir dir;
    json job = SmallJob(SparseDataImage(dir, G::BLOCKS, {0, 1948}), 1);
    job["operations"] = {"erase", "program", "verify"};
    job["settings"] = {{"Bad block handling type", 0x1c},   {"Unlocked area: Start block", 1000},
                       {"RBA area: Start block", 1948},     {"RBA area: Number of blocks", 100},
                       {"UBA area: Start block", 0},        {"OS: Start block", 0},
                       {"OS: Number of blocks", 0},         {"LPCB location in image file", 0}};
    job["select"] = {{"0", {"0"}}, {"1", {"0"}}};
    struct Socket {
        std::vector<u32> bad;
        u32 pcb0, pcb1, pcb2;
    };
    const Socket sockets[4] = {{{}, 1948, 1949, 2047}, {{1948}, 1949, 1950, 2047}, {{5}, 1948, 1949, 2047}, {{2047}, 1948, 1949, 2046}};
    for (int s = 1; s <= 4; ++s) job["sockets"][std::to_string(s)] = {{"bad_blocks", sockets[s - 1].bad}};
    job["save"] = "saved";

    Outcome o = RunNandprog("run " + WriteJob(dir, job) + " --json", dir);
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    EXPECT_EQ(EventLogLinesWith(o.doc, "m_LPCB_Location"), std::vector<std::string>{"m_LPCB_Location=0, Next block after UPCB#2"});
    const std::string image = DataBlock(1948).substr(0, G::DATA_BYTES);
    for (int s = 1; s <= 4; ++s) {
        SCOPED_TRACE("socket " + std::to_string(s));
        const Socket& k = sockets[s - 1];
        ASSERT_NO_FATAL_FAILURE(ExpectSocketPassed(o.doc, s));
        const std::string dump = dir.File("saved/socket-" + std::to_string(s) + ".nand");
        const std::string u1 = DumpPage(dump, k.pcb0, 0);
        ASSERT_EQ(u1.size(), G::PAGE_BYTES);
        const std::string head = "55 4C 4F 43 4B 50 43 48 01 00 ";
        EXPECT_EQ(HexBytes(u1.substr(0, 12)), head + Le16(k.pcb1));
        EXPECT_EQ(HexBytes(u1.substr(512, 12)), head + Le16(k.pcb1));
        EXPECT_EQ(u1.substr(1024, 1024), image.substr(1024, 1024));
        EXPECT_EQ(HexBytes(u1.substr(2048, 8)), "FF FF FF FF FF FE FF FF");
        EXPECT_EQ(u1.substr(2080), std::string(G::PAGE_BYTES - 2080, '\xFF'));
        const std::string u2 = DumpPage(dump, k.pcb1, 0);
        EXPECT_EQ(HexBytes(u2.substr(0, 12)), head + Le16(k.pcb0));
        EXPECT_EQ(HexBytes(u2.substr(512, 12)), head + Le16(k.pcb0));
        EXPECT_EQ(HexBytes(DumpPage(dump, k.pcb2, 0).substr(0, 8)), "4C 4F 43 4B 50 43 48 44");
        EXPECT_EQ(HexBytes(DumpPage(dump, k.pcb0, 1).substr(0, 4)), "FE FC 01 00");
        EXPECT_EQ(DumpPage(dump, k.pcb0, 1).substr(2112), std::string(G::PAGE_BYTES - 2112, '\xFF'));
    }
}

TEST(NandprogGbbm2xJob, SchemesListsBothSchemes) {
    TempDir dir;
    Outcome o = RunNandprog("schemes", dir);
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_NE(o.out.find("\n0x1C\tSamsung GBBM2_UPCB\n"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("\n0x106\tSamsung GBBM2 XSR\n"), std::string::npos) << o.out;
}

}  // namespace
