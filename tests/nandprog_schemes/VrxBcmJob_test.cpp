// "ROSTANE" (0xda) through the front end: a full-size sparse image, a few selected blocks,
// four sockets with different bad blocks programmed and verified; each dump holds its
// socket's table in page 0 of blocks 2046 and 2047, image data in their other pages, and its
// replaced blocks' data in the reserved area.
#include <cstring>

#include "support/NandprogProcess.h"

namespace {

using namespace nandprogtest;
using G = sim::JobGeometry;

struct SocketCase {
    int socket;
    std::vector<u32> bad;
    const char* table;                          // the table page's first bytes, in hex; FFh follow
    const char* code;                           // spare bytes 6 to 8
    std::vector<std::pair<u32, u32>> replaced;  // image block -> device block
};

TEST(NandprogSchemes, RostaneTablesOnTheLastTwoBlocksOfFourSockets) {
    // The codes: the complemented Hamming code of each table's first 512 bytes.
    const SocketCase cases[] = {
        {1, {}, "81 7E 00 00", "FF FF FF", {{5, 5}, {9, 9}}},
        {2, {5}, "81 7E 01 00 05 00 FD 07", "A5 AA AA", {{5, 2045}, {9, 9}}},
        {3, {9, 2044}, "81 7E 01 00 09 00 FD 07 FC 07 00 00", "33 FF C3", {{9, 2045}}},
        {4, {5, 9, 2006}, "81 7E 03 00 05 00 FD 07 09 00 FC 07 D6 07 FB 07", "66 AA 6A", {{5, 2045}, {9, 2044}}},
    };
    TempDir dir;
    const std::vector<u32> blocks = {0, 5, 9, 2046, 2047};
    json job = SmallJob(SparseDataImage(dir, 2048, blocks), 1);
    job["operations"] = {"erase", "program", "verify"};
    job["settings"] = {{"Bad block handling type", 0xda}};
    job["select"] = {{"0", blocks}, {"1", blocks}};
    for (const SocketCase& c : cases) job["sockets"][std::to_string(c.socket)] = {{"bad_blocks", c.bad}};
    job["save"] = "saved";

    Outcome o = RunNandprog("run " + WriteJob(dir, job) + " --json", dir);
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    for (const json& line : o.doc["event_log"]) {
        const std::string text = line.get<std::string>();
        EXPECT_EQ(text.rfind("Not enough", 0), std::string::npos) << text;
        EXPECT_EQ(text.rfind("Found too many", 0), std::string::npos) << text;
    }
    for (const SocketCase& c : cases) {
        SCOPED_TRACE("socket " + std::to_string(c.socket));
        ASSERT_NO_FATAL_FAILURE(ExpectSocketPassed(o.doc, c.socket));

        const std::string dump = dir.File("saved/socket-" + std::to_string(c.socket) + ".nand");
        const std::string table = DumpPage(dump, 2046, 0);
        ASSERT_EQ(table.size(), G::PAGE_BYTES);
        const size_t head = (std::strlen(c.table) + 1) / 3;
        EXPECT_EQ(HexBytes(table.substr(0, head)), c.table);
        EXPECT_EQ(table.substr(head, G::DATA_BYTES - head), std::string(G::DATA_BYTES - head, '\xFF'));
        EXPECT_EQ(HexBytes(table.substr(G::DATA_BYTES, 9)), "FF FF FF FF FF FF " + std::string(c.code));
        EXPECT_EQ(table.substr(G::DATA_BYTES + 9), std::string(G::PAGE_BYTES - G::DATA_BYTES - 9, '\xFF'));
        EXPECT_EQ(DumpPage(dump, 2047, 0), table);
        // The table blocks' other pages carry their image data.
        for (u32 b : {2046u, 2047u})
            for (u32 p : {1u, 5u, 63u})
                EXPECT_EQ(DumpPage(dump, b, p).substr(0, G::DATA_BYTES), DataBlock(b).substr(p * G::DATA_BYTES, G::DATA_BYTES))
                    << b << " page " << p;
        for (auto [from, to] : c.replaced)
            EXPECT_EQ(DumpPage(dump, to, 5).substr(0, G::DATA_BYTES), DataBlock(from).substr(5 * G::DATA_BYTES, G::DATA_BYTES))
                << from << " on " << to;
    }
}

}  // namespace
