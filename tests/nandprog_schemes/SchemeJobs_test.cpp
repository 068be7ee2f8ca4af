// Whole jobs through the front end under the partition, zone and ignore-bad-block schemes:
// four sockets with different factory bad blocks, a few blocks erased, programmed, verified
// and read back per socket.
//
// Where a block lands: on each socket, every device block that must receive a logical block
// carries a one-bit read marker (bit 0 of the first byte of its page 0 reads flipped), and
// verification allows one bit per page. Read translates like programming, so the read-back of
// logical block L shows the marker exactly when L was placed on its expected block; a block
// that gets no data on a socket reads back erased.
#include <array>
#include <vector>

#include "support/NandprogProcess.h"

namespace {

using namespace nandprogtest;

constexpr u32 kNoData = 0xFFFFFFFFu;
constexpr u32 kUnused = 0xFFFFFFFFu;

struct SocketSetup {
    std::vector<u32> bad;    // factory bad blocks
    std::vector<u32> homes;  // device block of each selected logical block, kNoData: none
};

struct SchemeCase {
    const char* name;
    u32 scheme;
    json settings;
    u32 image_blocks;
    std::vector<u32> blocks;             // the selected logical blocks
    std::array<SocketSetup, 4> sockets;  // sockets 1 to 4
};

struct Partition {
    u32 first, last, length;
};

// "QMP Partition N ..." for all 16 partitions; those not given are unused.
json QmpTable(const std::vector<Partition>& parts) {
    json s = json::object();
    for (u32 n = 1; n <= 16; ++n) {
        const bool used = n <= parts.size();
        const std::string p = "QMP Partition " + std::to_string(n);
        s[p + " Start"] = used ? parts[n - 1].first : kUnused;
        s[p + " End"] = used ? parts[n - 1].last : kUnused;
        s[p + " Length"] = used ? parts[n - 1].length : kUnused;
    }
    return s;
}

// "ALG_MBBS: Partition N ..." from partition 0 on; the others stay absent, so unused.
json MbbsTable(const std::vector<Partition>& parts) {
    json s = json::object();
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string p = "ALG_MBBS: Partition " + std::to_string(i);
        s[p + " Start"] = parts[i].first;
        s[p + " Length"] = parts[i].length;
        s[p + " Size"] = parts[i].last - parts[i].first + 1;
    }
    return s;
}

const SchemeCase kCases[] = {
    // Partitions 0-99 (data 0-89), 200-599 (data 200-579) and 1000-1999 (data 1000-1949);
    // each partition's bad blocks move its own data only, into its own reserve.
    {"QualcommMultiplePartition",
     0x1a,
     QmpTable({{0, 99, 90}, {200, 599, 380}, {1000, 1999, 950}}),
     1001,
     {4, 89, 201, 1000},
     {{{{2, 150}, {5, 90, 201, 1000}},            // 150 lies between partitions
       {{201, 202, 2040}, {4, 89, 203, 1000}},    // two in a row; 2040 after the last
       {{95, 1000}, {4, 89, 201, 1001}},          // 95 in partition 1's reserve
       {{700, 1500}, {4, 89, 201, 1000}}}}},      // between partitions; behind the selection
    // Zones of 1024 blocks: logical 0-1000 from block 0, 1001-2000 from block 1024.
    {"ThousandLogicalBlockSkip",
     0x15,
     json::object(),
     1003,
     {3, 1000, 1001, 1002},
     {{{{1}, {4, 1001, 1024, 1025}},               // zone 0's bad block leaves zone 1 alone
       {{1024}, {3, 1000, 1025, 1026}},
       {{1010, 2030}, {3, 1000, 1024, 1025}},     // in the zones' reserves
       {{500, 1025}, {3, 1001, 1024, 1026}}}}},
    // Every block in place; a socket's bad block gets no data there.
    {"NoneIgnoreBadBlocks",
     0x111,
     json::object(),
     8,
     {0, 5, 6, 7},
     {{{{5}, {0, kNoData, 6, 7}},
       {{5, 6}, {0, kNoData, kNoData, 7}},
       {{6}, {0, 5, kNoData, 7}},
       {{7, 1500}, {0, 5, 6, kNoData}}}}},
    // Partition 0 in place (0-9), 1 in aligned pairs (10-19), 2 by the skip walk (20-49,
    // data 20-39).
    {"MultiStrategyPartition",
     0xf3,
     MbbsTable({{0, 9, 10}, {10, 19, 10}, {20, 49, 20}}),
     22,
     {3, 14, 15, 21},
     {{{{3}, {kNoData, 14, 15, 21}},
       {{14}, {3, kNoData, kNoData, 21}},         // the pair's first block bad
       {{15, 45}, {3, kNoData, kNoData, 21}},     // its second; 45 in partition 2's reserve
       {{20}, {3, 14, 15, 22}}}}},
};

