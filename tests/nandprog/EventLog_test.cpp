// The report's bad blocks come from the module's "SktN bad blocks= " lines, which are cut
// into pieces of at most 85 characters, each ending at a comma.
#include <gtest/gtest.h>

#include "sim/host/JobRunner.h"

namespace {

using Lists = std::vector<std::pair<int, std::vector<u32>>>;

struct Case {
    const char* what;
    std::vector<std::string> log;
    Lists want;
};

TEST(BadBlocksFromEventLog, ReadsEachSocketsList) {
    const Case cases[] = {
        {"none found", {"Skt4 bad blocks= < 0>", "Skt3 bad blocks= < 0>\n"}, {{4, {}}, {3, {}}}},
        {"a list", {"Skt1 bad blocks= < 2> 7, 1000,\n"}, {{1, {7, 1000}}}},
        {"more found than listed", {"Skt2 bad blocks= <45> found(only 40 listed) 3, 9,"}, {{2, {3, 9}}}},
        {"a disabled socket", {"Skt2 bad blocks= <disabled> "}, {{2, {}}}},
        {"cut into pieces",
         {"Skt3 bad blocks= <20> 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112,",
          " 113, 114, 115, 116, 117, 118, 119,", "Skt2 bad blocks= < 0>"},
         {{3, {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119}},
          {2, {}}}},
        {"a later line is not a piece", {"Skt1 bad blocks= < 1> 5,", "Erase done", " 6,"}, {{1, {5}}}},
        {"a later summary replaces the first", {"Skt1 bad blocks= < 1> 5,", "Skt1 bad blocks= < 2> 5, 77,"}, {{1, {5, 77}}}},
        {"other lines", {"Bad blocking scheme = Skip Bad Blocks", "Skt5 bad blocks= 1,"}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(sim::BadBlocksFromEventLog(c.log), c.want) << c.what;
}

}  // namespace
