// "Datalight FlashFX Pro 3.3" (0xce) and "Qualcomm V2.1 FlashFXPro 4" (0x117) through the
// front end: four sockets with different bad blocks are programmed and verified, and each
// dump holds its header or BMP pages and replaced blocks where that socket put them.
#include "support/NandprogProcess.h"

namespace {

using namespace nandprogtest;
using G = sim::JobGeometry;

struct SocketCase {
    std::vector<u32> bad;
    u32 header;                                 // device block of the header (0xce) or BMP copy 0 (0x117)
    std::vector<std::pair<u32, u32>> replaced;  // image block -> device block
};

json RunJob(TempDir& dir, const json& settings, const std::vector<u32>& blocks, const SocketCase (&sockets)[4]) {
    json job = SmallJob(SparseDataImage(dir, G::BLOCKS, blocks), 1);
    job["operations"] = {"erase", "program", "verify"};
    job["settings"] = settings;
    job["select"] = {{"0", blocks}, {"1", blocks}};
    for (int s = 1; s <= 4; ++s) job["sockets"][std::to_string(s)] = {{"bad_blocks", sockets[s - 1].bad}};
    job["save"] = "saved";
    Outcome o = RunNandprog("run " + WriteJob(dir, job) + " --json", dir);
    EXPECT_EQ(o.code, 0) << o.out << o.err;
    for (int s = 1; s <= 4; ++s) {
        SCOPED_TRACE("socket " + std::to_string(s));
        ExpectSocketPassed(o.doc, s);
        if (SocketOf(o.doc, s) == nullptr) continue;
        const std::string dump = dir.File("saved/socket-" + std::to_string(s) + ".nand");
        for (auto [from, to] : sockets[s - 1].replaced)
            EXPECT_EQ(DumpPage(dump, to, 5).substr(0, G::DATA_BYTES),
                      DataBlock(from).substr(5 * G::DATA_BYTES, G::DATA_BYTES))
                << from << " on " << to;
    }
    return o.doc;
}

// Sockets 1 to 4 (DUT 3 to 0).
const SocketCase kPro33[4] = {
    {{10, 20}, 2046, {{10, 2045}, {2, 2}}},
    {{2047}, 2045, {{10, 10}}},
    {{10, 2045}, 2046, {{10, 2044}}},
    {{}, 2046, {{10, 10}}},
};

TEST(NandprogDbbm5Job, Pro33FourSocketsWriteTheirHeaders) {
    TempDir dir;
    RunJob(dir, {{"Bad block handling type", 0xce}}, {2, 10, 2046}, kPro33);
    for (int s = 1; s <= 4; ++s) {
        SCOPED_TRACE("socket " + std::to_string(s));
        const std::string dump = dir.File("saved/socket-" + std::to_string(s) + ".nand");
        const std::string h = DumpPage(dump, kPro33[s - 1].header, 0);
        EXPECT_EQ(HexBytes(h.substr(0, 40)),
                  "64 42 42 4D 35 2E 30 30 00 00 00 00 0C 00 00 00 40 00 0B 00 32 00 00 00 CE 07 00 00 32 00 00 00 "
                  "01 00 00 00 " +
                      std::string(s == 2 ? "FE 07 00 00" : "FF 07 00 00"));
        // The header's pages past page 0 are the image's block 2046.
        EXPECT_EQ(DumpPage(dump, kPro33[s - 1].header, 1).substr(0, G::DATA_BYTES),
                  DataBlock(2046).substr(G::DATA_BYTES, G::DATA_BYTES));
    }
    // Socket 1's first replacement: 10 at offset 56 (block 2045).
    EXPECT_EQ(HexBytes(DumpPage(dir.File("saved/socket-1.nand"), 2046, 0).substr(48, 16)),
              "FF 07 00 10 FE 07 00 10 0A 00 00 00 14 00 00 00");
}

// F = 1000: B's BMP copies at device 2046 / 2047 (logical 2024 / 2025).
const SocketCase kQmp[4] = {
    {{500}, 2046, {{500, 501}, {2, 2}}},
    {{1100}, 2046, {{1100, 2045}}},
    {{1000}, 2046, {{1000, 2045}, {1100, 1100}}},
    {{}, 2046, {{1001, 1001}}},
};

TEST(NandprogDbbm5Job, QualcommFx4FourSocketsWriteTheirBmpPages) {
    TempDir dir;
    json settings = {{"Bad block handling type", 0x117}, {"QMP Max Partitions", 2}, {"QMP Data Offset", 0}};
    const std::vector<std::array<u32, 3>> parts = {{0, 999, 990}, {1000, 2047, 1000}};
    for (u32 n = 0; n < parts.size(); ++n) {
        const std::string p = "QMP Partition " + std::to_string(n);
        settings[p + " Start"] = parts[n][0];
        settings[p + " End"] = parts[n][1];
        settings[p + " Length"] = parts[n][2];
    }
    RunJob(dir, settings, {2, 500, 1000, 1001, 1100}, kQmp);
    for (int s = 1; s <= 4; ++s) {
        SCOPED_TRACE("socket " + std::to_string(s));
        const std::string dump = dir.File("saved/socket-" + std::to_string(s) + ".nand");
        for (u32 copy : {2046u, 2047u}) {
            const std::string p = DumpPage(dump, copy, 0);
            EXPECT_EQ(HexBytes(p.substr(0, 8)), "DB C0 95 77 7A 5C F7 2C");
            EXPECT_EQ(HexBytes(p.substr(G::DATA_BYTES, 8)), "FF FF 8A 0C 13 0F BB BB");
        }
    }
}

TEST(NandprogDbbm5Job, SchemesListsTheFiveInRegistryOrder) {
    TempDir dir;
    Outcome o = RunNandprog("schemes", dir);
    ASSERT_EQ(o.code, 0) << o.err;
    size_t at = 0;
    for (const char* line :
         {"0xCE\tDatalight FlashFX Pro 3.3\n", "0xD0\tFlashFX Pro 3.3 with BCM5892\n", "0xEC\tMonahans_FX41_MIX\n",
          "0x107\tDatalight FlashFX Tera\n", "0x117\tQualcomm V2.1 FlashFXPro 4\n"}) {
        const size_t found = o.out.find(line, at);
        ASSERT_NE(found, std::string::npos) << line;
        at = found;
    }
}

}  // namespace