void PrintTo(const SchemeCase& c, std::ostream* os) { *os << c.name; }

// What block `logical` of a read-back file holds, in words.
std::string Content(const std::string& path, u32 logical) {
    std::ifstream f(path, std::ios::binary);
    std::string got(static_cast<size_t>(kDataBlockBytes), '\0');
    f.seekg(static_cast<std::streamoff>(logical * kDataBlockBytes));
    if (!f.read(got.data(), static_cast<std::streamsize>(got.size()))) return "not read";
    if (got == std::string(got.size(), '\xFF')) return "erased";
    std::string want = DataBlock(logical);
    if (got == want) return "its data, unmarked";
    want[0] = static_cast<char>(want[0] ^ 1);
    if (got == want) return "its data, marked";
    return "other data";
}

class SchemeJobs : public testing::TestWithParam<SchemeCase> {};

TEST_P(SchemeJobs, EverySocketPassesAndReadsBackItsBlocksWherePlaced) {
    const SchemeCase& c = GetParam();
    TempDir dir;
    json job = SmallJob(SparseDataImage(dir, c.image_blocks, c.blocks), 1);
    job["operations"] = {"erase", "program", "verify", "read"};
    job["settings"] = c.settings;
    job["settings"]["Bad block handling type"] = c.scheme;
    job["settings"]["Error bits allowed in one page"] = 1;
    job["select"] = {{"0", c.blocks}, {"1", c.blocks}};
    for (int socket = 1; socket <= 4; ++socket) {
        const SocketSetup& s = c.sockets[socket - 1];
        json markers = json::array();
        for (u32 home : s.homes)
            if (home != kNoData) markers.push_back({{"kind", "bit_flips"}, {"block", home}, {"page", 0}, {"bits", 1}});
        job["sockets"][std::to_string(socket)] = {{"bad_blocks", s.bad}, {"faults", markers}};
    }
    job["read_to"] = "back";

    Outcome o = RunNandprog("run " + WriteJob(dir, job) + " --json", dir);
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    for (int socket = 1; socket <= 4; ++socket) {
        SCOPED_TRACE("socket " + std::to_string(socket));
        const SocketSetup& s = c.sockets[socket - 1];
        const json* report = SocketOf(o.doc, socket);
        ASSERT_NE(report, nullptr);
        EXPECT_TRUE((*report)["passed"]) << report->dump();
        for (const auto& [op, result] : (*report)["results"].items()) EXPECT_EQ(result, "pass") << op;
        EXPECT_EQ((*report)["bad_blocks"], json(s.bad));

        const std::string back = dir.File("back/socket-" + std::to_string(socket) + ".bin");
        for (size_t i = 0; i < c.blocks.size(); ++i) {
            const char* want = s.homes[i] == kNoData ? "erased" : "its data, marked";
            EXPECT_EQ(Content(back, c.blocks[i]), want)
                << "logical block " << c.blocks[i] << ", expected on device block " << s.homes[i];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Schemes, SchemeJobs, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SchemeCase>& info) { return std::string(info.param.name); });

}  // namespace
