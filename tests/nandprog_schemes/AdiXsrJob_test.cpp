// "XSR with ADI solution" (0xac) through the front end: four sockets with bad blocks in the
// boot area get the boot code on their good boot blocks, the rest of the boot area left
// erased, and their own control pages.
#include <algorithm>
#include <string>
#include <vector>

#include "support/NandprogProcess.h"

namespace {

using namespace nandprogtest;
using G = sim::JobGeometry;

// Runs one job with this scheme on four sockets and reads the saved dumps back page by page. The
// sockets share the image and settings and differ only in their bad blocks, so the differences
// expected between the dumps follow from those. A table holds the expected blocks and bytes for
// each socket, and one loop compares them with the boot area, the two control blocks and their
// maps.
TEST(NandprogAdiXsrJob, SchemesListsIt) {
    TempDir dir;
    Outcome o = RunNandprog("schemes", dir);
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_NE(o.out.find("\n0xAC\tXSR with ADI solution\n"), std::string::npos) << o.out;
}

TEST(NandprogAdiXsrJob, BootAreaSkipsEachSocketsBadBlocks) {
    TempDir dir;
    json job = SmallJob(SparseDataImage(dir, G::BLOCKS, {0, 1, 2, 8, 9}), 10);
    // The RBA area runs from 1948 to 1948 + 100 - 1 = 2047, so the control blocks expected below
    // lie inside it. The boot code size of 3 matches the three entries of boot.
    job["settings"] = {{"Bad block handling type", 0xac},
                       {"Partition 1 ID", 1},
                       {"Partition 1 Attribute", 2},
                       {"Partition 1 Start", 0},
                       {"Partition 1 Length", 100},
                       {"Partition Table Format start size", 0},
                       {"Unlocked area: Start block", 1000},
                       {"RBA area: Start block", 1948},
                       {"RBA area: Number of blocks", 100},
                       {"BootCode SizeBlock", 3}};
    job["select"] = {{"0", {"0-12", "1948-1953", "2044-2047"}}, {"1", {"0-9"}}};
    // What one socket must hold after the run. The boot blocks are the first three good ones: with
    // 2 bad they are 0, 1 and 3, and with 1 and 5 bad they are 0, 2 and 3. A bad 1949 moves pcb2
    // from 1950 to 1951.
    struct Socket {
        std::vector<u32> bad;
        u32 boot[3];          // device blocks of logical 0-2
        u32 pcb2, pcb4;
        const char* ulockpch;  // bytes 0-11
        const char* lockpchd;
        const char* locked_map;  // bytes 0-7
    };
    const Socket sockets[4] = {
        {{2}, {0, 1, 3}, 1950, 2047, "55 4C 4F 43 4B 50 43 48 01 00 9F 07", "4C 4F 43 4B 50 43 48 44 01 00 FE 07",
         "FE FC 01 00 FF FF FF FF"},
        {{1, 5}, {0, 2, 3}, 1950, 2047, "55 4C 4F 43 4B 50 43 48 01 00 9F 07", "4C 4F 43 4B 50 43 48 44 01 00 FE 07",
         "FE FC 01 00 FF FF FF FF"},
        // 9 goes down from below PCB 5: 2045, stored as 2045 - 1948.
        {{3, 9}, {0, 1, 2}, 1950, 2047, "55 4C 4F 43 4B 50 43 48 01 00 9F 07", "4C 4F 43 4B 50 43 48 44 01 00 FE 07",
         "FE FC 01 00 09 00 61 00"},
        {{6, 1949}, {0, 1, 2}, 1951, 2047, "55 4C 4F 43 4B 50 43 48 01 00 A0 07", "4C 4F 43 4B 50 43 48 44 01 00 FE 07",
         "FE FC 01 00 FF FF FF FF"},
    };
    for (int s = 1; s <= 4; ++s) job["sockets"][std::to_string(s)] = {{"bad_blocks", sockets[s - 1].bad}};
    job["save"] = "saved";

    Outcome o = RunNandprog("run " + WriteJob(dir, job) + " --json", dir);
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    // Four sockets run but one line is expected, so the log entry belongs to the job and not to
    // each socket.
    EXPECT_EQ(EventLogLinesWith(o.doc, "m_dwBootLoaderBlks").size(), 1u);
    EXPECT_EQ(EventLogLinesWith(o.doc, "m_usRBAStartNo=1948, m_usRBABlkAmount=100 m_dwBootLoaderBlks = 3").size(), 1u);
    const std::string erased(G::PAGE_BYTES, '\xFF');
    for (int s = 1; s <= 4; ++s) {
        SCOPED_TRACE("socket " + std::to_string(s));
        const Socket& k = sockets[s - 1];
        ExpectSocketPassed(o.doc, s);
        const std::string dump = dir.File("saved/socket-" + std::to_string(s) + ".nand");
        for (u32 l = 0; l < 3; ++l)
            EXPECT_EQ(DumpPage(dump, k.boot[l], 0).substr(0, G::DATA_BYTES), DataBlock(l).substr(0, G::DATA_BYTES)) << "logical " << l;
        // The boot area past the code is not programmed.
        for (u32 b = 0; b < 8; ++b) {
            const bool code = b == k.boot[0] || b == k.boot[1] || b == k.boot[2];
            const bool bad = std::find(k.bad.begin(), k.bad.end(), b) != k.bad.end();
            // Nothing is asked of bad blocks. On socket 1 the code is in 0, 1 and 3 and block 2 is
            // bad, which leaves 4 to 7 to be erased.
            if (!code && !bad) {
                EXPECT_EQ(DumpPage(dump, b, 0), erased) << "block " << b;
            }
        }
        const std::string u = DumpPage(dump, k.pcb2, 0);
        // substr throws when it starts past the end, so a short page has to stop the test here.
        ASSERT_EQ(u.size(), G::PAGE_BYTES);
        EXPECT_EQ(HexBytes(u.substr(0, 12)), k.ulockpch);
        EXPECT_EQ(HexBytes(u.substr(512, 12)), k.ulockpch);
        EXPECT_EQ(u.substr(1024, 1024), std::string(1024, '\xFF'));
        // Socket 4 has its block at 1951 and other header bytes, so this pattern does not apply to
        // it.
        if (k.pcb2 == 1950) {  // naming 1951
            const std::string chunk = "FF FF FF FF FF FE FF FF FC FF CC FF FF FF FF FF";
            EXPECT_EQ(HexBytes(u.substr(2048, 32)), chunk + " " + chunk);
        }
        EXPECT_EQ(u.substr(2048 + 32), std::string(224 - 32, '\xFF'));
        const std::string m = DumpPage(dump, k.pcb2, 1);
        // The same on each socket, even socket 3: its replacement appears only in the map of pcb4.
        EXPECT_EQ(HexBytes(m.substr(0, 8)), "FE FC 01 00 FF FF FF FF");
        EXPECT_EQ(HexBytes(m.substr(1024, 8)), "FE FC 01 00 FF FF FF FF");  // the header-only map
        const std::string l = DumpPage(dump, k.pcb4, 0);
        EXPECT_EQ(HexBytes(l.substr(0, 12)), k.lockpchd);
        EXPECT_EQ(HexBytes(l.substr(1024, 32)),
                  "58 53 52 50 41 52 54 49 00 00 01 00 01 00 00 00 01 00 00 00 02 00 00 00 00 00 00 00 64 00 00 00");
        const std::string lm = DumpPage(dump, k.pcb4, 1);
        // Only socket 3 has a bad block outside both the boot area and the RBA area, so only its
        // map has an entry.
        EXPECT_EQ(HexBytes(lm.substr(0, 8)), k.locked_map);
        EXPECT_EQ(HexBytes(lm.substr(1024, 8)), "FE FC 01 00 FF FF FF FF");
    }
    // Block 9 is bad on socket 3, so its data must be in 2045. The map holds the distance from the
    // RBA start, 2045 - 1948 = 97, or 0x61.
    EXPECT_EQ(DumpPage(dir.File("saved/socket-3.nand"), 2045, 0).substr(0, G::DATA_BYTES), DataBlock(9).substr(0, G::DATA_BYTES));
}

}  // namespace
