/*
 * Checks how NANDHardwareAPI assigns the strobe, latch and CE pins and what it then does with
 * them, by presetting FPGA registers and reading them back. InitPins takes one of three paths,
 * chosen by the legacy flag given to Initialize and by the FPGA type: fixed legacy pins, routed
 * pins of a standard FPGA, or engine routing of an accelerated one. It also fills the latch bits
 * and flags kept in the api object. The later tests cover extended pins, CE, direct data pins and
 * the return to defaults.
 */
#include "HwFixture.h"

using hwtest::ALE;
using hwtest::CLE;
using hwtest::D;
using hwtest::HwFixture;
using hwtest::Pin;
using hwtest::RE;
using hwtest::WE;
using testsupport::ExpectHostError;

namespace {

class PinsTest : public HwFixture {};

// The registers start with values that the call must change, so an omitted write shows. NAND_CTRL
// goes from 0x3F to 0x0F because the CLE bit 0x10 and the ALE bit 0x20 are cleared and the rest is
// kept.
TEST_F(PinsTest, LegacyPinsDriveTheStrobesFromTheNandControlRegister) {
    Init(0x0008, 0, true);
    env.fpga.SetReg(fpga::REG_PIN_CTRL_A, 0xC0);
    env.fpga.SetReg(fpga::REG_PIN_CTRL_B, 0xFF);
    env.fpga.SetReg(fpga::REG_NAND_CTRL, 0x3F);
    api->InitPins(PIN_CE, WE, RE, ALE, CLE);
    EXPECT_EQ(Reg(fpga::REG_PIN_CTRL_A), 0x3Fu);
    EXPECT_EQ(Reg(fpga::REG_PIN_CTRL_B), 0xFCu);
    EXPECT_EQ(Reg(fpga::REG_FPGA_MODE), u32(fpga::MODE_LEGACY | fpga::MODE_LEGACY_PINS));
    EXPECT_EQ(Reg(fpga::REG_NAND_CTRL), 0x0Fu);  // CLE and ALE low, CE untouched
    EXPECT_EQ(api->m_cle_bit, 0x10u);
    EXPECT_EQ(api->m_ale_bit, 0x20u);
    EXPECT_EQ(api->m_pin_func_bits, 0xF0u);
    // The host gets a single call with function 16 for the four strobe pins; CE is not among them.
    ASSERT_EQ(env.host.PinConfigCalls().size(), 1u);
    EXPECT_EQ(env.host.PinConfigCalls()[0].first, 16);
    EXPECT_EQ(env.host.PinConfigCalls()[0].second, (std::vector<int>{WE, RE, ALE, CLE}));
}

// ALE and CLE are swapped here: in legacy mode each role accepts only its own pin, not just any
// pin of the legacy set.
TEST_F(PinsTest, LegacyAdapterNeedsItsOwnPins) {
    Init(0x0008, 0, true);
    auto e = ExpectHostError([&] { api->InitPins(PIN_CE, WE, RE, CLE, ALE); });
    EXPECT_EQ(e.code, 32u);
}

// Without routing, strobe pins 160-191 drive NAND-control bit (pin - 160).
TEST_F(PinsTest, RoutedPinsOfAStandardFpga) {
    Init(0x0008, 0, false);
    env.fpga.SetReg(fpga::REG_STROBE_CFG, 0x12345678);
    // ALE on pin 191 gives bit 31 and CLE on pin 160 gives bit 0, the two ends of the range. WE is
    // not on pin 186, so the strobe configuration has to stay untouched.
    api->InitPins(PIN_CE, Pin(10), Pin(9), Pin(191), Pin(160));
    EXPECT_EQ(api->m_ale_bit, 0x80000000u);
    EXPECT_EQ(api->m_cle_bit, 0x1u);
    EXPECT_EQ(api->m_pin_flags, 3u);
    EXPECT_EQ(api->m_pin_func_bits, 0u);
    EXPECT_EQ(Reg(fpga::REG_STROBE_CFG), 0x12345678u);
    EXPECT_EQ(Reg(fpga::REG_FPGA_MODE) & fpga::MODE_LEGACY_PINS, 0u);
    const std::pair<int, int> funcs[] = {{191, 1}, {160, 1}, {PIN_CE, 1}, {10, 4}, {9, 4}};
    for (auto [pin, func] : funcs) EXPECT_EQ(env.host.PinLevel(pin), func) << pin;
}

TEST_F(PinsTest, NonLegacyWeOnPin186ChangesOnlyBits0To9OfBlock21) {
    Init(0x0008, 0, false);
    // Three start values show that bits are both set and cleared: 0xA5A5A5A5 becomes 0xA5A5A400
    // after masking and 0xA5A5A500 with bit 8 set.
    for (u32 before : {0xFFFFFFFFu, 0x0u, 0xA5A5A5A5u}) {
        env.fpga.SetReg(fpga::REG_STROBE_CFG, before);
        api->InitPins(PIN_CE, Pin(186), Pin(5), Pin(165), Pin(164));
        EXPECT_EQ(Reg(fpga::REG_STROBE_CFG), (before & ~0x3FFu) | 0x100) << std::hex << before;
        // Pin 186 contributes bit 186 - 160 = 26.
        EXPECT_EQ(api->m_pin_func_bits, 0x4000000u);
    }
}

// Each case has one bad pin, so the text must name exactly that one. 192 lies one past the last
// routable latch pin.
TEST_F(PinsTest, UnsupportedPinsRaise33) {
    Init(0x0008, 0, false);
    struct Case {
        int we, re, ale, cle;
        const char* text;
    } cases[] = {
        {6, 7, 165, 164, "unsupported setting for OE pin"},   {7, 5, 165, 164, "unsupported setting for WE pin"},
        {6, 5, 100, 164, "unsupported setting for ALE pin"},  {6, 5, 165, 192, "unsupported setting for CLE pin"},
    };
    for (const Case& c : cases) {
        auto e = ExpectHostError([&] { api->InitPins(PIN_CE, Pin(c.we), Pin(c.re), Pin(c.ale), Pin(c.cle)); });
        EXPECT_EQ(e.code, 33u);
        EXPECT_EQ(e.text, c.text);
    }
}

// Latch bits again follow pin - 160, so ALE on 178 gives 0x40000. On this FPGA they also enter
// m_pin_func_bits, unlike on the standard one: 178 and 177 together give 0x60000.
TEST_F(PinsTest, AcceleratedFpgaRoutesTheStrobes) {
    Init(0xF116, 5, false);
    struct Case {
        int we, re, ale, cle;
        u32 flags, func_bits, routing, ale_bit, cle_bit, strobe_cfg;
    } cases[] = {
        {6, 5, 178, 177, 3, 0x60000, 0, 0x40000, 0x20000, 0xFFFFFFFF},
        {186, 187, 188, 189, 0, 0x8000000 | 0x4000000 | 0x10000000 | 0x20000000, 0x400000 | 0x2000000 | 0xC000000,
         0x10000000, 0x20000000, 0xFFFFF900},
        {10, 9, 190, 177, 3, 0x40000000 | 0x20000, 0x20000000, 0x40000000, 0x20000, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ale);
        // Starting from all ones exposes bits that should be cleared. The routing register is
        // replaced as a whole, down to 0 in the first case, while the strobe configuration changes
        // only for WE on 186 and RE on 187.
        env.fpga.SetReg(fpga::REG_STROBE_CFG, 0xFFFFFFFF);
        env.fpga.SetEngineReg(fpga::ENG_CTRL_PIN_ROUTING, 0xFFFFFFFF);
        env.fpga.SetReg(fpga::REG_NAND_CTRL, 0xFFFFFFFF);
        api->InitPins(PIN_CE, Pin(c.we), Pin(c.re), Pin(c.ale), Pin(c.cle));
        EXPECT_EQ(api->m_pin_flags, c.flags);
        EXPECT_EQ(api->m_pin_func_bits, c.func_bits);
        EXPECT_EQ(env.fpga.EngineReg(fpga::ENG_CTRL_PIN_ROUTING), c.routing);
        EXPECT_EQ(api->m_ale_bit, c.ale_bit);
        EXPECT_EQ(api->m_cle_bit, c.cle_bit);
        EXPECT_EQ(Reg(fpga::REG_STROBE_CFG), c.strobe_cfg);
        EXPECT_EQ(Reg(fpga::REG_NAND_CTRL), 0xFFFFFFFF & ~(c.ale_bit | c.cle_bit));
    }
    // Pin 165 is a valid ALE pin on the standard FPGA but has no route here.
    auto e = ExpectHostError([&] { api->InitPins(PIN_CE, Pin(6), Pin(5), Pin(165), Pin(177)); });
    EXPECT_EQ(e.text, "unsupported setting for ALE pin");
    // A CLE pin of the standard FPGA has no route here.
    e = ExpectHostError([&] { api->InitPins(PIN_CE, Pin(6), Pin(5), Pin(178), Pin(164)); });
    EXPECT_EQ(e.code, 33u);
    EXPECT_EQ(e.text, "unsupported setting for CLE pin");

    // Extended pins: the DUT-specific CE of revisions above 4.
    env.fpga.SetReg(fpga::REG_SOCKET_MODE, (1u << 2) | (1u << 4) | (1u << 15));
    api->ExtPinEnable(true);
    // The three socket-mode bits set above yield three groups of four high bits, one bit per DUT
    // in each group.
    EXPECT_EQ(env.fpga.EngineReg(fpga::ENG_EXT_PINS), 0xF0000u | 0xF0u | 0xF00000u);
    EXPECT_NE(Reg(fpga::REG_SOCKET_MODE) & fpga::SKTMODE_EXT_PINS, 0u);
    struct Ext {
        int pin, shift;
    } ext[] = {{4, 16}, {8, 16}, {26, 20}, {225, 0}, {226, 4}, {227, 8}, {228, 12}};
    // HIGH sets only the DUT bits in the mask, and LOW clears them. For pin 26 the first call
    // turns 0x0F0F0F0F into 0x0F5F0F0F, and neighbouring groups must not change. Pins 4 and 8
    // share one group.
    for (const Ext& x : ext) {
        env.fpga.SetEngineReg(fpga::ENG_EXT_PINS, 0x0F0F0F0F);
        api->ExtPinSet(Pin(x.pin), PIN_LEVEL_HIGH, 0x5);
        EXPECT_EQ(env.fpga.EngineReg(fpga::ENG_EXT_PINS), 0x0F0F0F0Fu | (0x5u << x.shift)) << x.pin;
        api->ExtPinSet(Pin(x.pin), PIN_LEVEL_LOW, 0xF);
        EXPECT_EQ(env.fpga.EngineReg(fpga::ENG_EXT_PINS), 0x0F0F0F0Fu & ~(0xFu << x.shift)) << x.pin;
    }
    EXPECT_EQ(ExpectHostError([&] { api->ExtPinSet(Pin(5), PIN_LEVEL_HIGH, 1); }).code, 39u);
    EXPECT_EQ(ExpectHostError([&] { api->ExtPinSet(Pin(8), static_cast<PIN_LEVEL_E>(2), 1); }).code, 39u);
    api->ExtPinEnable(false);
    EXPECT_EQ(Reg(fpga::REG_SOCKET_MODE) & fpga::SKTMODE_EXT_PINS, 0u);
}

TEST_F(PinsTest, ExtendedPinsNeedDutSpecificCe) {
    Init(0x0008);
    // The unary plus turns both lambdas into the same function-pointer type, which the braced list
    // needs to deduce its element type.
    for (auto call : {+[](NANDHardwareAPI* a) { a->ExtPinEnable(true); },
                      +[](NANDHardwareAPI* a) { a->ExtPinSet(PIN_CE, PIN_LEVEL_HIGH, 1); }}) {
        auto e = ExpectHostError([&] { call(api); });
        EXPECT_EQ(e.code, 32u);
        EXPECT_EQ(e.text, "assert failed: IsDUTSpecificCESupported()==true");
    }
}

TEST_F(PinsTest, LegacyCeGoesToTheActiveDutsBits) {
    Init(0x0008, 0, true);
    api->InitPins(PIN_CE, WE, RE, ALE, CLE);
    env.fpga.SetSocketCtrl(0x5000);
    env.fpga.SetReg(fpga::REG_NAND_CTRL, 0x4F);
    api->PinSet(PIN_CE, PIN_LEVEL_LOW);
    // Socket control 0x5000 marks DUTs 0 and 2 as active, so only bits 0 and 2 go low: 0x4F & ~0x5
    // = 0x4A.
    EXPECT_EQ(Reg(fpga::REG_NAND_CTRL), 0x4Au);
    api->PinSet(PIN_CE, PIN_LEVEL_HIGH);
    EXPECT_EQ(Reg(fpga::REG_NAND_CTRL), 0x4Fu);
    EXPECT_EQ(ExpectHostError([&] { api->PinSet(PIN_CE, static_cast<PIN_LEVEL_E>(2)); }).code, 553u);
    api->PinSet(Pin(12), PIN_LEVEL_HIGH);  // other pins go to the host
    EXPECT_EQ(env.host.PinLevel(12), 1);
    // -1 shows that the legacy CE calls never reached the host's pin.
    EXPECT_EQ(env.host.PinLevel(PIN_CE), -1);
}

TEST_F(PinsTest, RoutedCeGoesThroughTheHostToTheFpga) {
    Init(0x0008, 0, false);
    api->PinSet(PIN_CE, PIN_LEVEL_LOW);
    EXPECT_EQ(env.host.PinLevel(PIN_CE), 0);
    EXPECT_TRUE(env.fpga.DataPath().RoutedCeLow());
    api->PinSet(PIN_CE, PIN_LEVEL_HIGH);
    EXPECT_FALSE(env.fpga.DataPath().RoutedCeLow());
}

// CE is low and a DUT is attached, so a real strobe would appear in its log. Bit 0x40 of
// PIN_CTRL_A is set only around the gang access and cleared again after it, while bit 0x40 of
// NAND_CTRL stays set after the first call.
TEST_F(PinsTest, SetDataPinsHoldsTheDataPinsWithoutAStrobe) {
    Init(0x0008, 0, true);
    api->InitPins(PIN_CE, WE, RE, ALE, CLE);
    api->PinSet(PIN_CE, PIN_LEVEL_LOW);
    testsupport::FakeNandPort dut;
    env.fpga.AttachDut(0, &dut);
    const u32 ctrl = sim::SimLayout::RegAddr(fpga::REG_NAND_CTRL), pins = sim::SimLayout::RegAddr(fpga::REG_PIN_CTRL_A);
    const u32 gang = sim::SimLayout::GANG_WINDOW;
    const u32 c0 = Reg(fpga::REG_NAND_CTRL), p0 = Reg(fpga::REG_PIN_CTRL_A);
    bus().TraceStart();
    api->SetDataPins(0xFFFF, true);
    api->SetDataPins(0, false);
    auto trace = bus().TraceStop();
    const std::vector<sim::BusAccess> expected = {
        {false, 4, ctrl, c0}, {true, 4, ctrl, c0 | 0x40},  {false, 4, pins, p0},        {true, 4, pins, p0 | 0x40},
        {true, 2, gang, 0xFFFF}, {false, 4, pins, p0 | 0x40}, {true, 4, pins, p0},
        {false, 4, ctrl, c0 | 0x40}, {true, 4, ctrl, c0 | 0x40}, {false, 4, pins, p0}, {true, 4, pins, p0 | 0x40},
        {false, 2, gang, 0}, {false, 4, pins, p0 | 0x40}, {true, 4, pins, p0}};
    EXPECT_EQ(trace, expected);
    EXPECT_TRUE(dut.log.empty());

    // Without legacy mode SetDataPins does nothing at all on the bus.
    NANDHardwareAPI routed;
    routed.Initialize(&env.host, false);
    u64 n = bus().AccessCount();
    routed.SetDataPins(0x12, true);
    EXPECT_EQ(bus().AccessCount(), n);
}

TEST_F(PinsTest, RestoreHWDefaultsLeavesLegacyMode) {
    Init(0x0008, 0, true);
    api->InitPins(PIN_CE, WE, RE, ALE, CLE);
    // The host mode and the wait states are moved away from their defaults first, so that the
    // checks below cannot pass by chance. The wait-state field must go from 9 back to 3.
    env.host.HWModeSet(3);
    env.fpga.SetMemCtl(memctl::OR3, 0xFFF80000 | (9u << memctl::OR_WS_SHIFT));
    api->RestoreHWDefaults();
    EXPECT_EQ(Reg(fpga::REG_FPGA_MODE) & (fpga::MODE_LEGACY | fpga::MODE_LEGACY_PINS), 0u);
    EXPECT_EQ(env.host.HWMode(), 0);
    EXPECT_EQ((env.fpga.MemCtl(memctl::OR3) & memctl::OR_WS_MASK) >> memctl::OR_WS_SHIFT, 3u);
}

}  // namespace
