// Bus primitives, DUT selection, failure reporting and on-die ECC control against the
// NAND part models on four DUTs.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "nand/NandRig.h"
#include "support/FakeNandPort.h"

using nandtest::NandRig;
using testsupport::ExpectHostError;
using testsupport::FakeNandPort;

namespace {

// Drives the algorithm's low-level calls directly on a rig whose Initialize has already run, then
// checks what reached the parts, the sockets and the host. A test sets up a fault, a block list or
// a socket state, makes the call, and reads back the part models, cycle logs, socket states or
// mis-compare records. DUT masks carry DUT k in bit k, while the host numbers sockets the other
// way round. The set of DUTs taken out, m_DutsOff, is shared by translation, die switching and
// error reporting, so tests that change it by hand put it back.
class BusTest : public ::testing::Test {
protected:
    void SetUp() override {
        rig = std::make_unique<NandRig>();
        rig->Initialize();
        alg = rig->alg;
        host().ClearMisCompares();
    }
    sim::SimHost& host() { return rig->host(); }
    sim::NandPart& dut(int k) { return rig->gang.Dut(k); }
    // Replaces the part models by cycle loggers.
    void AttachFakes() {
        // The swap comes after SetUp has initialised the algorithm on the real models, so the logs
        // hold the test's own cycles and none from Initialize. From here on, faults or pages set
        // through dut() no longer matter to the bus.
        for (int k = 0; k < 4; ++k) rig->env.fpga.AttachDut(k, &fakes[k]);
    }
    static std::vector<std::string> Addresses(const FakeNandPort& f) {
        std::vector<std::string> a;
        for (const std::string& e : f.log)
            if (e[0] == 'A') a.push_back(e);
        return a;
    }
    // Host sockets count down as DUTs count up: DUT 0 is socket 4 and DUT 3 is socket 1. State 1
    // is a socket in the job, state 4 one that is out of it.
    void Socket(int dut, int state) { host().SocketStateSet(state, 4 - dut); }

