// "Multi bad block scheme multi partition style" (0xf9) through the front end: four sockets
// with different bad blocks get their own BCH-4 protected tables; a second job on the saved
// devices reads them back, keeps their bitmaps and writes them with version 00h.
#include "support/NandprogProcess.h"

namespace {

using namespace nandprogtest;
using G = sim::JobGeometry;

// Partition 0 in groups of 3, partitions 1 and 2 skipping; the tables from block 2047 down.
json MbbsSettings() {
    json s = {{"Bad block handling type", 0xf9}, {"bad block detection", 2}};
    const std::vector<std::array<u32, 3>> parts = {{0, 3, 3}, {3, 7, 10}, {13, 20, 2000}};
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string p = "ALG_MBBS: Partition " + std::to_string(i);
        s[p + " Start"] = parts[i][0];
        s[p + " Length"] = parts[i][1];
        s[p + " Size"] = parts[i][2];
    }
    return s;
}

const std::vector<u32> kData = {0, 1, 2, 3, 4, 13, 14};
const std::vector<u32> kErase = {0, 1, 2, 3, 4, 13, 14, 15, 2044, 2045, 2046, 2047};

json MbbsJob(const TempDir& dir) {
    json job = SmallJob(SparseDataImage(dir, G::BLOCKS, kData), 1);
    job["operations"] = {"erase", "program", "verify"};
    job["settings"] = MbbsSettings();
    job["select"] = {{"0", kErase}, {"1", kData}};
    job["save"] = "saved";
    return job;
}

struct SocketCase {
    std::vector<u32> bad;
    u32 main_at, mirror_at;
    u32 byte_at;  // the one bitmap byte that is not FFh
    u8 byte;
    const char* parity;  // of sector 0, 8 bytes
};

// Sockets 1 to 4.
const SocketCase kSockets[4] = {
    {{2047}, 2046, 2045, 511, 0x3F, "\x54\x9C\xC2\x70\x3A\x8B\x60\x00"},
    {{1}, 2047, 2046, 0, 0xF3, "\xF9\xFA\xA5\x4A\xF1\x6F\x50\x00"},
    {{14}, 2047, 2046, 3, 0xCF, "\x74\x01\xC7\x41\x0A\x0C\xE0\x00"},
    {{2046}, 2047, 2045, 511, 0xCF, "\x84\x20\xF6\x36\x92\x6A\x50\x00"},
};

// Sector k of 512 bytes followed by its 8 parity bytes; signature at 2104, version at 2108.
std::string TablePage(const SocketCase& c, bool main, char version) {
    std::string p(G::PAGE_BYTES, '\xFF');
    p[c.byte_at] = static_cast<char>(c.byte);
    const char* ff_parity = "\xE6\xAB\xA8\xAE\x6F\x98\x90\x00";
    for (u32 k = 0; k < 4; ++k) p.replace(520 * k + 512, 8, k == 0 ? c.parity : ff_parity, 8);
    p.replace(2104, 4, main ? "Bbt0" : "1tbB");
    p[2108] = version;
    return p;
}

void ExpectDumps(const TempDir& dir, const Outcome& o, char version) {
    for (int s = 1; s <= 4; ++s) {
        SCOPED_TRACE("socket " + std::to_string(s));
        const SocketCase& c = kSockets[s - 1];
        const json* report = SocketOf(o.doc, s);
        ASSERT_NE(report, nullptr);
        EXPECT_TRUE((*report)["passed"]) << report->dump();
        EXPECT_EQ((*report)["bad_blocks"], json(c.bad));
        const std::string dump = dir.File("saved/socket-" + std::to_string(s) + ".nand");
        EXPECT_EQ(DumpPage(dump, c.main_at, 0), TablePage(c, true, version));
        EXPECT_EQ(DumpPage(dump, c.mirror_at, 0), TablePage(c, false, version));
        // Group block 1 is left out where bad; skip block 14 moves to 15.
        EXPECT_EQ(DumpPage(dump, 0, 0).substr(0, G::DATA_BYTES), DataBlock(0).substr(0, G::DATA_BYTES));
        if (s == 2) {
            EXPECT_EQ(DumpPage(dump, 1, 0).substr(0, G::DATA_BYTES), std::string(G::DATA_BYTES, '\xFF'));
            EXPECT_EQ(DumpPage(dump, 2, 0).substr(0, G::DATA_BYTES), DataBlock(2).substr(0, G::DATA_BYTES));
        }
        const u32 at14 = s == 3 ? 15 : 14;
        EXPECT_EQ(DumpPage(dump, at14, 0).substr(0, G::DATA_BYTES), DataBlock(14).substr(0, G::DATA_BYTES));
    }
}

TEST(NandprogMixedPartJob, FourSocketsTablesAndASecondJobKeepsThemWithVersion00) {
    TempDir dir;
    json first = MbbsJob(dir);
    for (int s = 1; s <= 4; ++s) first["sockets"][std::to_string(s)] = {{"bad_blocks", kSockets[s - 1].bad}};
    Outcome o = RunNandprog("run " + WriteJob(dir, first) + " --json", dir);
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    EXPECT_EQ(EventLogLinesWith(o.doc, "Use BBMARK_DEFAULT BB mark style As error met").size(), 1u);  // fresh devices
    ExpectDumps(dir, o, '\xFF');

    TempDir second_dir;
    json second = MbbsJob(second_dir);
    for (int s = 1; s <= 4; ++s)
        second["sockets"][std::to_string(s)] = {{"dump", dir.File("saved/socket-" + std::to_string(s) + ".nand")}};
    Outcome r = RunNandprog("run " + WriteJob(second_dir, second) + " --json", second_dir);
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_TRUE(EventLogLinesWith(r.doc, "As error met").empty()) << r.out;
    ExpectDumps(second_dir, r, '\x00');
}

}  // namespace
