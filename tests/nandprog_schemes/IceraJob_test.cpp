// Whole jobs under "BBM ICERA" (0x98) and "BBM ICERA 4bit ECC" (0xf0) through the front end:
// each socket gets header pages pointing at its own boot-code copies and a bitmap of its bad
// blocks; a second job on the saved devices reads the bitmaps back instead of scanning the marks.
#include "bbm/codes/Checksums.h"
#include "support/NandprogProcess.h"

namespace {

using namespace nandprogtest;
using G = sim::JobGeometry;

// Header copies 0-3, boot copies 4-7, a few blocks of the file-system partition from 16.
const std::vector<u32> kBlocks = {0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 100};
// Sockets 1 to 4 (DUT 3 to DUT 0).
const std::vector<std::vector<u32>> kBad = {{5}, {100}, {17, 2000}, {}};

struct Scheme {
    const char* name;
    u32 id;
    u32 second_detection;  // "bad block detection" of the second job
    bool last_boot_block;  // header bytes 56-59
};

json IceraJob(const TempDir& dir, const std::vector<std::string>& ops, u32 id, u32 detection) {
    json job = SmallJob(SparseDataImage(dir, G::BLOCKS, kBlocks), 1);
    job["operations"] = ops;
    job["settings"] = {{"Bad block handling type", id}, {"bad block detection", detection}};
    job["select"] = {{"0", kBlocks}, {"1", kBlocks}};
    return job;
}

std::string LE32(u32 v) {
    std::string s;
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
    return s;
}

class NandprogIceraJob : public testing::TestWithParam<Scheme> {};

TEST_P(NandprogIceraJob, WritesEachSocketsHeadersAndBitmapsAndASecondJobReadsThemBack) {
    const Scheme& c = GetParam();
    TempDir dir;
    json first = IceraJob(dir, {"erase", "blankcheck", "program", "verify"}, c.id, 2);
    for (int s = 1; s <= 4; ++s) first["sockets"][std::to_string(s)] = {{"bad_blocks", kBad[s - 1]}};
    first["save"] = "saved";
    Outcome o = RunNandprog("run " + WriteJob(dir, first) + " --json", dir);
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    // Fresh devices: no bitmap yet, the marks are scanned.
    EXPECT_FALSE(EventLogLinesWith(o.doc, "Use BBMARK_DEFAULT BB mark style As error met").empty()) << o.out;
    const std::vector<u32> pointers[4] = {{4, 6, 7, 8}, {4, 5, 6, 7}, {4, 5, 6, 7}, {4, 5, 6, 7}};
    for (int s = 1; s <= 4; ++s) {
        SCOPED_TRACE("socket " + std::to_string(s));
        EXPECT_TRUE((*SocketOf(o.doc, s))["passed"]) << SocketOf(o.doc, s)->dump();
        const std::string dump = dir.File("saved/socket-" + std::to_string(s) + ".nand");
        for (u32 copy = 0; copy < 4; ++copy) {
            const std::string header = DumpPage(dump, copy, 0);
            std::string want = LE32(2048) + LE32(copy);
            for (u32 p : pointers[s - 1]) want += LE32(p);
            EXPECT_EQ(header.substr(0x10, 24), want) << copy;
            EXPECT_EQ(header.substr(0, 4), LE32(CalculateChecksumI4(reinterpret_cast<const u8*>(header.data()) + 4, 56))) << copy;
            EXPECT_EQ(header.substr(2, 2), std::string("\xFF\xFF", 2)) << copy;
            EXPECT_EQ(header.substr(0x28, 16), DataBlock(copy).substr(0x28, 16)) << copy;
            EXPECT_EQ(header.substr(0x38, 4), c.last_boot_block ? LE32(pointers[s - 1][3]) : DataBlock(copy).substr(0x38, 4)) << copy;
            EXPECT_EQ(header.substr(0x3C, 64), DataBlock(copy).substr(0x3C, 64)) << copy;
            const std::string bitmap = DumpPage(dump, copy, 1);
            std::string main(2048, '\0');
            if (s == 1) main[0] = '\x20';
            if (s == 2) main[12] = '\x10';
            if (s == 3) {
                main[2] = '\x02';
                main[250] = '\x01';
            }
            EXPECT_EQ(bitmap.substr(0, 2048), main) << copy;
            EXPECT_EQ(bitmap.substr(2048, 8), std::string(8, '\xFF')) << copy;
        }
    }

    TempDir second_dir;
    json second = IceraJob(second_dir, {"verify"}, c.id, c.second_detection);
    for (int s = 1; s <= 4; ++s)
        second["sockets"][std::to_string(s)] = {{"dump", dir.File("saved/socket-" + std::to_string(s) + ".nand")}};
    Outcome r = RunNandprog("run " + WriteJob(second_dir, second) + " --json", second_dir);
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_TRUE(EventLogLinesWith(r.doc, "error met").empty()) << r.out;
    EXPECT_TRUE(EventLogLinesWith(r.doc, "ECC mismatch").empty()) << r.out;
    for (int s = 1; s <= 4; ++s) {
        SCOPED_TRACE("socket " + std::to_string(s));
        const json* rep = SocketOf(r.doc, s);
        EXPECT_TRUE((*rep)["passed"]) << rep->dump();
        EXPECT_EQ((*rep)["bad_blocks"], json(kBad[s - 1]));
    }
}

INSTANTIATE_TEST_SUITE_P(Schemes, NandprogIceraJob,
                         testing::Values(Scheme{"Icera", 0x98, 2, false}, Scheme{"Icera4bitEcc", 0xf0, 1, true}),
                         [](const testing::TestParamInfo<Scheme>& i) { return std::string(i.param.name); });

}  // namespace
