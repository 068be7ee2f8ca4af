/*
 * Drives four simulated NAND devices over one shared bus and checks identity, program, read,
 * erase, status, ECC, OTP and storage behaviour. GangBus sends command, address and data cycles to
 * the DUTs in its mask, and its reads return one result per DUT. Faults are injected per DUT, so
 * the other DUTs serve as the control in the same operation. Breaks of the bus rules do not stop a
 * device; they collect in its protocol fault list until that is cleared, and many tests end by
 * checking that the lists are empty. Time is the modelled clock, which polling and explicit
 * advances move on.
 */
#include <gtest/gtest.h>

#include <functional>

#include "sim_nand/GangBus.h"

using nandtest::GangBus;
using nandtest::Pattern;
using sim::NandProtocolFault;
using Kind = sim::NandProtocolFault::Kind;

namespace {

// A page is 2048 main bytes and 224 spare bytes, so column 2048 is the first spare byte and 2272
// the first column past the end.
const u32 PAGE = 2272;
const u32 MAIN = 2048;

class NandPartTest : public ::testing::Test {
protected:
    void SetUp() override { sim::ModelClock::Get().Reset(); }
    u64 Now() const { return sim::ModelClock::Get().NowNs(); }
    // Returns the kinds in the order they were recorded, so comparing the whole vector also
    // catches extra or repeated faults.
    std::vector<Kind> Kinds(int dut) const {
        std::vector<Kind> k;
        for (const auto& f : gang.Dut(dut).ProtocolFaults()) k.push_back(f.kind);
        return k;
    }
    void ExpectNoProtocolFaults() const {
        for (int k = 0; k < 4; ++k)
            for (const auto& f : gang.Dut(k).ProtocolFaults()) ADD_FAILURE() << f.text;
    }
    // The bus refers to the gang and must stay declared after it: members are built in declaration
    // order.
    sim::NandGang gang;
    GangBus bus{gang};
};

TEST_F(NandPartTest, IdentityBytesPerDut) {
    gang.Dut(0).SetExtraIdBytes({0x90, 0x95});
    // This replaces the whole identity, while SetExtraIdBytes only sets what follows 2Ch DAh.
    // Positions with no byte given read as 00h.
    gang.Dut(1).Faults().identity = std::vector<u8>{0xEC, 0xDA};
    gang.Dut(2).SetExtraIdBytes({0x11});
    gang.Dut(3).Faults().empty_socket = true;
    bus.Cmd(0x90);
    bus.Addr({0x00});
    auto id = bus.Read(4);
    EXPECT_EQ(id[0], (std::vector<u8>{0x2C, 0xDA, 0x90, 0x95}));
    EXPECT_EQ(id[1], (std::vector<u8>{0xEC, 0xDA, 0x00, 0x00}));
    EXPECT_EQ(id[2], (std::vector<u8>{0x2C, 0xDA, 0x11, 0x00}));
    EXPECT_EQ(id[3], (std::vector<u8>{0xFF, 0xFF, 0xFF, 0xFF}));
    // An empty socket reads FFh but counts as ready, so a wait on the whole gang does not hang on
    // it.
    EXPECT_TRUE(gang.Dut(3).Ready());
    // E0h is the good idle status. In these tests bit 0 set (E1h) means the last program or erase
    // failed, and bit 7 clear (60h) means write protected.
    EXPECT_EQ(bus.Statuses(), (std::array<u8, 4>{0xE0, 0xE0, 0xE0, 0xFF}));
    ExpectNoProtocolFaults();
}

TEST_F(NandPartTest, ProgramThenReadBackOnEveryDut) {
    const u32 row = 5 * 64 + 3;
    const auto data = Pattern(PAGE, 1);
    const u64 start = Now();
    EXPECT_GT(bus.ProgramPage(row, data), 0);
    // Clock values are nanoseconds: a program takes at least 200 us.
    EXPECT_GE(Now() - start, 200000u);
    EXPECT_EQ(bus.Statuses(), (std::array<u8, 4>{0xE0, 0xE0, 0xE0, 0xE0}));

    auto back = bus.ReadPage(row, 0, PAGE);
    EXPECT_GT(bus.LastPolls(), 0);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(back[k], data) << "DUT " << k;
    // The bare 00h after status polls returns to data output where it was.
    bus.BusyWait(25);
    // The full page was read, so output resumes at column 2272, one past the last byte.
    bus.Cmd(0x00);
    EXPECT_EQ(bus.Read(1)[2][0], 0xFF);  // past the page: FFh and a protocol fault
    EXPECT_EQ(Kinds(2), std::vector<Kind>{Kind::ColumnBeyondPage});
    // The fault above was provoked on purpose; without clearing it the check at the end would
    // report it.
    for (int k = 0; k < 4; ++k) gang.Dut(k).ClearProtocolFaults();

    // A second program only clears bits; a read at a column starts there.
    const auto zeros = std::vector<u8>(16, 0x00);
    bus.ProgramPage(row, zeros, 100);
    auto tail = bus.ReadPage(row, 98, 20);
    // The zeros went to columns 100 to 115 and the read starts at 98, so i = 2 to 17 are zero
    // while 98, 99, 116 and 117 keep the first data.
    for (u32 i = 0; i < 20; ++i) EXPECT_EQ(tail[1][i], (i < 2 || i >= 18) ? data[98 + i] : 0) << i;
    auto other = bus.ReadPage(row + 1, 0, 4);
    EXPECT_EQ(other[0], std::vector<u8>(4, 0xFF));
    ExpectNoProtocolFaults();
}

TEST_F(NandPartTest, EraseSetsTheBlockToFFh) {
    // The first and last page of block 7 show that the erase covers the whole block; the first
    // page of block 8 shows that it stops there.
    bus.ProgramPage(7 * 64, Pattern(PAGE, 2));
    bus.ProgramPage(7 * 64 + 63, Pattern(PAGE, 3));
    bus.ProgramPage(8 * 64, Pattern(PAGE, 4));
    const u64 start = Now();
    EXPECT_GT(bus.EraseBlock(7), 0);
    EXPECT_GE(Now() - start, 700000u);
    EXPECT_EQ(bus.Statuses()[0], 0xE0);
    EXPECT_EQ(bus.ReadPage(7 * 64, 0, PAGE)[0], std::vector<u8>(PAGE, 0xFF));
    EXPECT_EQ(bus.ReadPage(7 * 64 + 63, 0, PAGE)[3], std::vector<u8>(PAGE, 0xFF));
    EXPECT_EQ(bus.ReadPage(8 * 64, 0, PAGE)[1], Pattern(PAGE, 4));
    ExpectNoProtocolFaults();
}

// The poll counts of the part's records cover the typical busy times at the modelled poll
// period; a stuck busy runs them out, and so does a busy period a few times too long (the
// factor shows each count's margin).
TEST_F(NandPartTest, PollCountsCoverTypicalBusyAndNotStuckOrSlowDevices) {
    struct Case {
        const char* name;
        // Returns the number of polls until ready, or -1 when they run out.
        std::function<int(GangBus&)> op;
        // For the program, 1000 polls cover 200 us but not 6 * 200 us = 1.2 ms.
        u32 too_slow;  // busy factor that runs the polls out
    };
    const Case cases[] = {
        {"read, read_timeout 25", [](GangBus& b) { b.Cmd(0x00); b.PageAddr(64); b.Cmd(0x30); return b.BusyWait(25); }, 2},
        {"program, prog_polls 1000", [](GangBus& b) { return b.ProgramPage(64, {0x12}); }, 6},
        {"erase, erase_polls 10000", [](GangBus& b) { return b.EraseBlock(1); }, 150},
        {"reset, reset_timeout 1000", [](GangBus& b) { b.Cmd(0xFF); return b.BusyWait(1000); }, 250},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int k = 0; k < 4; ++k) gang.Dut(k).Faults() = sim::NandFaults();
        bus.SetMask(0xF);
        // More than one poll proves that the device was really seen busy.
        EXPECT_GT(c.op(bus), 1);
        // One stuck device is enough to fail the wait of the whole gang.
        gang.Dut(1).Faults().stuck_busy = true;
        EXPECT_EQ(c.op(bus), -1);
        EXPECT_FALSE(gang.Dut(1).Ready());
        gang.Dut(1).Faults().stuck_busy = false;
        gang.Dut(2).Faults().busy_factor = c.too_slow;
        // Only the slowed DUT 2 is addressed, so the timeout can come from no other device.
        bus.SetMask(0x4);
        EXPECT_EQ(c.op(bus), -1);
        // Lets the slowed operation finish before the next case: a 700 us erase slowed 150 times
        // lasts 105 ms, within these 200 ms. Otherwise the next command would meet a busy device
        // and be recorded as a protocol fault.
        sim::ModelClock::Get().Advance(200000000);
    }
    ExpectNoProtocolFaults();
}

