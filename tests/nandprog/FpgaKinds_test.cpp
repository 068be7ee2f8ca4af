// The same small jobs through the front end on every FPGA kind: the standard FPGA (8), the
// accelerated ones (F110h, F116h) and the streaming one (F117h). OTP pages, on-die ECC with
// "Verify After Programming", a host stop at a per-socket page, blocks outside every
// partition, and a job whose Initialize fails.
#include <fstream>

#include "support/NandprogProcess.h"

namespace {

using namespace nandprogtest;
using G = sim::JobGeometry;

struct Kind {
    const char* name;
    u32 version;
    u32 revision;
};
const Kind kKinds[] = {{"8", 0x0008, 0}, {"F110h", 0xF110, 6}, {"F116h", 0xF116, 4}, {"F117h", 0xF117, 4}};

json OnFpga(json job, const Kind& k) {
    job["fpga"] = {{"version", k.version}, {"revision", k.revision}};
    return job;
}

int ResultOf(const json& doc, const std::string& op) {
    for (const json& o : doc["operations"])
        if (o["op"] == op) return o["result"];
    return -1;
}

TEST(NandprogFpgaKinds, OtpPagesEqualTheImageOnEveryPath) {
    TempDir dir;
    const OtpImage img(dir);
    // The OTP dump holds the 30 OTP pages from sector 2048 on, each 2048 data bytes and 224
    // spare bytes (left erased).
    const std::string spare(224, '\xFF');
    const std::string expected = img.pages.substr(0, 2048) + spare + img.pages.substr(2048) + spare;
    std::string first;
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        const std::string back = std::string("back-") + k.name, saved = std::string("saved-") + k.name;
        json job = OnFpga(SmallJob(img.path, 1), k);
        job["operations"] = {"program", "verify", "read"};  // fresh devices are erased
        job["select"]["1"] = {0, "2048-2049"};
        job["sockets"] = {{"4", json::object()}};
        job["read_to"] = back;
        job["save"] = saved;
        Outcome o = RunNandprog("run " + WriteJob(dir, job) + " --json", dir);
        ASSERT_EQ(o.code, 0) << o.out << o.err;
        const std::string read = dir.File(back + "/socket-4.bin");
        ASSERT_EQ(fs::file_size(read), img.otp + img.pages.size());
        EXPECT_TRUE(FileBytes(read, 0, img.block0.size()) == img.block0);
        EXPECT_TRUE(FileBytes(read, img.otp, img.pages.size()) == img.pages);
        const std::string dump = ReadFile(dir.File(saved + "/socket-4.otp"));
        ASSERT_EQ(dump.size(), 30u * 2272u);
        EXPECT_TRUE(dump.substr(0, 2 * 2272) == expected);
        EXPECT_TRUE(dump.substr(2 * 2272) == std::string(28 * 2272, '\xFF'));
        if (first.empty())
            first = dump;
        else
            EXPECT_TRUE(dump == first) << "the OTP dump differs from the standard FPGA's";
        fs::remove_all(dir.File(saved));
        fs::remove_all(dir.File(back));
    }
}

TEST(NandprogFpgaKinds, HardwareEccWithVerifyAfterProgrammingPassesAndReadsBackTheImage) {
    TempDir dir;
    const std::string image = NoiseImage(dir, 1);
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        json job = OnFpga(SmallJob(image, 1), k);
        job["operations"] = {"program", "verify", "read"};
        job["settings"]["Hardware ECC"] = 1;
        job["settings"]["Verify After Programming"] = 1;
        job["sockets"] = {{"2", json::object()}, {"3", json::object()}};
        job["read_to"] = std::string("back-") + k.name;
        Outcome o = RunNandprog("run " + WriteJob(dir, job) + " --json", dir);
        ASSERT_EQ(o.code, 0) << o.out << o.err;
        for (int s : {2, 3}) {
            EXPECT_TRUE((*SocketOf(o.doc, s))["failures"].empty()) << s;
            EXPECT_EQ(ReadFile(dir.File(std::string("back-") + k.name + "/socket-" + std::to_string(s) + ".bin")),
                      ReadFile(image))
                << s;
        }
    }
}

// "None, ignore bad blocks" (0x111): socket 1's bad block 1 gets no data, so the pages of
// block 1 go to the other sockets alone. Socket 2 fails page 5 there and the host stops.
// Sockets 3 and 4 would fail the next page of the block and the next block: a page written
// after the stop shows as their failure.
TEST(NandprogFpgaKinds, AHostStopAtAPerSocketPageEndsTheProgramAndWritesNoLaterPage) {
    TempDir dir;
    const std::string image = DataImage(dir, 3);
    for (const Kind& k : {kKinds[0], kKinds[1], kKinds[2]}) {
        SCOPED_TRACE(k.name);
        json job = OnFpga(SmallJob(image, 3), k);
        job["settings"]["Bad block handling type"] = 0x111;
        job["sockets"]["1"]["bad_blocks"] = {1};
        job["sockets"]["2"]["faults"] = {{{"kind", "program_fail"}, {"block", 1}, {"page", 5}}};
        job["sockets"]["3"]["faults"] = {{{"kind", "program_fail"}, {"block", 1}, {"page", 6}}};
        job["sockets"]["4"]["faults"] = {{{"kind", "program_fail"}, {"block", 2}, {"page", 0}}};
        job["fpga"]["stop_at"] = 1;
        Outcome o = RunNandprog("run " + WriteJob(dir, job) + " --json", dir);
        ASSERT_EQ(o.code, 1) << o.out << o.err;
        EXPECT_EQ(ResultOf(o.doc, "program"), 6);
        EXPECT_FALSE(o.doc["modelled_seconds"].contains("verify"));
        const json& s2 = *SocketOf(o.doc, 2);
        ASSERT_EQ(s2["failures"].size(), 1u) << s2.dump();
        EXPECT_EQ(s2["failures"][0]["op"], "program");
        EXPECT_EQ(s2["failures"][0]["address"], (1u << 12) | 5u);
        for (int s : {1, 3, 4}) EXPECT_TRUE((*SocketOf(o.doc, s))["failures"].empty()) << SocketOf(o.doc, s)->dump();
    }
}

