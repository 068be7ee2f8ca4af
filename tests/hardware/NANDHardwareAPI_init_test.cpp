/*
 * Checks what Initialize decides from the FPGA's version, its revision and the host's settings:
 * which features it turns on, which FPGAs or settings it refuses, and what it logs. The table
 * tests build a new simulated environment for each case, so that no log or setting carries over.
 * The InitTest cases use the object that the fixture made with CreateObj, and look at bus accesses
 * and at the aligned pool.
 */
#include "HwFixture.h"

using hwtest::D;
using hwtest::HwFixture;
using testsupport::ExpectHostError;

namespace {

class InitTest : public HwFixture {};

// Speed-up, bit-error records and TS support are separate outcomes: 0xF110 has only the first,
// 0xF112 adds TS without records, and 0xF117 has all three. An unlisted version such as 0xF300 is
// accepted with none of them and gets no second log line.
TEST(Init, ClassifiesTheFpgaByVersionAndRevision) {
    struct Case {
        u16 version;
        u8 revision;
        const char* line;  // event-log line after the version line; null: none
        bool speedup, records, ts;
    } cases[] = {
        {0x0008, 0, "Using standard FPGA (0x8)\n", false, false, false},
        {0x0A12, 9, "Using standard FPGA (0xA12)\n", false, false, false},
        {0xF019, 1, "Using Nandx16 TSOP FPGA (0xF019)\n", false, false, false},
        {0xF116, 2, "Using Nand accelerated FPGA (0xF116; revision 2)\n", true, true, false},
        {0xF110, 3, "Using Nand accelerated FPGA (0xF110; revision 3)\n", true, false, false},
        {0xF112, 2, "Using Nand-TS FPGA (0xF112; revision 2)\n", true, false, true},
        {0xF117, 0, "Using Nand-TS FPGA (0xF117; revision 0)\n", true, true, true},
        {0xF300, 1, nullptr, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.version << " rev " << int(c.revision));
        testsupport::SimEnv env2;
        env2.Register();
        env2.fpga.SetVersion(c.version, c.revision);
        // Declared after env2, so it is destroyed first; its destructor restores hardware defaults
        // and still needs the simulated hardware.
        NANDHardwareAPI hw;
        ASSERT_EQ(hw.Initialize(&env2.host, false), 0);
        char version_line[64];
        std::snprintf(version_line, sizeof version_line, "FPGA version (0x%X; revision %d)\n", c.version, c.revision);
        std::vector<std::string> expected{version_line};
        if (c.line) expected.push_back(c.line);
        // The whole log is compared, so an extra line or a different order fails as well.
        EXPECT_EQ(env2.host.EventLog(), expected);
        EXPECT_TRUE(sim::DebugConsole::Get().Contains(version_line));
        EXPECT_EQ(hw.m_fpga_version, c.version);
        EXPECT_EQ(hw.SpeedUpInstalled(), c.speedup);
        EXPECT_EQ(hw.m_ERRB_RECORDS_p.Addr(), c.records ? D + fpga::ENG_BITERR_RECORDS : 0u);
        EXPECT_EQ(hw.IsTSSupported(), c.ts);
        // TS support moves block RAM 0 to another engine offset, so the pointer has to follow the
        // classification.
        EXPECT_EQ(hw.m_FPGA_BRAM_p.Addr(), D + (c.ts ? fpga::ENG_BRAM0_TS : fpga::ENG_BRAM0));
        // The revision is kept in one of two fields. For 0xF112 revision 2, m_ts_revision is 2 and
        // m_fpga_revision stays 0.
        EXPECT_EQ(hw.m_ts_revision, c.ts ? c.revision : 0);
        EXPECT_EQ(hw.m_fpga_revision, c.ts ? 0 : c.revision);
    }
}

// These revisions lie just below ones accepted elsewhere: 0xF110 passes with revision 3, and
// 0xF112 with revision 2. A version that is too low raises 553, an old revision of an accelerated
// or TS FPGA raises 32.
TEST_F(InitTest, RefusesOldFpgas) {
    struct Case {
        u16 version;
        u8 revision;
        u32 code;
        const char* text;
    } cases[] = {
        {0x0007, 0, 553, "wrong FPGA version"},
        {0xF110, 2, 32, "obsolete FPGA revision 0x2"},
        {0xF111, 1, 32, "obsolete FPGA revision 0x1"},
        {0xF112, 1, 32, "obsolete FPGA revision 0x1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.version);
        env.fpga.SetVersion(c.version, c.revision);
        env.host.ClearEventLog();
        auto e = ExpectHostError([&] { api->Initialize(&env.host, false); });
        EXPECT_EQ(e.code, c.code);
        EXPECT_EQ(e.text, c.text);
    }
    // The loop clears the event log before each case, so the refusal is repeated here to see the
    // line it leaves for the user.
    env.fpga.SetVersion(0x0007, 0);
    env.host.ClearEventLog();
    ExpectHostError([&] { api->Initialize(&env.host, false); });
    EXPECT_TRUE(env.host.EventLogContains(
        "I expect to see a standard FPGA version 8 or higher, but this is version 0x7\n"));
}

TEST_F(InitTest, StandardFpgaRunsNoSelfTest) {
    bus().TraceStart();
    Init(0x0008);
    auto trace = bus().TraceStop();
    // Neither reads nor writes may touch the range from block RAM 0 up to D + 0x20000. For the
    // compare data register only writes count, since the register test would have to write its
    // patterns there.
    for (const auto& a : trace) {
        EXPECT_FALSE(a.addr >= D + fpga::ENG_BRAM0 && a.addr < D + 0x20000) << std::hex << a.addr;
        EXPECT_FALSE(a.write && a.addr == sim::SimLayout::COMPARE_DATA) << "register test write";
    }
    EXPECT_EQ(env.host.LiveAllocations(), 0u);
}

// A null host makes Initialize return 1 before its first bus access, with the version field still
// at its value from construction.
TEST_F(InitTest, WithoutHostApiNothingIsDone) {
    u64 accesses = bus().AccessCount();
    EXPECT_EQ(api->Initialize(nullptr, true), 1);
    EXPECT_EQ(bus().AccessCount(), accesses);
    EXPECT_EQ(api->m_fpga_version, NANDHardwareAPI::VERSION_BEFORE_INIT);
    EXPECT_EQ(api->m_data_width, 8);
}

// SetUp has already created the object, so the pool is one block larger. The distance between
// neighbouring boundaries is the block's size, and the object sits right at the block's start.
TEST_F(InitTest, TakesTheObjectsBlockFromTheAlignedPool) {
    EXPECT_EQ(LM_Phapi::AlignedBufCount(), pool_before + 1);
    EXPECT_EQ(LM_Phapi::AlignedBufBoundary(pool_before + 1) - LM_Phapi::AlignedBufBoundary(pool_before),
              NANDHardwareAPI::OBJ_BLOCK_BYTES);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(api), LM_Phapi::AlignedBufBoundary(pool_before));
    // The size is pinned only where pointers take 4 bytes.
    if (sizeof(void*) == 4) {
        EXPECT_EQ(NANDHardwareAPI::OBJ_BLOCK_BYTES, 244u);
    }
}

// Only the low byte of the budget counts: 0x105 is kept as 5, and 0x100 becomes 0, which disables
// the check. A disabled check is accepted on a standard FPGA too, while a budget other than zero
// raises 553 unless the FPGA has bit-error records.
TEST(Init, SectorBudgetNeedsBitErrorRecords) {
    struct Case {
        u16 version;
        u8 revision;
        long budget;     // -1: setting absent
        long structure;  // -1: setting absent
        u32 error;       // 0: accepted
        u8 kept;
        const char* debug;
    } cases[] = {
        {0xF110, 3, 3, -1, 553, 0, nullptr},
        {0x0008, 0, 3, -1, 553, 0, nullptr},
        {0xF116, 2, 3, -1, 0, 3, "ErrBitsAllowedPerSector = #3 \nSector Structre for Error Bits: 528B (continuous from main area to spare area)\n"},
        {0xF117, 2, 0x105, 1, 0, 5, "ErrBitsAllowedPerSector = #5 \nSector Structre for Error Bits:  528B (512B of main area + 16 of spare area)\n"},
        {0x0008, 0, 0x100, 1, 0, 0, "Error Bits Checking for Sector Disabled\n"},
        {0x0008, 0, -1, -1, 0, 0, "Error Bits Checking for Sector Disabled\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.version << " budget " << c.budget);
        testsupport::SimEnv env2;
        env2.Register();
        env2.fpga.SetVersion(c.version, c.revision);
        // A negative budget leaves the key out of the host's settings, which is a different input
        // from a stored zero.
        if (c.budget >= 0) env2.host.SetValue("Error bits allowed per sector", static_cast<u32>(c.budget));
        if (c.structure >= 0) env2.host.SetValue("sector structure for error bits", static_cast<u32>(c.structure));
        NANDHardwareAPI hw;
        if (c.error) {
            auto e = ExpectHostError([&] { hw.Initialize(&env2.host, false); });
            EXPECT_EQ(e.code, c.error);
            EXPECT_EQ(e.text, "!!!!!System or FPGA or 16bits can't support Error Bits for Sector, DISABLED IT!!!!!\n");
            continue;
        }
        ASSERT_EQ(hw.Initialize(&env2.host, false), 0);
        EXPECT_EQ(hw.m_err_bits_per_sector, c.kept);
        // The texts are matched character by character, spaces included.
        EXPECT_TRUE(sim::DebugConsole::Get().Contains(c.debug)) << sim::DebugConsole::Get().Text();
    }
}

}  // namespace