TEST_F(NandPartTest, FailReflectsTheLastProgramOrErase) {
    gang.Dut(2).Faults().program_fail.blocks = {3};
    gang.Dut(1).Faults().erase_fail.all = true;
    bus.ProgramPage(3 * 64, Pattern(PAGE, 5));
    EXPECT_EQ(bus.Statuses(), (std::array<u8, 4>{0xE0, 0xE0, 0xE1, 0xE0}));
    // The failed program left the page untouched.
    EXPECT_TRUE(gang.Dut(2).Main().IsErased(3 * 64));
    bus.ReadPage(3 * 64, 0, 1);  // a read leaves the status alone
    EXPECT_EQ(bus.Statuses()[2], 0xE1);
    bus.EraseBlock(4);
    // Each job sets the fail bit anew: DUT 2 erases well and drops its E1h, while DUT 1 now fails.
    EXPECT_EQ(bus.Statuses(), (std::array<u8, 4>{0xE0, 0xE1, 0xE0, 0xE0}));
    // DUT 1 still has its erase fault, but that does not touch programs, so its status is good
    // again.
    bus.ProgramPage(4 * 64, Pattern(PAGE, 6));
    EXPECT_EQ(bus.Statuses(), (std::array<u8, 4>{0xE0, 0xE0, 0xE0, 0xE0}));
    ExpectNoProtocolFaults();
}

