// "MTK File Trans format" (0x63) through the front end: three code partitions, then a file
// system of two blocks in one region from block 10 (pattern block 12, pattern table 13); each
// socket gets its own boot page, block list and pattern page.
#include <fstream>

#include "support/NandprogProcess.h"

namespace {

using namespace nandprogtest;
using G = sim::JobGeometry;

// Sockets 1 to 4.
const std::vector<std::vector<u32>> kBad = {{}, {4}, {10}, {1, 11}};

std::string LE32(u32 v) {
    std::string b;
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
    return b;
}

TEST(NandprogMtkFileTransJob, FileSystemPagesPerSocket) {
    TempDir dir;
    const std::string image = SparseDataImage(dir, 14, {0, 1, 2, 3, 4, 5, 10, 11, 12});
    {
        std::fstream f(image, std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(static_cast<std::streamoff>(13 * kDataBlockBytes));  // the pattern table: 0, 1
        const char table[8] = {0, 0, 0, 0, 1, 0, 0, 0};
        f.write(table, sizeof table);
    }
    json job = SmallJob(image, 14);
    job["operations"] = {"erase", "program", "verify"};
    json settings = {{"Bad block handling type", 0x63}};
    // Partition 1 the boot block (Size 2), 2 the partition table, 3 listed, 4 the file system.
    const u32 parts[16][4] = {{0, 2, 1, 0}, {2, 1, 1, 0}, {3, 3, 1, 1}, {10, 256, 0, 2}};
    for (u32 i = 0; i < 16; ++i) {
        const std::string n = "MTK Partition " + std::to_string(i + 1) + " ";
        const bool used = i < 4;
        settings[n + "Start"] = used ? parts[i][0] : 0xFFFFFFFFu;
        settings[n + "Size"] = used ? parts[i][1] : 0;
        settings[n + "CodeFlag"] = used ? parts[i][2] : 1;
        settings[n + "MFlag"] = used ? parts[i][3] : 0;
    }
    job["settings"] = settings;
    job["select"] = {{"0", {"0-20"}}, {"1", {"0-13"}}};
    for (int s = 1; s <= 4; ++s) job["sockets"][std::to_string(s)] = {{"bad_blocks", kBad[s - 1]}};
    job["save"] = "saved";
    Outcome o = RunNandprog("run " + WriteJob(dir, job) + " --json", dir);
    ASSERT_EQ(o.code, 0) << o.out << o.err;

    const u32 boot[4] = {1, 1, 1, 2}, list_at[4] = {3, 3, 3, 4};
    const u32 lists[4][3] = {{4, 5, 6}, {5, 6, 7}, {4, 5, 6}, {5, 6, 7}};
    const u32 pattern_at[4] = {10, 10, 11, 10}, data_at[4] = {11, 11, 12, 12}, value[4] = {12, 12, 13, 13};
    for (int s = 1; s <= 4; ++s) {
        SCOPED_TRACE("socket " + std::to_string(s));
        const int d = s - 1;
        EXPECT_TRUE((*SocketOf(o.doc, s))["passed"]) << SocketOf(o.doc, s)->dump();
        const std::string dump = dir.File("saved/socket-" + std::to_string(s) + ".nand");
        const std::string boot_page = DumpPage(dump, 0, 0);
        for (u32 g = 0; g < 8; ++g)
            EXPECT_EQ(HexBytes(boot_page.substr(64 * g + 50, 12)), HexBytes(LE32(boot[d]).substr(0, 2) + std::string(10, '\0')));
        EXPECT_EQ(boot_page.substr(0, 50), DataBlock(0).substr(0, 50));
        const std::string list = DumpPage(dump, list_at[d], 0);
        EXPECT_EQ(list.substr(0, 12), LE32(lists[d][0]) + LE32(lists[d][1]) + LE32(lists[d][2]));
        EXPECT_EQ(list.substr(12, 100), DataBlock(3).substr(12, 100));
        const std::string page = DumpPage(dump, pattern_at[d], 0);
        EXPECT_EQ(page.substr(64, 4), LE32(value[d]));
        EXPECT_EQ(page.substr(320, 4), LE32(value[d]));
        EXPECT_EQ(page.substr(2048 + 4, 4), LE32(value[d]));  // the file-system spare's page value
        EXPECT_EQ(page.substr(0, 64), DataBlock(12).substr(0, 64));
        EXPECT_EQ(DumpPage(dump, data_at[d], 0).substr(0, G::DATA_BYTES), DataBlock(10).substr(0, G::DATA_BYTES));
    }

    Outcome list = RunNandprog("schemes", dir);
    for (const char* line : {"0x63\tMTK File Trans format\n", "0x9D\tMTK NAND FDM 4.5\n", "0xB9\tMTK YBL/RV4/DN7 Style V306\n"})
        EXPECT_NE(list.out.find(line), std::string::npos) << line << list.out;
}

}  // namespace