// Blocks 4-7 lie outside both partitions and stay selected: they get no data on any path,
// so the streaming job ends as the engine job does and leaves the same device.
struct OutsideCase {
    const char* name;
    u32 scheme;
    json settings;
};

json SmpSettings() {
    // In pages: partition 1 = blocks 0-3 with 2 of data, partition 2 = blocks 8-2047 with 4.
    return {{"SMP Partition Number", 2},
            {"SMP Partition 1 Start", 0}, {"SMP Partition 1 End", 4 * 64 - 1}, {"SMP Partition 1 Length", 2 * 64},
            {"SMP Partition 2 Start", 8 * 64}, {"SMP Partition 2 End", 2048 * 64 - 1}, {"SMP Partition 2 Length", 4 * 64}};
}

json QmpSettings() {
    // In blocks: partition 0 = blocks 0-3 with 2 of data, partition 1 = blocks 8-2047 with 4.
    return {{"QMP Max Partitions", 2},
            {"QMP Data Offset", 0},
            {"QMP Partition 0 Start", 0}, {"QMP Partition 0 End", 3}, {"QMP Partition 0 Length", 2},
            {"QMP Partition 1 Start", 8}, {"QMP Partition 1 End", 2047}, {"QMP Partition 1 Length", 4}};
}

TEST(NandprogFpgaKinds, BlocksOutsideEveryPartitionStreamAsTheyProgramElsewhere) {
    const OutsideCase cases[] = {{"SkipWithPartitionStyle", 0x95, SmpSettings()}, {"R520", 0xb6, QmpSettings()}};
    for (const OutsideCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string image = SparseDataImage(dir, 12, {0, 1, 8, 9, 10, 11});
        std::string first;
        int firstCode = -1;
        for (const Kind& k : {kKinds[2], kKinds[3]}) {
            SCOPED_TRACE(k.name);
            json job = OnFpga(SmallJob(image, 12), k);
            job["operations"] = {"program", "verify"};
            job["settings"] = c.settings;
            job["settings"]["Bad block handling type"] = c.scheme;
            job["sockets"] = {{"2", {{"bad_blocks", {1, 9}}}}};
            job["save"] = std::string("saved-") + k.name;
            Outcome o = RunNandprog("run " + WriteJob(dir, job) + " --json", dir);
            EXPECT_EQ(o.code, 0) << o.out << o.err;
            EXPECT_FALSE(o.doc.contains("error")) << o.doc["error"].dump();
            const std::string saved = dir.File(std::string("saved-") + k.name + "/socket-2");
            const std::string erased(G::PAGE_BYTES, '\xFF');
            EXPECT_NE(DumpPage(saved + ".nand", 0, 0), erased);  // the partitions' data are there
            for (u32 b = 4; b < 8; ++b) EXPECT_EQ(DumpPage(saved + ".nand", b, 0), erased) << b;
            if (firstCode < 0) {
                firstCode = o.code;
                first = saved;
                continue;
            }
            EXPECT_EQ(o.code, firstCode);
            EXPECT_TRUE(SameFile(saved + ".nand", first + ".nand")) << "the dumps differ";
            EXPECT_TRUE(SameFile(saved + ".otp", first + ".otp")) << "the OTP dumps differ";
        }
    }
}

TEST(NandprogFpgaKinds, AFailedInitializeEndsTheJobWithItsErrorAndPowerDownDoesNotCrash) {
    TempDir dir;
    const std::string image = DataImage(dir, 1);
    json job = SmallJob(image, 1);
    job["settings"]["Error bits allowed in one page"] = 15;
    Outcome o = RunNandprog("run " + WriteJob(dir, job) + " --json", dir);
    ASSERT_EQ(o.code, 2) << o.out << o.err;
    ASSERT_TRUE(o.doc.is_object()) << o.out << o.err;
    EXPECT_EQ(o.doc["error"]["code"], 553);
    EXPECT_EQ(o.doc["error"]["text"], "Error bits allowed per page exceeds maximum of 14");
    EXPECT_TRUE(o.doc["modelled_seconds"].contains("powerdown"));
    for (const json& s : o.doc["sockets"]) EXPECT_TRUE(s["failures"].empty()) << s.dump();
    EXPECT_EQ(o.err.find("runtime error"), std::string::npos) << o.err;
}

}  // namespace
