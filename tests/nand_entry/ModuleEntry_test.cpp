#include <gtest/gtest.h>

#include "AlgImagePaging.h"
#include "LM_Phapi.h"
#include "nand/DevEntry.h"
#include "nand/LmAlgMain.h"
#include "sim/os/Os.h"
#include "support/SimEnv.h"

namespace os = sim::os;

namespace {

const OsSigNo kAny[] = {0};
const u32 kWaitMs = 5000;
const u32 kNoAnswerMs = 200;

const char kReceived[] = "LmAlgInit():  Received ptr to ProgAPI\n";
const char kSent[] = "LmAlgInit():  Sent ptr to QXAlgorithm.\n";
const char kUnable[] = "LmAlgInit():  Unable to create algorithm.\n";
const char kUnknown[] = "LmAlgInit(): Received unknown signal\n";

size_t Count(const std::string& text, const std::string& needle) {
    size_t n = 0;
    for (size_t p = text.find(needle); p != std::string::npos; p = text.find(needle, p + 1)) ++n;
    return n;
}

// The module's main process, linked into this program, with the test as the host process.
class ModuleEntry : public ::testing::Test {
protected:
    void SetUp() override { live_before = os::LiveSignals(); }
    void TearDown() override {
        if (pid != 0) os::Kill(pid);
        EXPECT_EQ(os::LiveSignals(), live_before);
        // An algorithm the test left without a destroy request: the pool's only block.
        if (LM_Phapi::AlignedBufCount() == 1)
            QXAlgorithm::AlgorithmDestruct(
                reinterpret_cast<QXAlgorithm*>(LM_Phapi::AlignedBufBoundary(0) + sizeof(AlgImagePaging)));
    }
    void StartMain() { pid = os::Start("5E09B7D1", lm_alg_main); }
    // Leaves the pool with no room, as a module without memory for its algorithm.
    static void ExhaustPool() {
        while (LM_Phapi::AlignedBufCount() < LM_Phapi::POOL_MAX_BLOCKS) LM_Phapi::AlignedBufGet(4);
    }
    void SendStart() {
        OsSignal* s = OsSigAlloc(sizeof(LmPtrSignal), LM_SIG_START);
        reinterpret_cast<LmPtrSignal*>(s)->ptr = static_cast<ProgAPI*>(&env.host);
        OsSigSend(&s, pid);
    }
    void Send(OsSigNo no) {
        OsSignal* s = OsSigAlloc(sizeof(OsSigNo), no);
        OsSigSend(&s, pid);
    }
    // The next answer of the main process; null when none comes within ms.
    OsSignal* Answer(u32 ms = kWaitMs) { return os::ReceiveWithin(ms, kAny, pid); }
    // Expects the start reply and answers the algorithm it carries.
    QXAlgorithm* StartReply() {
        OsSignal* r = Answer();
        if (r == nullptr) {
            ADD_FAILURE() << "no start reply";
            return nullptr;
        }
        EXPECT_EQ(r->sig_no, LM_SIG_START);
        EXPECT_EQ(os::SigSize(r), sizeof(LmPtrSignal));
        auto* alg = static_cast<QXAlgorithm*>(reinterpret_cast<LmPtrSignal*>(r)->ptr);
        OsSigFree(&r);
        return alg;
    }
    void ExpectDestroyReply() {
        OsSignal* r = Answer();
        ASSERT_NE(r, nullptr) << "no destroy reply";
        EXPECT_EQ(r->sig_no, LM_SIG_DESTROY);
        EXPECT_EQ(os::SigSize(r), LM_DESTROY_REPLY_BYTES);
        OsSigFree(&r);
    }
    std::string Console() const { return sim::DebugConsole::Get().Text(); }

