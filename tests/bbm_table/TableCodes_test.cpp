// The Hamming codes of the table pages over one 512-byte sector.
#include <gtest/gtest.h>

#include <vector>

#include "bbm/codes/Hamming.h"

namespace {

struct CodeCase {
    const char* name;
    void (*code)(const u8*, u8*);
    std::vector<std::pair<u32, u8>> bytes;  // sector bytes other than FFh
    std::vector<u8> want;
};

class TableCode : public ::testing::TestWithParam<CodeCase> {};

TEST_P(TableCode, OfTheSector) {
    const CodeCase& c = GetParam();
    std::vector<u8> sector(512, 0xFF);
    for (auto [i, v] : c.bytes) sector[i] = v;
    std::vector<u8> out(c.want.size() + 1, 0x5A);
    c.code(sector.data(), out.data());
    EXPECT_EQ(std::vector<u8>(out.begin(), out.end() - 1), c.want);
    EXPECT_EQ(out.back(), 0x5A);  // nothing written past the code
}

INSTANTIATE_TEST_SUITE_P(
    Codes, TableCode,
    ::testing::Values(CodeCase{"EccV1Erased", codes::ComputeECC_V1, {}, {0xFF, 0xFF, 0xFF, 0xFF}},
                      CodeCase{"EccV1Block5Bad", codes::ComputeECC_V1, {{1, 0xF3}}, {0xFF, 0xFE, 0xFF, 0xFE}},
                      CodeCase{"EccV1Byte0FE", codes::ComputeECC_V1, {{0, 0xFE}}, {0xFF, 0xFF, 0xF0, 0x00}},
                      CodeCase{"EccV1LastByte", codes::ComputeECC_V1, {{511, 0xFE}}, {0xF0, 0x07, 0xFF, 0xF8}},
                      CodeCase{"XilErased", codes::Compute512_Xil, {}, {0xFF, 0xFF, 0xFF}},
                      CodeCase{"XilBlock1Bad", codes::Compute512_Xil, {{0, 0xF3}}, {0xFE, 0xEF, 0xFF}},
                      CodeCase{"XilOddByte0FE", codes::Compute512_Xil, {{0, 0xFE}}, {0xFF, 0x0F, 0x00}},
                      CodeCase{"XilOddLastByte", codes::Compute512_Xil, {{511, 0x7F}}, {0x00, 0xF0, 0xFF}},
                      CodeCase{"Mpc8313Erased", codes::Compute512_MPC8313, {}, {0xFF, 0xFF, 0xFF}},
                      CodeCase{"Mpc8313Block1Bad", codes::Compute512_MPC8313, {{0, 0xF3}}, {0xFF, 0xFF, 0xF3}},
                      CodeCase{"Mpc8313Byte0FE", codes::Compute512_MPC8313, {{0, 0xFE}}, {0xAA, 0xAA, 0xAA}},
                      CodeCase{"Mpc8313LastByte", codes::Compute512_MPC8313, {{511, 0xFE}}, {0x55, 0x55, 0xA9}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
