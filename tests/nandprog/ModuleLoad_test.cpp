// The module the front end runs is the module it checked: tampered and unsigned files
// built from this build's module.
#include <algorithm>
#include <cstring>

#include "sim/host/ModuleFile.h"
#include "support/NandprogProcess.h"

namespace {

using namespace nandprogtest;

std::vector<u8> BuiltModule() {
    const char* dir = std::getenv("NANDALG_BINARY_DIR");
    return sim::ReadModuleFile(std::string(dir ? dir : ".") + "/nandalg.lm");
}

json IdCheckJob() {
    return {{"operations", {"idcheck"}},
            {"settings", {{"Bad block handling type", 1}}},
            {"sockets", {{"2", json::object()}}},
            {"fpga", {{"version", 8}, {"revision", 0}}}};
}

// A bare --module name is the file in the current folder, never one found on the library
// path: an unsigned copy there, with a changed event-log text, must not be what runs.
TEST(NandprogModule, BareModuleNameLoadsTheFileItChecked) {
    TempDir dir;
    fs::create_directories(dir.File("run"));
    fs::create_directories(dir.File("lib"));
    std::vector<u8> module = BuiltModule();
    sim::WriteModuleFile(dir.File("run/nandalg.lm"), module);
    const std::string text = "Using standard FPGA";
    auto at = std::search(module.begin(), module.end(), text.begin(), text.end());
    ASSERT_NE(at, module.end());
    at[4] = 'q';  // "Usinq standard FPGA": the digest no longer matches
    sim::WriteModuleFile(dir.File("lib/nandalg.lm"), module);
    const std::string job = WriteJob(dir, IdCheckJob());

    Outcome o = RunNandprog("run " + job + " --json --module nandalg.lm", dir,
                            "cd " + dir.File("run") + " && LD_LIBRARY_PATH=" + dir.File("lib") + " ");
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    const std::string log = o.doc["event_log"].dump();
    EXPECT_NE(log.find("Using standard FPGA"), std::string::npos) << log;
    EXPECT_EQ(log.find("Usinq"), std::string::npos) << log;

    // The unsigned copy itself is refused.
    o = RunNandprog("run " + job + " --json --module " + dir.File("lib/nandalg.lm"), dir);
    EXPECT_EQ(o.code, 2);
    EXPECT_NE(o.doc["error"]["text"].get<std::string>().find("digest mismatch"), std::string::npos) << o.out;
}

// Section offsets near 2^64 make offset + size wrap; the loader refuses the file instead of
// reading outside it.
TEST(NandprogModule, WrappedSectionOffsetsAreRefused) {
    const std::vector<u8> good = BuiltModule();
    const bool w64 = good[4] == 2;
    const bool be = good[5] == 2;
    const int word = w64 ? 8 : 4;
    auto get = [&](const std::vector<u8>& f, u64 off, int n) {
        u64 v = 0;
        for (int i = 0; i < n; ++i) v = (v << 8) | f[off + (be ? i : n - 1 - i)];
        return v;
    };
    auto put = [&](std::vector<u8>& f, u64 off, int n, u64 v) {
        for (int i = 0; i < n; ++i) f[off + (be ? n - 1 - i : i)] = static_cast<u8>(v >> (8 * i));
    };
    const u64 shoff = get(good, w64 ? 0x28 : 0x20, word);
    const u64 shentsize = get(good, w64 ? 0x3A : 0x2E, 2);
    const std::vector<sim::ElfSection> sections = sim::ElfSections(good);
    size_t lmcon = 0;
    while (lmcon < sections.size() && sections[lmcon].name != ".lmcon") ++lmcon;
    ASSERT_LT(lmcon, sections.size());
    const u64 top = w64 ? ~u64(0) : 0xFFFFFFFFu;

    struct Case {
        const char* what;
        u64 at;  // file offset of the word to change
        u64 value;
    } cases[] = {
        {".lmcon's sh_offset 16 below the top", shoff + lmcon * shentsize + (w64 ? 24 : 16), top - 15},
        {"e_shoff 8 below the top", w64 ? 0x28u : 0x20u, top - 7},
    };
    TempDir dir;
    const std::string job = WriteJob(dir, IdCheckJob());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<u8> bad = good;
        put(bad, c.at, word, c.value);
        sim::WriteModuleFile(dir.File("wrapped.lm"), bad);
        Outcome o = RunNandprog("run " + job + " --json --module " + dir.File("wrapped.lm"), dir);
        EXPECT_EQ(o.code, 2) << o.err.substr(0, 2000);
        if (!o.doc.is_object()) {
            ADD_FAILURE() << o.out;
            continue;
        }
        const std::string text = o.doc["error"]["text"];
        EXPECT_EQ(text.rfind("module " + dir.File("wrapped.lm") + ": ", 0), 0u) << text;
        EXPECT_TRUE(text.find("outside the file") != std::string::npos || text.find("truncated") != std::string::npos)
            << text;
    }
}

}  // namespace
