// "ADI With HiFFS System" (0xa3) through the front end: four sockets with different bad
// blocks are programmed and verified; each dump holds its boot blocks past its bad ones,
// its replacements at the reserved area's top and its map sector in its map blocks.
#include "support/NandprogProcess.h"

namespace {

using namespace nandprogtest;
using G = sim::JobGeometry;

u32 Word(const std::string& page, u32 at) {
    u32 v = 0;
    for (u32 k = 0; k < 4; ++k) v |= static_cast<u32>(static_cast<u8>(page[at + k])) << (8 * k);
    return v;
}

std::string PageData(const std::string& dump, u32 blk, u32 page) { return DumpPage(dump, blk, page).substr(0, G::DATA_BYTES); }
std::string ImageData(u32 blk, u32 page) { return DataBlock(blk).substr(page * G::DATA_BYTES, G::DATA_BYTES); }

TEST(NandprogHiffsJob, AdiHiffsProgramsAndVerifiesFourSockets) {
    struct SocketCase {
        int socket;
        std::vector<u32> bad;
        u32 boot2, at9, at100;  // device blocks of logical 2, 9 and 100
        u32 map0, map1;
        std::vector<std::pair<u32, u32>> entries;  // entry -> value besides the defaults
    };
    const SocketCase cases[] = {
        {1, {}, 2, 9, 100, 2006, 2007, {}},
        {2, {2}, 3, 9, 100, 2006, 2007, {}},
        {3, {100}, 2, 9, 2047, 2006, 2007, {{41, 100}}},
        {4, {9, 2006}, 2, 2047, 100, 2007, 2008, {{0, 0x00FFFFF9u}, {2, 0x00FFFFFCu}, {40, 2006}, {41, 9}}},
    };
    TempDir dir;
    const std::vector<u32> data = {0, 1, 2, 3, 9, 100};
    json job = SmallJob(SparseDataImage(dir, G::BLOCKS, data), 1);
    job["operations"] = {"erase", "program", "verify"};
    job["settings"] = {{"Bad block handling type", 0xa3}, {"HiFFS Version", 0}, {"BootCode SizeBlock", 4}};
    job["select"] = {{"0", {"0-15", "100", "2000-2047"}}, {"1", data}};
    for (const SocketCase& c : cases) job["sockets"][std::to_string(c.socket)] = {{"bad_blocks", c.bad}};
    job["save"] = "saved";

    Outcome o = RunNandprog("run " + WriteJob(dir, job) + " --json", dir);
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    for (const SocketCase& c : cases) {
        SCOPED_TRACE("socket " + std::to_string(c.socket));
        const json* report = SocketOf(o.doc, c.socket);
        ASSERT_NE(report, nullptr);
        EXPECT_TRUE((*report)["passed"]) << report->dump();
        const std::string dump = dir.File("saved/socket-" + std::to_string(c.socket) + ".nand");
        EXPECT_EQ(PageData(dump, c.boot2, 3), ImageData(2, 3));
        EXPECT_EQ(PageData(dump, c.at9, 5), ImageData(9, 5));
        EXPECT_EQ(PageData(dump, c.at100, 7), ImageData(100, 7));
        // Blocks 4..7 carry no boot code.
        EXPECT_EQ(DumpPage(dump, 5, 0), std::string(G::PAGE_BYTES, '\xFF'));
        for (u32 m = 0; m < 2; ++m) {
            const std::string page = DumpPage(dump, m == 0 ? c.map0 : c.map1, 0);
            EXPECT_EQ(Word(page, 0), 0x5DB3C70Eu);
            EXPECT_EQ(Word(page, 4), m);
            std::vector<u32> want(120, 0xFFFFFFFFu);
            for (u32 j = 0; j < 42; ++j) want[j] = j < 2 ? 0x00FFFFFCu : 0x00FFFFFFu;
            for (auto [j, v] : c.entries) want[j] = v;
            for (u32 j = 0; j < 120; ++j) EXPECT_EQ(Word(page, 12 + 4 * j), want[j]) << m << " " << j;
            // Spare bytes 11..15 behind the code.
            EXPECT_EQ(page.substr(G::DATA_BYTES + 11, 5), std::string("\xFF\xFF\xFF\x00\xFF", 5));
            EXPECT_EQ(DumpPage(dump, m == 0 ? c.map0 : c.map1, 1), std::string(G::PAGE_BYTES, '\xFF'));
        }
    }
}

}  // namespace
