/*
 * Checks the register and block-RAM tests that Initialize runs on accelerated FPGAs, by holding
 * single bits at 0 or 1 and expecting the failure code that belongs to the place. It also covers
 * what surrounds the tests: who may shorten them, what they leave in registers and RAMs, and what
 * happens without memory. SimEnv starts with the short block-RAM test, so the cases here ask for
 * the full one.
 */
#include "HwFixture.h"

using hwtest::D;
using hwtest::HwFixture;
using testsupport::ExpectHostError;

namespace {

// Bits of mask at addr are held at 1 if high is set and at 0 otherwise, whatever is written there.
struct Stuck {
    u32 addr;
    u32 mask;
    bool high;
};

u32 Block(int index) { return sim::SimLayout::RegAddr(index); }

struct SelfTestCase {
    u16 version;
    u8 revision;
    std::vector<Stuck> stuck;
    const char* text;  // null: the tests pass
};

// Initialize runs the register test and then the block-RAM test on accelerated FPGAs.
TEST(SelfTest, StuckBitsGiveTheFailureCode) {
    const u32 cmp = sim::SimLayout::COMPARE_DATA;
    // The code tells the place, not the pattern. If blocks 0 and 7 both fail, the code is 6 for
    // block 7 and not 2 for block 0. Codes from 50 up belong to the copy test. On the TS FPGA the
    // same stuck bit in word 0 of buffer 0 gives 3 instead of 50.
    const SelfTestCase cases[] = {
        {0xF116, 2, {{cmp, 0x0001, true}}, "FPGARegisterTest failed - code 1"},
        {0xF116, 2, {{Block(0), 0x8000, false}}, "FPGARegisterTest failed - code 2"},
        {0xF116, 2, {{Block(3), 0x0100, true}}, "FPGARegisterTest failed - code 5"},
        {0xF116, 2, {{Block(7), 0x0004, false}}, "FPGARegisterTest failed - code 6"},
        {0xF116, 2, {{Block(9), 0x0080, true}}, "FPGARegisterTest failed - code 7"},
        {0xF116, 2, {{Block(0), 0xFFFF, false}, {Block(7), 0xFFFF, false}}, "FPGARegisterTest failed - code 6"},
        {0xF116, 2, {{Block(9), 0x0100, true}}, nullptr},  // block 9 is compared in its low byte
        // Word 1 follows the pass number (step 1); word 0 is 0 there and fails only the copy.
        {0xF116, 2, {{D + fpga::ENG_BRAM0 + 4, 0x1, false}}, "Reset to solve: BRAM failed - code 1"},
        {0xF116, 2, {{D + fpga::ENG_BRAM0, 0x8, false}}, "Reset to solve: BRAM failed - code 50"},
        {0xF116, 2, {{D + fpga::ENG_ADDR_RAM, 0x8, false}}, "Reset to solve: BRAM failed - code 51"},
        {0xF116, 2, {{D + fpga::ENG_BRAM1 + 4, 0x1, false}}, nullptr},  // buffer 1 only from revision 4
        {0xF110, 4, {{D + fpga::ENG_BRAM1 + 4, 0x1, false}}, "Reset to solve: BRAM failed - code 2"},
        {0xF110, 4, {{D + fpga::ENG_BRAM1, 0x8, false}}, "Reset to solve: BRAM failed - code 52"},
        {0xF117, 2, {{D + fpga::ENG_BRAM0_TS + 0x47FC, 0x1, true}}, "Reset to solve: BRAM failed - code 2"},
        {0xF117, 2, {{D + fpga::ENG_BRAM0_TS, 0x8, false}}, "Reset to solve: BRAM failed - code 3"},
        {0xF117, 2, {{D + fpga::ENG_ADDR_RAM, 0x8, false}}, nullptr},  // TS: the address RAM is not copied
    };
    for (const SelfTestCase& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "passes");
        testsupport::SimEnv env;
        // This must come before Initialize, which runs the test.
        env.FullBramTest();
        env.Register();
        env.fpga.SetVersion(c.version, c.revision);
        for (const Stuck& s : c.stuck) env.fpga.InjectStuckBits(s.addr, s.mask, s.high);
        NANDHardwareAPI hw;
        if (c.text == nullptr) {
            EXPECT_EQ(hw.Initialize(&env.host, false), 0);
        } else {
            auto e = ExpectHostError([&] { hw.Initialize(&env.host, false); });
            EXPECT_EQ(e.code, 32u);
            EXPECT_EQ(e.text, c.text);
        }
        // The test buffer has to be freed on the failing path as well, where Initialize leaves by
        // an exception.
        EXPECT_EQ(env.host.LiveAllocations(), 0u);
        EXPECT_TRUE(env.host.MemoryFaults().empty());
        // hw is destroyed after this, and its destructor works on the hardware again, so the
        // faults must be gone by then.
        env.fpga.ClearStuckBits();
    }
}

