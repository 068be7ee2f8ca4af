// The build's signing step checks the sizes of the module file's two records: a record the
// compiler padded or split fails the build, not every job at load time.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "ModuleTestFiles.h"
#include "support/ToolCommand.h"

namespace {

using testfiles::ModulePath;
using testfiles::ScratchModule;

struct Outcome {
    int code;
    std::string err;
};

Outcome RunLmsign(const std::string& file) {
    const std::string err_path = file + ".err";
    const int status = std::system((testsupport::ToolCommand("lmsign") + " " + file + " 2>" + err_path).c_str());
    std::ifstream in(err_path);
    std::stringstream err;
    err << in.rdbuf();
    std::remove(err_path.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, err.str()};
}

// Writes a new sh_size into the header of the named section, in the file's word size and
// byte order.
void SetSectionSize(std::vector<u8>& f, const std::string& name, u64 size) {
    const bool w64 = f[4] == 2, be = f[5] == 2;
    auto get = [&](u64 off, int n) {
        u64 v = 0;
        for (int i = 0; i < n; ++i) v = (v << 8) | f[off + (be ? i : n - 1 - i)];
        return v;
    };
    auto put = [&](u64 off, int n, u64 v) {
        for (int i = 0; i < n; ++i) f[off + (be ? n - 1 - i : i)] = static_cast<u8>(v >> (8 * i));
    };
    const int word = w64 ? 8 : 4;
    const u64 shoff = get(w64 ? 0x28 : 0x20, word), shentsize = get(w64 ? 0x3A : 0x2E, 2);
    const u64 shnum = get(w64 ? 0x3C : 0x30, 2), shstrndx = get(w64 ? 0x3E : 0x32, 2);
    const u64 names = get(shoff + shstrndx * shentsize + (w64 ? 24 : 16), word);
    for (u64 i = 0; i < shnum; ++i) {
        const u64 h = shoff + i * shentsize;
        if (std::string(reinterpret_cast<const char*>(&f[names + get(h, 4)])) == name) {
            put(h + (w64 ? 32 : 20), word, size);
            return;
        }
    }
    FAIL() << "no section " << name;
}

TEST(Lmsign, RefusesARecordOfAnotherSize) {
    const std::vector<u8> built = sim::ReadModuleFile(ModulePath());
    struct Case {
        const char* section;
        u64 size;
        const char* text;
    } cases[] = {
        {".lmcon", 4168, "its .lmcon record has 4168 bytes, not 4164"},
        {".lmcon", 4160, "its .lmcon record has 4160 bytes, not 4164"},
        {".algo_sig", 1072, "its .algo_sig record has 1072 bytes, not 1052"},
        {".algo_sig", 1040, "its .algo_sig record has 1040 bytes, not 1052"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<u8> file = built;
        SetSectionSize(file, c.section, c.size);
        ScratchModule m(std::string("lmsign-") + c.section + "-" + std::to_string(c.size), file);
        const Outcome o = RunLmsign(m.path);
        EXPECT_EQ(o.code, 1);
        EXPECT_EQ(o.err, "lmsign: " + m.path + ": " + c.text + "\n");
        EXPECT_EQ(sim::ReadModuleFile(m.path), file);  // left unsigned
    }
}

TEST(Lmsign, SignsTheBuiltModule) {
    std::vector<u8> file = sim::ReadModuleFile(ModulePath());
    const u64 at = sim::SignatureDigitsOffset(file);
    std::fill(file.begin() + static_cast<long>(at), file.begin() + static_cast<long>(at) + 58, '0');
    ScratchModule m("lmsign-unsigned", file);
    const Outcome o = RunLmsign(m.path);
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(sim::ReadModuleFile(m.path), sim::ReadModuleFile(ModulePath()));
}

}  // namespace
