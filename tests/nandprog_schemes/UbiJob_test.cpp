// A whole job under "NEXOL QZ4715B Ubi Style" (0xfd) through the front end: four sockets with
// their own bad blocks get the erase-counter headers on their fill blocks and their own
// record page in block 0.
#include "support/NandprogProcess.h"

namespace {

using namespace nandprogtest;
using G = sim::JobGeometry;

const u32 kP = G::PAGE_BYTES;
const u64 kBlockBytes = u64(kP) * G::PAGES_PER_BLOCK;

void PutLe32(std::string& s, u64 at, u32 v) {
    for (u32 k = 0; k < 4; ++k) s[at + k] = static_cast<char>(v >> (8 * k));
}

// Raw pages: the header block (a plain partition on device 0-3, UBI partitions on 4-13 and
// 14-19), data blocks 1-7 (sequence numbers 0), fill blocks 8-18 with an erased page 0.
std::string UbiImage(const TempDir& dir) {
    const u32 blocks = 20;
    const std::string path = dir.File("ubi.bin");
    {
        std::string header(kBlockBytes, '\xFF');
        PutLe32(header, 4, 3);
        const u32 entries[3][4] = {{0, 2, 0, 4}, {2, 3, 4, 10}, {5, 2, 14, 6}};
        for (u32 i = 0; i < 3; ++i)
            for (u32 f = 0; f < 4; ++f) PutLe32(header, 512 + 16 * i + 4 * f, entries[i][f]);
        header[752] = 0;
        header[753] = 1;
        header[754] = 1;
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f.write(header.data(), static_cast<std::streamsize>(header.size()));
        const std::string erased(kP, '\xFF');
        for (u32 b = 8; b <= 18; ++b) {
            f.seekp(static_cast<std::streamoff>(b * kBlockBytes));
            f.write(erased.data(), static_cast<std::streamsize>(erased.size()));
        }
    }
    fs::resize_file(path, blocks * kBlockBytes);
    return path;
}

// Sockets 1 to 4: a bad block in the first UBI partition, none, one in the plain partition,
// one in the second UBI partition.
const std::vector<std::vector<u32>> kBad = {{5}, {}, {2}, {15}};

TEST(NandprogUbiJob, WritesHeadersAndRecordPagesOfEachSocket) {
    TempDir dir;
    json job = SmallJob(UbiImage(dir), 20);
    job["image_layout"] = "raw";
    job["operations"] = {"erase", "program", "verify"};
    job["settings"] = {{"Bad block handling type", 0xfd}, {"Check BB Marker In DataFile", 0}};  // the data pages are zeros
    for (int s = 1; s <= 4; ++s) job["sockets"][std::to_string(s)] = {{"bad_blocks", kBad[s - 1]}};
    job["save"] = "saved";
    Outcome o = RunNandprog("run " + WriteJob(dir, job) + " --json", dir);
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    const std::string header("\x55\x42\x49\x23\x01\x00\x00\x00", 8), crc("\xDC\xCE\x7B\x55", 4);
    for (int s = 1; s <= 4; ++s) {
        SCOPED_TRACE("socket " + std::to_string(s));
        EXPECT_TRUE((*SocketOf(o.doc, s))["passed"]) << SocketOf(o.doc, s)->dump();
        const std::string dump = dir.File("saved/socket-" + std::to_string(s) + ".nand");
        // The second UBI partition's first fill block: device 16, or 17 past the bad 15.
        const u32 fill = s == 4 ? 17 : 16;
        const std::string p = DumpPage(dump, fill, 0);
        EXPECT_EQ(p.substr(0, 8), header);
        EXPECT_EQ(p.substr(16, 8), std::string("\x00\x00\x08\x00\x00\x00\x10\x00", 8));
        EXPECT_EQ(p.substr(60, 4), crc);
        EXPECT_EQ(p.substr(64, 2048 - 64), std::string(2048 - 64, '\xFF'));
        EXPECT_EQ(DumpPage(dump, fill, 1), std::string(p.size(), '\xFF'));
        // The record: entry 1 begins at block 4 (+1 past socket 3's bad block 2), in pages.
        const std::string r = DumpPage(dump, 0, 0);
        EXPECT_EQ(r.substr(0, 4), "S453");
        EXPECT_EQ(r.substr(24, 4), s == 3 ? std::string("\x40\x01\x00\x00", 4) : std::string("\x00\x01\x00\x00", 4));
    }
}

}  // namespace
