/*
 * Checks the simulated operating system: signals between processes, timed receives, how processes
 * end and the modelled delay. The test body acts as a process itself, starting others through the
 * fixture and exchanging signal buffers with them. Sending hands a buffer over, and the receiver
 * must free it. The fixture compares the number of live buffers before and after each test, so a
 * leak on either side fails the test that caused it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "sim/host/SimHost.h"
#include "sim/os/DebugConsole.h"
#include "sim/os/Os.h"

namespace os = sim::os;

namespace {

// A selection starts with the count of signal numbers that follow; a count of 0 takes whatever
// comes first.
const OsSigNo kAny[] = {0};
const u32 kShortMs = 100;

// Each test starts and ends with no buffer outstanding.
class OsTest : public ::testing::Test {
protected:
    void SetUp() override { base = os::LiveSignals(); }
    // Processes are killed before the count is compared, because killing one also frees the
    // buffers it holds or has queued.
    void TearDown() override {
        for (OsPid p : started) os::Kill(p);
        EXPECT_EQ(os::LiveSignals(), base);
    }
    OsPid Start(std::function<void()> entry) {
        started.push_back(os::Start("proc", std::move(entry)));
        return started.back();
    }
    static void Send(OsSigNo no, OsPid to, u32 size = 4) {
        OsSignal* s = OsSigAlloc(size, no);
        OsSigSend(&s, to);
        // Sending clears the caller's pointer, so the buffer cannot be used or freed twice by
        // mistake.
        EXPECT_EQ(s, nullptr);
    }
    // Waits for the process to end by itself.
    static os::ProcessStatus Ended(OsPid p) {
        // No test sends FFFFh, so the wait ends only when the process does or after 5 s. Both give
        // null; callers tell them apart by the status.
        const OsSigNo none[] = {1, 0xFFFF};
        EXPECT_EQ(os::ReceiveWithin(5000, none, p), nullptr);
        return os::Status(p);
    }
    int base = 0;
    std::vector<OsPid> started;
};

// A process that receives with a selection and sends back, in order, the numbers it got.
TEST_F(OsTest, SelectionTakesTheNamedSignalAndLeavesTheOthersQueuedInOrder) {
    OsPid host = os::Self();
    OsPid p = Start([host] {
        const OsSigNo only3[] = {1, 3};
        // The signals are sent as 4, 5, 3. The first receive picks 3 from behind the others, then
        // the two open ones take 4 and 5.
        for (const OsSigNo* sel : {only3, kAny, kAny}) {
            OsSignal* s = OsSigReceive(sel);
            OsSignal* echo = OsSigAlloc(8, s->sig_no);
            OsSigFree(&s);
            OsSigSend(&echo, host);
        }
        OsProcessStopSelf();
    });
    Send(4, p);
    Send(5, p);
    Send(3, p);
    std::vector<OsSigNo> got;
    for (int i = 0; i < 3; ++i) {
        // Watching p ends the wait early if the process dies without answering.
        OsSignal* s = os::ReceiveWithin(5000, kAny, p);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(OsSigSender(s), p);
        got.push_back(s->sig_no);
        OsSigFree(&s);
    }
    EXPECT_EQ(got, (std::vector<OsSigNo>{3, 4, 5}));
    EXPECT_EQ(Ended(p).state, os::ProcessStatus::STOPPED);
}

TEST_F(OsTest, ABufferKeepsItsSizeAndNamesItsSender) {
    OsPid host = os::Self();
    // Atomic because the process writes them while the test owns them. They are captured by
    // reference, so the process must have ended before this function returns.
    std::atomic<u32> size{0};
    std::atomic<OsPid> sender{0};
    OsPid p = Start([&] {
        OsSignal* s = OsSigReceive(kAny);
        size = os::SigSize(s);
        sender = OsSigSender(s);
        OsSigFree(&s);
        OsProcessStopSelf();
    });
    Send(9, p, 13);
    Ended(p);
    // The size is kept as asked for, not rounded up to a word.
    EXPECT_EQ(size.load(), 13u);
    EXPECT_EQ(sender.load(), host);
}

TEST_F(OsTest, ReceiveWithinGivesNullAfterTheTimeOrWhenTheWatchedProcessEnds) {
    EXPECT_EQ(os::ReceiveWithin(kShortMs, kAny), nullptr);
    OsPid p = Start([] { OsProcessStopSelf(); });
    // The long limit is not used up: the end of the watched process ends the wait.
    EXPECT_EQ(os::ReceiveWithin(60000, kAny, p), nullptr);
    EXPECT_EQ(os::Status(p).state, os::ProcessStatus::STOPPED);
}

TEST_F(OsTest, HowAProcessEndsIsKept) {
    struct Case {
        const char* name;
        std::function<void()> entry;
        os::ProcessStatus::State state;
        u32 code;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"stops itself", [] { OsProcessStopSelf(); }, os::ProcessStatus::STOPPED, 0, ""},
        {"returns", [] {}, os::ProcessStatus::RETURNED, 0, ""},
        {"host error", [] { throw sim::HostError(37, 12, "LM_Phapi", "unable to determine Controller Board type"); },
         os::ProcessStatus::FAILED, 37, "unable to determine Controller Board type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        os::ProcessStatus s = Ended(Start(c.entry));
        EXPECT_EQ(s.state, c.state);
        EXPECT_EQ(s.code, c.code);
        EXPECT_EQ(s.text, c.text);
    }
}

TEST_F(OsTest, KillEndsABlockedProcessAndFreesWhatItHeld) {
    OsPid p = Start([] {
        OsSignal* held = OsSigAlloc(64, 1);
        (void)held;
        const OsSigNo never[] = {1, 99};
        OsSigReceive(never);
    });
    // With the buffer held by the process this makes two above base. The loop waits for both, so
    // the kill finds one held and one queued.
    Send(7, p);  // stays queued
    while (os::LiveSignals() < base + 2) std::this_thread::yield();
    os::Kill(p);
    // Already killed, so TearDown must not do it again.
    started.clear();
    EXPECT_EQ(os::Status(p).state, os::ProcessStatus::UNKNOWN);
}

TEST_F(OsTest, ASignalToAProcessThatIsGoneIsDropped) {
    OsPid p = Start([] { OsProcessStopSelf(); });
    // Waiting first makes sure the process is gone before the signal is sent. That the dropped
    // buffer is also freed shows in TearDown.
    Ended(p);
    Send(3, p);
    EXPECT_EQ(os::QueuedSignals(p), 0);
}

TEST_F(OsTest, DelayMovesTheModelledClock) {
    u64 before = sim::ModelClock::Get().NowNs();
    OsDelayMs(25);
    // 25 ms are 25000000 ns, with nothing added for real running time.
    EXPECT_EQ(sim::ModelClock::Get().NowNs() - before, 25000000u);
}

}  // namespace
