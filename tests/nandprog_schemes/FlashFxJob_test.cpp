// "Datalight FlashFX Pro 3.0" (0x4c) through the front end: four sockets with different bad
// blocks are programmed and verified, the selected blocks read back as the image, and each
// dump holds its BMP pages and replaced blocks where that socket put them.
#include "support/NandprogProcess.h"

namespace {

using namespace nandprogtest;
using G = sim::JobGeometry;

struct SocketCase {
    std::vector<u32> bad;
    u32 copy0, copy1;
    std::vector<std::pair<u32, u32>> replaced;  // image block -> device block
    u32 entry;                                  // the map entry of the first replacement
};

// Sockets 1 to 4: a user block; a user block and the top block; a user block and the block
// below the top; none.
const SocketCase kSockets[4] = {
    {{3}, 2046, 2047, {{3, 2045}}, 2},
    {{4, 2047}, 2045, 2046, {{4, 2044}}, 3},
    {{5, 2046}, 2044, 2045, {{5, 2047}}, 0},
    {{}, 2046, 2047, {}, 0},
};

TEST(NandprogFlashFxJob, FourSocketsReplaceTheirBadBlocksAndReadBackTheImage) {
    TempDir dir;
    const std::vector<u32> blocks = {2, 3, 4, 5, 6};
    json job = SmallJob(SparseDataImage(dir, G::BLOCKS, blocks), 1);
    job["operations"] = {"erase", "program", "verify", "read"};
    job["settings"] = {{"Bad block handling type", 0x4c}};
    job["select"] = {{"0", blocks}, {"1", blocks}};
    for (int s = 1; s <= 4; ++s) job["sockets"][std::to_string(s)] = {{"bad_blocks", kSockets[s - 1].bad}};
    job["save"] = "saved";
    job["read_to"] = "back";
    Outcome o = RunNandprog("run " + WriteJob(dir, job) + " --json", dir);
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    const std::string signature = "\xDB\xC0\x95\x77\x7A\x5C\xF7\x2C";
    for (int s = 1; s <= 4; ++s) {
        SCOPED_TRACE("socket " + std::to_string(s));
        const SocketCase& c = kSockets[s - 1];
        ASSERT_NO_FATAL_FAILURE(ExpectSocketPassed(o.doc, s));
        const std::string back = dir.File("back/socket-" + std::to_string(s) + ".bin");
        for (u32 b : blocks) EXPECT_EQ(FileBytes(back, b * kDataBlockBytes, kDataBlockBytes), DataBlock(b)) << b;
        const std::string dump = dir.File("saved/socket-" + std::to_string(s) + ".nand");
        const std::string copy0 = DumpPage(dump, c.copy0, 0), copy1 = DumpPage(dump, c.copy1, 0);
        EXPECT_EQ(copy0.substr(0, 8), signature);
        EXPECT_EQ(copy0.substr(14, 2), std::string("\x00\x00", 2));
        EXPECT_EQ(copy1.substr(14, 2), "\xFF\xFF");
        EXPECT_EQ(copy0.substr(0, 14), copy1.substr(0, 14));
        for (auto [from, to] : c.replaced) {
            const std::string entry = {static_cast<char>(from), 0, 0, '\x80'};
            EXPECT_EQ(copy0.substr(32 + 4 * c.entry, 4), entry);
            EXPECT_EQ(DumpPage(dump, to, 7).substr(0, G::DATA_BYTES), DataBlock(from).substr(7 * G::DATA_BYTES, G::DATA_BYTES))
                << from << " on " << to;
        }
    }
}

}  // namespace
