/*
 * Tests the block pool of LM_Phapi, which hands out aligned blocks in sequence and takes back the
 * newest first. The fixture registers a host, so refusals arrive as exceptions; the last test has
 * none and sees printed errors and null results instead.
 */
#include <gtest/gtest.h>

#include "support/SimEnv.h"

using testsupport::ExpectHostError;
using testsupport::SimEnv;

namespace {

class PoolTest : public ::testing::Test {
protected:
    void SetUp() override { env.Register(); }
    SimEnv env;
    const std::uintptr_t A = LM_Phapi::POOL_ALIGN;
};

TEST_F(PoolTest, SmallSizesRoundUpToTheAlignment) {
    // Five bytes take up 8 with an alignment of 4 or 8. A request for 0 bytes still takes one full
    // unit, so no two blocks share an address.
    auto* a = static_cast<u8*>(LM_Phapi::AlignedBufGet(5));
    auto* b = static_cast<u8*>(LM_Phapi::AlignedBufGet(1));
    auto* c = static_cast<u8*>(LM_Phapi::AlignedBufGet(0));
    auto* d = static_cast<u8*>(LM_Phapi::AlignedBufGet(4));
    EXPECT_EQ(static_cast<std::uintptr_t>(b - a), sizeof(void*) > 4 ? 8u : 8u);
    EXPECT_EQ(static_cast<std::uintptr_t>(c - b), A);
    EXPECT_EQ(static_cast<std::uintptr_t>(d - c), A);
    EXPECT_EQ(LM_Phapi::AlignedBufCount(), 4);
}

TEST_F(PoolTest, FourteenBlocksAreGrantedTheFifteenthIsRefused) {
    for (int i = 0; i < 14; ++i) ASSERT_NE(LM_Phapi::AlignedBufGet(16), nullptr);
    auto e = ExpectHostError([] { LM_Phapi::AlignedBufGet(16); });
    EXPECT_EQ(e.code, 31u);
    EXPECT_EQ(e.text, "too many elements allocated");
    EXPECT_EQ(LM_Phapi::AlignedBufCount(), 14);
    // Boundary k is the start of block k and boundary k + 1 its end, so the last pass also checks
    // the end of block 14.
    for (int k = 0; k < 14; ++k) EXPECT_EQ(LM_Phapi::AlignedBufBoundary(k + 1) - LM_Phapi::AlignedBufBoundary(k), 16u);
}

TEST_F(PoolTest, ExactFitAtTheEndIsGrantedOneByteMoreIsNot) {
    // Rounds the pool start up to the alignment, as the first block may not begin at the raw
    // start. With an alignment of 8, a start ending in 4 would lose 4 bytes of room.
    std::uintptr_t start = (LM_Phapi::AlignedBufPoolStart() + A - 1) / A * A;
    u32 room = static_cast<u32>(LM_Phapi::AlignedBufPoolStart() + LM_Phapi::POOL_BYTES - start);
    // Tried first, while the pool is empty. The refusal must not use up anything, or the exact fit
    // below would fail.
    auto e = ExpectHostError([&] { LM_Phapi::AlignedBufGet(room + 1); });
    EXPECT_EQ(e.code, 31u);
    EXPECT_EQ(e.text, "unable to alloc " + std::to_string(room + 1) + " bytes");
    EXPECT_EQ(LM_Phapi::AlignedBufCount(), 0);
    EXPECT_NE(LM_Phapi::AlignedBufGet(room), nullptr);
}

TEST_F(PoolTest, FreeDropsTheNewestBlock) {
    void* a = LM_Phapi::AlignedBufGet(100);
    LM_Phapi::AlignedBufGet(100);
    LM_Phapi::AlignedBufFree(a);  // the argument is not consulted
    EXPECT_EQ(LM_Phapi::AlignedBufCount(), 1);
    EXPECT_TRUE(sim::DebugConsole::Get().Contains("is not the newest block"));
    // The new block takes the place of the dropped second one, so it lies one rounded block after
    // a: 104 bytes with an alignment of 8.
    EXPECT_EQ(static_cast<std::uintptr_t>(static_cast<u8*>(LM_Phapi::AlignedBufGet(4)) - static_cast<u8*>(a)), (100 + A - 1) / A * A);
}

TEST(PoolWithoutHost, ErrorsArePrintedAndNothingIsHandedOutPastTheLimit) {
    LM_Phapi::ResetForNewLoad();
    sim::DebugConsole::Get().Clear();
    for (int i = 0; i < 14; ++i) ASSERT_NE(LM_Phapi::AlignedBufGet(8), nullptr);
    EXPECT_EQ(LM_Phapi::AlignedBufGet(8), nullptr);
    EXPECT_TRUE(sim::DebugConsole::Get().Contains("line"));
    EXPECT_TRUE(sim::DebugConsole::Get().Contains("too many elements allocated"));
    EXPECT_EQ(LM_Phapi::AlignedBufCount(), 14);
    // Empties the pool again, so that the next request is refused for its size and not for the
    // number of blocks.
    LM_Phapi::ResetForNewLoad();
    EXPECT_EQ(LM_Phapi::AlignedBufGet(LM_Phapi::POOL_BYTES + 1), nullptr);
    EXPECT_EQ(LM_Phapi::AlignedBufCount(), 0);
}

}  // namespace
