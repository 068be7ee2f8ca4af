#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <map>

#include "FlashAlg64.h"
#include "LM_Phapi.h"
#include "nand/DevEntry.h"
#include "support/SimEnv.h"

using namespace DevEntry;

namespace {

// A field of a host record, read in the build's own byte order (big-endian on the controller).
u32 FieldAt(const void* rec, size_t offset, int width) {
    const u8* p = static_cast<const u8*>(rec) + offset;
    u8 v8;
    u16 v16;
    u32 v32;
    switch (width) {
        case 1: std::memcpy(&v8, p, 1); return v8;
        case 2: std::memcpy(&v16, p, 2); return v16;
        default: std::memcpy(&v32, p, 4); return v32;
    }
}

struct Field {
    size_t offset;
    int width;
    u32 value;
};

TEST(DevEntryRecords, DevParmsCarriesThePartsValuesAtTheirOffsets) {
    const Field fields[] = {
        {0, 4, 1},       {4, 4, 55},         {8, 2, 0x6400},  {10, 2, 0x2C},  {12, 2, 0xDA},  {14, 1, 8},
        {15, 1, 0},      {16, 4, 0x11C10A40}, {20, 4, 2078},   {24, 2, 0x3F},  {26, 2, 330},   {28, 2, 800},
        {30, 2, 300},    {32, 4, 0},         {36, 4, 10000},  {40, 4, 1000},  {44, 4, 3},     {48, 4, 0x8000},
        {52, 4, 1},      {56, 4, 1},         {60, 4, 0},      {64, 4, 0},     {68, 4, 0},     {72, 4, 0},
        {76, 4, 0},      {80, 4, 0},
    };
    for (const Field& f : fields) EXPECT_EQ(FieldAt(&_parms, f.offset, f.width), f.value) << "offset " << f.offset;
    EXPECT_EQ(2048u * 64 * 2272 + 30 * 2272, _parms.dev_size);
}

TEST(DevEntryRecords, MultiByteFieldsAreBigEndianOnTheController) {
    if constexpr (std::endian::native != std::endian::big) GTEST_SKIP() << "little-endian build";
    const u8* p = reinterpret_cast<const u8*>(&_parms);
    const u8 dev_size[] = {0x11, 0xC1, 0x0A, 0x40};
    EXPECT_EQ(std::memcmp(p + 16, dev_size, 4), 0);
    const u8 host_8[] = {0x64, 0x00};
    EXPECT_EQ(std::memcmp(p + 8, host_8, 2), 0);
}

TEST(DevEntryRecords, EveryBallHasItsPinAndFunctionTheUnusedOnes1Fh) {
    const std::map<int, DEVPINS::Pin> used = {
        {1, {12, 1}},     {2, {0xA5, 1}},  {4, {0x100A0, 4}}, {5, {0xA6, 4}},  {6, {0xF, 1}},   {8, {0xA7, 4}},
        {9, {0xA4, 1}},   {32, {0x20, 4}}, {36, {1, 10}},     {38, {0x21, 4}}, {40, {1, 10}},   {41, {0x25, 4}},
        {42, {0x27, 4}},  {43, {3, 11}},   {44, {0x22, 4}},   {45, {0x23, 4}}, {46, {0x24, 4}}, {47, {0x26, 4}},
        {48, {3, 11}},
    };
    for (int pos = 1; pos <= DEVPINS::NUM_BALLS; ++pos) {
        auto it = used.find(pos);
        DEVPINS::Pin want = it == used.end() ? DEVPINS::Pin{0x1F, 0} : it->second;
        EXPECT_EQ(_pins.pins[pos - 1].pin, want.pin) << "position " << pos;
        EXPECT_EQ(_pins.pins[pos - 1].func, want.func) << "position " << pos;
    }
}

TEST(DevEntryRecords, SectorGroupsAreTheBlocksThenTheOtpPagesThenAnEmptyEnd) {
    const DEVSECTORGROUPS want[] = {{0, 0x23800, 2048}, {0x11C00000, 0x8E0, 30}, {0, 0, 0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(IntKovSectorGroups[i].start, want[i].start) << i;
        EXPECT_EQ(IntKovSectorGroups[i].sector_size, want[i].sector_size) << i;
        EXPECT_EQ(IntKovSectorGroups[i].sector_count, want[i].sector_count) << i;
    }
    EXPECT_EQ(devparams.dev_size, 0x11C10A40u);
    for (u8 b : devparams.host) EXPECT_EQ(b, 0);
}

TEST(DevEntryRecords, GeometryAndPins) {
    const StdNandParamsPins& p = alg_paramsPins;
    const u32 got[] = {p.dev_blocks, p.img_blocks, p.pages_per_blk, p.blk_bad_max, p.main_words, p.spare_words,
                       p.ale_style,  p.read_timeout, p.reset_timeout, p.pinWE,     p.pinRE,      p.pinALE,
                       p.pinCLE,     p.pinCE,      p.pinSE,        p.first_sector, p.host_u8,  p.wait_states};
    const u32 want[] = {2048, 2048, 64, 40, 2048, 224, 3, 25, 1000, 0xA6, 0xA7, 0xA5, 0xA4, 8, 0xA9, 0, 0, 0};
    for (size_t i = 0; i < sizeof want / sizeof want[0]; ++i) EXPECT_EQ(got[i], want[i]) << "field " << i;
    EXPECT_EQ(p.bbm_name, nullptr);
}

TEST(DevEntryRecords, OtpSectorsAreOtpBlock0Pages2To31) {
    const NAND_OTP_Info& o = nandotp_info;
    EXPECT_EQ(o.num_otp_sectors, 30u);
    EXPECT_EQ(o.entry_cmd_len, 2);
    EXPECT_EQ(o.entry_cmds[0], 0x30);
    EXPECT_EQ(o.entry_cmds[1], 0x65);
    for (int i = 2; i < 14; ++i) EXPECT_EQ(o.entry_cmds[i], 0) << i;
    EXPECT_EQ(o.otp_flags, 0x02);
    EXPECT_EQ(o.read_confirm, 0x30);
    EXPECT_EQ(o.prog_confirm, 0x10);
    for (u8 b : o.host) EXPECT_EQ(b, 0);
    ASSERT_NE(o.sectors_p, nullptr);
    for (u32 i = 0; i < 30; ++i) {
        const NAND_OTP_Sector& s = o.sectors_p[i];
        EXPECT_EQ(s.sector, 2048 + i);
        EXPECT_EQ(s.block, 0u);
        EXPECT_EQ(s.page, 2 + i);
        EXPECT_EQ(s.column, 0u);
    }
    const NAND_OTP_Sector& end = o.sectors_p[30];
    EXPECT_EQ(end.sector | end.block | end.page | end.column, 0u);
}

class DevEntryAlgo : public ::testing::Test {
protected:
    testsupport::SimEnv env;
};

TEST_F(DevEntryAlgo, AlgoCreateAnswersTheRecordsThroughTheAccessors) {
    QXAlgorithm* q = AlgoCreate();
    ASSERT_NE(q, nullptr);
    auto* flash = static_cast<FlashAlg*>(q);
    auto* full = dynamic_cast<FlashAlg64*>(flash);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(q->GetDevParms(), &_parms);
    EXPECT_EQ(q->GetDevPins(), &_pins);
    EXPECT_EQ(q->AlgoTypeGet(), AlgorithmTypes::ALGO_TYPE_STDNAND);
    EXPECT_EQ(q->APITypeGet(), PROG_API_TYPE_FLASHPROGAPI);
    EXPECT_EQ(flash->GetNumSectors(), 2078u);
    EXPECT_EQ(flash->GetDevSectors(), nullptr);
    EXPECT_EQ(full->GetDevSectorGroups(), IntKovSectorGroups);
    EXPECT_EQ(full->GetDevParms64(), &devparams);
    QXAlgorithm::AlgorithmDestruct(q);
}

TEST_F(DevEntryAlgo, TheObjectIsThePoolsBlockAndAlgorithmDestructReleasesIt) {
    QXAlgorithm* q = AlgoCreate();
    ASSERT_NE(q, nullptr);
    ASSERT_EQ(LM_Phapi::AlignedBufCount(), 1);
    std::uintptr_t block = LM_Phapi::AlignedBufBoundary(0);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(dynamic_cast<void*>(static_cast<FlashAlg*>(q))), block);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(q) - block, sizeof(AlgImagePaging));
    sim::DebugConsole::Get().Clear();
    QXAlgorithm::AlgorithmDestruct(q);
    EXPECT_EQ(LM_Phapi::AlignedBufCount(), 0);
    EXPECT_EQ(sim::DebugConsole::Get().Text(), "QXAlg Destruct: manual delete from LM_Phapi buffer\nStdNand dtor\n");
}

TEST_F(DevEntryAlgo, WithoutAPoolBlockNothingIsConstructedAndTheAnswerIsNull) {
    while (LM_Phapi::AlignedBufCount() < LM_Phapi::POOL_MAX_BLOCKS) LM_Phapi::AlignedBufGet(4);
    sim::DebugConsole::Get().Clear();
    EXPECT_EQ(AlgoCreate(), nullptr);
    EXPECT_FALSE(sim::DebugConsole::Get().Contains("QXAlgorithm Constructed"));
    EXPECT_EQ(LM_Phapi::AlignedBufCount(), int{LM_Phapi::POOL_MAX_BLOCKS});
}

}  // namespace
