// Commands and job files that cannot run: exit code 2, a message naming the key, and
// nothing written.
#include <functional>

#include "bbm/BadBlockMgr.h"
#include "NandprogProcess.h"

namespace {

using namespace nandprogtest;

TEST(Nandprog, SchemesListsTheRegistryInOrder) {
    TempDir dir;
    Outcome o = RunNandprog("schemes", dir);
    ASSERT_EQ(o.code, 0) << o.err;
    std::string want;
    for (int i = 0; i < BadBlockMgr::NumBBSchemesGet(); ++i) {
        BadBlockMgr::BBSchemeEntry e;
        ASSERT_TRUE(BadBlockMgr::BBSchemeEntryGet(i, &e));
        char id[16];
        std::snprintf(id, sizeof id, "0x%02X", e.id);
        want += std::string(id) + "\t" + e.name + "\n";
    }
    EXPECT_EQ(o.out, want);
}

TEST(Nandprog, UsageErrorsExit2) {
    TempDir dir;
    for (const char* args : {"", "burn", "run", "demo --fast", "run a.json b.json"}) {
        Outcome o = RunNandprog(args, dir);
        EXPECT_EQ(o.code, 2) << args;
        EXPECT_NE(o.err.find("usage: nandprog"), std::string::npos) << args << ": " << o.err;
    }
}

struct BadJob {
    const char* what;
    std::function<void(json& job, const TempDir& dir)> edit;
    const char* key;  // the key the message names ("" for the file as a whole)
};

const BadJob kBadJobs[] = {
    {"unknown top key", [](json& j, const TempDir&) { j["imag"] = "x"; }, "imag"},
    {"no operations", [](json& j, const TempDir&) { j.erase("operations"); }, "operations"},
    {"unknown operation", [](json& j, const TempDir&) { j["operations"] = {"erase", "burn"}; }, "operations[1]"},
    {"operation twice", [](json& j, const TempDir&) { j["operations"] = {"erase", "erase"}; }, "operations[1]"},
    {"program without image", [](json& j, const TempDir&) { j["operations"] = {"program"}; }, "image"},
    {"image not there", [](json& j, const TempDir&) { j["image"] = "missing.bin"; }, "image"},
    {"image layout", [](json& j, const TempDir&) { j["image_layout"] = "cooked"; }, "image_layout"},
    {"image larger than the device",
     [](json& j, const TempDir& d) {
         std::ofstream(d.File("big.bin")).close();
         fs::resize_file(d.File("big.bin"), sim::ImageDeviceBytes(sim::ImageLayout::Data) + 1);
         j["image"] = "big.bin";
         j["image_layout"] = "data";
     },
     "image"},
    {"setting not a number", [](json& j, const TempDir&) { j["settings"]["Bad block handling type"] = "1x"; },
     "settings.Bad block handling type"},
    {"negative setting", [](json& j, const TempDir&) { j["settings"]["Spare Area"] = -1; }, "settings.Spare Area"},
    {"setting too large", [](json& j, const TempDir&) { j["settings"]["Spare Area"] = "0x100000000"; },
     "settings.Spare Area"},
    {"string not a string", [](json& j, const TempDir&) { j["strings"]["Name"] = 5; }, "strings.Name"},
    {"data file not there", [](json& j, const TempDir&) { j["data"]["Table"] = "none.bin"; }, "data.Table"},
    {"unknown selection kind", [](json& j, const TempDir&) { j["select"]["3"] = json::array(); }, "select.3"},
    {"protect of a block", [](json& j, const TempDir&) { j["select"]["2"] = {2048, 5}; }, "select.2[1]"},
    {"sector past the OTP pages", [](json& j, const TempDir&) { j["select"]["1"] = {"2070-2078"}; }, "select.1[0]"},
    {"range backwards", [](json& j, const TempDir&) { j["select"]["0"] = {"10-5"}; }, "select.0[0]"},
    {"socket 5", [](json& j, const TempDir&) { j["sockets"]["5"] = json::object(); }, "sockets.5"},
    {"no socket", [](json& j, const TempDir&) { j["sockets"] = json::object(); }, "sockets"},
    {"unknown socket key", [](json& j, const TempDir&) { j["sockets"]["2"]["bad"] = 1; }, "sockets.2.bad"},
    {"bad block past the device", [](json& j, const TempDir&) { j["sockets"]["2"]["bad_blocks"] = {3, 2048}; },
     "sockets.2.bad_blocks[1]"},
    {"extra id byte", [](json& j, const TempDir&) { j["sockets"]["2"]["extra_id"] = {0x100}; }, "sockets.2.extra_id[0]"},
    {"wrong-sized dump",
     [](json& j, const TempDir& d) {
         WriteFile(d.File("short.nand"), "0123456789");
         j["sockets"]["2"]["dump"] = "short.nand";
     },
     "sockets.2.dump"},
    {"fault page past the block",
     [](json& j, const TempDir&) { j["sockets"]["3"]["faults"] = {{{"kind", "program_fail"}, {"block", 2}, {"page", 64}}}; },
     "sockets.3.faults[0].page"},
    {"unknown fault", [](json& j, const TempDir&) { j["sockets"]["3"]["faults"] = {{{"kind", "melt"}}}; },
     "sockets.3.faults[0].kind"},
    {"fault key of another kind",
     [](json& j, const TempDir&) { j["sockets"]["3"]["faults"] = {{{"kind", "erase_fail"}, {"block", 2}, {"page", 1}}}; },
     "sockets.3.faults[0].page"},
    {"bit flips without bits",
     [](json& j, const TempDir&) { j["sockets"]["3"]["faults"] = {{{"kind", "bit_flips"}, {"block", 2}, {"page", 1}}}; },
     "sockets.3.faults[0].bits"},
    {"stuck busy op", [](json& j, const TempDir&) { j["sockets"]["3"]["faults"] = {{{"kind", "stuck_busy"}, {"op", "nap"}}}; },
     "sockets.3.faults[0].op"},
    {"stop at 0", [](json& j, const TempDir&) { j["fpga"]["stop_at"] = 0; }, "fpga.stop_at"},
    {"fpga version", [](json& j, const TempDir&) { j["fpga"]["version"] = "0x1F116"; }, "fpga.version"},
    {"save onto a file",
     [](json& j, const TempDir& d) {
         WriteFile(d.File("plain"), "x");
         j["save"] = "plain";
     },
     "save"},
    {"read_to not a string", [](json& j, const TempDir&) { j["read_to"] = 1; }, "read_to"},
};

TEST(Nandprog, BadJobFilesExit2NamingTheKeyAndWriteNothing) {
    for (const BadJob& c : kBadJobs) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        json job = {{"operations", {"idcheck"}},
                    {"sockets", {{"2", json::object()}, {"3", json::object()}}},
                    {"save", "out"},
                    {"read_to", "back"}};
        c.edit(job, dir);
        const std::string path = WriteJob(dir, job);
        const auto before = dir.Listing();
        Outcome o = RunNandprog("run " + path + " --json", dir);
        EXPECT_EQ(o.code, 2) << o.out;
        EXPECT_NE(o.err.find(std::string(c.key) + ": "), std::string::npos) << o.err;
        ASSERT_TRUE(o.doc.is_object()) << o.out;
        EXPECT_EQ(o.doc["error"]["key"], c.key);
        EXPECT_EQ(o.doc["exit_code"], 2);
        EXPECT_EQ(dir.Listing(), before);
    }
}

