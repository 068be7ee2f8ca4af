// Whole jobs under "Generic MPF NFC IMX25 BBT" (0xfc) through the front end: each socket's
// tables on its own highest good blocks of the last partition; a second job on the saved
// devices reads them back.
#include "support/NandprogProcess.h"

namespace {

using namespace nandprogtest;
using G = sim::JobGeometry;

// Three data partitions with a few blocks of data each and the table partition 2040-2047.
json Imx25Settings() {
    json s = {{"Bad block handling type", 0xfc}, {"bad block detection", 2}};
    QmpPartitionSettings(s, {{0, 9, 3}, {10, 99, 2}, {100, 2039, 2}, {2040, 2047, 2}});
    return s;
}

const std::vector<u32> kDataBlocks = {0, 1, 2, 10, 11, 100, 101, 2044, 2045, 2046, 2047};
// Sockets 1 to 4: the last block bad, the one below it, both, and one of the lower two.
const std::vector<std::vector<u32>> kBad = {{2047}, {2046}, {2046, 2047}, {5, 2044}};

json Imx25Job(const TempDir& dir, const std::vector<std::string>& ops) {
    json job = SmallJob(SparseDataImage(dir, G::BLOCKS, kDataBlocks), 1);
    job["operations"] = ops;
    job["settings"] = Imx25Settings();
    job["select"] = {{"0", kDataBlocks}, {"1", kDataBlocks}};
    return job;
}

TEST(NandprogImx25Job, WritesEachSocketsTablesAndASecondJobReadsThemBack) {
    TempDir dir;
    json first = Imx25Job(dir, {"erase", "program", "verify"});
    for (int s = 1; s <= 4; ++s) first["sockets"][std::to_string(s)] = {{"bad_blocks", kBad[s - 1]}};
    first["save"] = "saved";
    Outcome o = RunNandprog("run " + WriteJob(dir, first) + " --json", dir);
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    // Main table / mirror device blocks per socket.
    const u32 main_at[4] = {2046, 2047, 2045, 2047}, mirror_at[4] = {2045, 2045, 2044, 2046};
    const std::string main_area("\x42\x62\x74\x30\x01\xFF\xFF", 7), mirror_area("\x31\x74\x62\x42\x01\xFF\xFF", 7);
    for (int s = 1; s <= 4; ++s) {
        SCOPED_TRACE("socket " + std::to_string(s));
        EXPECT_TRUE((*SocketOf(o.doc, s))["passed"]) << SocketOf(o.doc, s)->dump();
        const std::string dump = dir.File("saved/socket-" + std::to_string(s) + ".nand");
        const std::string main = DumpPage(dump, main_at[s - 1], 0), mirror = DumpPage(dump, mirror_at[s - 1], 0);
        EXPECT_EQ(main.substr(512, 7), main_area);
        EXPECT_EQ(mirror.substr(512, 7), mirror_area);
        // Blocks 2044-2047 in bitmap byte 511; block 5 in byte 1.
        const char byte511[4] = {'\x3F', '\xCF', '\x0F', '\xFC'};
        EXPECT_EQ(main[511], byte511[s - 1]);
        EXPECT_EQ(mirror[511], byte511[s - 1]);
        EXPECT_EQ(main[1], s == 4 ? '\xF3' : '\xFF');
        // Sub-page 1 and on: erased (2048 blocks need no second sub-page).
        EXPECT_EQ(main.substr(528), std::string(main.size() - 528, '\xFF'));
        // The other pages of the table blocks are erased too.
        EXPECT_EQ(DumpPage(dump, main_at[s - 1], 1), std::string(main.size(), '\xFF'));
    }
    // Sub-page 0 carries its code.
    EXPECT_NE(DumpPage(dir.File("saved/socket-2.nand"), 2045, 0).substr(519, 9), std::string(9, '\xFF'));

    TempDir second_dir;
    json second = Imx25Job(second_dir, {"verify"});
    for (int s = 1; s <= 4; ++s)
        second["sockets"][std::to_string(s)] = {{"dump", dir.File("saved/socket-" + std::to_string(s) + ".nand")}};
    Outcome r = RunNandprog("run " + WriteJob(second_dir, second) + " --json", second_dir);
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    for (int s = 1; s <= 4; ++s) {
        SCOPED_TRACE("socket " + std::to_string(s));
        const json* rep = SocketOf(r.doc, s);
        EXPECT_TRUE((*rep)["passed"]) << rep->dump();
        EXPECT_EQ((*rep)["bad_blocks"], json(kBad[s - 1]));
    }
}

}  // namespace
