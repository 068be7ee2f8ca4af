// Runs the front end as a process on job files in a temporary folder. On the PowerPC
// build the program runs through qemu-ppc-static, as the tests themselves do.
#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "sim/host/JobRunner.h"
#include "support/ToolCommand.h"

namespace nandprogtest {

using json = nlohmann::json;
namespace fs = std::filesystem;

struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
    json doc;  // stdout as JSON, when it is
};

inline std::string Binary() { return testsupport::ToolCommand("nandprog"); }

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

// prefix: shell words before the program (a "cd X &&", environment settings, limits).
inline Outcome RunNandprog(const std::string& args, const TempDir& dir, const std::string& prefix = "") {
    const std::string err = dir.File("stderr.txt");
    const std::string cmd = prefix + Binary() + " " + args + " 2>" + err;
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

// The data bytes of block b in a data-layout image: each page filled from its block and page number.
inline std::string DataBlock(u32 b) {
    std::string bytes;
    for (u32 p = 0; p < sim::JobGeometry::PAGES_PER_BLOCK; ++p)
        for (u32 i = 0; i < sim::JobGeometry::DATA_BYTES; ++i) bytes.push_back(static_cast<char>((b * 31 + p * 7 + i) & 0xFF));
    return bytes;
}

constexpr u64 kDataBlockBytes = u64(sim::JobGeometry::PAGES_PER_BLOCK) * sim::JobGeometry::DATA_BYTES;

// A data-layout image of `blocks` blocks in which only the blocks of `filled` carry data;
// the rest is a hole (zeros), so a long image stays cheap to write.
inline std::string SparseDataImage(const TempDir& dir, u32 blocks, const std::vector<u32>& filled,
                                   const std::string& name = "image.bin") {
    {
        std::ofstream f(dir.File(name), std::ios::binary | std::ios::trunc);
        for (u32 b : filled) {
            const std::string bytes = DataBlock(b);
            f.seekp(static_cast<std::streamoff>(b * kDataBlockBytes));
            f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
    }
    fs::resize_file(dir.File(name), blocks * kDataBlockBytes);
    return dir.File(name);
}

// A data-layout image of whole blocks, every one filled.
inline std::string DataImage(const TempDir& dir, u32 blocks, const std::string& name = "image.bin") {
    std::string bytes;
    for (u32 b = 0; b < blocks; ++b) bytes += DataBlock(b);
    WriteFile(dir.File(name), bytes);
    return dir.File(name);
}

// A data-layout image of pseudo-random bytes: a repeating pattern can have erased-looking
// on-die ECC parity.
inline std::string NoiseImage(const TempDir& dir, u32 blocks, const std::string& name = "image.bin") {
    std::string bytes(u64(blocks) * sim::JobGeometry::PAGES_PER_BLOCK * sim::JobGeometry::DATA_BYTES, '\0');
    u32 x = 12345;
    for (char& c : bytes) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    WriteFile(dir.File(name), bytes);
    return dir.File(name);
}

// A data-layout image with block 0 and the first two OTP pages (sectors 2048 and 2049, at
// image offset otp); the rest is a hole.
struct OtpImage {
    std::string path;
    u64 otp = u64(sim::JobGeometry::BLOCKS) * 64 * 2048;
    std::string block0 = std::string(64 * 2048, '\0');
    std::string pages = std::string(2 * 2048, '\0');

    explicit OtpImage(const TempDir& dir, const std::string& name = "otp.bin") : path(dir.File(name)) {
        for (size_t i = 0; i < block0.size(); ++i) block0[i] = static_cast<char>(i * 3);
        for (size_t i = 0; i < pages.size(); ++i) pages[i] = static_cast<char>(0xA0 + i % 7);
        std::ofstream f(path, std::ios::binary);
        f.write(block0.data(), static_cast<std::streamsize>(block0.size()));
        f.seekp(static_cast<std::streamoff>(otp));
        f.write(pages.data(), static_cast<std::streamsize>(pages.size()));
    }
};

// n bytes of a file from offset (fewer at its end): a long read-back or dump is not read whole.
inline std::string FileBytes(const std::string& path, u64 offset, u64 n) {
    std::ifstream f(path, std::ios::binary);
    std::string bytes(static_cast<size_t>(n), '\0');
    f.seekg(static_cast<std::streamoff>(offset));
    f.read(bytes.data(), static_cast<std::streamsize>(n));
    bytes.resize(static_cast<size_t>(f.gcount()));
    return bytes;
}

// Page `page` of block `blk` of a device dump, with its spare bytes.
inline std::string DumpPage(const std::string& path, u32 blk, u32 page) {
    const u64 row = u64(blk) * sim::JobGeometry::PAGES_PER_BLOCK + page;
    return FileBytes(path, row * sim::JobGeometry::PAGE_BYTES, sim::JobGeometry::PAGE_BYTES);
}

// Two files with the same bytes, compared piece by piece.
inline bool SameFile(const std::string& a, const std::string& b) {
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    if (!fa || !fb) return false;
    std::vector<char> x(1 << 20), y(1 << 20);
    for (;;) {
        fa.read(x.data(), static_cast<std::streamsize>(x.size()));
        fb.read(y.data(), static_cast<std::streamsize>(y.size()));
        if (fa.gcount() != fb.gcount()) return false;
        if (std::memcmp(x.data(), y.data(), static_cast<size_t>(fa.gcount())) != 0) return false;
        if (fa.gcount() == 0 || !fa || !fb) return !fa && !fb;
    }
}

// The processor-driven path (standard FPGA) on the first blocks only, so a job stays short.
inline json SmallJob(const std::string& image, u32 blocks) {
    const std::string range = "0-" + std::to_string(blocks - 1);
    return {{"image", image},
            {"image_layout", "data"},
            {"operations", {"erase", "blankcheck", "program", "verify"}},
            {"settings", {{"Bad block handling type", 1}}},
            {"select", {{"0", {range}}, {"1", {range}}}},
            {"sockets", {{"1", json::object()}, {"2", json::object()}, {"3", json::object()}, {"4", json::object()}}},
            {"fpga", {{"version", 8}, {"revision", 0}}}};
}

// "QMP Partition %d Start/End/Length" 1 to 16 into settings: parts {start, end, length}
// first, the rest unused (all ones).
inline void QmpPartitionSettings(json& settings, const std::vector<std::array<u32, 3>>& parts) {
    for (u32 n = 1; n <= 16; ++n) {
        const std::string p = "QMP Partition " + std::to_string(n);
        const bool used = n <= parts.size();
        settings[p + " Start"] = used ? parts[n - 1][0] : 0xFFFFFFFFu;
        settings[p + " End"] = used ? parts[n - 1][1] : 0xFFFFFFFFu;
        settings[p + " Length"] = used ? parts[n - 1][2] : 0xFFFFFFFFu;
    }
}

// Bytes as hex pairs with a blank between them ("42 42 54 00").
inline std::string HexBytes(const std::string& bytes) {
    std::string out;
    char two[4];
    for (unsigned char c : bytes) {
        std::snprintf(two, sizeof two, "%02X ", c);
        out += two;
    }
    if (!out.empty()) out.pop_back();
    return out;
}

// The lines of a report's event log that hold needle.
inline std::vector<std::string> EventLogLinesWith(const json& doc, const std::string& needle) {
    std::vector<std::string> out;
    for (const json& l : doc["event_log"])
        if (l.get<std::string>().find(needle) != std::string::npos) out.push_back(l);
    return out;
}

inline const json* SocketOf(const json& doc, int socket) {
    for (const json& s : doc["sockets"])
        if (s["socket"] == socket) return &s;
    return nullptr;
}

// The socket's report says it passed every operation.
inline void ExpectSocketPassed(const json& doc, int socket) {
    const json* report = SocketOf(doc, socket);
    ASSERT_NE(report, nullptr) << socket;
    EXPECT_TRUE((*report)["passed"]) << report->dump();
    for (const auto& [op, result] : (*report)["results"].items()) EXPECT_EQ(result, "pass") << op;
}

}  // namespace nandprogtest
