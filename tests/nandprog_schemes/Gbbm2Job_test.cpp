// "Samsung GBBM2" (0x21) through the front end: this part's 2048-word pages have no control
// page, so a program job stops at the first one.
#include "support/NandprogProcess.h"

namespace {

using namespace nandprogtest;
using G = sim::JobGeometry;

TEST(NandprogGbbm2Job, AProgramJobOnThisPartStopsAtTheFirstControlPage) {
    TempDir dir;
    json job = SmallJob(SparseDataImage(dir, G::BLOCKS, {0, 1}), 2);
    job["operations"] = {"erase", "program"};
    job["settings"] = {{"Bad block handling type", 0x21},     {"Unlocked area: Start block", 1000},
                       {"RBA area: Start block", 2000},       {"RBA area: Number of blocks", 48},
                       {"UBA area: Start block", 0},          {"OS: Start block", 0},
                       {"OS: Number of blocks", 0}};
    job["select"] = {{"0", {"0-1"}}, {"1", {"0-1"}}};
    Outcome o = RunNandprog("run " + WriteJob(dir, job) + " --json", dir);
    EXPECT_EQ(o.code, 2) << o.out << o.err;
    ASSERT_TRUE(o.doc.is_object()) << o.out;
    EXPECT_EQ(o.doc["error"]["code"], 552);
    EXPECT_EQ(o.doc["error"]["text"], "Under development.");
    EXPECT_EQ(EventLogLinesWith(o.doc, "m_usRBAStartNo="), std::vector<std::string>{"m_usRBAStartNo=2000, m_usRBABlkAmount=48"});

    Outcome table = RunNandprog("run " + WriteJob(dir, job), dir);
    EXPECT_EQ(table.code, 2);
    EXPECT_NE(table.out.find("host error 552"), std::string::npos) << table.out;
    EXPECT_NE(table.out.find("Under development."), std::string::npos) << table.out;
}

}  // namespace