TEST(Nandprog, TextThatIsNotJsonExit2) {
    TempDir dir;
    WriteFile(dir.File("job.json"), "{\"operations\": [\"erase\",");
    Outcome o = RunNandprog("run " + dir.File("job.json"), dir);
    EXPECT_EQ(o.code, 2);
    EXPECT_NE(o.err.find("not valid JSON"), std::string::npos) << o.err;
    o = RunNandprog("run " + dir.File("none.json"), dir);
    EXPECT_EQ(o.code, 2);
    EXPECT_NE(o.err.find("cannot read the job file"), std::string::npos) << o.err;
}

TEST(Nandprog, ModuleThatCannotLoadExit2) {
    TempDir dir;
    WriteFile(dir.File("bogus.lm"), "not a module");
    const std::string job = WriteJob(dir, {{"operations", {"idcheck"}}, {"sockets", {{"1", json::object()}}}, {"save", "out"}});
    Outcome o = RunNandprog("run " + job + " --json --module " + dir.File("bogus.lm"), dir);
    EXPECT_EQ(o.code, 2);
    ASSERT_TRUE(o.doc.is_object()) << o.out;
    EXPECT_NE(o.doc["error"]["text"].get<std::string>().find("bogus.lm"), std::string::npos) << o.doc.dump();
    EXPECT_FALSE(fs::exists(dir.File("out")));
}

}  // namespace
