// "Skip BBT" (0xf7) through the front end: four sockets with different bad blocks are
// programmed, verified and read back; block 0 of each holds that socket's translation table.
#include "support/NandprogProcess.h"

namespace {

using namespace nandprogtest;
using G = sim::JobGeometry;

struct SocketCase {
    int socket;
    std::vector<u32> bad;
    std::vector<u32> placed;  // device blocks of logical blocks 3 and 7
    std::string table;        // the first entries of block 0 page 0, big-endian
    std::string table_end;    // page 1 bytes 1960-1969: the table's last entries
};

TEST(NandprogSchemes, SkipBbtWritesEachSocketsTranslationIntoBlockZero) {
    const SocketCase cases[] = {
        {1, {}, {3, 7}, std::string("\x00\x00\x00\x01\x00\x02\x00\x03\x00\x04", 10),
         std::string("\x07\xD4\x07\xD5\x07\xD6\x07\xD7\xFF\xFF", 10)},
        {2, {3}, {4, 8}, std::string("\x00\x00\x00\x01\x00\x02\x00\x04\x00\x05", 10),
         std::string("\x07\xD5\x07\xD6\x07\xD7\xFF\xFF\xFF\xFF", 10)},
        {3, {1, 5}, {4, 9}, std::string("\x00\x00\x00\x02\x00\x03\x00\x04\x00\x06", 10),
         std::string("\x07\xD6\x07\xD7\xFF\xFF\xFF\xFF\xFF\xFF", 10)},
        {4, {2, 4, 2000}, {5, 9}, std::string("\x00\x00\x00\x01\x00\x03\x00\x05\x00\x06", 10),
         std::string("\x07\xD7\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 10)},
    };
    TempDir dir;
    const std::vector<u32> blocks = {0, 3, 7};
    json job = SmallJob(SparseDataImage(dir, 8, blocks), 1);
    job["operations"] = {"erase", "program", "verify", "read"};
    job["settings"] = {{"Bad block handling type", 0xf7}};
    job["select"] = {{"0", blocks}, {"1", blocks}};
    for (const SocketCase& c : cases) job["sockets"][std::to_string(c.socket)] = {{"bad_blocks", c.bad}};
    job["save"] = "saved";
    job["read_to"] = "back";

    Outcome o = RunNandprog("run " + WriteJob(dir, job) + " --json", dir);
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    for (const SocketCase& c : cases) {
        SCOPED_TRACE("socket " + std::to_string(c.socket));
        ASSERT_NO_FATAL_FAILURE(ExpectSocketPassed(o.doc, c.socket));

        const std::string dump = dir.File("saved/socket-" + std::to_string(c.socket) + ".nand");
        const std::string page0 = DumpPage(dump, 0, 0), page1 = DumpPage(dump, 0, 1);
        EXPECT_EQ(page0.substr(0, c.table.size()), c.table);
        EXPECT_EQ(page1.substr(1960, c.table_end.size()), c.table_end);
        EXPECT_EQ(page0.substr(G::DATA_BYTES), std::string(G::PAGE_BYTES - G::DATA_BYTES, '\xFF'));
        EXPECT_EQ(DumpPage(dump, 0, 2), std::string(G::PAGE_BYTES, '\xFF'));
        for (size_t i = 0; i < 2; ++i)
            EXPECT_EQ(DumpPage(dump, c.placed[i], 6).substr(0, G::DATA_BYTES),
                      DataBlock(blocks[i + 1]).substr(6 * G::DATA_BYTES, G::DATA_BYTES));

        // The read-back: the data blocks as in the image, and block 0 as the socket's table.
        const std::string back = ReadFile(dir.File("back/socket-" + std::to_string(c.socket) + ".bin"));
        ASSERT_GE(back.size(), 8 * kDataBlockBytes);
        for (u32 b : {3u, 7u}) EXPECT_EQ(back.substr(b * kDataBlockBytes, kDataBlockBytes), DataBlock(b)) << b;
        EXPECT_EQ(back.substr(0, c.table.size()), c.table);
    }
}

}  // namespace
