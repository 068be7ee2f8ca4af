// The two-bit table schemes that read their tables back, on other device sizes: a second
// job on the devices a first job programmed finds each socket's bad blocks and table blocks.
#include <gtest/gtest.h>

#include "TableTest.h"

using namespace tbt;
using parttest::BadArray;

namespace {

struct RoundTripCase {
    const char* name;
    u32 id;
    u32 blocks, pages, main_bytes, spare_bytes;
    std::vector<std::vector<u32>> bad;  // per DUT
};

class TableRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(TableRoundTrip, ASecondJobFindsTheSameBadBlocksAndTables) {
    const RoundTripCase& c = GetParam();
    const SchemeGeometry g = Sized(c.blocks, c.pages, c.main_bytes, c.spare_bytes);
    const u32 n = c.blocks;
    const std::vector<Part> parts = {{0, n / 2 - 1, n / 2 - 10}, {n - 8, n - 1, 4}};
    ExpectSecondJobFindsTheTables(g, c.id, [&parts](SchemeJob& job) { Configure(job, parts); }, BadArray(n, c.bad));
}

INSTANTIATE_TEST_SUITE_P(
    Geometries, TableRoundTrip,
    ::testing::Values(
        RoundTripCase{"Imx4096Blocks", kImx, 4096, 1, 2048, 64, {{4095}, {4094, 4095}, {2047, 2048}, {4088}}},
        RoundTripCase{"Imx1024Blocks", kImx, 1024, 1, 2048, 64, {{1023}, {1022, 1023}, {511, 512}, {1016}}},
        RoundTripCase{"Mecc4096Blocks", kMecc, 4096, 1, 2048, 64, {{4095}, {4094, 4095}, {2047, 2048}, {4088}}},
        RoundTripCase{"Mecc1024Blocks", kMecc, 1024, 1, 2048, 64, {{1023}, {1022, 1023}, {511, 512}, {1016}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
