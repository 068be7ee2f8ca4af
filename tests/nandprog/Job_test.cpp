// Whole jobs through the front end on small selections: exit codes, the JSON report and
// the table, faults per socket, dumps carried to a second job, read-back files.
#include "support/NandprogProcess.h"

namespace {

using namespace nandprogtest;

// The socket's row of the report's table.
std::string TableRow(const std::string& out, int socket) {
    std::istringstream table(out);
    std::string line, row;
    while (std::getline(table, line))
        if (line.rfind(std::to_string(socket) + " ", 0) == 0) row = line;
    return row;
}

TEST(NandprogJob, ProgramFailureOnSocket3NamesSocketAndAddress) {
    TempDir dir;
    json job = SmallJob(DataImage(dir, 4), 4);
    job["sockets"]["3"]["faults"] = {{{"kind", "program_fail"}, {"block", 2}, {"page", 5}}};
    const std::string path = WriteJob(dir, job);

    Outcome o = RunNandprog("run " + path + " --json", dir);
    ASSERT_EQ(o.code, 1) << o.out << o.err;
    ASSERT_EQ(o.doc["sockets"].size(), 4u);
    const json& s3 = *SocketOf(o.doc, 3);
    EXPECT_FALSE(s3["passed"]);
    ASSERT_FALSE(s3["failures"].empty());
    EXPECT_EQ(s3["failures"][0]["op"], "program");
    EXPECT_EQ(s3["failures"][0]["address"], (2u << 12) | 5u);
    EXPECT_EQ(s3["results"]["program"], "FAIL");
    EXPECT_EQ(s3["results"]["verify"], "out");
    for (int s : {1, 2, 4}) {
        EXPECT_TRUE((*SocketOf(o.doc, s))["passed"]) << s;
        EXPECT_TRUE((*SocketOf(o.doc, s))["failures"].empty()) << s;
    }
    for (const char* op : {"initialize", "powerup", "erase", "blankcheck", "program", "verify", "powerdown"})
        EXPECT_TRUE(o.doc["modelled_seconds"].contains(op)) << op;
    EXPECT_GT(o.doc["modelled_seconds"]["program"].get<double>(), 0.0);
    EXPECT_FALSE(o.doc["event_log"].empty());

    Outcome t = RunNandprog("run " + path, dir);
    EXPECT_EQ(t.code, 1);
    const std::string row3 = TableRow(t.out, 3);
    EXPECT_NE(row3.find("FAIL"), std::string::npos) << t.out;
    EXPECT_NE(row3.find("program at 0x00002005"), std::string::npos) << t.out;
    EXPECT_NE(t.out.find("socket 3 failed: program at 0x00002005"), std::string::npos) << t.out;
}

struct FaultCase {
    const char* what;
    json fault;
    const char* during;  // the host operation in which socket 4 fails
};

TEST(NandprogJob, InjectedFaultFailsOnlyItsSocket) {
    const FaultCase cases[] = {
        {"erase fail", {{"kind", "erase_fail"}, {"block", 1}}, "erase"},
        {"whole block fails programs", {{"kind", "program_fail"}, {"block", 1}}, "program"},
        {"grows bad at its first erase", {{"kind", "grows_bad"}, {"block", 0}}, "erase"},
        {"wrong identity", {{"kind", "wrong_id"}}, "powerup"},
        {"empty socket", {{"kind", "empty"}}, "powerup"},
        {"stuck busy on program", {{"kind", "stuck_busy"}, {"op", "program"}}, "program"},
        {"stuck busy on erase", {{"kind", "stuck_busy"}, {"op", "erase"}}, "erase"},
        {"stuck busy on read: the power-up scan", {{"kind", "stuck_busy"}, {"op", "read"}}, "powerup"},
        {"bit flips on an erased page", {{"kind", "bit_flips"}, {"block", 0}, {"page", 3}, {"bits", 20}}, "blankcheck"},
    };
    TempDir dir;
    const std::string image = DataImage(dir, 2);
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.what);
        json job = SmallJob(image, 2);
        job["sockets"]["4"]["faults"] = {c.fault};
        Outcome o = RunNandprog("run " + WriteJob(dir, job) + " --json", dir);
        ASSERT_EQ(o.code, 1) << o.out << o.err;
        const json& s4 = *SocketOf(o.doc, 4);
        EXPECT_FALSE(s4["passed"]);
        ASSERT_FALSE(s4["failures"].empty()) << s4.dump();
        EXPECT_EQ(s4["failures"][0]["during"], c.during) << s4.dump();
        for (int s : {1, 2, 3}) EXPECT_TRUE((*SocketOf(o.doc, s))["passed"]) << s;
    }
}