TEST_F(NandPartTest, BlockGoingBadDuringAJobFailsAndShowsItsMark) {
    // Block 9 survives one job and fails from the second on: the first program passes, then the
    // next program and the erase both fail.
    gang.Dut(0).Faults().goes_bad_after[9] = 1;
    bus.ProgramPage(9 * 64, Pattern(PAGE, 7));
    EXPECT_EQ(bus.Statuses()[0], 0xE0);
    bus.ProgramPage(9 * 64 + 1, Pattern(PAGE, 8));
    EXPECT_EQ(bus.Statuses()[0], 0xE1);
    bus.EraseBlock(9);
    EXPECT_EQ(bus.Statuses(), (std::array<u8, 4>{0xE1, 0xE0, 0xE0, 0xE0}));
    auto mark = bus.ReadPage(9 * 64, MAIN, 1);
    // DUT 0 shows 00h at the first spare byte although its erase failed; the same byte on DUT 1
    // was erased and reads FFh.
    EXPECT_EQ(mark[0][0], 0x00);
    EXPECT_EQ(mark[1][0], 0xFF);
}

TEST_F(NandPartTest, FactoryBadMarkAtTheFirstSpareByte) {
    gang.Dut(3).MarkFactoryBad(12);
    // The mark can also sit on another page with another value: here page 1 with F0h, so page 0 of
    // that block still reads FFh.
    gang.Dut(1).MarkFactoryBad(12, 1, 0xF0);
    auto p0 = bus.ReadPage(12 * 64, MAIN, 2);
    auto p1 = bus.ReadPage(12 * 64 + 1, MAIN, 1);
    EXPECT_EQ(p0[3], (std::vector<u8>{0x00, 0xFF}));
    EXPECT_EQ(p0[1][0], 0xFF);
    EXPECT_EQ(p1[1][0], 0xF0);
    EXPECT_EQ(gang.Dut(3).Main().Programs(12 * 64), 0u);  // no partial program used up
}

