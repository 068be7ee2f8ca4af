// Whole jobs under "ST Skip Bad Blocks" (0x11d) through the front end: four sockets with
// different bad blocks get their tables on their two highest good blocks and their image
// blocks past their bad blocks; a second job on the saved devices takes the bad blocks from
// the main tables.
#include "support/NandprogProcess.h"

namespace {

using namespace nandprogtest;
using G = sim::JobGeometry;

const std::vector<u32> kDataBlocks = {0, 3, 7, 10};
// Sockets 1 to 4.
const std::vector<std::vector<u32>> kBad = {{}, {3}, {7, 2047}, {10, 2046, 2047}};
const u32 kMainAt[4] = {2047, 2047, 2046, 2045}, kMirrorAt[4] = {2046, 2046, 2045, 2044};

// 40 bad blocks at most: the mirror stands for logical block 2008, the main table for 2009,
// so the image reaches 2010 blocks.
json StJob(const TempDir& dir, const std::vector<std::string>& ops) {
    json job = SmallJob(SparseDataImage(dir, 2010, kDataBlocks), 1);
    job["operations"] = ops;
    job["settings"] = {{"Bad block handling type", 0x11d}, {"bad block detection", 2}};
    job["select"] = {{"0", {"0-11", "2040-2047"}}, {"1", kDataBlocks}};
    return job;
}

std::string Bytes(std::initializer_list<unsigned> v) {
    std::string s;
    for (unsigned b : v) s.push_back(static_cast<char>(b));
    return s;
}

TEST(NandprogTopTableJob, StSkipWritesEachSocketsTablesAndASecondJobReadsThemBack) {
    TempDir dir;
    json first = StJob(dir, {"erase", "program", "verify"});
    for (int s = 1; s <= 4; ++s) first["sockets"][std::to_string(s)] = {{"bad_blocks", kBad[s - 1]}};
    first["save"] = "saved";
    Outcome o = RunNandprog("run " + WriteJob(dir, first) + " --json", dir);
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    const std::string erased_code =
        Bytes({0x4E, 0x58, 0x0C, 0x7D, 0x69, 0x8F, 0x04, 0x46, 0x3C, 0x7C, 0xC2, 0x8E, 0x2A, 0x3E, 0xE1, 0xBA,
               0xEF, 0x92, 0xDD, 0xEC, 0xE5, 0x65, 0x8C, 0xC8, 0x8E, 0xF1, 0x65, 0xC0, 0x03, 0x33, 0xD9, 0x00});
    const std::string main_sig = Bytes({0x42, 0x62, 0x74, 0x30, 0x01, 0xFF, 0xFF, 0xFF, 0x10, 0x10, 0x10, 0x10,
                                        0x10, 0x10, 0x10, 0x10}) +
                                 "    STMicroelectronics U-Boot (stm24_0120)" + std::string(1, '\0');
    std::string mirror_sig = main_sig;
    mirror_sig.replace(0, 4, "1tbB");
    // Bitmap byte 0 (blocks 0-3), byte 1 (4-7), byte 2 (8-11), byte 511 (2044-2047).
    const std::vector<std::string> bitmap = {Bytes({0xFF, 0xFF, 0xFF}), Bytes({0x3F, 0xFF, 0xFF}),
                                             Bytes({0xFF, 0x3F, 0xFF}), Bytes({0xFF, 0xFF, 0xCF})};
    const char byte511[4] = {'\xFF', '\xFF', '\x3F', '\x0F'};
    // The device block of image block 10 and 3 per socket.
    const u32 at10[4] = {10, 11, 11, 11}, at3[4] = {3, 4, 3, 3};
    for (int s = 1; s <= 4; ++s) {
        SCOPED_TRACE("socket " + std::to_string(s));
        EXPECT_TRUE((*SocketOf(o.doc, s))["passed"]) << SocketOf(o.doc, s)->dump();
        const std::string dump = dir.File("saved/socket-" + std::to_string(s) + ".nand");
        for (u32 blk : {kMainAt[s - 1], kMirrorAt[s - 1]}) {
            const std::string page0 = DumpPage(dump, blk, 0);
            EXPECT_EQ(page0.substr(0, 3), bitmap[s - 1]) << blk;
            EXPECT_EQ(page0[511], byte511[s - 1]) << blk;
            EXPECT_EQ(page0.substr(512, 512), std::string(512, '\xFF')) << blk;
            EXPECT_EQ(page0.substr(1056, 1024), std::string(1024, '\xFF')) << blk;
            EXPECT_EQ(page0.substr(2080, 32), erased_code) << blk;
            if (s == 1) {
                EXPECT_EQ(page0.substr(1024, 32), erased_code);
            }
            EXPECT_EQ(DumpPage(dump, blk, 1), std::string(G::PAGE_BYTES, '\xFF')) << blk;
            EXPECT_EQ(DumpPage(dump, blk, 63).substr(0, 59), blk == kMainAt[s - 1] ? main_sig : mirror_sig) << blk;
        }
        EXPECT_EQ(DumpPage(dump, at10[s - 1], 5).substr(0, G::DATA_BYTES),
                  DataBlock(10).substr(5 * G::DATA_BYTES, G::DATA_BYTES));
        EXPECT_EQ(DumpPage(dump, at3[s - 1], 0).substr(0, G::DATA_BYTES), DataBlock(3).substr(0, G::DATA_BYTES));
    }

    TempDir second_dir;
    json second = StJob(second_dir, {"verify"});
    for (int s = 1; s <= 4; ++s)
        second["sockets"][std::to_string(s)] = {{"dump", dir.File("saved/socket-" + std::to_string(s) + ".nand")}};
    Outcome r = RunNandprog("run " + WriteJob(second_dir, second) + " --json", second_dir);
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_TRUE(LinesWith(r.doc, "BB mark style As error met").empty()) << r.out;
    for (int s = 1; s <= 4; ++s) {
        SCOPED_TRACE("socket " + std::to_string(s));
        const json* rep = SocketOf(r.doc, s);
        EXPECT_TRUE((*rep)["passed"]) << rep->dump();
        EXPECT_EQ((*rep)["bad_blocks"], json(kBad[s - 1]));
    }
}

}  // namespace