TEST(NandprogJob, StopAtTheFirstFailureEndsTheOperation) {
    TempDir dir;
    json job = SmallJob(DataImage(dir, 2), 2);
    job["sockets"]["2"]["faults"] = {{{"kind", "program_fail"}, {"block", 0}, {"page", 0}}};
    job["sockets"]["3"]["faults"] = {{{"kind", "program_fail"}, {"block", 0}, {"page", 0}}};
    job["fpga"]["stop_at"] = 1;
    Outcome o = RunNandprog("run " + WriteJob(dir, job) + " --json", dir);
    ASSERT_EQ(o.code, 1) << o.out << o.err;
    int program_result = -1;
    for (const json& op : o.doc["operations"])
        if (op["op"] == "program") program_result = op["result"];
    EXPECT_EQ(program_result, 6);
    // Verify does not run after the host stopped the job's program.
    EXPECT_FALSE(o.doc["modelled_seconds"].contains("verify"));
    // So no socket passes: the two without a fault did not verify.
    for (int s : {1, 4}) {
        const json& sock = *SocketOf(o.doc, s);
        EXPECT_FALSE(sock["passed"]) << s;
        EXPECT_EQ(sock["results"].value("verify", ""), "not run") << s;
    }

    Outcome t = RunNandprog("run " + WriteJob(dir, job), dir);
    EXPECT_EQ(t.code, 1);
    const std::string row1 = TableRow(t.out, 1);
    EXPECT_NE(row1.find("not run"), std::string::npos) << t.out;
    EXPECT_NE(t.out.find("FAIL: 0 of 4 sockets passed"), std::string::npos) << t.out;
    EXPECT_NE(t.out.find("socket 1 not passed: verify not run"), std::string::npos) << t.out;
}

// "Skip with Partition style" keeps image block 0, 64 pages of 2272 bytes, in the work space.
TEST(NandprogJob, WorkSpaceIsWhatTheJobGivesTheModule) {
    struct Case {
        const char* what;
        json work_space;  // null: the default
        int code;
    } cases[] = {
        {"a byte short of block 0", 145407, 2},
        {"block 0 exactly", 145408, 0},
        {"the default", nullptr, 0},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json job = {{"operations", {"idcheck"}},
                    {"settings",
                     {{"Bad block handling type", "0x78"},
                      {"SMP Partition Number", 1},
                      {"SMP Partition 1 Start", 0},
                      {"SMP Partition 1 End", 6399},
                      {"SMP Partition 1 Length", 5000}}},
                    {"sockets", {{"2", json::object()}}},
                    {"fpga", {{"version", 8}, {"revision", 0}}}};
        if (!c.work_space.is_null()) job["work_space"] = c.work_space;
        Outcome o = RunNandprog("run " + WriteJob(dir, job) + " --json", dir);
        EXPECT_EQ(o.code, c.code) << o.out << o.err;
        if (c.code == 2) {
            EXPECT_EQ(o.doc["error"]["code"], 545) << o.out;
            EXPECT_EQ(o.doc["error"]["text"], "Work space too small for image block 0.") << o.out;
        }
    }
}

TEST(NandprogJob, SettingsTheModuleNeverReadIsWarnedOf) {
    TempDir dir;
    json job = {{"operations", {"idcheck"}},
                {"settings", {{"Bad block handling type", 1}, {"Error bits alowed in one page", 3}}},
                {"strings", {{"Serial nmber", "A1"}}},
                {"sockets", {{"2", json::object()}}},
                {"fpga", {{"version", 8}, {"revision", 0}}}};
    const std::string path = WriteJob(dir, job);
    Outcome o = RunNandprog("run " + path + " --json", dir);
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    EXPECT_EQ(o.doc["warnings"], json({"setting \"Error bits alowed in one page\" was never read by the module",
                                        "string \"Serial nmber\" was never read by the module"}));
    Outcome t = RunNandprog("run " + path, dir);
    EXPECT_EQ(t.code, 0);
    EXPECT_NE(t.out.find("warning: setting \"Error bits alowed in one page\" was never read by the module"),
              std::string::npos) << t.out;
}

TEST(NandprogJob, BadBlocksOfEachSocketAreReported) {
    TempDir dir;
    json job = SmallJob(DataImage(dir, 2), 2);
    job["sockets"]["1"]["bad_blocks"] = {5, 700};
    job["sockets"]["3"]["bad_blocks"] = {2047};
    Outcome o = RunNandprog("run " + WriteJob(dir, job) + " --json", dir);
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    EXPECT_EQ((*SocketOf(o.doc, 1))["bad_blocks"], json({5, 700}));
    EXPECT_EQ((*SocketOf(o.doc, 2))["bad_blocks"], json::array());
    EXPECT_EQ((*SocketOf(o.doc, 3))["bad_blocks"], json({2047}));
}