TEST_F(NandPartTest, WriteProtectIgnoresProgramAndShowsInStatus) {
    gang.Dut(0).Faults().write_protect = true;
    bus.ProgramPage(64, Pattern(PAGE, 9));
    // 60h is E0h with bit 7 clear. The fail bit stays clear, so the status shows the protection
    // but not that the program was ignored.
    EXPECT_EQ(bus.Statuses(), (std::array<u8, 4>{0x60, 0xE0, 0xE0, 0xE0}));
    EXPECT_TRUE(gang.Dut(0).Main().IsErased(64));
    EXPECT_FALSE(gang.Dut(1).Main().IsErased(64));
}

TEST_F(NandPartTest, BitFlipsAndOnDieEccWithinItsBudgetAndNotBeyond) {
    struct Case {
        bool ecc;
        u32 bits;  // flipped bits in codeword 1 (one per byte, spread over data and parity)
        bool corrected;
    };
    const Case cases[] = {{false, 1, false}, {true, 1, true}, {true, 8, true}, {true, 9, false}};
    const auto data = Pattern(PAGE, 10);
    u32 row = 20 * 64;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "ecc " << c.ecc << " bits " << c.bits);
        bus.SetFeature(0x90, {u8(c.ecc ? 0x08 : 0x00), 0, 0, 0});
        // Each case takes a fresh page, from row 1281 on, because a second program could only
        // clear bits of the earlier one.
        bus.ProgramPage(++row, data);
        auto& flips = gang.Dut(1).Faults().read_flips;
        flips.clear();
        // Codeword 1 covers bytes 512 to 1023, with its 16 parity bytes at 2048 + 64 + 16 = 2128.
        // Flip 0 hits the parity; the others hit data 37 bytes apart, from 549 (i = 1) to 808 (i =
        // 8), which stays inside the codeword.
        for (u32 i = 0; i < c.bits; ++i)
            flips.push_back({row, i == 0 ? MAIN + 64 + 16 : 512 + 37 * i, u8(1 << (i % 8))});
        // With ECC on, the device replaces part of the spare area by parity, so reads are compared
        // with the stored page and not with data.
        const auto stored = gang.Dut(1).StoredPage(row);
        auto back = bus.ReadPage(row, 0, PAGE);
        EXPECT_EQ(back[0], stored);
        if (c.corrected) {
            EXPECT_EQ(back[1], stored);
        } else {
            // Past the budget nothing is corrected: the page comes back with all nine flips.
            auto expected = stored;
            for (const auto& f : flips) expected[f.byte] ^= f.mask;
            EXPECT_EQ(back[1], expected);
        }
    }
    // The corrected cases add 1 + 8 = 9 bits. The nine-bit case counts once as uncorrectable, and
    // the read with ECC off counts nowhere.
    EXPECT_EQ(gang.Dut(1).EccCorrectedBits(), 9u);
    EXPECT_EQ(gang.Dut(1).EccUncorrectableReads(), 1u);
    ExpectNoProtocolFaults();
}

