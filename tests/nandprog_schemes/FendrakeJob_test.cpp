// "Fendrake NAND" (0xae) through the front end: a full-size image with a few blocks of data,
// four sockets with different bad blocks; each socket's five highest good blocks carry the
// marked table blocks.
#include <string>
#include <vector>

#include "support/NandprogProcess.h"

namespace {

using namespace nandprogtest;
using G = sim::JobGeometry;

TEST(NandprogSchemes, FendrakeWritesEachSocketsTableBlocksIntoItsHighestGoodBlocks) {
    TempDir dir;
    const std::vector<u32> blocks = {3, 10};
    json job = SmallJob(SparseDataImage(dir, G::BLOCKS, blocks), 1);
    job["operations"] = {"erase", "program", "verify"};
    job["settings"] = {{"Bad block handling type", 0xae}};
    job["select"] = {{"0", blocks}, {"1", blocks}};
    struct Socket {
        std::vector<u32> bad;
        std::vector<u32> tables;  // fN0i, bB0t, t1Bb, bB0m, m1Bb
    };
    const Socket sockets[4] = {
        {{10}, {2047, 2046, 2045, 2044, 2043}},
        {{2047}, {2046, 2045, 2044, 2043, 2042}},
        {{}, {2047, 2046, 2045, 2044, 2043}},
        {{10, 2046}, {2047, 2045, 2044, 2043, 2042}},
    };
    for (int s = 1; s <= 4; ++s) job["sockets"][std::to_string(s)] = {{"bad_blocks", sockets[s - 1].bad}};
    job["save"] = "saved";

    Outcome o = RunNandprog("run " + WriteJob(dir, job) + " --json", dir);
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    const char* markers[5] = {"fN0i", "bB0t", "t1Bb", "bB0m", "m1Bb"};
    const std::string block3 = DataBlock(3);
    for (int s = 1; s <= 4; ++s) {
        SCOPED_TRACE("socket " + std::to_string(s));
        ASSERT_NO_FATAL_FAILURE(ExpectSocketPassed(o.doc, s));
        const std::string dump = dir.File("saved/socket-" + std::to_string(s) + ".nand");
        for (int t = 0; t < 5; ++t) {
            const std::string page0 = DumpPage(dump, sockets[s - 1].tables[t], 0);
            ASSERT_EQ(page0.size(), G::PAGE_BYTES);
            EXPECT_EQ(page0.substr(2048 + 220, 4), markers[t]) << t;
            EXPECT_EQ(page0[2048 + 1], '\0') << t;
        }
        EXPECT_EQ(DumpPage(dump, 3, 0).substr(0, G::DATA_BYTES), block3.substr(0, G::DATA_BYTES));
        // Block 10 bad: its data went to the reserved area, not to block 10.
        const std::string at10 = DumpPage(dump, 10, 0).substr(0, G::DATA_BYTES);
        const bool bad10 = s == 1 || s == 4;
        EXPECT_EQ(at10 == DataBlock(10).substr(0, G::DATA_BYTES), !bad10);
    }
}

}  // namespace