TEST(NandprogJob, DumpsCarryADeviceToTheNextJob) {
    TempDir dir;
    const std::string image = DataImage(dir, 3);
    json first = SmallJob(image, 3);
    first["sockets"] = {{"2", {{"bad_blocks", {1}}}}};
    first["save"] = "saved";
    Outcome o = RunNandprog("run " + WriteJob(dir, first, "first.json") + " --json", dir);
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    ASSERT_TRUE(fs::exists(dir.File("saved/socket-2.nand")));
    ASSERT_TRUE(fs::exists(dir.File("saved/socket-2.otp")));
    EXPECT_FALSE(fs::exists(dir.File("saved/socket-1.nand")));

    // The saved device verifies against its image, reads back to it, and keeps its bad block.
    json second = SmallJob(image, 3);
    second["operations"] = {"verify", "read"};
    second["sockets"] = {{"2", {{"dump", "saved/socket-2.nand"}}}};
    second["read_to"] = "back";
    o = RunNandprog("run " + WriteJob(dir, second, "second.json") + " --json", dir);
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    EXPECT_EQ((*SocketOf(o.doc, 2))["bad_blocks"], json({1}));
    EXPECT_EQ(ReadFile(dir.File("back/socket-2.bin")), ReadFile(image));

    // Another image does not verify on it.
    WriteFile(dir.File("other.bin"), std::string(3 * 64 * 2048, '\x11'));
    second["image"] = dir.File("other.bin");
    second["operations"] = {"verify"};
    o = RunNandprog("run " + WriteJob(dir, second, "third.json") + " --json", dir);
    ASSERT_EQ(o.code, 1) << o.out << o.err;
    EXPECT_EQ((*SocketOf(o.doc, 2))["failures"][0]["op"], "verify");
}

TEST(NandprogJob, OtpPagesProgramVerifyAndReadInTheirOwnWindows) {
    TempDir dir;
    const OtpImage img(dir);
    json job = SmallJob(img.path, 1);
    job["operations"] = {"erase", "program", "verify", "read"};
    job["select"]["1"] = {0, "2048-2049"};
    job["sockets"] = {{"1", json::object()}, {"4", json::object()}};
    job["read_to"] = "back";
    Outcome o = RunNandprog("run " + WriteJob(dir, job) + " --json", dir);
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    for (int s : {1, 4}) {
        const std::string back = ReadFile(dir.File("back/socket-" + std::to_string(s) + ".bin"));
        ASSERT_EQ(back.size(), img.otp + img.pages.size()) << s;
        EXPECT_EQ(back.substr(0, img.block0.size()), img.block0) << s;
        EXPECT_EQ(back.substr(img.otp), img.pages) << s;
    }
}

TEST(NandprogJob, ReadOfAFreshDeviceWithoutImage) {
    TempDir dir;
    json job = {{"operations", {"read"}},
                {"settings", {{"Bad block handling type", 1}}},
                {"select", {{"1", {1}}}},
                {"sockets", {{"3", json::object()}}},
                {"fpga", {{"version", 8}, {"revision", 0}}},
                {"read_to", "back"}};
    Outcome o = RunNandprog("run " + WriteJob(dir, job) + " --json", dir);
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    // Raw layout: block 1 at its device address, erased.
    const std::string back = ReadFile(dir.File("back/socket-3.bin"));
    const size_t block = 64 * sim::JobGeometry::PAGE_BYTES;
    ASSERT_EQ(back.size(), 2 * block);
    EXPECT_EQ(back.substr(block), std::string(block, '\xFF'));
}

TEST(NandprogJob, ImageLongerThanTheSchemeProgramsIsWarnedOf) {
    TempDir dir;
    // Sparse: 2010 blocks, more than the 2008 that Skip Bad Blocks places.
    std::ofstream(dir.File("long.bin")).close();
    fs::resize_file(dir.File("long.bin"), u64(2010) * 64 * 2048);
    json job = SmallJob(dir.File("long.bin"), 1);
    job["operations"] = {"program"};
    job["sockets"] = {{"1", json::object()}};
    Outcome o = RunNandprog("run " + WriteJob(dir, job) + " --json", dir);
    ASSERT_TRUE(o.doc.is_object()) << o.out << o.err;
    ASSERT_EQ(o.doc["warnings"].size(), 1u) << o.doc.dump();
    const std::string w = o.doc["warnings"][0];
    EXPECT_NE(w.find("blocks 2008 to 2009 of the image are not programmed"), std::string::npos) << w;
    EXPECT_NE(o.err.find("warning: "), std::string::npos);
}

}  // namespace