TEST_F(NandPartTest, OnDieEccWritesParityIntoTheSpareArea) {
    const auto data = Pattern(PAGE, 11);
    bus.SetFeature(0x90, {0x08, 0, 0, 0});
    bus.ProgramPage(30 * 64, data);
    bus.SetFeature(0x90, {0x00, 0, 0, 0});
    bus.ProgramPage(31 * 64, data);
    // GET FEATURES reads the four bytes back; all zero confirms that ECC is off before the pages
    // are read, so the reads below show the raw stored bytes.
    bus.Cmd(0xEE);
    bus.Addr({0x90});
    EXPECT_EQ(bus.Read(4)[0], (std::vector<u8>{0, 0, 0, 0}));
    auto with_ecc = bus.ReadPage(30 * 64, 0, PAGE)[2];
    auto without = bus.ReadPage(31 * 64, 0, PAGE)[2];
    EXPECT_EQ(without, data);
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + MAIN + 64, with_ecc.begin()));  // data and user spare
    // The 64 parity bytes, 16 for each of the four 512-byte codewords, replace what the host sent
    // for these columns.
    EXPECT_NE(std::vector<u8>(with_ecc.begin() + MAIN + 64, with_ecc.begin() + MAIN + 128),
              std::vector<u8>(data.begin() + MAIN + 64, data.begin() + MAIN + 128));
    // An erased page reads clean through the ECC too.
    bus.SetFeature(0x90, {0x08, 0, 0, 0});
    // Bit 0 of byte 3 is flipped on a page that was never programmed, so it has no written parity
    // to go by.
    gang.Dut(0).Faults().read_flips = {{32 * 64, 3, 0x01}};
    EXPECT_EQ(bus.ReadPage(32 * 64, 0, PAGE)[0], std::vector<u8>(PAGE, 0xFF));
    ExpectNoProtocolFaults();
}

TEST_F(NandPartTest, PartialProgramsBeyondThePartsLimitAreRecorded) {
    // The four programs write FEh, FDh, FBh and F7h to columns 0 to 3. The limit counts programs
    // of the page, not of a column.
    for (u32 i = 0; i < 4; ++i) bus.ProgramPage(40 * 64, {u8(~(1u << i))}, i);
    ExpectNoProtocolFaults();
    bus.ProgramPage(40 * 64, {0x00}, 9);
    EXPECT_EQ(Kinds(0), std::vector<Kind>{Kind::TooManyPrograms});
    EXPECT_NE(gang.Dut(0).ProtocolFaults()[0].text.find("programmed 5 times"), std::string::npos);
    // The erase starts the page's count again, but the recorded faults stay until they are
    // cleared.
    bus.EraseBlock(40);
    for (int k = 0; k < 4; ++k) gang.Dut(k).ClearProtocolFaults();
    bus.ProgramPage(40 * 64, {0x00});
    ExpectNoProtocolFaults();
}

