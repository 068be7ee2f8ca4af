// What a job writes, and what it leaves alone when it cannot write or cannot run.
#include "support/NandprogProcess.h"

namespace {

using namespace nandprogtest;

const u64 kDumpBytes = u64(2048) * 64 * 2272;

json IdCheckJob() {
    return {{"operations", {"idcheck"}},
            {"settings", {{"Bad block handling type", 1}}},
            {"sockets", {{"2", json::object()}}},
            {"fpga", {{"version", 8}, {"revision", 0}}}};
}

std::vector<std::string> Names(const TempDir& dir, const std::string& sub) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir.File(sub))) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// A save that fails part-way (here the file size limit) leaves the old dumps whole and
// no temporary file behind.
TEST(NandprogOutputs, FailedSaveLeavesTheOldDumpsWhole) {
    TempDir dir;
    json job = IdCheckJob();
    job["save"] = "saved";
    Outcome o = RunNandprog("run " + WriteJob(dir, job) + " --json", dir);
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    ASSERT_EQ(fs::file_size(dir.File("saved/socket-2.nand")), kDumpBytes);

    // 200000 blocks of 512 bytes: about 100 MB of the 298 MB dump.
    o = RunNandprog("run " + WriteJob(dir, job) + " --json", dir, "ulimit -f 200000; trap '' XFSZ; ");
    EXPECT_EQ(o.code, 2) << o.out;
    ASSERT_TRUE(o.doc.is_object()) << o.out;
    EXPECT_NE(o.doc["error"]["text"].get<std::string>().find("saved/socket-2.nand"), std::string::npos) << o.out;
    EXPECT_EQ(fs::file_size(dir.File("saved/socket-2.nand")), kDumpBytes);
    EXPECT_EQ(Names(dir, "saved"), (std::vector<std::string>{"socket-2.nand", "socket-2.otp"}));
}

// A job that could not run to its end (a host error) writes no dump: the old one stays.
TEST(NandprogOutputs, JobThatCouldNotRunWritesNoDump) {
    TempDir dir;
    fs::create_directory(dir.File("saved"));
    WriteFile(dir.File("saved/socket-2.nand"), "the old dump");
    json job = IdCheckJob();
    job["settings"]["Bad block handling type"] = 0xBEEF;  // no such scheme: host error 553
    job["sockets"]["3"] = json::object();
    job["save"] = "saved";
    Outcome o = RunNandprog("run " + WriteJob(dir, job) + " --json", dir);
    ASSERT_EQ(o.code, 2) << o.out << o.err;
    EXPECT_EQ(o.doc["error"]["code"], 553) << o.out;
    EXPECT_EQ(ReadFile(dir.File("saved/socket-2.nand")), "the old dump");
    EXPECT_EQ(Names(dir, "saved"), std::vector<std::string>{"socket-2.nand"});
    EXPECT_NE(o.doc["warnings"].dump().find("no dumps saved: the job could not run to its end"), std::string::npos)
        << o.out;
}

// An output folder that cannot be made is found before the first operation.
TEST(NandprogOutputs, OutputFolderThatCannotBeMadeStopsTheJobBeforeItRuns) {
    TempDir dir;
    for (const char* key : {"save", "read_to"}) {
        SCOPED_TRACE(key);
        json job = IdCheckJob();
        job["operations"] = {"read"};
        job["select"] = {{"1", {0}}};
        job[key] = "/proc/nandprog-no-such-folder";
        Outcome o = RunNandprog("run " + WriteJob(dir, job) + " --json", dir);
        EXPECT_EQ(o.code, 2) << o.out;
        if (!o.doc.is_object()) {
            ADD_FAILURE() << o.out;
            continue;
        }
        EXPECT_EQ(o.doc["operations"], json::array()) << o.out;
        EXPECT_NE(o.doc["error"].dump().find(std::string(key)), std::string::npos) << o.out;
        EXPECT_NE(o.doc["error"].dump().find("/proc/nandprog-no-such-folder"), std::string::npos) << o.out;
    }
}

}  // namespace
