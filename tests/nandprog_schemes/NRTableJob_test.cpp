// "Monahans BBM" (0x6c) through the front end: the job stops in Initialize, which refuses
// this part's 224-byte spare area.
#include "support/NandprogProcess.h"

namespace {

using namespace nandprogtest;

TEST(NandprogSchemes, MonahansRefusesThisPartsSpareArea) {
    TempDir dir;
    const json job = {{"image", DataImage(dir, 2)},
                      {"image_layout", "data"},
                      {"operations", {"erase", "program"}},
                      {"settings", {{"Bad block handling type", 0x6c}, {"MON: Number of Reserved blocks", 16}}},
                      {"sockets", {{"1", json::object()}, {"2", {{"bad_blocks", {5}}}}}},
                      {"select", {{"0", {"0-1"}}, {"1", {"0-1"}}}},
                      {"save", "saved"}};
    Outcome o = RunNandprog("run " + WriteJob(dir, job) + " --json", dir);
    EXPECT_EQ(o.code, 2) << o.out << o.err;
    ASSERT_TRUE(o.doc.is_object()) << o.out;
    EXPECT_EQ(o.doc["exit_code"], 2);
    EXPECT_EQ(o.doc["error"]["code"], 553);
    EXPECT_EQ(o.doc["error"]["text"], "Only Large page devices supportted by this BBM now");
}

}  // namespace