    testsupport::SimEnv env;
    OsPid pid = 0;
    int live_before = 0;
};

TEST_F(ModuleEntry, StartRegistersTheHostAndAnswersWithTheAlgorithmsQXAlgorithmPart) {
    StartMain();
    SendStart();
    QXAlgorithm* alg = StartReply();
    ASSERT_NE(alg, nullptr);
    EXPECT_EQ(LM_Phapi::m_flashapi_p, &env.host);
    // The pool's only block is the whole object; the host gets the part behind its image-paging part.
    ASSERT_EQ(LM_Phapi::AlignedBufCount(), 1);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(alg) - LM_Phapi::AlignedBufBoundary(0), sizeof(AlgImagePaging));
    EXPECT_TRUE(testsupport::WaitForConsole(kSent));
    EXPECT_EQ(Console(), std::string("QXAlgorithm Constructed\nStdNand CtorInit\n") + kReceived + kSent);
}

TEST_F(ModuleEntry, ADestroyThatComesFirstWaitsForTheStartAndIsServedAfterIt) {
    StartMain();
    Send(LM_SIG_DESTROY);
    SendStart();
    ASSERT_NE(StartReply(), nullptr);
    ExpectDestroyReply();
    EXPECT_EQ(LM_Phapi::AlignedBufCount(), 0);
    std::string c = Console();
    EXPECT_LT(c.find(kSent), c.find("QXAlg Destruct: manual delete from LM_Phapi buffer\n"));
    EXPECT_EQ(Count(c, kUnknown), 0u);
}

TEST_F(ModuleEntry, ADestroyWithoutAnAlgorithmIsAnsweredAndNothingElseHappens) {
    struct Case {
        const char* name;
        bool creation_fails;
    };
    for (const Case& c : {Case{"creation failed", true}, Case{"second destroy", false}}) {
        SCOPED_TRACE(c.name);
        LM_Phapi::ResetForNewLoad();
        sim::DebugConsole::Get().Clear();
        if (c.creation_fails) ExhaustPool();
        int blocks = LM_Phapi::AlignedBufCount();
        StartMain();
        if (!c.creation_fails) {
            SendStart();
            ASSERT_NE(StartReply(), nullptr);
            Send(LM_SIG_DESTROY);
            ExpectDestroyReply();
            blocks = LM_Phapi::AlignedBufCount();
            sim::DebugConsole::Get().Clear();
        }
        Send(LM_SIG_DESTROY);
        ExpectDestroyReply();
        EXPECT_EQ(LM_Phapi::AlignedBufCount(), blocks);
        EXPECT_EQ(Count(Console(), "QXAlg Destruct"), 0u);
        os::Kill(pid);
        pid = 0;
    }
}

TEST_F(ModuleEntry, FailedCreationIsLoggedAndTheStartIsNeverAnswered) {
    ExhaustPool();
    StartMain();
    SendStart();
    EXPECT_EQ(Answer(kNoAnswerMs), nullptr);
    EXPECT_TRUE(testsupport::WaitForConsole(kUnknown));
    std::string c = Console();
    EXPECT_NE(c.find(kUnable), std::string::npos);
    // The start reaches the serving loop as an unknown signal.
    EXPECT_LT(c.find(kUnable), c.find(kUnknown));
    EXPECT_EQ(Count(c, kReceived), 0u);
}

TEST_F(ModuleEntry, UnknownSignalsAndASecondStartAreLoggedAndDropped) {
    StartMain();
    SendStart();
    ASSERT_NE(StartReply(), nullptr);
    Send(7);
    SendStart();
    Send(LM_SIG_DESTROY);  // the first answer after the start is this one's
    ExpectDestroyReply();
    EXPECT_EQ(Count(Console(), kUnknown), 2u);
    EXPECT_EQ(Count(Console(), kReceived), 1u);
}

// The host's error call throws in the module's own process, where no host operation is
// there to end: the process is gone and says why, and nothing answers the start.
TEST_F(ModuleEntry, AnUnknownBoardEndsTheMainProcessWithTheHostError) {
    env.fpga.SetBoardType(0);
    StartMain();
    SendStart();
    EXPECT_EQ(Answer(), nullptr);
    os::ProcessStatus s = os::Status(pid);
    EXPECT_EQ(s.state, os::ProcessStatus::FAILED);
    EXPECT_EQ(s.code, 37u);
    EXPECT_EQ(s.text, "unable to determine Controller Board type");
}

}  // namespace
