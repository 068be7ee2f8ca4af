// "MTK YBL/RV4/DN7 Style V310" (0xe8) through the front end: an IM file of boot, code and
// file-system images programmed on four sockets; a second job on the saved devices finds
// each socket's remark on its top block and takes its bad blocks from the scheme.
#include "support/NandprogProcess.h"
#include "tests/bbm_mtkv310/V310Image.h"

namespace {

using namespace nandprogtest;
using G = sim::JobGeometry;

// Sockets 1 to 4: bad blocks that the layout passes by (a reserved position, unused blocks).
const std::vector<std::vector<u32>> kBad = {{66}, {500}, {}, {1000, 1001}};

json V310Job(const std::string& image) {
    json job = SmallJob(image, 17);
    job["image_layout"] = "raw";
    job["operations"] = {"erase", "program", "verify"};
    job["settings"] = {{"Bad block handling type", 0xe8}, {"bad block detection", 2}, {"Check BB Marker In DataFile", 0}};
    job["select"] = {{"0", {"0-2", "64-80", "100-112", "2040-2047"}}, {"1", {"0-16"}}};
    return job;
}

TEST(NandprogMtkV310Job, ProgramsFourSocketsThenFindsTheRemarks) {
    TempDir dir;
    v310test::ImFile f = v310test::Standard();
    f.pages = G::PAGES_PER_BLOCK;
    f.block_size = G::PAGES_PER_BLOCK * 2048 / 1024;
    f.disks[0].h7 = G::PAGES_PER_BLOCK * 2048 + 1000;  // two data blocks, as on 8-page blocks
    const std::vector<u8> bytes = f.Build();
    WriteFile(dir.File("im.bin"), std::string(bytes.begin(), bytes.end()));

    json first = V310Job(dir.File("im.bin"));
    for (int s = 1; s <= 4; ++s) first["sockets"][std::to_string(s)] = {{"bad_blocks", kBad[s - 1]}};
    first["save"] = "saved";
    Outcome o = RunNandprog("run " + WriteJob(dir, first) + " --json", dir);
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    EXPECT_EQ(EventLogLinesWith(o.doc, "Use BBMARK_DEFAULT BB mark style As error met").size(), 1u);
    for (int s = 1; s <= 4; ++s) {
        SCOPED_TRACE("socket " + std::to_string(s));
        ExpectSocketPassed(o.doc, s);
        const std::string dump = dir.File("saved/socket-" + std::to_string(s) + ".nand");
        const std::string remark = DumpPage(dump, 2047, 0);
        EXPECT_EQ(remark.substr(0, 16), std::string("REMARKED BLOCK\xFF\xFF", 16));
        EXPECT_EQ(HexBytes(remark.substr(512, 4)), "34 12 FF FF");
        // The BRLYT page on physical block 0: A = 64 and B = 192 (pages of boot record 1).
        EXPECT_EQ(HexBytes(DumpPage(dump, 0, 1).substr(12, 8)), "40 00 00 00 C0 00 00 00");
    }

    json second = V310Job(dir.File("im.bin"));
    for (int s = 1; s <= 4; ++s)
        second["sockets"][std::to_string(s)] = {{"dump", dir.File("saved/socket-" + std::to_string(s) + ".nand")}};
    o = RunNandprog("run " + WriteJob(dir, second, "second.json") + " --json", dir);
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    EXPECT_TRUE(EventLogLinesWith(o.doc, "As error met").empty()) << o.out;
    EXPECT_TRUE(EventLogLinesWith(o.doc, "BI != 0xFFFF").empty()) << o.out;
    for (int s = 1; s <= 4; ++s) ExpectSocketPassed(o.doc, s);

    Outcome list = RunNandprog("schemes", dir);
    EXPECT_NE(list.out.find("0xE8\tMTK YBL/RV4/DN7 Style V310\n"), std::string::npos) << list.out;
}

}  // namespace