class SelfTestFixture : public HwFixture {
protected:
    // The constructor runs before SetUp, so the full test is already selected when the api is
    // created.
    SelfTestFixture() { env.FullBramTest(); }
};

// A loaded module runs the full block-RAM test; only a test rig shortens it, and only
// while the rig lives.
TEST(SelfTest, OnlyATestRigShortensTheBlockRamTest) {
    EXPECT_FALSE(NANDHardwareAPI::s_short_bram_test);
    {
        testsupport::SimEnv env;
        EXPECT_TRUE(NANDHardwareAPI::s_short_bram_test);
        {
            // The inner rig must put back the value it found, not a fixed one: true again after
            // the inner scope, false only after the outer.
            testsupport::SimEnv inner;
            inner.FullBramTest();
            EXPECT_FALSE(NANDHardwareAPI::s_short_bram_test);
        }
        EXPECT_TRUE(NANDHardwareAPI::s_short_bram_test);
    }
    EXPECT_FALSE(NANDHardwareAPI::s_short_bram_test);
}

TEST_F(SelfTestFixture, RegisterTestRestoresTheRegistersItUses) {
    const u32 regs[] = {sim::SimLayout::COMPARE_DATA, Block(0), Block(1), Block(2), Block(3), Block(7), Block(9)};
    // Each register gets its own value, 0x1111 to 0x7777, so that values restored to the wrong
    // register are noticed. Block 9 keeps only its low byte, hence 0x77 at the end.
    for (u32 i = 0; i < 7; ++i) bus().Write16(regs[i], static_cast<u16>(0x1111 * (i + 1)));
    Init(0xF116, 2);
    for (u32 i = 0; i < 7; ++i)
        EXPECT_EQ(bus().Read16(regs[i]), static_cast<u16>(0x1111 * (i + 1)) & (i == 6 ? 0xFF : 0xFFFF)) << i;
}

// The words are dirtied before Init, so a zero can only come from the test itself. Revision 4 is
// needed because buffer 1 is not tested below it.
TEST_F(SelfTestFixture, BlockRamTestLeavesTheRamsZeroed) {
    bus().Write32(D + fpga::ENG_BRAM0 + 0x1FFC, 0xDEADBEEF);
    bus().Write32(D + fpga::ENG_ADDR_RAM + 0x3C, 0xDEADBEEF);
    bus().Write32(D + fpga::ENG_BRAM1 + 0x1FFC, 0xDEADBEEF);
    Init(0xF110, 4);
    EXPECT_EQ(bus().Read32(D + fpga::ENG_BRAM0 + 0x1FFC), 0u);
    EXPECT_EQ(bus().Read32(D + fpga::ENG_ADDR_RAM + 0x3C), 0u);
    EXPECT_EQ(bus().Read32(D + fpga::ENG_BRAM1 + 0x1FFC), 0u);
}

// The very first allocation fails. An accelerated version is set because a standard FPGA runs no
// block-RAM test.
TEST_F(SelfTestFixture, NoMemoryForTheBlockRamTestRaises545) {
    env.fpga.SetVersion(0xF116, 2);
    env.host.FailAllocationsFrom(1);
    auto e = ExpectHostError([&] { api->Initialize(&env.host, false); });
    EXPECT_EQ(e.code, 545u);
    EXPECT_EQ(e.text, "FPGATest_BRAM: no memory for the block-RAM test buffer");
}

}  // namespace
