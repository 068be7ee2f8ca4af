// Runs the front end as a process on job files in a temporary folder. On the PowerPC
// build the program runs through qemu-ppc-static, as the tests themselves do.
#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "sim/host/JobRunner.h"

namespace nandprogtest {

using json = nlohmann::json;
namespace fs = std::filesystem;

struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
    json doc;  // stdout as JSON, when it is
};

inline std::string Binary() {
    const char* dir = std::getenv("NANDALG_BINARY_DIR");
    std::string path = std::string(dir ? dir : ".") + "/nandprog";
#if defined(__powerpc__)
    return "qemu-ppc-static " + path;
#else
    return path;
#endif
}

class TempDir {
public:
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "nandprog-test-XXXXXX").string();
        path = mkdtemp(tmpl.data()) ? tmpl : "";
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string File(const std::string& name) const { return path + "/" + name; }
    // Every file below the folder with its size.
    std::map<std::string, std::uintmax_t> Listing() const {
        std::map<std::string, std::uintmax_t> out;
        for (const auto& e : fs::recursive_directory_iterator(path))
            out[e.path().string()] = e.is_regular_file() ? e.file_size() : 0;
        return out;
    }
    std::string path;
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << bytes;
}

inline std::string WriteJob(const TempDir& dir, const json& job, const std::string& name = "job.json") {
    WriteFile(dir.File(name), job.dump(2));
    return dir.File(name);
}

inline Outcome RunNandprog(const std::string& args, const TempDir& dir) {
    const std::string err = dir.File("stderr.txt");
    const std::string cmd = Binary() + " " + args + " 2>" + err;
    Outcome o;
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) return o;
    char buf[65536];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) o.out.append(buf, n);
    const int status = pclose(p);
    o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    o.err = ReadFile(err);
    std::remove(err.c_str());
    o.doc = json::parse(o.out, nullptr, false);
    return o;
}

// A data-layout image of whole blocks, each page filled from its block and page number.
inline std::string DataImage(const TempDir& dir, u32 blocks, const std::string& name = "image.bin") {
    std::string bytes;
    for (u32 b = 0; b < blocks; ++b)
        for (u32 p = 0; p < sim::JobGeometry::PAGES_PER_BLOCK; ++p)
            for (u32 i = 0; i < sim::JobGeometry::DATA_BYTES; ++i) bytes.push_back(static_cast<char>((b * 31 + p * 7 + i) & 0xFF));
    WriteFile(dir.File(name), bytes);
    return dir.File(name);
}

inline const json* SocketOf(const json& doc, int socket) {
    for (const json& s : doc["sockets"])
        if (s["socket"] == socket) return &s;
    return nullptr;
}

}  // namespace nandprogtest

// A job the module cannot run yet (its operation raises 33, not supported) skips the test.
#define NANDPROG_SKIP_IF_PENDING(o)                                                                         \
    do {                                                                                                    \
        if ((o).doc.is_object() && (o).doc.contains("error") && (o).doc["error"].value("code", 0) == 33) \
            GTEST_SKIP() << "not in the module yet: " << (o).doc["error"].dump();                           \
    } while (0)
