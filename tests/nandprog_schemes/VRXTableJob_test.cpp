// "RBAVRX25" (0x113) through the front end: four sockets with different bad blocks are
// programmed and verified; each dump holds its table copies where that socket placed them
// and its replaced blocks' data in the reserved area.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "support/NandprogProcess.h"

namespace {

using namespace nandprogtest;
using G = sim::JobGeometry;

struct SocketCase {
    int socket;
    std::vector<u32> bad;
    u32 table, dup;
    const char* header;                          // the table page's first bytes, in hex
    std::vector<std::pair<u32, u32>> replaced;   // image block -> device block
};

TEST(NandprogSchemes, VrxTableCopiesAndReplacementsOnFourSockets) {
    const SocketCase cases[] = {
        {1, {}, 1976, 1983, "81 92 A5 A7 00 00 00 00 00 00 07 FF 00 00 00 00", {{3, 3}, {7, 7}}},
        {2, {3}, 1976, 1983, "81 92 A5 A7 00 00 00 01 00 00 07 FE 00 00 00 03 00 00 07 FF 00 00 00 00", {{3, 2047}}},
        {3, {7, 1976}, 1977, 1983,
         "81 92 A5 A7 00 00 00 01 00 00 07 FD 00 00 00 07 00 00 07 FF 00 00 07 B8 00 00 07 FE 00 00 00 00",
         {{7, 2047}}},
        {4, {10, 1983, 2047}, 1976, 1982,
         "81 92 A5 A7 00 00 00 02 00 00 07 FC 00 00 00 0A 00 00 07 FE 00 00 07 BF 00 00 07 FD 00 00 00 00 00 00 00 00 "
         "00 00 00 00",
         {{10, 2046}, {3, 3}}},
    };
    TempDir dir;
    const std::vector<u32> blocks = {0, 3, 7, 10};
    json job = SmallJob(SparseDataImage(dir, 1978, blocks), 1);
    job["operations"] = {"erase", "program", "verify"};
    job["settings"] = {{"Bad block handling type", 0x113}};
    job["select"] = {{"0", blocks}, {"1", blocks}};
    for (const SocketCase& c : cases) job["sockets"][std::to_string(c.socket)] = {{"bad_blocks", c.bad}};
    job["save"] = "saved";

    Outcome o = RunNandprog("run " + WriteJob(dir, job) + " --json", dir);
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    const std::string erased(G::PAGE_BYTES, '\xFF');
    for (const SocketCase& c : cases) {
        SCOPED_TRACE("socket " + std::to_string(c.socket));
        ASSERT_NO_FATAL_FAILURE(ExpectSocketPassed(o.doc, c.socket));

        const std::string dump = dir.File("saved/socket-" + std::to_string(c.socket) + ".nand");
        const std::string table = DumpPage(dump, c.table, 0);
        const std::string header = HexBytes(table.substr(0, (std::strlen(c.header) + 1) / 3));
        EXPECT_EQ(header, c.header);
        EXPECT_EQ(DumpPage(dump, c.dup, 0), table);
        // The rest of the table blocks: the zero fill page with the zero sector's parity.
        const std::string fill = DumpPage(dump, c.table, 1);
        EXPECT_EQ(fill.substr(0, G::DATA_BYTES), std::string(G::DATA_BYTES, '\0'));
        EXPECT_EQ(HexBytes(fill.substr(G::DATA_BYTES + 16, 16)), "FF FF FF FF FF FF FF FF FF EE 94 23 4B A3 78 19");
        EXPECT_EQ(DumpPage(dump, c.dup, G::PAGES_PER_BLOCK - 1), fill);
        // No other good block of the window carries a copy (bad ones keep their marks).
        for (u32 b = 1976; b < 1984; ++b) {
            const bool bad = std::find(c.bad.begin(), c.bad.end(), b) != c.bad.end();
            if (b == c.table || b == c.dup || bad) continue;
            EXPECT_EQ(DumpPage(dump, b, 0), erased) << b;
        }
        for (auto [from, to] : c.replaced)
            EXPECT_EQ(DumpPage(dump, to, 5).substr(0, G::DATA_BYTES), DataBlock(from).substr(5 * G::DATA_BYTES, G::DATA_BYTES))
                << from << " on " << to;
    }
}

}  // namespace
