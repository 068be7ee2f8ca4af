/*
 * Checks the simulated host that the module under test talks to: memory, settings, sector
 * selection, mis-compares, sockets, errors, stop requests and job data. The tests follow one
 * pattern: configure or inject something, make the calls a module would make, then read back what
 * the host answered and recorded. Counts, faults and socket states pile up inside a host, so tests
 * that need a clean start in mid-run build a second SimEnv. Socket changes also go through to the
 * simulated FPGA, which shares the environment.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include "fpga_regs.h"
#include "support/SimEnv.h"

using testsupport::ExpectHostError;
using testsupport::SimEnv;

namespace {

class SimHostTest : public ::testing::Test {
protected:
    SimEnv env;
    // Refers into env, so env has to be declared before it.
    sim::SimHost& host = env.host;
};

TEST_F(SimHostTest, LeaksAndBadFreesAreSeen) {
    void* a = host.MemAlloc(100);
    void* b = host.MemAlloc(28);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(host.LiveAllocations(), 2u);
    EXPECT_EQ(host.LiveBytes(), 128u);
    host.MemFree(a);
    EXPECT_EQ(host.LiveAllocations(), 1u);  // b is still out: a leak if the job ends now
    EXPECT_EQ(host.LiveBytes(), 28u);
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_TRUE(__asan_address_is_poisoned(a));  // a use after free is caught
#endif
    // Three bad calls leave two faults: the second free of a and the free of a stack address are
    // recorded, while a null pointer is accepted silently.
    host.MemFree(a);
    int local = 0;
    host.MemFree(&local);
    host.MemFree(nullptr);
    EXPECT_EQ(host.MemoryFaults(),
              (std::vector<std::string>{"MemFree of a pointer freed twice", "MemFree of a pointer the host did not hand out"}));
    host.MemFree(b);
    EXPECT_EQ(host.LiveAllocations(), 0u);
}

TEST_F(SimHostTest, AllocationsFailFromTheNthCall) {
    // The count starts at 1 and the failure lasts: call 1 succeeds, call 2 and the one after it
    // return null.
    host.FailAllocationsFrom(2);
    void* a = host.MemAlloc(8);
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(host.MemAlloc(8), nullptr);
    EXPECT_EQ(host.MemAlloc(8), nullptr);
    host.MemFree(a);
}

TEST_F(SimHostTest, SettingsAbsentLeaveTheValueAlone) {
    host.SetValue("Present", 42);
    host.SetString("Name", "abc");
    u32 v = 7;
    EXPECT_EQ(host.SFValueGet("Absent", &v), 0);
    EXPECT_EQ(v, 7u);
    EXPECT_EQ(host.SFValueGet("Present", &v), 1);
    EXPECT_EQ(v, 42u);
    void* data = nullptr;
    EXPECT_EQ(host.SFDataGet("Nothing", &data), 0);
    EXPECT_EQ(data, nullptr);
    ASSERT_EQ(host.SFDataGet("Name", &data), 1);
    EXPECT_STREQ(static_cast<const char*>(data), "abc");
    host.MemFree(data);  // the caller gives the host's copy back
    EXPECT_EQ(host.LiveAllocations(), 0u);
    // Both getters log the name asked for, in call order and whether or not it was found.
    EXPECT_EQ(host.ValueReads(), (std::vector<std::string>{"Absent", "Present", "Nothing", "Name"}));
}

TEST_F(SimHostTest, SectorSelectionIsStagedUntilApplied) {
    host.SelectRange(1, 0, 4, true);
    host.SectorSelectSet(1, 2, 0);
    host.SectorSelectSet(1, 9, 1);
    host.SectorSelectSet(2, 2, 1);
    // SectorSelectGet still shows the applied state: sector 2 stays selected from SelectRange,
    // which needs no apply, although its clearing is already staged.
    EXPECT_EQ(host.SectorSelectGet(1, 2), 1);
    EXPECT_EQ(host.SectorSelectGet(1, 9), 0);
    host.SectorSelectApply();
    EXPECT_EQ(host.ApplyCount(), 1);
    // Apply carries out the three staged changes and leaves the rest: sector 3 of kind 1 keeps its
    // range selection, and sector 0 of kind 2 stays unselected. The same sector number under
    // another kind is a separate entry.
    const struct {
        int kind;
        u32 sector;
        int selected;
    } after[] = {{1, 0, 1}, {1, 2, 0}, {1, 3, 1}, {1, 9, 1}, {2, 2, 1}, {2, 0, 0}};
    for (const auto& a : after) EXPECT_EQ(host.SectorSelectGet(a.kind, a.sector), a.selected) << a.kind << "/" << a.sector;
}

// One run of mis-compares: stop_at is the 1-based call from which the host answers 0 (stop), with
// -1 for no such limit. With take_out the DUTs in a mask leave the job, so 0x1, 0x6 and 0x8
// together empty all four sockets and the third answer is 0.
struct MisCase {
    long stop_at;
    bool take_out;
    std::vector<u8> masks;
    std::vector<u8> answers;
};

TEST_F(SimHostTest, MisCompareIsRecordedAndAnsweredAsConfigured) {
    const MisCase cases[] = {
        {-1, false, {0x1, 0xF, 0x2}, {1, 1, 1}},  // go on
        {1, false, {0x1, 0x2}, {0, 0}},           // stop at once
        {3, false, {0x1, 0x2, 0x4, 0x8}, {1, 1, 0, 0}},
        {-1, true, {0x1, 0x6, 0x8}, {1, 1, 0}},   // the last socket leaving stops the job
    };
    for (const auto& c : cases) {
        // The mis-compare count and the sockets taken out belong to the host, so each case needs a
        // new one.
        SimEnv e;
        e.host.StopAtMisCompare(c.stop_at);
        e.host.SetTakeFailedSocketsOut(c.take_out);
        std::vector<u8> answers;
        for (size_t i = 0; i < c.masks.size(); ++i)
            answers.push_back(e.host.MisCompare(AlgorithmTypes::DEV_OP_VERIFY, c.masks[i], static_cast<u32>(0x1000 + i), 0xAB));
        EXPECT_EQ(answers, c.answers) << c.stop_at << " " << c.take_out;
        ASSERT_EQ(e.host.MisCompares().size(), c.masks.size());
        const auto& last = e.host.MisCompares().back();
        EXPECT_EQ(last.op, AlgorithmTypes::DEV_OP_VERIFY);
        EXPECT_EQ(last.dut_mask, c.masks.back());
        EXPECT_EQ(last.address, 0x1000 + c.masks.size() - 1);
        EXPECT_EQ(last.value, 0xAB);
    }
}

TEST_F(SimHostTest, SocketStateReachesTheFpgaSocketControlRegister) {
    // Bits 12 to 15 are the active flags of DUT 0 to 3, and sockets count the other way: socket n
    // is DUT 4 - n. Taking out socket 1 clears bit 15 (0xF to 0x7), losing DUT 0 clears bit 12
    // (0x7 to 0x6), and bringing socket 1 back gives 0xE. The low bits 0x123 must survive each
    // change.
    env.fpga.SetSocketCtrl(0xF123);
    sim::TheBus().TraceStart();
    host.SocketStateSet(4, 1);  // socket 1 is DUT 3
    EXPECT_EQ(env.fpga.SocketCtrl(), 0x7123);
    EXPECT_EQ(host.SocketStateGet(1), 4);
    host.MisCompare(AlgorithmTypes::DEV_OP_PROGRAM, 0x1, 0, 0);  // DUT 0 (socket 4) leaves
    EXPECT_EQ(env.fpga.SocketCtrl(), 0x6123);
    EXPECT_EQ(host.SocketStateGet(4), 4);
    host.SocketStateSet(1, 1);
    EXPECT_EQ(env.fpga.SocketCtrl(), 0xE123);
    EXPECT_EQ(host.SocketStateGet(1), 1);
    EXPECT_TRUE(sim::TheBus().TraceStop().empty());  // firmware writes are not module bus accesses
    theLM_Phapi.LMRegisterAPI(&host);
    // Bits 12 to 15 of the register moved down: DUTs 1 to 3 are active, DUT 0 is out.
    EXPECT_EQ(theLM_Phapi.ActiveDUTMaskGet(), 0xE);
}

TEST_F(SimHostTest, ErrorsAreRecordedThrownAndEndTheOperation) {
    auto e = ExpectHostError([&] { host.ExceptionThrow(553, 12, "File", "text"); });
    EXPECT_EQ(e.code, 553u);
    // RunOperation catches the host's exception and hands it back as an optional, empty when the
    // operation ends normally. A null text is kept apart from an empty one through has_text.
    auto ended = host.RunOperation([&] { host.ExceptionThrow(33, 40, "FlashAlg", nullptr); });
    ASSERT_TRUE(ended.has_value());
    EXPECT_EQ(ended->file, "FlashAlg");
    EXPECT_FALSE(ended->has_text);
    EXPECT_FALSE(host.RunOperation([] {}).has_value());
    // Both throws are on record in order, whichever way they were caught, and the operation
    // without an error added nothing.
    ASSERT_EQ(host.Errors().size(), 2u);
    EXPECT_EQ(host.Errors()[0].text, "text");
    EXPECT_EQ(host.Errors()[1].line, 40);
}

TEST_F(SimHostTest, StopRequestsAreInjected) {
    // The request appears at the third poll and stays, so a module that misses it once sees it
    // again.
    host.StopAtSysEvtChk(3);
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) seen.push_back(host.SysEvtChk());
    EXPECT_EQ(seen, (std::vector<int>{0, 0, 1, 1}));
    SimEnv other;
    EXPECT_EQ(other.host.SysEvtChk(), 0);
    other.host.RequestStop(true);
    EXPECT_EQ(other.host.SysEvtChk(), 1);
}

TEST_F(SimHostTest, JobQueriesAndImageAccess) {
    host.SetImage(std::vector<u8>{1, 2, 3, 4, 5});
    EXPECT_STREQ(host.JobStringGet(18), "5");
    u8 buf[8] = {0};
    void* dst = buf;
    // A read past the end is cut short: offset 3 of 5 bytes leaves 2 of the 8 asked for, and
    // offset 5, just past the last byte, gives 0.
    EXPECT_EQ(host.ImageBufGet(3, &dst, 8), 2u);
    EXPECT_EQ(buf[0], 4);
    EXPECT_EQ(host.ImageBufGet(5, &dst, 1), 0u);
    host.SetOperation(3);
    EXPECT_EQ(host.OpInfoGet()[0], 3u);
    host.SetJobType(2);
    EXPECT_EQ(host.JobTypeGet(), 2);
    void* base = nullptr;
    EXPECT_GT(host.WorkSpaceGet(&base), 0u);
    EXPECT_NE(base, nullptr);
    EXPECT_EQ(host.HWRegAddrGet(fpga::REG_SOCKET_CTRL), sim::SimLayout::RegAddr(fpga::REG_SOCKET_CTRL));
    // Overrides the address that SimLayout gives this register by default.
    host.SetRegAddr(fpga::REG_SOCKET_CTRL, 0x1234);
    EXPECT_EQ(host.HWRegAddrGet(fpga::REG_SOCKET_CTRL), 0x1234u);
    host.EvtLogPost("one");
    host.EvtLogPost("two");
    EXPECT_EQ(host.EventLog(), (std::vector<std::string>{"one", "two"}));
}

}  // namespace
