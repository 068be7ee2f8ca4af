// "eccbench encode NAME" as a process: one message from standard input, its check bytes in hex.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/ToolCommand.h"
#include "types.h"

namespace {

// The tool's standard output for the message.
std::string Encode(const std::string& name, const std::vector<u8>& message) {
    const std::string file = (std::filesystem::temp_directory_path() / ("eccbench-" + name + ".bin")).string();
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(message.data()), static_cast<std::streamsize>(message.size()));
    }
    std::string text;
    if (FILE* p = popen((testsupport::ToolCommand("eccbench") + " encode " + name + " < " + file).c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) text += buf;
        pclose(p);
    }
    std::filesystem::remove(file);
    return text;
}

std::vector<u8> Filled(u32 bytes, u8 fill, std::vector<std::pair<u32, u8>> patch = {}) {
    std::vector<u8> m(bytes, fill);
    for (auto [at, v] : patch) m[at] = v;
    return m;
}

TEST(EccbenchEncode, PrintsTheCheckBytesOfEachCode) {
    struct Case {
        const char* name;
        std::vector<u8> message;
        const char* out;
    };
    std::vector<u8> nfc = Filled(512, 0xFF);
    for (u8 b : {0x42, 0x62, 0x74, 0x30, 0x01, 0xFF, 0xFF}) nfc.push_back(b);
    const Case cases[] = {
        {"nfcrs", nfc, "C87CA1ACF5D962B7EB\n"},
        {"chunkrs", Filled(512, 0xFF), "3F2756F529D861D99D14\n"},
        {"ecc512byte", Filled(512, 0xFF, {{1, 0xF3}}), "FFFFFC\n"},
        {"ecc3byte", {0x31, 0x74, 0x62}, "0C03\n"},
        {"ecc1bbt", Filled(256, 0x00, {{0, 'a'}, {1, 'b'}, {2, 'c'}}), "0BB0\n"},
        {"ecc520", Filled(520, 0xFF), "0ADDC5F46141F2CB\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(Encode(c.name, c.message), c.out) << c.name;
}

TEST(EccbenchEncode, AShortMessageIsRefused) {
    EXPECT_EQ(Encode("chunkrs", Filled(511, 0xFF)), "");
}

}  // namespace
