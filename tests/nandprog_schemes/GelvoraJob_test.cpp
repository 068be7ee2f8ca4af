// "Gelvora Bad Block Management" (0x76) through the front end: sizes 100 / 200 / 300, a
// few selected blocks of each area in a sparse image, four sockets with different bad
// blocks; programmed, verified and read back through the selected blocks.
#include <string>
#include <vector>

#include "support/NandprogProcess.h"

namespace {

using namespace nandprogtest;
using G = sim::JobGeometry;

TEST(NandprogSchemes, GelvoraPlacesEachAreaOnItsGoodBlocksAndWritesTheSystemBlock) {
    TempDir dir;
    const std::vector<u32> blocks = {0, 5, 99, 384, 1024, 1323};
    json job = SmallJob(SparseDataImage(dir, G::BLOCKS, blocks), 1);
    job["operations"] = {"erase", "program", "verify", "read"};
    job["settings"] = {{"Bad block handling type", 0x76},
                       {"Gelvora_Skip: Boot and DMSS Size (in blocks)", 100},
                       {"Gelvora_Skip: Data 1 Size (in blocks)", 200},
                       {"Gelvora_Skip: Data 2 Size (in blocks)", 300}};
    job["select"] = {{"0", blocks}, {"1", blocks}};
    struct Socket {
        std::vector<u32> bad;
        std::vector<u32> phys;  // device block of each selected block
    };
    const Socket sockets[4] = {
        {{5}, {0, 6, 100, 384, 1024, 1323}},
        {{384}, {0, 5, 99, 385, 1024, 1323}},
        {{1100}, {0, 5, 99, 384, 1024, 1324}},
        {{}, {0, 5, 99, 384, 1024, 1323}},
    };
    for (int s = 1; s <= 4; ++s) job["sockets"][std::to_string(s)] = {{"bad_blocks", sockets[s - 1].bad}};
    job["save"] = "saved";
    job["read_to"] = "back";

    Outcome o = RunNandprog("run " + WriteJob(dir, job) + " --json", dir);
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    for (int s = 1; s <= 4; ++s) {
        SCOPED_TRACE("socket " + std::to_string(s));
        ExpectSocketPassed(o.doc, s);
        const std::string dump = dir.File("saved/socket-" + std::to_string(s) + ".nand");
        const std::string back = dir.File("back/socket-" + std::to_string(s) + ".bin");
        // Block 0 starts with "OKNF" reversed in its group of four.
        EXPECT_EQ(DumpPage(dump, 0, 0).substr(0, 4), "FNKO");
        EXPECT_EQ(FileBytes(back, 0, 4), "FNKO");
        for (size_t i = 1; i < blocks.size(); ++i) {
            const std::string data = DataBlock(blocks[i]).substr(0, G::DATA_BYTES);
            EXPECT_EQ(DumpPage(dump, sockets[s - 1].phys[i], 0).substr(0, G::DATA_BYTES), data) << blocks[i];
            EXPECT_EQ(FileBytes(back, blocks[i] * kDataBlockBytes, G::DATA_BYTES), data) << blocks[i];
        }
    }
}

}  // namespace