// OTP with both command sets: the OTP commands, and SET FEATURES into OTP mode with the
// ordinary commands; the OTP read has no busy poll, only a fixed delay.
TEST_F(NandPartTest, OtpProgramReadAndLockWithBothCommandSets) {
    struct Set {
        const char* name;
        bool feature_mode;
    };
    for (const Set s : {Set{"OTP commands", false}, Set{"OTP mode", true}}) {
        SCOPED_TRACE(s.name);
        // Each command set gets its own gang, since the OTP area locked by the first would refuse
        // the programs of the second.
        sim::NandGang g;
        GangBus b(g);
        const u8 program = s.feature_mode ? 0x80 : 0xA0, read = s.feature_mode ? 0x00 : 0xAF;
        const auto data = Pattern(PAGE, 12);
        if (s.feature_mode) b.SetFeature(0x90, {0x01, 0, 0, 0});
        b.Cmd(program);
        b.PageAddr(2);
        b.Write(data);
        b.Cmd(0x10);
        EXPECT_GT(b.BusyWait(1000), 0);
        EXPECT_EQ(b.Statuses()[0], 0xE0);
        b.Cmd(read);
        b.PageAddr(2);
        b.Cmd(0x30);
        // (25 x 10 + 200) = 450 turns of 100 ns give 45 us. Reading before the page is ready would
        // be recorded as a cycle while busy.
        sim::ModelClock::Get().Advance(450 * 100);  // (read_timeout x 10 + 200) idle turns
        EXPECT_EQ(b.Read(PAGE)[3], data);
        // OTP page 2 and row 2 of the main array are separate storage.
        EXPECT_TRUE(g.Dut(3).Main().IsErased(2));

        // In OTP mode the lock is a program of 00h to page 1; the command set has A5h for it and
        // sends no data.
        if (s.feature_mode) {
            b.Cmd(0x80);
            b.PageAddr(1);
            b.Write({0x00});
        } else {
            b.Cmd(0xA5);
            b.PageAddr(1);
        }
        b.Cmd(0x10);
        EXPECT_GT(b.BusyWait(1000), 0);
        EXPECT_EQ(b.Statuses()[1], 0xE0);
        EXPECT_TRUE(g.Dut(1).OtpLocked());
        b.Cmd(program);
        b.PageAddr(3);
        b.Write({0x00});
        b.Cmd(0x10);
        b.BusyWait(1000);
        // A program after the lock reports a failure and leaves the page erased; it is not a
        // protocol fault.
        EXPECT_EQ(b.Statuses()[2], 0xE1);
        EXPECT_TRUE(g.Dut(2).Otp().IsErased(3));
        if (s.feature_mode) {
            b.SetFeature(0x90, {0x00, 0, 0, 0});
            EXPECT_FALSE(g.Dut(0).OtpMode());
        }
        for (int k = 0; k < 4; ++k)
            for (const auto& f : g.Dut(k).ProtocolFaults()) ADD_FAILURE() << f.text;
    }
}