    std::unique_ptr<NandRig> rig;
    nandtest::Probe* alg = nullptr;
    FakeNandPort fakes[4];
};

TEST_F(BusTest, FailureAddressIsBlockAndPage) {
    // The block index sits above the 12 page bits: block 5, page 3 gives 5 << 12 | 3 = 0x5003.
    // This is the reporting format, not the row address sent to the part, which uses 64 pages per
    // block.
    EXPECT_EQ(alg->DeviceAddrCompute(5, 3), 0x5003u);
    EXPECT_EQ(alg->DeviceAddrCompute(1, 0), 0x1000u);
}

TEST_F(BusTest, PageAddressIsTwoColumnAndThreeRowBytesPerDut) {
    AttachFakes();
    // Every DUT gets its own block, so a row address sent to all alike would fail. The last block
    // is chosen for the third row byte: 0x7FF x 64 + 3 = 0x1FFC3, sent as C3, FF, 01, while the
    // small blocks leave that byte at 0.
    u32 blocks[4] = {10, 11, 12, 0x7FF};
    ASSERT_EQ(alg->BlkAddSet(0x00, false, 7, blocks, 3, 0), 0);
    for (int k = 0; k < 4; ++k) {
        u32 row = blocks[k] * 64 + 3;
        std::vector<std::string> want = {"A00", "A00", FakeNandPort::Entry('A', row & 0xFF),
                                         FakeNandPort::Entry('A', (row >> 8) & 0xFF),
                                         FakeNandPort::Entry('A', row >> 16)};
        EXPECT_EQ(Addresses(fakes[k]), want) << "DUT " << k;
    }
    // Row only: the three row bytes.
    for (auto& f : fakes) f.log.clear();
    ASSERT_EQ(alg->BlkAddSet(0x60, false, 7, blocks, 0, 0, true), 0);
    EXPECT_EQ(Addresses(fakes[1]), (std::vector<std::string>{"AC0", "A02", "A00"}));  // row 11 x 64
}

TEST_F(BusTest, ResetThatTimesOutReportsReadAtAddressZero) {
    // One stuck part is enough to fail the reset for the gang; the record must then name DUT 2
    // alone, mask 1 << 2 = 0x4.
    dut(2).Faults().stuck_busy = true;
    host().StopAtMisCompare(1);
    EXPECT_NE(alg->ResetDevice(), 0);
    ASSERT_EQ(host().MisCompares().size(), 1u);
    const sim::MisCompareRecord& r = host().MisCompares()[0];
    EXPECT_EQ(r.op, AlgorithmTypes::DEV_OP_READ);
    EXPECT_EQ(r.dut_mask, 0x4);
    EXPECT_EQ(r.address, 0u);
    AlgorithmTypes::DEV_OP_E op;
    // Starts at 1 so that the zero checked below must have been written by the query.
    u64 address = 1;
    theLM_Phapi.SocketFailStatusGet(2, op, address);
    EXPECT_EQ(op, AlgorithmTypes::DEV_OP_READ);
    EXPECT_EQ(address, 0u);
}

TEST_F(BusTest, ReadThatTimesOutReportsReadAtBlockAndPage) {
    ASSERT_EQ(alg->ResetDevice(), 0);
    alg->CELow();
    dut(1).Faults().busy_factor = 20;  // the page read outlasts the read polls
    u32 blocks[4] = {5, 5, 5, 5};
    ASSERT_EQ(alg->BlkAddSet(0x00, false, 5, blocks, 3, 25), 0);
    alg->CmdWrite(0x30);
    // The host has not been told to stop here, so the wait returns 0 although it reported a
    // timeout. Callers cannot tell from this return value alone that a DUT failed; the mis-compare
    // record holds that.
    EXPECT_EQ(alg->BusyWait(25, AlgorithmTypes::DEV_OP_READ, alg->DeviceAddrCompute(5, 3)), 0);
    ASSERT_EQ(host().MisCompares().size(), 1u);
    EXPECT_EQ(host().MisCompares()[0].op, AlgorithmTypes::DEV_OP_READ);
    EXPECT_EQ(host().MisCompares()[0].dut_mask, 0x2);
    EXPECT_EQ(host().MisCompares()[0].address, 0x5003u);
    // The same read within its polls on a healthy part: no report.
    dut(1).Faults().busy_factor = 1;
    host().ClearMisCompares();
    ASSERT_EQ(alg->BlkAddSet(0x00, false, 5, blocks, 3, 25), 0);
    alg->CmdWrite(0x30);
    EXPECT_EQ(alg->BusyWait(25, AlgorithmTypes::DEV_OP_READ, 0x5003), 0);
    EXPECT_TRUE(host().MisCompares().empty());
}

// The answer is 1 to go on and 0 to stop. An empty mask reports nothing and still answers 1 when
// DUTs are out, and a host stop is overridden in the same situation.
TEST_F(BusTest, MisCompareAnswers) {
    struct Case {
        u8 mask;
        u32 dutsOff;
        long stopAt;  // host answers stop from this report on (-1: never)
        u8 answer;
        size_t reported;
    } cases[] = {
        {0, 0, -1, 0, 0},  // nothing to report: stop
        {0, 0x2, -1, 1, 0},
        {0x5, 0, -1, 1, 1},
        {0x5, 0, 1, 0, 1},
        {0x5, 0x2, 1, 1, 1},  // DUTs out for a die switch: go on so they get restored
    };
    for (const Case& c : cases) {
        host().ClearMisCompares();
        host().StopAtMisCompare(c.stopAt);
        // Written straight into the member, so the sockets themselves stay active and just the
        // decision inside MisCompare changes.
        alg->m_DutsOff = c.dutsOff;
        EXPECT_EQ(alg->MisCompare(AlgorithmTypes::DEV_OP_VERIFY, c.mask, 0x1234, 7), c.answer);
        EXPECT_EQ(host().MisCompares().size(), c.reported);
    }
    alg->m_DutsOff = 0;
    // The last mask reported was 0x5, DUTs 0 and 2. DUT 0 therefore holds the verify failure, and
    // DUT 1, which was in no mask, must still hold none.
    AlgorithmTypes::DEV_OP_E op;
    u64 address;
    theLM_Phapi.SocketFailStatusGet(0, op, address);
    EXPECT_EQ(op, AlgorithmTypes::DEV_OP_VERIFY);
    EXPECT_EQ(address, 0x1234u);
    theLM_Phapi.SocketFailStatusGet(1, op, address);
    EXPECT_EQ(op, AlgorithmTypes::DEV_OP_NONE);
}

TEST_F(BusTest, TranslationThroughTheSchemeAndPassThrough) {
    // Skip scheme: DUT 2 has blocks 0 and 1 bad.
    BadBlockMgr* bbm = alg->m_bb_mgr_p;
    bbm->NewDevicesNotify();
    // The mask 0x4 marks the block bad on DUT 2 alone. With blocks 0 and 1 skipped there, logical
    // block 0 lands on physical block 2 for that DUT and stays at 0 for the others.
    bbm->ReportBadBlock(0x4, 0);
    bbm->ReportBadBlock(0x4, 1);
    u32 phys[4], die[4], idx[4];
    alg->BlockNumTranslate(0, phys, die, idx);
    EXPECT_EQ(std::vector<u32>(phys, phys + 4), (std::vector<u32>{0, 0, 2, 0}));
    EXPECT_EQ(std::vector<u32>(die, die + 4), (std::vector<u32>{0, 0, 2, 0}));
    EXPECT_EQ(std::vector<u32>(idx, idx + 4), (std::vector<u32>{0, 0, 0, 0}));
    // Beyond both block counts the caller's physical blocks pass through.
    u32 given[4] = {100, 200, 300, 400};
    // With this block number the physical array is an input and must come back unchanged; in the
    // translation above it was an output.
    alg->BlockNumTranslate(0xFFFFFFFF, given, die, idx);
    EXPECT_EQ(std::vector<u32>(given, given + 4), (std::vector<u32>{100, 200, 300, 400}));
    EXPECT_EQ(std::vector<u32>(die, die + 4), (std::vector<u32>{100, 200, 300, 400}));
    // No physical array: the block is physical already.
    alg->BlockNumTranslate(7, nullptr, die, nullptr);
    EXPECT_EQ(std::vector<u32>(die, die + 4), (std::vector<u32>{7, 7, 7, 7}));
}

TEST_F(BusTest, BlockOutsideEveryDieKeepsItsNumberAndDieZero) {
    // Shrinks the die to half of the device, so block 1500 is inside the 2048 blocks but in no
    // die. The index array starts at 9 to show that the 0 is really written.
    alg->m_pDieInfo->last_blk = 1023;
    u32 given[4] = {1500, 1, 2, 3};
    u32 die[4], idx[4] = {9, 9, 9, 9};
    alg->BlockNumTranslate(0xFFFFFFFF, given, die, idx);
    EXPECT_EQ(die[0], 1500u);
    EXPECT_EQ(idx[0], 0u);
    alg->m_pDieInfo->last_blk = 2047;
}

TEST_F(BusTest, DutPastTheDeviceIsLeftOutUntilTheNextInRangeBlock) {
    AttachFakes();
    // Block 2051 lies past the 2048 blocks of the device, so translation itself takes DUT 2 out
    // and the active mask drops from 0xF to 0xB.
    u32 given[4] = {5, 5, 2048 + 3, 5};
    u32 die[4];
    alg->BlockNumTranslate(0xFFFFFFFF, given, die, nullptr);
    EXPECT_TRUE(alg->IsDutPastDevice(2));
    EXPECT_EQ(host().SocketState(2), 4);  // DUT 2 is socket 2
    EXPECT_EQ(theLM_Phapi.ActiveDUTMaskGet(), 0xB);
    // A read addresses the others only.
    ASSERT_EQ(alg->BlkAddSet(0x00, false, 0xFFFFFFFF, die, 0, 0), 0);
    EXPECT_TRUE(Addresses(fakes[2]).empty());
    EXPECT_EQ(Addresses(fakes[0]).size(), 5u);
    // A program or erase of an active socket at a block past the device is refused.
    for (u8 cmd : {u8(0x80), u8(0x60)}) {
        auto e = ExpectHostError([&] { alg->BlkAddSet(cmd, false, 0xFFFFFFFF, die, 0, 0); });
        EXPECT_EQ(e.code, 40u);
        EXPECT_FALSE(e.has_text);
    }
    // The next block in range brings DUT 2 back.
    alg->BlockNumTranslate(9, nullptr, die, nullptr);
    EXPECT_FALSE(alg->IsDutPastDevice(2));
    EXPECT_EQ(host().SocketState(2), 1);
    EXPECT_EQ(alg->m_DutsOff, 0u);
}

TEST_F(BusTest, SocketAlreadyOutOfTheJobPastTheDevicePassesSilently) {
    // The order matters: the socket must be out before the translation sees the bad block, or the
    // algorithm would take it out itself and later bring it back.
    Socket(1, 4);  // failed earlier; its partition map runs past its end
    u32 given[4] = {5, 0xFFFFFFFF, 5, 5};
    u32 die[4];
    alg->BlockNumTranslate(0xFFFFFFFF, given, die, nullptr);
    EXPECT_EQ(alg->BlkAddSet(0x60, false, 0xFFFFFFFF, die, 0, 0, true), 0);
    EXPECT_EQ(alg->m_DutsOff, 0u);  // never taken out by the algorithm
    // The end of the operation leaves it as the host had it.
    EXPECT_EQ(alg->ResetDevice(), 0);
    // DUT 1 is socket 3. ResetDevice restores what the algorithm took out and must not revive a
    // socket that the host had already dropped.
    EXPECT_EQ(host().SocketState(3), 4);
}

TEST_F(BusTest, ResetDeviceBringsLeftOutDutsBack) {
    u32 given[4] = {2048, 5, 5, 5};
    u32 die[4];
    alg->BlockNumTranslate(0xFFFFFFFF, given, die, nullptr);
    EXPECT_EQ(host().SocketState(4), 4);
    EXPECT_EQ(alg->ResetDevice(), 0);
    EXPECT_EQ(host().SocketState(4), 1);
    EXPECT_FALSE(alg->IsDutPastDevice(0));
}

TEST_F(BusTest, PageProgramDutWritesOneSocketOnly) {
    ASSERT_EQ(alg->ResetDevice(), 0);
    // Zeros differ from the erased 0xFF in every bit, so one byte per DUT tells whether its page
    // was written. The target is row 4 x 64 + 2 = 258.
    std::vector<u8> page(2272, 0x00);
    u32 blocks[4] = {4, 4, 4, 4};
    EXPECT_EQ(alg->PageProgramDut(1, 4, blocks, 2, page.data(), 2272), 0);
    for (int k = 0; k < 4; ++k) {
        std::vector<u8> stored = dut(k).StoredPage(4 * 64 + 2);
        EXPECT_EQ(stored[0], k == 1 ? 0x00 : 0xFF) << "DUT " << k;
        // The other DUTs must be back in the job once the single-DUT program returns.
        EXPECT_EQ(host().SocketState(4 - k), 1) << "DUT " << k;
    }
}

TEST_F(BusTest, SetDutsStateTakesOutAndPutsBack) {
    EXPECT_TRUE(alg->SetDutsState(0x9));
    EXPECT_EQ(theLM_Phapi.ActiveDUTMaskGet(), 0x9);
    EXPECT_EQ(alg->m_DutsOff, 0x6u);
    // Bits above the four DUTs are dropped, so 0xFF means all of them. A mask that leaves no DUT
    // active answers false.
    EXPECT_TRUE(alg->SetDutsState(0xFF));
    EXPECT_EQ(theLM_Phapi.ActiveDUTMaskGet(), 0xF);
    EXPECT_EQ(alg->m_DutsOff, 0u);
    EXPECT_FALSE(alg->SetDutsState(0));
    alg->SetDutsState(0xFF);
}

TEST_F(BusTest, ChipEccIsSentOnlyWhenTheStateChanges) {
    ASSERT_EQ(alg->ResetDevice(), 0);
    alg->SetChipECC(0x5);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(dut(k).EccEnabled(), k == 0 || k == 2) << k;
    EXPECT_EQ(alg->m_ChipECCState, 0x5);
    EXPECT_TRUE(NandRig::ConsoleHas("SetChipECC die0, dut(0~3) value is 0xFF08 0xFF00 0xFF08 0xFF00\n"));
    // The same mask again sends nothing: a device that lost its state keeps it lost.
    dut(0).PowerCycle();
    alg->SetChipECC(0x5);
    EXPECT_FALSE(dut(0).EccEnabled());
    // A change sends to the enabled DUTs only.
    Socket(3, 4);
    // Going from 0x5 to 0xF does not change the bit of DUT 0, yet its lost ECC comes back: a
    // change is sent to every enabled DUT, not just to those whose bit differs.
    alg->SetChipECC(0xF);
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(dut(k).EccEnabled()) << k;
    EXPECT_FALSE(dut(3).EccEnabled());
}

TEST_F(BusTest, UnknownStateAlwaysSendsEvenForOff) {
    ASSERT_EQ(alg->ResetDevice(), 0);
    alg->SetChipECC(0xF);
    alg->m_ChipECCState = StdNand::CHIP_ECC_UNKNOWN;  // as after a power-up
    // Unknown counts as different from any wanted mask, 0 included. Taking it for off would leave
    // the ECC running that the parts still have on.
    alg->SetChipECC(0);
    for (int k = 0; k < 4; ++k) EXPECT_FALSE(dut(k).EccEnabled()) << k;
}

TEST_F(BusTest, OtpModeSwitchLeavesTheEccStateUnknown) {
    ASSERT_EQ(alg->ResetDevice(), 0);
    alg->SetChipECC(0xF);
    alg->CELow();
    const u8 enter[4][4] = {{1, 1, 1, 1}, {}, {}, {}};
    // The OTP switch writes the feature that also holds the ECC setting, so entering OTP mode
    // turns ECC off behind SetChipECC's back. Without the unknown mark, the later request for 0xF
    // would match the old record and be skipped.
    alg->SetFeatures(0x90, enter);
    EXPECT_EQ(alg->m_ChipECCState, StdNand::CHIP_ECC_UNKNOWN);
    EXPECT_TRUE(dut(0).OtpMode());
    EXPECT_FALSE(dut(0).EccEnabled());
    const u8 exit[4][4] = {};
    alg->SetFeatures(0x90, exit);
    // The next block that wants on-die ECC sends it again.
    alg->SetChipECC(0xF);
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(dut(k).EccEnabled()) << k;
}

TEST_F(BusTest, HardwareEccWantsAllDutsOnEveryBlock) {
    EXPECT_EQ(alg->QueryExpOnChipECCState(3), 0);
    host().SetValue("Hardware ECC", 1);
    // The setting is read during Initialize, so a changed value takes effect only after another
    // run.
    rig->Initialize();
    EXPECT_EQ(alg->QueryExpOnChipECCState(3), 0x0F);
}

// Uses no fixture, since BusTest would keep a second rig alive beside these. The inner scope
// likewise destroys the first rig before the next one is built.
TEST(BusTwoDies, TranslationSwitchingAndDieExistence) {
    auto twoDies = [](DEVPARMS& d, StdNandParamsPins&) { d.flags_c = 0x100 | 0x1000; };  // SUBTRACT_STARTBLK
    {
        NandRig noTable(0x0008, 0, twoDies);
        auto e = ExpectHostError([&] { noTable.Initialize(); });
        EXPECT_EQ(e.text, "Error: No die info while die numbers > 1");
    }
    // The rig receives a pointer to this table, so it is declared first and outlives the rig.
    // Block 1030 falls in the second range and becomes 1030 - 1024 = 6 on die 1.
    NandDieInfo dies[2] = {{0xDA, 8, 0, 1023, {}}, {0xDB, 8, 1024, 2047, {}}};
    NandRig rig(0x0008, 0, twoDies, dies);
    rig.Initialize();
    EXPECT_TRUE(rig.LogHas("Disable TS as Multi-Dies not supported yet\n"));
    nandtest::Probe* alg = rig.alg;
    u32 given[4] = {5, 1030, 5, 1500}, die[4], idx[4];
    alg->BlockNumTranslate(0xFFFFFFFF, given, die, idx);
    EXPECT_EQ(std::vector<u32>(die, die + 4), (std::vector<u32>{5, 6, 5, 476}));
    EXPECT_EQ(std::vector<u32>(idx, idx + 4), (std::vector<u32>{0, 1, 0, 1}));
    EXPECT_EQ(alg->CheckDieExist(1, idx), 1);
    u32 allOnOne[4] = {1, 1, 1, 1};
    EXPECT_EQ(alg->CheckDieExist(0, allOnOne), 0);
    // DUTs 0 and 2 have blocks on die 0, so they go out as mask 0x5 and DUTs 1 and 3 stay as 0xA.
    // The switch also writes the die's ID into the device record, which the way back must undo.
    EXPECT_EQ(alg->SwitchToDie(1, idx), 1);
    EXPECT_EQ(alg->m_DutsOff, 0x5u);
    EXPECT_EQ(theLM_Phapi.ActiveDUTMaskGet(), 0xA);
    EXPECT_EQ(rig.parms.dev_id, 0xDB);
    // While DUTs are out for the die switch, reports go on whatever the host answers.
    rig.host().StopAtMisCompare(1);
    EXPECT_EQ(alg->MisCompare(AlgorithmTypes::DEV_OP_PROGRAM, 0x2, 0x6000, 0), 1);
    EXPECT_EQ(alg->SwitchToDie(0, nullptr), 1);
    EXPECT_EQ(alg->m_DutsOff, 0u);
    EXPECT_EQ(rig.parms.dev_id, 0xDA);
}

}  // namespace
