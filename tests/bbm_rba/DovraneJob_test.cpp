// "Dovrane RBA style" (0xde) through the front end: four sockets with different bad blocks
// are programmed and verified; a second job on the saved devices finds each socket's bad
// blocks in its block-0 list and places the image as the first job did.
#include <fstream>

#include "support/NandprogProcess.h"

namespace {

using namespace nandprogtest;

TEST(DovraneJob, SecondJobReadsTheListsFromTheSavedDevices) {
    TempDir dir;
    const std::string image = DataImage(dir, 3);
    {
        // The list positions of page 63 (bytes 1024-1279) erased in the image, so only the
        // list is read back there.
        std::fstream f(image, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(63 * 2048 + 1024);
        const std::string ff(256, '\xFF');
        f.write(ff.data(), static_cast<std::streamsize>(ff.size()));
    }
    json first = SmallJob(image, 3);
    first["settings"] = {{"Bad block handling type", 0xde},
                         {"Dov: Manufactory ID", 0xEC},
                         {"Dov: Device ID", 0xDA},
                         {"Dov: Number of Reserved blocks", 40},
                         // The code bytes start with 00 in the spare byte of page 0's mark.
                         {"Check BB Marker In DataFile", 0}};
    first["sockets"] = {{"1", {{"bad_blocks", {1}}}},
                        {"2", {{"bad_blocks", {2, 2047}}}},
                        {"3", json::object()},
                        {"4", {{"bad_blocks", {1, 2, 600}}}}};
    first["save"] = "saved";
    Outcome o = RunNandprog("run " + WriteJob(dir, first, "first.json") + " --json", dir);
    ASSERT_EQ(o.code, 0) << o.out << o.err;

    // Socket 1: block 1 on 2047; socket 4: 1 on 2047, 2 on 2046, 600 on 2045.
    const std::string list1 = DumpPage(dir.File("saved/socket-1.nand"), 0, 63).substr(1024, 8);
    EXPECT_EQ(list1, std::string("\xFF\x07\x01\x00\xFF\xFF\xFF\xFF", 8));
    const std::string list4 = DumpPage(dir.File("saved/socket-4.nand"), 0, 63).substr(1024, 16);
    EXPECT_EQ(list4, std::string("\xFF\x07\x01\x00\xFE\x07\x02\x00\xFD\x07\x58\x02\xFF\xFF\xFF\xFF", 16));
    EXPECT_TRUE(DumpPage(dir.File("saved/socket-4.nand"), 2046, 0).substr(0, 2048) ==
                DumpPage(dir.File("saved/socket-3.nand"), 2, 0).substr(0, 2048));

    json second = SmallJob(image, 3);
    second["settings"] = first["settings"];
    second["settings"]["bad block detection"] = 1;
    second["operations"] = {"verify", "read"};
    second["sockets"] = json::object();
    for (int s = 1; s <= 4; ++s)
        second["sockets"][std::to_string(s)] = {{"dump", "saved/socket-" + std::to_string(s) + ".nand"}};
    second["read_to"] = "back";
    o = RunNandprog("run " + WriteJob(dir, second, "second.json") + " --json", dir);
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    EXPECT_EQ((*SocketOf(o.doc, 1))["bad_blocks"], json({1}));
    EXPECT_EQ((*SocketOf(o.doc, 2))["bad_blocks"], json({2, 2047}));
    EXPECT_EQ((*SocketOf(o.doc, 3))["bad_blocks"], json::array());
    EXPECT_EQ((*SocketOf(o.doc, 4))["bad_blocks"], json({1, 2, 600}));
    // Blocks 1 and 2 read back from their places; block 0 carries the pages the scheme wrote.
    const std::string want = ReadFile(image);
    for (int s = 1; s <= 4; ++s) {
        const std::string back = ReadFile(dir.File("back/socket-" + std::to_string(s) + ".bin"));
        ASSERT_EQ(back.size(), want.size()) << s;
        EXPECT_TRUE(back.substr(kDataBlockBytes) == want.substr(kDataBlockBytes)) << s;
        EXPECT_TRUE(back.substr(2048, 62 * 2048) == want.substr(2048, 62 * 2048)) << s;
    }
}

}  // namespace
