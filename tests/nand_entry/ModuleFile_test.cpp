#include <gtest/gtest.h>

#include <cstring>

#include "ModuleTestFiles.h"
#include "sim/host/Sha256.h"

namespace {

std::string Hex(const std::array<u8, 32>& d) {
    std::string s;
    char b[3];
    for (u8 x : d) {
        std::snprintf(b, sizeof b, "%02x", x);
        s += b;
    }
    return s;
}

TEST(Sha256, KnownAnswers) {
    struct Case {
        std::string message;
        int repeat;
        const char* digest;
    };
    const Case cases[] = {
        {"", 1, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", 1, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", 1,
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"a", 1000000, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        sim::Sha256 h;
        for (int i = 0; i < c.repeat; ++i) h.Update(reinterpret_cast<const u8*>(c.message.data()), c.message.size());
        EXPECT_EQ(Hex(h.Final()), c.digest) << c.message.substr(0, 10) << " x" << c.repeat;
    }
}

// The digest covers every byte outside the signature section and none inside it.
TEST(ModuleDigest, ChangesWithTheCodeButNotWithTheSignatureSection) {
    std::vector<u8> file = sim::ReadModuleFile(testfiles::ModulePath());
    const std::string digest = sim::ModuleDigest(file);
    EXPECT_EQ(digest.size(), 58u);
    sim::ElfSection sig = sim::FindSection(file, ".algo_sig");
    sim::ElfSection text = sim::FindSection(file, ".text");

    ASSERT_GT(text.size, 0u);
    std::vector<u8> inside = file;
    for (u64 i = 0; i < sig.size; ++i) inside[sig.offset + i] ^= 0x5A;
    EXPECT_EQ(sim::ModuleDigest(inside), digest);

    std::vector<u8> code = file;
    code[text.offset + text.size / 2] ^= 0x01;
    EXPECT_NE(sim::ModuleDigest(code), digest);
}

TEST(ModuleDigest, SigningWritesTheDigestAfterSignature) {
    std::vector<u8> file = sim::ReadModuleFile(testfiles::ModulePath());
    u64 at = sim::SignatureDigitsOffset(file);
    std::memset(file.data() + at, '0', 58);
    sim::SignModule(file);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data() + at), 58), sim::ModuleDigest(file));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data() + at - 10), 10), "Signature=");
}

}  // namespace
