// Whole jobs under "Generic MPF NFC BBT ECC" (0xdc) through the front end: each socket gets
// its own two-bit tables; a second job on the saved devices reads them back, and a fresh
// device beside them fails.
#include "support/NandprogProcess.h"

namespace {

using namespace nandprogtest;
using G = sim::JobGeometry;

// Three data partitions with a few blocks of data each, the table partition 2040-2047 of
// Length 2; the tables are read back, with the mark scan as fallback.
json TableSettings() {
    json s = QmpPartitionSettings({{0, 9, 3}, {10, 99, 2}, {100, 2039, 2}, {2040, 2047, 2}});
    s["Bad block handling type"] = 0xdc;
    s["BBT Enabled"] = 0;
    s["bad block detection"] = 2;
    return s;
}

const std::vector<u32> kDataBlocks = {0, 1, 2, 10, 11, 100, 101, 2046, 2047};
// Sockets 1 to 4: the last block bad, the one below it, both, and neither.
const std::vector<std::vector<u32>> kBad = {{2047}, {2046}, {2046, 2047}, {5, 2044}};

json TableJob(const TempDir& dir, const std::vector<std::string>& ops) {
    json job = SmallJob(SparseDataImage(dir, G::BLOCKS, kDataBlocks), 1);
    job["operations"] = ops;
    job["settings"] = TableSettings();
    job["select"] = {{"0", kDataBlocks}, {"1", kDataBlocks}};
    return job;
}

std::vector<std::string> LinesWith(const json& doc, const std::string& needle) {
    std::vector<std::string> out;
    for (const json& l : doc["event_log"])
        if (l.get<std::string>().find(needle) != std::string::npos) out.push_back(l);
    return out;
}

TEST(NandprogTableJob, WritesEachSocketsTablesAndASecondJobReadsThemBack) {
    TempDir dir;
    json first = TableJob(dir, {"erase", "program", "verify"});
    for (int s = 1; s <= 4; ++s) first["sockets"][std::to_string(s)] = {{"bad_blocks", kBad[s - 1]}};
    first["save"] = "saved";
    Outcome o = RunNandprog("run " + WriteJob(dir, first) + " --json", dir);
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    // Main table / mirror device blocks per socket.
    const u32 main_at[4] = {2046, 2047, 2045, 2047}, mirror_at[4] = {2045, 2045, 2044, 2046};
    for (int s = 1; s <= 4; ++s) {
        SCOPED_TRACE("socket " + std::to_string(s));
        EXPECT_TRUE((*SocketOf(o.doc, s))["passed"]) << SocketOf(o.doc, s)->dump();
        const std::string dump = dir.File("saved/socket-" + std::to_string(s) + ".nand");
        const std::string main = DumpPage(dump, main_at[s - 1], 0), mirror = DumpPage(dump, mirror_at[s - 1], 0);
        EXPECT_EQ(main.substr(512, 7), std::string("\x42\x62\x74\x30\x01\xFF\xFF", 7));
        EXPECT_EQ(mirror.substr(512, 7), std::string("\x31\x74\x62\x42\x01\xFF\xFF", 7));
        // Blocks 2044-2047 in bitmap byte 511; block 5 in byte 1.
        const char byte511[4] = {'\x3F', '\xCF', '\x0F', '\xFC'};
        EXPECT_EQ(main[511], byte511[s - 1]);
        EXPECT_EQ(mirror[511], byte511[s - 1]);
        EXPECT_EQ(main[1], s == 4 ? '\xF3' : '\xFF');
        EXPECT_EQ(main.substr(528, 512), std::string(512, '\xFF'));
    }

    TempDir second_dir;
    json second = TableJob(second_dir, {"verify"});
    for (int s = 1; s <= 4; ++s)
        second["sockets"][std::to_string(s)] = {{"dump", dir.File("saved/socket-" + std::to_string(s) + ".nand")}};
    Outcome r = RunNandprog("run " + WriteJob(second_dir, second) + " --json", second_dir);
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    // Each socket's main table is found (at power-up and again in the power-down check).
    for (int s = 1; s <= 4; ++s)
        EXPECT_EQ(LinesWith(r.doc, "BB-Signature found in device: " + std::to_string(s) + " ").size(), 2u) << s;
    EXPECT_TRUE(LinesWith(r.doc, "BB mark style As error met").empty());
    for (int s = 1; s <= 4; ++s) {
        SCOPED_TRACE("socket " + std::to_string(s));
        const json* rep = SocketOf(r.doc, s);
        EXPECT_TRUE((*rep)["passed"]) << rep->dump();
        EXPECT_EQ((*rep)["bad_blocks"], json(kBad[s - 1]));
    }

    TempDir third_dir;
    json third = TableJob(third_dir, {"verify"});
    for (int s = 1; s <= 3; ++s)
        third["sockets"][std::to_string(s)] = {{"dump", dir.File("saved/socket-" + std::to_string(s) + ".nand")}};
    third["sockets"]["4"] = json::object();
    Outcome f = RunNandprog("run " + WriteJob(third_dir, third) + " --json", third_dir);
    EXPECT_FALSE(LinesWith(f.doc, "Fresh and Reprogram devices are mixed").empty()) << f.out;
    EXPECT_FALSE((*SocketOf(f.doc, 4))["passed"]) << SocketOf(f.doc, 4)->dump();
    EXPECT_NE(SocketOf(f.doc, 4)->dump().find("16962"), std::string::npos) << SocketOf(f.doc, 4)->dump();
    for (int s = 1; s <= 3; ++s) EXPECT_TRUE((*SocketOf(f.doc, s))["passed"]) << s;
}

}  // namespace