// The module's own sequences pass; each break of the part's rules is recorded.
TEST_F(NandPartTest, ProtocolFaultsAreRecorded) {
    struct Case {
        const char* name;
        std::function<void(GangBus&)> run;
        // The exact list expected on DUT 3, in order; an empty list means the sequence is allowed.
        std::vector<Kind> kinds;
    };
    // The first sequence holds a read set-up without its 30h, which is allowed, while an 80h
    // set-up left without its 10h is not. During busy, 70h and the status read pass, but 00h and a
    // data read are recorded.
    const Case cases[] = {
        {"reset with its dummy read",
         [](GangBus& b) {
             b.Cmd(0xFF);
             b.BusyWait(1000);
             b.BusyWait(25);
             b.Cmd(0x00);
             b.PageAddr(0);
             b.BusyWait(25);
             b.Cmd(0x00);
             b.Cmd(0x90);
             b.Addr({0});
             b.Read(2);
         },
         {}},
        {"mark read", [](GangBus& b) { b.ReadPage(64, MAIN, 1); }, {}},
        {"row beyond the last block", [](GangBus& b) { b.ReadPage(2048 * 64, 0, 1); }, {Kind::RowBeyondLastBlock}},
        {"erase beyond the last block", [](GangBus& b) { b.EraseBlock(2048); }, {Kind::RowBeyondLastBlock}},
        {"column beyond the page", [](GangBus& b) { b.ReadPage(64, PAGE, 1); }, {Kind::ColumnBeyondPage}},
        {"command while busy",
         [](GangBus& b) {
             b.Cmd(0x80);
             b.PageAddr(64);
             b.Write({1});
             b.Cmd(0x10);
             b.Cmd(0x00);
         },
         {Kind::CommandWhileBusy}},
        {"read while busy",
         [](GangBus& b) {
             b.Cmd(0x00);
             b.PageAddr(64);
             b.Cmd(0x30);
             b.Read(1);
         },
         {Kind::CycleWhileBusy}},
        {"status during busy is fine",
         [](GangBus& b) {
             b.Cmd(0xFF);
             b.Cmd(0x70);
             b.Read(1);
         },
         {}},
        {"confirm without set-up", [](GangBus& b) { b.Cmd(0x10); }, {Kind::BadSequence}},
        {"too few address cycles",
         [](GangBus& b) {
             b.Cmd(0x00);
             b.Addr({0, 0, 1});
             b.Cmd(0x30);
         },
         {Kind::BadSequence}},
        {"program left unconfirmed",
         [](GangBus& b) {
             b.Cmd(0x80);
             b.PageAddr(64);
             b.Cmd(0x70);
         },
         {Kind::BadSequence}},
        {"unknown command", [](GangBus& b) { b.Cmd(0x5A); }, {Kind::UnknownCommand}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One millisecond ends the busy time a case may leave behind, such as its unfinished read
        // or program, so that it cannot cause a fault in the next case.
        sim::ModelClock::Get().Advance(1000000);
        for (int k = 0; k < 4; ++k) gang.Dut(k).ClearProtocolFaults();
        bus.SetMask(0x8);
        c.run(bus);
        // Only DUT 3 is selected, so it must hold the whole list and DUT 0 nothing.
        EXPECT_EQ(Kinds(3), c.kinds);
        for (const auto& f : gang.Dut(3).ProtocolFaults()) EXPECT_EQ(f.text.rfind("DUT3: ", 0), 0u) << f.text;
        EXPECT_TRUE(Kinds(0).empty());
    }
}

TEST_F(NandPartTest, IdenticalPagesOfSeveralDutsAreStoredOnce) {
    bus.ProgramPage(64, Pattern(PAGE, 13));
    EXPECT_EQ(gang.Pool().LivePages(), 1u);
    // Row 65 is programmed on DUT 3 alone, which adds one stored page. Both rows lie in block 1,
    // so erasing it on the four DUTs releases the two pages.
    bus.SetMask(0x8);
    bus.ProgramPage(65, Pattern(PAGE, 14));
    EXPECT_EQ(gang.Pool().LivePages(), 2u);
    bus.SetMask(0xF);
    bus.EraseBlock(1);
    EXPECT_EQ(gang.Pool().LivePages(), 0u);
}

TEST_F(NandPartTest, FourFullyProgrammedDevicesCostAboutOneDevice) {
    sim::NandGeometry geo;
    geo.blocks = 16;
    sim::NandGang g(geo);
    // Programs the arrays directly, without bus cycles. The data differs per row but not per DUT,
    // so 16 * 64 = 1024 pages are stored instead of 4096.
    for (u32 row = 0; row < geo.Rows(); ++row) {
        const auto data = Pattern(PAGE, row);
        for (int k = 0; k < 4; ++k) g.Dut(k).Main().Program(row, data.data());
    }
    EXPECT_EQ(g.Pool().LivePages(), geo.Rows());
    EXPECT_EQ(g.Pool().LiveBytes(), size_t(geo.Rows()) * PAGE);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(g.Dut(k).Main().StoredPages(), geo.Rows());
}

TEST_F(NandPartTest, GeometryIsAParameter) {
    sim::NandGeometry small;
    small.spare_bytes = 64;
    EXPECT_THROW(sim::NandGang{small}, std::invalid_argument);  // the default parity needs 128 spare bytes
    // The parity now starts at spare byte 32 and takes 4 codewords * 8 bytes = 32, which just
    // fills the 64 spare bytes.
    small.ecc_parity_offset = 32;
    small.ecc_parity_bytes = 8;
    // An empty text means that the geometry is usable.
    EXPECT_EQ(small.Problem(), "");
    sim::NandGang g(small);
    GangBus b(g);
    const auto data = Pattern(2112, 15);
    b.ProgramPage(3, data);
    EXPECT_EQ(b.ReadPage(3, 0, 2112)[0], data);
    // The page is 2048 + 64 = 2112 bytes long, so column 2112 is the first one past its end.
    b.ReadPage(3, 2112, 1);
    EXPECT_EQ(g.Dut(0).ProtocolFaults().size(), 1u);
}

}  // namespace
