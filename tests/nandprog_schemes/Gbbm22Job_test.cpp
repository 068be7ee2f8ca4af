// "ORBE GBBM v2.2" (0x70) through the front end: erase, program and verify on four sockets
// with different bad blocks, the image behind UBA start 4, the control blocks left out of
// the job's selection; and a work space below 28 pages.
#include <string>
#include <vector>

#include "support/NandprogProcess.h"

namespace {

using namespace nandprogtest;
using G = sim::JobGeometry;

json OrbeJob(TempDir& dir) {
    json job = SmallJob(SparseDataImage(dir, G::BLOCKS, {0, 1}), 2);
    job["operations"] = {"erase", "program", "verify"};
    job["settings"] = {{"Bad block handling type", 0x70},
                       {"NumOfPartEntry", 1},
                       {"Partition 1 ID", 1},
                       {"Partition 1 Attribute", 2},
                       {"Partition 1 Start", 0},
                       {"Partition 1 Length", 100},
                       {"Unlocked area: Start block", 1000},
                       {"RBA area: Start block", 1948},
                       {"RBA area: Number of blocks", 100},
                       {"UBA area: Start block", 4},
                       {"EPIAID", 0x45504941},
                       {"EPIASize", 512}};
    WriteFile(dir.File("inf1.bin"), std::string(252, '\x11'));
    WriteFile(dir.File("inf2.bin"), std::string(252, '\x22'));
    job["data"] = {{"EPIAInf1", dir.File("inf1.bin")}, {"EPIAInf2", dir.File("inf2.bin")}};
    // The image's two blocks only: the scheme adds its control blocks itself.
    job["select"] = {{"0", {"4-5"}}, {"1", {"0-1"}}};
    return job;
}

TEST(NandprogGbbm22Job, FourSocketsGetTheirOwnControlPages) {
    TempDir dir;
    json job = OrbeJob(dir);
    struct Socket {
        std::vector<u32> bad;
        u32 pcb2, pcb3, pcb4, pcb5;
        const char* ulockpch;  // bytes 0-11
        const char* code;      // its chunk's code bytes
        const char* locked_map;
    };
    const Socket sockets[4] = {
        {{}, 1950, 1951, 2047, 2046, "55 4C 4F 43 4B 50 43 48 01 00 9F 07", "CC FF CF", "FE FC 01 00 FF FF FF FF"},
        {{1949}, 1951, 1952, 2047, 2046, "55 4C 4F 43 4B 50 43 48 01 00 A0 07", nullptr, "FE FC 01 00 FF FF FF FF"},
        {{5}, 1950, 1951, 2047, 2046, "55 4C 4F 43 4B 50 43 48 01 00 9F 07", "CC FF CF", "FE FC 01 00 05 00 61 00"},
        {{2047}, 1950, 1951, 2046, 2045, "55 4C 4F 43 4B 50 43 48 01 00 9F 07", "CC FF CF", "FE FC 01 00 FF FF FF FF"},
    };
    for (int s = 1; s <= 4; ++s) job["sockets"][std::to_string(s)] = {{"bad_blocks", sockets[s - 1].bad}};
    job["save"] = "saved";

    Outcome o = RunNandprog("run " + WriteJob(dir, job) + " --json", dir);
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    EXPECT_EQ(EventLogLinesWith(o.doc, "m_usUBAStartNo="), std::vector<std::string>{"m_usUBAStartNo=4"});
    const std::string block1 = DataBlock(1).substr(0, G::DATA_BYTES);
    for (int s = 1; s <= 4; ++s) {
        SCOPED_TRACE("socket " + std::to_string(s));
        const Socket& k = sockets[s - 1];
        ASSERT_NO_FATAL_FAILURE(ExpectSocketPassed(o.doc, s));
        const std::string dump = dir.File("saved/socket-" + std::to_string(s) + ".nand");
        const std::string u = DumpPage(dump, k.pcb2, 0);
        ASSERT_EQ(u.size(), G::PAGE_BYTES);
        EXPECT_EQ(HexBytes(u.substr(0, 12)), k.ulockpch);
        EXPECT_EQ(HexBytes(u.substr(512, 12)), k.ulockpch);
        EXPECT_EQ(HexBytes(u.substr(1024, 8)), "41 49 50 45 00 02 00 00");  // EPIA: ID, Size
        EXPECT_EQ(HexBytes(u.substr(1024 + 8, 4)), "11 11 11 11");
        EXPECT_EQ(HexBytes(u.substr(1024 + 260, 4)), "22 22 22 22");
        EXPECT_EQ(HexBytes(u.substr(2048, 8)), "FF FF FF FF FF FE FF FF");
        if (k.code != nullptr) {
            EXPECT_EQ(HexBytes(u.substr(2048 + 8, 3)), k.code);
        }
        EXPECT_EQ(u.substr(2048 + 64), std::string(224 - 64, '\xFF'));
        EXPECT_EQ(HexBytes(DumpPage(dump, k.pcb3, 0).substr(10, 2)), HexBytes(std::string{static_cast<char>(k.pcb2 & 0xFF), static_cast<char>(k.pcb2 >> 8)}));
        EXPECT_EQ(HexBytes(DumpPage(dump, k.pcb2, 1).substr(0, 4)), "FE FC 01 00");
        const std::string l = DumpPage(dump, k.pcb4, 0);
        EXPECT_EQ(HexBytes(l.substr(0, 12)), std::string("4C 4F 43 4B 50 43 48 44 01 00 ") + (k.pcb5 == 2046 ? "FE 07" : "FD 07"));
        EXPECT_EQ(HexBytes(l.substr(1024, 32)),
                  "58 53 52 50 41 52 54 49 00 10 01 00 01 00 00 00 01 00 00 00 02 00 00 00 00 00 00 00 64 00 00 00");
        EXPECT_EQ(HexBytes(DumpPage(dump, k.pcb4, 1).substr(0, 8)), k.locked_map);
        // Image block 1 at device block 5, or at its replacement 2045.
        EXPECT_EQ(DumpPage(dump, s == 3 ? 2045 : 5, 0).substr(0, G::DATA_BYTES), block1);
    }
}

TEST(NandprogGbbm22Job, AWorkSpaceBelow28PagesStopsTheJob) {
    TempDir dir;
    json job = OrbeJob(dir);
    job["work_space"] = 28 * G::PAGE_BYTES - 1;
    Outcome o = RunNandprog("run " + WriteJob(dir, job) + " --json", dir);
    EXPECT_EQ(o.code, 2) << o.out << o.err;
    ASSERT_TRUE(o.doc.is_object()) << o.out;
    EXPECT_EQ(o.doc["error"]["code"], 553);
    EXPECT_EQ(o.doc["error"]["text"], "Work space too small: 28 pages of 2272 bytes needed.");
    job["work_space"] = 28 * G::PAGE_BYTES;
    job["operations"] = {"erase"};
    EXPECT_EQ(RunNandprog("run " + WriteJob(dir, job) + " --json", dir).code, 0);
}

}  // namespace

namespace {

TEST(NandprogGbbm22Job, SchemesListsTheScheme) {
    nandprogtest::TempDir dir;
    nandprogtest::Outcome o = nandprogtest::RunNandprog("schemes", dir);
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_NE(o.out.find("\n0x70\tORBE GBBM v2.2\n"), std::string::npos) << o.out;
}

}  // namespace
