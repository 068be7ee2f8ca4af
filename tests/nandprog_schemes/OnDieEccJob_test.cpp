// A whole job under "MPF IECC" (0x101) through the front end: the blocks of the on-die ECC
// zone are written with the part's ECC on and verified on their main area only.
#include <fstream>

#include "support/NandprogProcess.h"

namespace {

using namespace nandprogtest;
using G = sim::JobGeometry;

// Partition 1 = blocks 0-1, partition 2 = blocks 2-2047 with two blocks of data; the zone
// starts at block 2.
json IeccJob(const std::string& image) {
    json settings = {{"Bad block handling type", 0x101}, {"Internal ECC Starting Block #", 2}};
    for (int n = 1; n <= 16; ++n) {
        const std::string p = "QMP Partition " + std::to_string(n);
        const u32 start = n == 1 ? 0 : n == 2 ? 2 : 0xFFFFFFFFu;
        const u32 end = n == 1 ? 1 : n == 2 ? 2047 : 0xFFFFFFFFu;
        const u32 length = n <= 2 ? 2 : 0xFFFFFFFFu;
        settings[p + " Start"] = start;
        settings[p + " End"] = end;
        settings[p + " Length"] = length;
    }
    return {{"image", image},
            {"image_layout", "data"},
            {"operations", {"erase", "blankcheck", "program", "verify"}},
            {"settings", settings},
            {"select", {{"0", {"0-4"}}, {"1", {"0-4"}}}},
            {"sockets", {{"1", json::object()}, {"3", {{"bad_blocks", {3}}}}}},
            {"fpga", {{"version", 8}, {"revision", 0}}},
            {"save", "saved"}};
}

TEST(NandprogSchemes, IeccZoneBlocksCarryTheDevicesParityAndVerifyOnTheirMainArea) {
    TempDir dir;
    const std::string image = NoiseImage(dir, 4);
    Outcome o = RunNandprog("run " + WriteJob(dir, IeccJob(image)) + " --json", dir);
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    for (int s : {1, 3}) EXPECT_TRUE((*SocketOf(o.doc, s))["passed"]) << s;
    bool table = false;
    for (const json& line : o.doc["event_log"]) table = table || line == "Skt P StartB EndB Size BB";
    EXPECT_TRUE(table);

    const std::string data = ReadFile(image);
    // Socket 3's block 3 is bad: its image block 3 lies on block 4.
    struct Placed {
        int socket;
        u32 img, dev;
        bool ecc;
    };
    for (const Placed& p : {Placed{1, 0, 0, false}, Placed{1, 1, 1, false}, Placed{1, 2, 2, true}, Placed{1, 3, 3, true},
                            Placed{3, 1, 1, false}, Placed{3, 3, 4, true}}) {
        const std::string dump = dir.File("saved/socket-" + std::to_string(p.socket) + ".nand");
        for (u32 page : {0u, 63u}) {
            SCOPED_TRACE("socket " + std::to_string(p.socket) + " block " + std::to_string(p.dev) + " page " + std::to_string(page));
            const std::string got = DumpPage(dump, p.dev, page);
            const u64 at = (u64(p.img) * G::PAGES_PER_BLOCK + page) * G::DATA_BYTES;
            EXPECT_EQ(got.substr(0, G::DATA_BYTES), data.substr(at, G::DATA_BYTES));
            const std::string spare = got.substr(G::DATA_BYTES);
            const std::string parity = spare.substr(64, 4 * 16);  // one 16-byte field per 512 bytes
            EXPECT_EQ(parity != std::string(parity.size(), '\xFF'), p.ecc);
            EXPECT_EQ(spare.substr(0, 64), std::string(64, '\xFF'));
            EXPECT_EQ(spare.substr(128), std::string(spare.size() - 128, '\xFF'));
        }
    }
}

}  // namespace
