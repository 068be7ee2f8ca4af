/*
 * Exercises the simulated bus directly on a local SimBus and through regio handles on the shared
 * bus of sim::TheBus(). Devices answer for the address range they are mapped at, and the list
 * between TraceStart and TraceStop shows which calls count as accesses. The shared bus outlives
 * the test that uses it, so a local device mapped there has to be unmapped before it goes out of
 * scope.
 */
#include <gtest/gtest.h>

#include "regio.h"
#include "sim/bus/SimBus.h"

namespace {

TEST(SimBus, RegistersRamTraceAndUnmappedAccesses) {
    sim::SimBus bus;
    sim::RegisterDevice regs(0x1000, 0x10);
    sim::RamDevice ram(0x2000, 0x10);
    bus.Map(0x1000, 0x10, &regs);
    bus.Map(0x2000, 0x10, &ram);

    bus.TraceStart();
    bus.Write32(0x1004, 0x12345678);
    EXPECT_EQ(bus.Read16(0x1004), 0x5678);  // a register read narrower gives its low bits
    bus.Write16(0x1004, 0xBEEF);
    EXPECT_EQ(regs.Get(0x1004), 0x1234BEEFu);
    bus.Write32(0x2000, 0x11223344);
    EXPECT_EQ(ram.Data()[0], 0x11);  // RAM holds the controller's byte order
    EXPECT_EQ(bus.Read8(0x2003), 0x44);
    EXPECT_EQ(bus.Peek(0x2000, 2), 0x1122u);
    bus.Poke(0x1008, 4, 9);
    auto trace = bus.TraceStop();
    ASSERT_EQ(trace.size(), 5u);  // Peek and Poke are not bus accesses
    EXPECT_EQ(trace[1], (sim::BusAccess{false, 2, 0x1004, 0x5678}));
    EXPECT_EQ(regs.Get(0x1008), 9u);

    EXPECT_EQ(bus.Read32(0x3000), 0u);
    ASSERT_EQ(bus.Unmapped().size(), 1u);
    EXPECT_EQ(bus.Unmapped()[0].addr, 0x3000u);
}

TEST(SimBus, ALaterMapAnswersForItsPartWhateverWasReachedBefore) {
    sim::SimBus bus;
    sim::RamDevice wide(0x1000, 0x100, 0xAA), narrow(0x1080, 0x10, 0xBB);
    bus.Map(0x1000, 0x100, &wide);
    EXPECT_EQ(bus.Read8(0x1084), 0xAA);
    bus.Map(0x1080, 0x10, &narrow);
    // Visits both edges of the narrow range (0x1080 to 0x108F) and switches between the devices,
    // so a device kept from the previous access would give the wrong byte.
    const u32 addrs[] = {0x1000, 0x1084, 0x107F, 0x108F, 0x1090, 0x1084};
    const u8 expected[] = {0xAA, 0xBB, 0xAA, 0xBB, 0xAA, 0xBB};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(bus.Read8(addrs[i]), expected[i]) << std::hex << addrs[i];
    bus.Unmap(&narrow);
    EXPECT_EQ(bus.Read8(0x1084), 0xAA);
}

TEST(SimBus, RegioHandlesMakeOneAccessEach) {
    sim::RegisterDevice regs(0xFA000000, 0x10);
    sim::TheBus().Map(0xFA000000, 0x10, &regs);
    regio::Reg16 r(0xFA000002);
    sim::TheBus().TraceStart();
    r.Write(0x00F0);
    r.SetBits(0x0100);
    r.ClearBits(0x0010);
    auto trace = sim::TheBus().TraceStop();
    sim::TheBus().Unmap(&regs);
    // Write makes one access, SetBits and ClearBits a read and a write each: 1 + 2 + 2 = 5. The
    // value goes 0x00F0, 0x01F0, 0x01E0.
    ASSERT_EQ(trace.size(), 5u);
    EXPECT_EQ(trace.back(), (sim::BusAccess{true, 2, 0xFA000002, 0x01E0}));
}

}  // namespace
