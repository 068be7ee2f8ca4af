// "Samsung GBBM2.2 For PIA File" (0x4d) through the front end: the image behind UBA start 4
// and the control blocks left out of the job's selection still get PCB 2 and PCB 4.
#include <string>
#include <vector>

#include "support/NandprogProcess.h"

namespace {

using namespace nandprogtest;
using G = sim::JobGeometry;

TEST(NandprogGbbm22vJob, PiaWritesItsControlBlocksOutsideTheSelection) {
    TempDir dir;
    json job = SmallJob(SparseDataImage(dir, G::BLOCKS, {0, 1}), 2);
    job["operations"] = {"erase", "program", "verify"};
    job["settings"] = {{"Bad block handling type", 0x4d},
                       {"Partition 1 ID", 1},
                       {"Partition 1 Attribute", 2},
                       {"Partition 1 Start", 0},
                       {"Partition 1 Length", 100},
                       {"Partition Table Format start size", 0},
                       {"Unlocked area: Start block", 1000},
                       {"RBA area: Start block", 1948},
                       {"RBA area: Number of blocks", 100},
                       {"UBA area: Start block", 4}};
    job["select"] = {{"0", {"4-5"}}, {"1", {"0-1"}}};
    struct Socket {
        std::vector<u32> bad;
        u32 pcb2, pcb4;
        const char* ulockpch;  // bytes 0-11
        const char* lockpchd;
    };
    const Socket sockets[4] = {
        {{}, 1950, 2047, "55 4C 4F 43 4B 50 43 48 01 00 9F 07", "4C 4F 43 4B 50 43 48 44 01 00 FF 07"},
        {{1949}, 1951, 2047, "55 4C 4F 43 4B 50 43 48 01 00 A0 07", "4C 4F 43 4B 50 43 48 44 01 00 FF 07"},
        {{5}, 1950, 2047, "55 4C 4F 43 4B 50 43 48 01 00 9F 07", "4C 4F 43 4B 50 43 48 44 01 00 FF 07"},
        {{2047}, 1950, 2046, "55 4C 4F 43 4B 50 43 48 01 00 9F 07", "4C 4F 43 4B 50 43 48 44 01 00 FE 07"},
    };
    for (int s = 1; s <= 4; ++s) job["sockets"][std::to_string(s)] = {{"bad_blocks", sockets[s - 1].bad}};
    job["save"] = "saved";

    Outcome o = RunNandprog("run " + WriteJob(dir, job) + " --json", dir);
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    for (int s = 1; s <= 4; ++s) {
        SCOPED_TRACE("socket " + std::to_string(s));
        const Socket& k = sockets[s - 1];
        const json* report = SocketOf(o.doc, s);
        ASSERT_NE(report, nullptr);
        EXPECT_TRUE((*report)["passed"]) << report->dump();
        const std::string dump = dir.File("saved/socket-" + std::to_string(s) + ".nand");
        const std::string u = DumpPage(dump, k.pcb2, 0);
        ASSERT_EQ(u.size(), G::PAGE_BYTES);
        EXPECT_EQ(HexBytes(u.substr(0, 12)), k.ulockpch);
        EXPECT_EQ(HexBytes(u.substr(512, 12)), k.ulockpch);
        if (s != 2) {
            EXPECT_EQ(HexBytes(u.substr(2048, 16)), "FF FF FF FF FF FE FF FF CC FF CF F0 FF FF FF FF");
        }
        EXPECT_EQ(u.substr(2048 + 64), std::string(224 - 64, '\xFF'));
        const std::string l = DumpPage(dump, k.pcb4, 0);
        EXPECT_EQ(HexBytes(l.substr(0, 12)), k.lockpchd);
        EXPECT_EQ(HexBytes(l.substr(1024, 32)),
                  "58 53 52 50 41 52 54 49 00 10 01 00 01 00 00 00 01 00 00 00 02 00 00 00 00 00 00 00 64 00 00 00");
        EXPECT_EQ(HexBytes(DumpPage(dump, k.pcb4, 1).substr(0, 4)), "FE FC 01 00");
    }
}

}  // namespace
