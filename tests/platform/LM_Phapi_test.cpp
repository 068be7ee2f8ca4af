/*
 * Tests the LM_Phapi platform layer against a simulated host and FPGA: socket selection, fail
 * status, board detection, wait states, the event log, error reporting, start-up callbacks, the
 * clock and allocation records. Tests prepare registers or host settings, call the layer, then
 * read back registers, log or console. Registration detects the board and reads the settings, so
 * whatever it depends on must be set before env.Register(). Tests that need such preparation build
 * their own SimEnv instead of using the fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fpga_regs.h"
#include "support/SimEnv.h"

using testsupport::ExpectHostError;
using testsupport::SimEnv;

namespace {

std::string Console() { return sim::DebugConsole::Get().Text(); }

class PhapiTest : public ::testing::Test {
protected:
    void SetUp() override { env.Register(); }
    SimEnv env;
};

// ---- sockets and DUTs

struct SingleCase {
    u16 n;
    u16 ctrl_before;
    u16 ctrl_after;
};

TEST_F(PhapiTest, SetSingleSktModeSelectsAndEnablesOnlyThatDut) {
    // Bits 8-9 select the DUT for reads and bits 12-15 enable DUTs, while 0x0CFF is kept. For n =
    // 4 and 0x0C00, the kept part is 0x0C00, the read select 3 gives 0x0300 and the enable bit
    // 0x8000, together 0x8F00. With n = 0 both fields are cleared.
    const SingleCase cases[] = {
        {2, 0xFFFF, 0x2DFF},  // bits 0-7 and 10-11 kept, read select 1, only DUT 1 enabled
        {2, 0x0000, 0x2100},
        {1, 0xF3A5, 0x10A5},
        {4, 0x0C00, 0x8F00},
        {0, 0xFFFF, 0x0CFF},  // no DUT
    };
    for (const auto& c : cases) {
        env.fpga.SetSocketCtrl(c.ctrl_before);
        // Two unrelated mode bits are set first, to show that the single-mode bit is added without
        // disturbing them.
        env.fpga.SetReg(fpga::REG_SOCKET_MODE, 0x0081);
        theLM_Phapi.SetSingleSktMode(c.n);
        EXPECT_EQ(env.fpga.SocketCtrl(), c.ctrl_after) << "n=" << c.n;
        EXPECT_EQ(env.fpga.SocketMode(), 0x0081 | fpga::SKTMODE_SINGLE) << "n=" << c.n;
    }
    // DUTs are numbered from 1 to 4 here, so 5 is the first value refused.
    auto e = ExpectHostError([] { theLM_Phapi.SetSingleSktMode(5); });
    EXPECT_EQ(e.code, 39u);
}

TEST_F(PhapiTest, SetGangSktModeLeavesSingleModeAndWritesTheMask) {
    env.fpga.SetSocketCtrl(0x0DFF);
    env.fpga.SetReg(fpga::REG_SOCKET_MODE, 0x0280);
    // The mask 0xA goes into bits 12-15, turning 0x0DFF into 0xADFF, and the read select bits stay
    // as they were. In the mode register only the single-mode bit is dropped, from 0x0280 to
    // 0x0080.
    theLM_Phapi.SetGangSktMode(0xA);
    EXPECT_EQ(env.fpga.SocketCtrl(), 0xADFF);
    EXPECT_EQ(env.fpga.SocketMode(), 0x0080);
    // The mask has four bits, so 16 is the first value that does not fit.
    EXPECT_EQ(ExpectHostError([] { theLM_Phapi.SetGangSktMode(16); }).code, 39u);
}

TEST_F(PhapiTest, SocketMaskIsTheDutMaskReversed) {
    const struct {
        u16 ctrl;
        u16 duts;
        u16 sockets;
    } cases[] = {{0x3000, 0x3, 0xC}, {0x1000, 0x1, 0x8}, {0x8000, 0x8, 0x1}, {0xF0FF, 0xF, 0xF}, {0x0FFF, 0, 0}};
    for (const auto& c : cases) {
        env.fpga.SetSocketCtrl(c.ctrl);
        EXPECT_EQ(theLM_Phapi.ActiveDUTMaskGet(), c.duts);
        EXPECT_EQ(ActiveSocketMaskGet(), c.sockets) << std::hex << c.ctrl;
    }
}

TEST_F(PhapiTest, ReadDutAndSocketFollowTheReadSelectBits) {
    env.fpga.SetSocketCtrl(0xF200);  // DUT 2 selected for reads
    env.fpga.SetReg(fpga::REG_SOCKET_MODE, fpga::SKTMODE_SINGLE);
    u16 dut = 0, socket = 0;
    EXPECT_TRUE(theLM_Phapi.ActiveReadDUTGet(&dut));
    EXPECT_TRUE(theLM_Phapi.ActiveReadSocketGet(&socket));
    // The register holds the index 2, counted from 0, while the answer counts from 1 and gives 3.
    // Sockets run the other way, so DUT 3 sits in socket 2.
    EXPECT_EQ(dut, 3);
    EXPECT_EQ(socket, 2);
    env.fpga.SetReg(fpga::REG_SOCKET_MODE, 0);
    // Outside single mode no one DUT is being read, so the call answers false.
    EXPECT_FALSE(theLM_Phapi.ActiveReadDUTGet(&dut));
}

TEST_F(PhapiTest, SocketFailStatusPerDutAndBadIndexes) {
    // Mask 0x5 marks DUTs 0 and 2; the others must read back as no operation and address 0. The
    // address needs more than 32 bits, so a truncated copy would show.
    theLM_Phapi.SocketFailStatusSet(AlgorithmTypes::DEV_OP_VERIFY, 0x5, 0x123456789ull);
    for (int dut = 0; dut < 4; ++dut) {
        AlgorithmTypes::DEV_OP_E op;
        u64 addr;
        theLM_Phapi.SocketFailStatusGet(dut, op, addr);
        bool failed = dut == 0 || dut == 2;
        EXPECT_EQ(op, failed ? AlgorithmTypes::DEV_OP_VERIFY : AlgorithmTypes::DEV_OP_NONE) << dut;
        EXPECT_EQ(addr, failed ? 0x123456789ull : 0u) << dut;
    }
    const struct {
        int dut;
        const char* text;
    } bad[] = {{4, "assert failed: nDUT<MAX_SOCKET_NUM"}, {-1, "assert failed: nDUT>=0"}};
    for (const auto& b : bad) {
        // Set to a value the call would not leave by chance, to show that a bad index raises
        // before the output is written.
        AlgorithmTypes::DEV_OP_E op = AlgorithmTypes::DEV_OP_READ;
        u64 addr = 7;
        auto e = ExpectHostError([&] { theLM_Phapi.SocketFailStatusGet(b.dut, op, addr); });
        EXPECT_EQ(e.code, 32u);
        EXPECT_EQ(e.text, b.text);
        EXPECT_EQ(op, AlgorithmTypes::DEV_OP_READ);
    }
}

// ---- board detection and wait states

struct BoardCase {
    int board;
    u32 or_ws;  // wait states the bank's option register holds
    u32 type;
};

TEST(PhapiBoard, DetectedFromTheFpgaBankAndItsWaitStates) {
    const BoardCase cases[] = {{1, 3, 1}, {1, 11, 1}, {2, 3, 2}, {2, 15, 2}};
    for (const auto& c : cases) {
        SimEnv env;
        env.fpga.SetBoardType(c.board);
        // Board type 1 has the FPGA on the bank of OR3, type 2 on that of OR0.
        u32 orx = c.board == 1 ? memctl::OR3 : memctl::OR0;
        // Replaces only the wait state field and keeps the other option bits. It must come before
        // Register(), which saves the value found there.
        env.fpga.SetMemCtl(orx, (env.fpga.MemCtl(orx) & ~memctl::OR_WS_MASK) | (c.or_ws << memctl::OR_WS_SHIFT));
        env.Register();
        EXPECT_EQ(theLM_Phapi.BoardTypeGet(), c.type);
        EXPECT_EQ(theLM_Phapi.SavedWaitStatesGet(), c.or_ws);
        EXPECT_EQ(LM_Phapi::m_initialized, 1);
    }
}

TEST(PhapiBoard, NeitherBankRaises37AndLeavesThePlatformUninitialised) {
    SimEnv env;
    env.fpga.SetBoardType(0);
    auto e = ExpectHostError([&] { env.Register(); });
    EXPECT_EQ(e.code, 37u);
    EXPECT_EQ(e.file, "LM_Phapi");
    EXPECT_EQ(e.text, "unable to determine Controller Board type");
    // Detection failed, so the type stays 0 and the platform stays uninitialised. Later calls that
    // need the type then raise 37 again, with a text of their own.
    EXPECT_EQ(theLM_Phapi.BoardTypeGet(), 0u);
    EXPECT_EQ(LM_Phapi::m_initialized, 0);
    auto e2 = ExpectHostError([] { theLM_Phapi.SetFPGAAccessWS(3); });
    EXPECT_EQ(e2.code, 37u);
    EXPECT_EQ(e2.text, "unknown Controller Board type");
}

struct WsCase {
    int board;
    int ws;
    u32 err;      // 0: none
    u32 written;  // wait states in the option register afterwards
};

TEST(PhapiWaitStates, WrittenIntoTheFpgaBankOptionRegister) {
    // Accepted values are 0 to 15, plus -1 for the count saved at registration. For refused ones
    // such as 16 or -2 the last column is the value already in the register, which must survive.
    const WsCase cases[] = {
        {1, 5, 0, 5}, {1, 0, 0, 0}, {1, 15, 0, 15}, {1, -1, 0, 3},  // -1: the saved value
        {1, 16, 39, 3}, {1, -2, 39, 3}, {2, 7, 0, 7}, {2, -1, 0, 3}, {2, 99, 39, 3},
    };
    for (const auto& c : cases) {
        SimEnv env;
        env.fpga.SetBoardType(c.board);
        env.Register();
        u32 orx = c.board == 1 ? memctl::OR3 : memctl::OR0;
        u32 other = c.board == 1 ? memctl::OR0 : memctl::OR3;
        u32 other_before = env.fpga.MemCtl(other);
        u32 high_before = env.fpga.MemCtl(orx) & ~memctl::OR_WS_MASK;
        // Presets the field to 3 after registration, so that a refused value shows up as an
        // unchanged 3. The -1 rows skip this and rely on the saved count.
        if (c.ws != -1) env.fpga.SetMemCtl(orx, high_before | (3u << memctl::OR_WS_SHIFT));
        if (c.err) {
            EXPECT_EQ(ExpectHostError([&] { theLM_Phapi.SetFPGAAccessWS(c.ws); }).code, c.err) << c.ws;
        } else {
            theLM_Phapi.SetFPGAAccessWS(c.ws);
        }
        EXPECT_EQ((env.fpga.MemCtl(orx) & memctl::OR_WS_MASK) >> memctl::OR_WS_SHIFT, c.written) << c.board << "/" << c.ws;
        // The bits outside the wait state field, and the other bank's register below, must come
        // through every case unchanged, refused ones included.
        EXPECT_EQ(env.fpga.MemCtl(orx) & ~memctl::OR_WS_MASK, high_before);
        EXPECT_EQ(env.fpga.MemCtl(other), other_before);
    }
}

TEST(PhapiWaitStates, Or3Bit15IsPatchedOnBoardType1Only) {
    const char* line = "LM_Phapi::SetFPGAAccessWS: patching mem controller setup\n";
    for (int board : {1, 2}) {
        SimEnv env;
        env.fpga.SetBoardType(board);
        u32 orx = board == 1 ? memctl::OR3 : memctl::OR0;
        // The same bit is set on the FPGA bank of either board. Type 1 must clear it and log the
        // patch; type 2 must keep it and stay silent, while the wait states are written on both.
        env.fpga.SetMemCtl(orx, env.fpga.MemCtl(orx) | memctl::OR3_PATCH_BIT);
        env.Register();
        theLM_Phapi.SetFPGAAccessWS(4);
        EXPECT_EQ(env.fpga.MemCtl(orx) & memctl::OR3_PATCH_BIT, board == 1 ? 0u : memctl::OR3_PATCH_BIT) << board;
        EXPECT_EQ(Console().find(line) != std::string::npos, board == 1) << board;
        EXPECT_EQ((env.fpga.MemCtl(orx) & memctl::OR_WS_MASK) >> memctl::OR_WS_SHIFT, 4u);
    }
}

// ---- event log and debug output

struct SplitCase {
    std::string text;
    std::vector<std::string> posts;
};

TEST_F(PhapiTest, Post2EvtLogSplitsAtLineBreaksAndInto85CharacterPieces) {
    const std::string a85(85, 'a'), b86(86, 'b'), c200(200, 'c');
    // A piece holds at most 85 characters, so 86 give 85 and 1, and 200 give 85, 85 and 30. Line
    // breaks are removed and empty lines post nothing: "a\n\nb" makes two posts, and an empty
    // string none.
    const SplitCase cases[] = {
        {"one line", {"one line"}},
        {"first\nsecond\n", {"first", "second"}},
        {a85, {a85}},
        {b86, {std::string(85, 'b'), "b"}},
        {"x\n" + c200 + "\nz", {"x", std::string(85, 'c'), std::string(85, 'c'), std::string(30, 'c'), "z"}},
        {"a\n\nb", {"a", "b"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        env.host.ClearEventLog();
        Post2EvtLog(c.text.c_str());
        EXPECT_EQ(env.host.EventLog(), c.posts) << c.text;
    }
}

TEST(PhapiDebug, FcPrintfFormatsBoundedToItsBufferEitherWay) {
    const std::string big(3000, 'q');
    for (bool to_log : {false, true}) {
        SimEnv env;
        // The setting is given before registration, as that is when it is read; without it, output
        // goes to the console.
        if (to_log) env.host.SetValue("Debug Messages in Eventlog", 1);
        env.Register();
        ASSERT_EQ(theLM_Phapi.DebugToEventLog(), to_log);
        // Removes what registration printed, so the console holds nothing but the text under test.
        sim::DebugConsole::Get().Clear();
        fc_printf("%s%d", big.c_str(), 12345);
        // Joins the posts again, so that one expected string fits both targets.
        std::string out;
        for (const auto& l : env.host.EventLog()) {
            EXPECT_LE(l.size(), 85u);
            out += l;
        }
        if (!to_log) out = Console();
        // The formatted text would be 3005 characters long, but only the first 999 survive and the
        // number at the end is lost. In the event log they arrive as eleven posts of 85 and one of
        // 64.
        EXPECT_EQ(out, std::string(999, 'q')) << "to event log: " << to_log;
        EXPECT_EQ(env.host.EventLog().empty(), !to_log);
    }
}

TEST(PhapiDebug, SettingZeroKeepsDebugLinesOnTheConsole) {
    SimEnv env;
    env.host.SetValue("Debug Messages in Eventlog", 0);
    env.Register();
    fc_printf("n=%d\n", 7);
    EXPECT_TRUE(env.host.EventLog().empty());
    EXPECT_NE(Console().find("n=7\n"), std::string::npos);
}

// ---- errors before and after a host exists

TEST(PhapiErrors, WithoutAHostErrorsArePrintedAndReturn) {
    SimEnv env;
    // A message follows the line number after a colon; with a null text, as in the next call, the
    // colon is left out too.
    theLM_Phapi.ExceptionThrow(39, 12, "Here", "bad thing");
    ExcErrorMsg(40, 13, "There", nullptr);
    EXPECT_NE(Console().find("Error at Here line 12: bad thing\n"), std::string::npos);
    EXPECT_NE(Console().find("Error at There line 13\n"), std::string::npos);
    EXPECT_EQ(LM_Phapi::m_initialized, 0);
    EXPECT_TRUE(env.host.Errors().empty());
}

TEST(PhapiErrors, ExcErrorMsgInitialisesFirstOnceAHostExists) {
    SimEnv env;
    // Sets the pointer directly instead of calling Register(), which would also initialise. This
    // gives the state in which ExcErrorMsg() has to initialise by itself before it can raise.
    LM_Phapi::m_flashapi_p = &env.host;  // registered but not yet initialised
    auto e = ExpectHostError([] { ExcErrorMsg(553, 77, "Scheme", "Missing parameter: X"); });
    EXPECT_EQ(LM_Phapi::m_initialized, 1);
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.line, 77);
    EXPECT_EQ(e.file, "Scheme");
    EXPECT_EQ(e.text, "Missing parameter: X");
}

TEST(PhapiErrors, RegisterIgnoresNull) {
    SimEnv env;
    theLM_Phapi.LMRegisterAPI(nullptr);
    EXPECT_EQ(LM_Phapi::m_flashapi_p, nullptr);
    EXPECT_EQ(LM_Phapi::m_initialized, 0);
}

// ---- initialisation callbacks, clock, allocation tracking

int g_callback_order[12];
// Index of the next free slot in the order array. The array has 12 slots, so even if all eleven
// callbacks ran, the test would fail on the count and not write past the end.
int g_callback_calls = 0;
template <int N>
void Callback() {
    // The template number gives each callback its own identity, as the callbacks take no
    // arguments.
    g_callback_order[g_callback_calls++] = N;
}

TEST(PhapiInit, CallbacksRunInOrderAfterInitialisationAndAtMostTen) {
    SimEnv env;
    g_callback_calls = 0;
    void (*fns[])() = {Callback<0>, Callback<1>, Callback<2>, Callback<3>, Callback<4>, Callback<5>,
                       Callback<6>, Callback<7>, Callback<8>, Callback<9>, Callback<10>};
    // Callbacks are set before registration, which is what runs them. The eleventh is refused with
    // a console line, leaving 0 to 9 to be called in the order they were set.
    for (auto f : fns) theLM_Phapi.InitCallbackSet(f);
    EXPECT_NE(Console().find("LM_Phapi::InitCallbackSet: Max exceeded\n"), std::string::npos);
    env.Register();
    ASSERT_EQ(g_callback_calls, 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(g_callback_order[i], i);
    EXPECT_NE(Console().find("LM_Phapi: InitializeCallBack_9\n"), std::string::npos);
}

TEST(PhapiClock, MillisecondsCarryOverAClockWrap) {
    SimEnv env;
    sim::ModelClock::Get().Reset();
    // The clock advances in thousandths of a microsecond, while the counter being tested holds 32
    // bits of microseconds. This puts it at 4294965296, which reads as 4294965 ms.
    sim::ModelClock::Get().Advance((0xFFFFFFFFull - 1999) * 1000);  // 2 ms before the wrap
    u32 before = theLM_Phapi.ClockMS();
    // 5000 microseconds more take the raw counter past its end to 3000. The result must go on to
    // 4294970 ms, which means the wrap is added and not lost.
    sim::ModelClock::Get().Advance(5000ull * 1000);
    u32 after = theLM_Phapi.ClockMS();
    EXPECT_EQ(before, 4294965u);
    EXPECT_EQ(after, 3000u / 1000 + 4294967u);
    // The clock is shared by all tests, so it is put back to its start.
    sim::ModelClock::Get().Reset();
}

TEST(PhapiMalloc, RecordsAreKeptRemovedAndDumped) {
    SimEnv env;
    // Other code may already have records in the list, so counts are compared with this starting
    // value.
    int base = MallocInfoCount();
    int x = 0, y = 0;
    AddMallocInfo(&x, 10, "FileA");
    AddMallocInfo(&y, 20, "FileB");
    EXPECT_EQ(MallocInfoCount(), base + 2);
    RemoveMallocInfo(&x);
    EXPECT_EQ(MallocInfoCount(), base + 1);
    // Removing the same pointer twice only prints a message; the record of y must survive, as the
    // dump and the final count show.
    RemoveMallocInfo(&x);
    EXPECT_NE(Console().find("DynPtrArray::Remove: element not in list\n"), std::string::npos);
    DumpMallocInfo();
    EXPECT_NE(Console().find("DumpMallocInfo:\n"), std::string::npos);
    EXPECT_NE(Console().find(", FileB line 20\n"), std::string::npos);
    RemoveMallocInfo(&y);
    EXPECT_EQ(MallocInfoCount(), base);
}

}  // namespace
