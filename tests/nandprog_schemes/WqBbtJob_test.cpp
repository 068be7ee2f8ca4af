// Whole jobs under "Skip WQ BBT MPF V2" (0x110) through the front end: four sockets whose
// bad blocks carry the mark at spare byte 48 get their own BCH-coded tables in their top good
// blocks; a second job on the saved dumps reads the tables back.
#include <algorithm>
#include <cstdio>

#include "support/NandprogProcess.h"

namespace {

using namespace nandprogtest;
using G = sim::JobGeometry;

const char* const kFfParity = "4E 58 0C 7D 69 8F 04 46 3C 7C C2 8E 2A 3E E1 BA EF 92 DD EC E5 65 8C C8 8E F1 65 C0 03 33 D9 00";

// Three partitions with a few blocks of data each; the tables are read back, with the mark
// scan as fallback; the table pages' parity lies where the image's marks would be looked for.
json V2Settings() {
    const std::vector<std::array<u32, 3>> parts = {{0, 9, 3}, {10, 99, 2}, {100, 2039, 2}};
    json s = {{"Bad block handling type", 0x110}, {"bad block detection", 2}, {"Check BB Marker In DataFile", 0}};
    QmpPartitionSettings(s, parts);
    for (u32 n = 1; n <= 16; ++n) s["QMP Partition " + std::to_string(n) + " Attribute"] = 0;
    return s;
}

const std::vector<u32> kDataBlocks = {0, 1, 2, 10, 11, 100, 101, 2046, 2047};

struct SocketCase {
    std::vector<u32> bad;
    u32 bbt0, bbt1;
    const char* count;
    const char* header_parity;
    std::vector<std::pair<u32, u8>> bitmap;  // bitmap bytes that are not FFh
    const char* bitmap_parity;
    std::vector<std::pair<u32, u32>> placed;  // image block -> device block
};

// Sockets 1 to 4.
const SocketCase kSockets[] = {
    {{}, 2047, 2046, "00 00 00 00",
     "6A 2C BC 52 BC 7C 58 2B CB D0 AD A4 47 54 33 07 CC F6 65 D3 16 04 5B 67 39 1B 53 36 1A D3 67 09", {}, kFfParity,
     {{1, 1}, {100, 100}}},
    {{1}, 2047, 2046, "01 00 00 00",
     "54 E9 24 B1 88 C9 9D 1A 3E 6B 0D 46 11 B7 95 25 9B 3E F9 7A 8D 6D B7 93 7D 1B 13 8A 64 3D 1C 04", {{0, 0xF3}},
     "9A BD F8 59 5B 44 5E 3E 09 4F EC 59 28 24 76 FF AA F7 72 92 2C AC 7B 62 59 2F AD C7 30 CF 2E 0E", {{1, 2}, {2, 3}}},
    {{2047}, 2046, 2045, "01 00 00 00",
     "54 E9 24 B1 88 C9 9D 1A 3E 6B 0D 46 11 B7 95 25 9B 3E F9 7A 8D 6D B7 93 7D 1B 13 8A 64 3D 1C 04", {{511, 0x3F}},
     "F4 DE 6B F9 22 C7 12 6B B7 2D A8 DE 8A 48 AD F8 00 8E 90 B8 60 1A 6D 21 15 FA 82 FC 7B CB FF 0C", {{2, 2}}},
    {{100, 2046}, 2047, 2045, "02 00 00 00",
     "2D 6A 8C 0F AC 47 92 A8 8B 68 4B 4E 2F 94 F7 F4 17 87 C9 16 2A 16 01 17 A8 6D 96 4F 8B E7 F9 08",
     {{25, 0xFC}, {511, 0xCF}},
     "3F 7B F3 92 00 AA 62 9D DB 35 40 82 40 21 47 83 DB 2C CD C4 07 DF E7 8B AF E3 EA F0 9C 21 DE 06",
     {{100, 101}, {101, 102}}},
};

// A raw dump of an erased device whose bad blocks carry 00h at spare byte 48 of page 0.
std::string MarkedDump(const TempDir& dir, int socket, const std::vector<u32>& bad) {
    const std::string path = dir.File("marked-" + std::to_string(socket) + ".nand");
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    const std::string erased(u64(G::PAGES_PER_BLOCK) * G::PAGE_BYTES, '\xFF');
    for (u32 b = 0; b < G::BLOCKS; ++b) {
        std::string block = erased;
        if (std::find(bad.begin(), bad.end(), b) != bad.end()) block[G::DATA_BYTES + 48] = '\0';
        f.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    return path;
}

json V2Job(const TempDir& dir, const std::vector<std::string>& ops) {
    json job = SmallJob(SparseDataImage(dir, G::BLOCKS, kDataBlocks), 1);
    job["operations"] = ops;
    job["settings"] = V2Settings();
    job["select"] = {{"0", kDataBlocks}, {"1", kDataBlocks}};
    job["work_space"] = 0x10000;
    return job;
}

TEST(NandprogWqBbtJob, WritesEachSocketsTablesAndASecondJobReadsThemBack) {
    TempDir dir;
    json first = V2Job(dir, {"erase", "program", "verify"});
    for (int s = 1; s <= 4; ++s)
        first["sockets"][std::to_string(s)] = {{"dump", MarkedDump(dir, s, kSockets[s - 1].bad)}};
    first["save"] = "saved";
    Outcome o = RunNandprog("run " + WriteJob(dir, first) + " --json", dir);
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    EXPECT_EQ(EventLogLinesWith(o.doc, "Bad block mark read at column"), std::vector<std::string>{"Bad block mark read at column 2096"});
    for (int s = 1; s <= 4; ++s) {
        const SocketCase& c = kSockets[s - 1];
        SCOPED_TRACE("socket " + std::to_string(s));
        const json* rep = SocketOf(o.doc, s);
        ASSERT_NE(rep, nullptr);
        EXPECT_TRUE((*rep)["passed"]) << rep->dump();
        EXPECT_EQ((*rep)["bad_blocks"], json(c.bad));
        const std::string dump = dir.File("saved/socket-" + std::to_string(s) + ".nand");
        const std::string h0 = DumpPage(dump, c.bbt0, 0), h1 = DumpPage(dump, c.bbt1, 0);
        const std::string b0 = DumpPage(dump, c.bbt0, 1), b1 = DumpPage(dump, c.bbt1, 1);
        EXPECT_EQ(HexBytes(h0.substr(0, 20)), "42 42 54 00 00 00 00 00 00 00 00 00 00 02 00 00 " + std::string(c.count));
        EXPECT_EQ(HexBytes(h1.substr(0, 20)), "42 42 54 00 00 00 00 00 01 00 00 00 00 02 00 00 " + std::string(c.count));
        EXPECT_EQ(h0.substr(20, 44), std::string(44, '\0'));
        EXPECT_EQ(h0.substr(64, 960), std::string(960, '\xFF'));
        EXPECT_EQ(HexBytes(h0.substr(1024, 32)), c.header_parity);
        EXPECT_EQ(h0.substr(1056, 1024), std::string(1024, '\xFF'));
        EXPECT_EQ(HexBytes(h0.substr(2080, 32)), kFfParity);
        EXPECT_EQ(h0.substr(2112), std::string(G::PAGE_BYTES - 2112, '\xFF'));
        std::string bitmap(1024, '\xFF');
        for (auto [at, v] : c.bitmap) bitmap[at] = static_cast<char>(v);
        EXPECT_EQ(b0.substr(0, 1024), bitmap);
        EXPECT_EQ(HexBytes(b0.substr(1024, 32)), c.bitmap_parity);
        EXPECT_EQ(HexBytes(b0.substr(2080, 32)), kFfParity);
        EXPECT_EQ(b1, b0);
        // Pages 2 and 3 repeat the copy; the logical block's image data follow.
        EXPECT_EQ(DumpPage(dump, c.bbt0, 2), h0);
        EXPECT_EQ(DumpPage(dump, c.bbt1, 3), b1);
        EXPECT_EQ(DumpPage(dump, c.bbt0, 4).substr(0, G::DATA_BYTES), DataBlock(2047).substr(4 * G::DATA_BYTES, G::DATA_BYTES));
        for (auto [from, to] : c.placed)
            EXPECT_EQ(DumpPage(dump, to, 5).substr(0, G::DATA_BYTES), DataBlock(from).substr(5 * G::DATA_BYTES, G::DATA_BYTES))
                << from << " on " << to;
    }

    // The saved dumps keep the marks at byte 48 only where nothing erased them; the tables
    // carry every socket's bad blocks, N - 1 on socket 3 too.
    TempDir second_dir;
    json second = V2Job(second_dir, {"verify"});
    for (int s = 1; s <= 4; ++s)
        second["sockets"][std::to_string(s)] = {{"dump", dir.File("saved/socket-" + std::to_string(s) + ".nand")}};
    Outcome r = RunNandprog("run " + WriteJob(second_dir, second) + " --json", second_dir);
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_TRUE(EventLogLinesWith(r.doc, "BB mark style As error met").empty());
    EXPECT_TRUE(EventLogLinesWith(r.doc, "Fresh and Reprogram devices are mixed").empty());
    for (int s = 1; s <= 4; ++s) {
        SCOPED_TRACE("socket " + std::to_string(s));
        const json* rep = SocketOf(r.doc, s);
        ASSERT_NE(rep, nullptr);
        EXPECT_TRUE((*rep)["passed"]) << rep->dump();
        EXPECT_EQ((*rep)["bad_blocks"], json(kSockets[s - 1].bad));
    }
}

// The job key work_space below the 16 table pages of this part (16 x 2272 bytes) stops the
// job in Initialize, with the schemes' two forms of the text.
TEST(NandprogWqBbtJob, AWorkSpaceBelowSixteenPagesStopsTheJob) {
    struct Case {
        u32 id;
        u32 work_space;
        const char* text;
    };
    const Case cases[] = {
        {0xe3, 0x8400, "ECC config for BBT 0 \nWork Space not large enough, check Database !!!"},
        {0x110, 0x8DFF, "Work Space not large enough, check Database !!!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        TempDir dir;
        json job = V2Job(dir, {"erase", "program"});
        job["settings"]["Bad block handling type"] = c.id;
        job["settings"]["Hardware ECC"] = 0;
        job["work_space"] = c.work_space;
        Outcome o = RunNandprog("run " + WriteJob(dir, job) + " --json", dir);
        EXPECT_EQ(o.code, 2) << o.out << o.err;
        ASSERT_TRUE(o.doc.is_object()) << o.out;
        EXPECT_EQ(o.doc["error"]["code"], 545);
        EXPECT_EQ(o.doc["error"]["text"], c.text);
    }
}

}  // namespace
