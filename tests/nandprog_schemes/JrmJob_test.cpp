// "ZEL No Map style" (0x7f) through the front end: a full-size sparse image with a few
// blocks of data in the boot area, four sockets with different bad blocks there; each
// socket's bad blocks lie on the replacements counted down from block 511.
#include <string>
#include <vector>

#include "support/NandprogProcess.h"

namespace {

using namespace nandprogtest;
using G = sim::JobGeometry;

TEST(NandprogSchemes, ZelPlacesEachSocketsBadBootBlocksFromTheAreasTop) {
    TempDir dir;
    const std::vector<u32> blocks = {0, 3, 5, 10, 479};
    json job = SmallJob(SparseDataImage(dir, G::BLOCKS, blocks), 1);
    job["operations"] = {"erase", "program", "verify"};
    job["settings"] = {{"Bad block handling type", 0x7f}};
    job["select"] = {{"0", blocks}, {"1", blocks}};
    struct Socket {
        std::vector<u32> bad;
        std::vector<u32> phys;  // device block of each selected block
    };
    const Socket sockets[4] = {
        {{5}, {0, 3, 511, 10, 479}},
        {{3, 511}, {0, 510, 5, 10, 479}},
        {{10, 500}, {0, 3, 5, 511, 479}},
        {{5, 10}, {0, 3, 511, 510, 479}},
    };
    for (int s = 1; s <= 4; ++s) job["sockets"][std::to_string(s)] = {{"bad_blocks", sockets[s - 1].bad}};
    job["save"] = "saved";

    Outcome o = RunNandprog("run " + WriteJob(dir, job) + " --json", dir);
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    for (int s = 1; s <= 4; ++s) {
        SCOPED_TRACE("socket " + std::to_string(s));
        ExpectSocketPassed(o.doc, s);
        const std::string dump = dir.File("saved/socket-" + std::to_string(s) + ".nand");
        for (size_t i = 0; i < blocks.size(); ++i) {
            const std::string data = DataBlock(blocks[i]);
            for (u32 page : {0u, 63u})
                EXPECT_EQ(DumpPage(dump, sockets[s - 1].phys[i], page).substr(0, G::DATA_BYTES),
                          data.substr(page * G::DATA_BYTES, G::DATA_BYTES))
                    << "block " << blocks[i] << " page " << page;
        }
        // A bad block holds none of its logical block's data.
        for (u32 b : sockets[s - 1].bad)
            EXPECT_NE(DumpPage(dump, b, 0).substr(0, G::DATA_BYTES), DataBlock(b).substr(0, G::DATA_BYTES)) << b;
    }
}

}  // namespace
