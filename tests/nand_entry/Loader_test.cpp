#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "FlashAlg.h"
#include "LM_Phapi.h"
#include "ModuleTestFiles.h"
#include "sim/host/Loader.h"
#include "sim/os/Os.h"
#include "support/SimEnv.h"

#if !NANDALG_LINKED_MODULE_TEST
#include <dlfcn.h>
#endif

namespace {

using testfiles::ModulePath;
using testfiles::ScratchModule;

const u32 kNoAnswerMs = 300;

std::string LoadErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const sim::LoadError& e) {
        return e.what();
    }
    ADD_FAILURE() << "expected a load error";
    return "";
}

// Fills the pool of the module the loader runs, so that it cannot create its algorithm.
// Natively that is the loaded module's own pool, reached through the module's symbol.
class ModulePoolFiller {
public:
    ModulePoolFiller() {
#if NANDALG_LINKED_MODULE_TEST
        get = [](u32 n) { return LM_Phapi::AlignedBufGet(n); };
#else
        handle = dlopen(ModulePath().c_str(), RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(handle, nullptr) << dlerror();
        auto* fn = reinterpret_cast<void* (*)(u32)>(dlsym(handle, "_ZN8LM_Phapi13AlignedBufGetEj"));
        EXPECT_NE(fn, nullptr);
        get = fn;
#endif
        for (int i = 0; i < LM_Phapi::POOL_MAX_BLOCKS; ++i) get(4);
    }
    ~ModulePoolFiller() {
#if !NANDALG_LINKED_MODULE_TEST
        if (handle) dlclose(handle);
#endif
    }

private:
    std::function<void*(u32)> get;
    void* handle = nullptr;
};

class LoaderTest : public ::testing::Test {
protected:
    testsupport::SimEnv env;
};

TEST_F(LoaderTest, LoadsStartsAndDestroysTheBuiltModule) {
    sim::Loader loader(ModulePath());
    EXPECT_EQ(loader.MainName(), "5E09B7D1");
    EXPECT_EQ(loader.ConfigText().size(), 270u);
    QXAlgorithm* alg = loader.Start(&env.host);
    ASSERT_NE(alg, nullptr);
    EXPECT_EQ(sim::os::Name(loader.MainProcess()), "5E09B7D1");
    EXPECT_EQ(static_cast<FlashAlg*>(alg)->GetNumSectors(), 2078u);
    EXPECT_TRUE(testsupport::WaitForConsole("LmAlgInit():  Sent ptr to QXAlgorithm.\n"));
#if !NANDALG_LINKED_MODULE_TEST
    // The loaded module has a pool of its own; this program's stays empty.
    EXPECT_EQ(LM_Phapi::AlignedBufCount(), 0);
#endif
    loader.Unload();
    EXPECT_EQ(loader.Algorithm(), nullptr);
    EXPECT_TRUE(sim::DebugConsole::Get().Contains("QXAlg Destruct: manual delete from LM_Phapi buffer\n"));
}

TEST_F(LoaderTest, RefusesAModuleWhoseRecordsAreWrongAndSaysWhich) {
    const std::vector<u8> good = sim::ReadModuleFile(ModulePath());
    const sim::ElfSection con = sim::FindSection(good, ".lmcon");
    const sim::ElfSection text = sim::FindSection(good, ".text");
    const u64 identity = con.offset + 68 + std::strlen("OSE_LM_IDENTITY=");
    struct Case {
        const char* name;
        std::function<void(std::vector<u8>&)> patch;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"magic", [&](std::vector<u8>& f) { f[con.offset + 3] = 0xDB; }, "wrong magic 2BAD4ADB"},
        {"identity", [&](std::vector<u8>& f) { f[identity + 7] = '2'; }, "wrong identity \"5E09B7D2\""},
        {"text length", [&](std::vector<u8>& f) { f[con.offset + 11] = 0x0F; }, "text length 271"},
        {"code", [&](std::vector<u8>& f) { f[text.offset + text.size / 2] ^= 0x01; }, "digest mismatch"},
        {"signature", [&](std::vector<u8>& f) {
             u64 at = sim::SignatureDigitsOffset(f);
             f[at] = f[at] == 'A' ? 'B' : 'A';
         }, "digest mismatch"},
        {"unsigned", [&](std::vector<u8>& f) { std::memset(f.data() + sim::SignatureDigitsOffset(f), '0', 58); },
         "digest mismatch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<u8> bad = good;
        c.patch(bad);
        ScratchModule m(std::string("bad-") + c.name, bad);
        std::string why = LoadErrorOf([&] { sim::Loader l(m.path); });
        EXPECT_NE(why.find(c.message), std::string::npos) << why;
        EXPECT_NE(why.find(m.path), std::string::npos) << why;
    }
}

TEST_F(LoaderTest, RefusesAModuleOfAnotherIdentity) {
    std::string why = LoadErrorOf([] { sim::Loader l(ModulePath(), "12345678"); });
    EXPECT_NE(why.find("wrong identity \"5E09B7D1\" in its .lmcon record (expected \"12345678\")"), std::string::npos)
        << why;
}

TEST_F(LoaderTest, AStartWithoutAnswerIsALoadErrorNotAHang) {
    ModulePoolFiller full;
    sim::Loader loader(ModulePath(), sim::Loader::kIdentity, kNoAnswerMs);
    std::string why = LoadErrorOf([&] { loader.Start(&env.host); });
    EXPECT_NE(why.find("no answer to the start signal within 300 ms"), std::string::npos) << why;
    EXPECT_TRUE(testsupport::WaitForConsole("LmAlgInit():  Unable to create algorithm.\n"));
    EXPECT_EQ(loader.Algorithm(), nullptr);
    EXPECT_NO_THROW(loader.Unload());
}

// An error the host raises in the module's own process ends that process; the loader
// reports it and has nothing to destroy.
TEST_F(LoaderTest, AFailedStartReportsTheErrorOfTheModulesProcess) {
    env.fpga.SetBoardType(0);
    sim::Loader loader(ModulePath());
    std::string why = LoadErrorOf([&] { loader.Start(&env.host); });
    EXPECT_NE(why.find("failed before it answered the start signal: error 37: unable to determine Controller Board type"),
              std::string::npos)
        << why;
    EXPECT_EQ(loader.Algorithm(), nullptr);
    EXPECT_NO_THROW(loader.Unload());
    EXPECT_FALSE(sim::DebugConsole::Get().Contains("QXAlg Destruct"));
}

}  // namespace
