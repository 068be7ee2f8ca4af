// "MTK YBL/RV4/DN7 Style" (0xb2) through the front end: a format 2 image with a file system
// of two blocks in one region from physical block 1024; each socket's pattern page carries
// its region's bad blocks + 12.
#include <fstream>

#include "support/NandprogProcess.h"

namespace {

using namespace nandprogtest;
using G = sim::JobGeometry;

// Sockets 1 to 4.
const std::vector<std::vector<u32>> kBad = {{}, {1024}, {1030, 1100}, {2, 1025}};

TEST(NandprogMtkYblJob, Format2FileSystemPatternPagesPerSocket) {
    TempDir dir;
    // H = 1; partitions 1-2, 3, 4-5; the file system at logical 6: X = 2 data blocks
    // (pattern table 0, 1), its pattern block at 8.
    const std::string image = SparseDataImage(dir, 9, {0, 1, 2, 3, 4, 5, 6, 7, 8});
    {
        std::fstream f(image, std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(2 * G::DATA_BYTES);  // device offset 2 * 2272: block 0, page 2
        const char table[12] = {2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
        f.write(table, sizeof table);
    }
    json job = SmallJob(image, 9);
    job["operations"] = {"erase", "program", "verify"};
    job["settings"] = {{"Bad block handling type", 0xb2},
                       {"FMD Version", 0x400},
                       {"ECC Version", 1},
                       {"Feature set", 2},
                       {"Map Table Offset", 2 * G::PAGE_BYTES},
                       {"FielSystem Start Block", 6},
                       {"FielSystem Start Physical Block", 1024},
                       {"FileSystem Physical number of Blocks", 256},
                       {"Max Partitions", 3},
                       {"MTK Partition 0 Start", 1},
                       {"MTK Partition 0 Size", 2},
                       {"MTK Partition 1 Start", 3},
                       {"MTK Partition 1 Size", 1},
                       {"MTK Partition 2 Start", 4},
                       {"MTK Partition 2 Size", 2}};
    job["select"] = {{"0", {"0-10", "1020-1030"}}, {"1", {"0-8"}}};
    for (int s = 1; s <= 4; ++s) job["sockets"][std::to_string(s)] = {{"bad_blocks", kBad[s - 1]}};
    job["save"] = "saved";
    Outcome o = RunNandprog("run " + WriteJob(dir, job) + " --json", dir);
    ASSERT_EQ(o.code, 0) << o.out << o.err;

    const u32 pattern_at[4] = {1024, 1025, 1024, 1024}, data_at[4] = {1025, 1026, 1025, 1026};
    const char v[4] = {12, 13, 14, 13};
    for (int s = 1; s <= 4; ++s) {
        SCOPED_TRACE("socket " + std::to_string(s));
        EXPECT_TRUE((*SocketOf(o.doc, s))["passed"]) << SocketOf(o.doc, s)->dump();
        const std::string dump = dir.File("saved/socket-" + std::to_string(s) + ".nand");
        const std::string page = DumpPage(dump, pattern_at[s - 1], 0);
        const std::string field = std::string(1, v[s - 1]) + std::string(3, '\0');
        EXPECT_EQ(page.substr(64, 4), field);
        EXPECT_EQ(page.substr(320, 4), field);
        EXPECT_EQ(page.substr(2048 + 4, 4), field);  // the file-system spare's page value
        // The rest of the pattern page is the template (block 0, page 1).
        EXPECT_EQ(page.substr(0, 64), DataBlock(0).substr(G::DATA_BYTES, 64));
        EXPECT_EQ(DumpPage(dump, data_at[s - 1], 0).substr(0, G::DATA_BYTES), DataBlock(6).substr(0, G::DATA_BYTES));
    }

    Outcome list = RunNandprog("schemes", dir);
    EXPECT_NE(list.out.find("0xB2\tMTK YBL/RV4/DN7 Style\n"), std::string::npos) << list.out;
}

}  // namespace
