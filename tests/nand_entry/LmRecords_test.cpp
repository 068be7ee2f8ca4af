#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ModuleTestFiles.h"
#include "nand/LmRecords.h"

namespace {

const std::string kConfigText =
    "OSE_LM_IDENTITY=5E09B7D1\n"
    "OSE_LM_STACK_SIZES=64,128,256,512,0x400,0x800,0x1000,0x2000\n"
    "OSE_LM_SIGNAL_SIZES=8,16,32,64,128,0x100,0x400,0x1000\n"
    "OSE_LM_POOL_SIZE=0x8000\n"
    "OSE_LM_SUPERVISOR_MODE=YES\n"
    "OSE_LM_MAIN_NAME=5E09B7D1\n"
    "OSE_LM_MAIN_STACK_SIZE=0x1000\n"
    "OSE_LM_MAIN_PRIORITY=20\n";

const u8* Bytes(const void* p) { return static_cast<const u8*>(p); }

bool AllZero(const u8* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (p[i] != 0) return false;
    return true;
}

std::string Padded(const std::string& s, size_t n) { return s + std::string(n - s.size(), '\0'); }

TEST(LoadModuleConfiguration, BytesAreExactAndBigEndian) {
    const u8* r = Bytes(&lm_configuration);
    const u8 head[] = {0x2B, 0xAD, 0x4A, 0xDA, 0, 0, 0x10, 0, 0, 0, 0x01, 0x0E};
    EXPECT_EQ(std::memcmp(r, head, sizeof head), 0);
    EXPECT_TRUE(AllZero(r + 12, 8));
    EXPECT_TRUE(AllZero(r + 24, 12));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 36), 32), Padded("OSE load module", 32));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 68), 4096), Padded(kConfigText, 4096));
    EXPECT_EQ(kConfigText.size(), 270u);
}

TEST(LoadModuleConfiguration, Offset20HoldsTheRecordsOwnAddress) {
    const u8* r = Bytes(&lm_configuration);
    u32 addr = static_cast<u32>(reinterpret_cast<std::uintptr_t>(&lm_configuration));
    const u8 want[] = {static_cast<u8>(addr >> 24), static_cast<u8>(addr >> 16), static_cast<u8>(addr >> 8),
                       static_cast<u8>(addr)};
    EXPECT_EQ(std::memcmp(r + 20, want, 4), 0);
}

// True when text has the shape: '9' a decimal digit, 'X' an upper-case hex digit, else itself.
bool HasShape(const std::string& text, const std::string& shape) {
    if (text.size() != shape.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char t = text[i], c = shape[i];
        bool dec = t >= '0' && t <= '9';
        bool ok = c == '9' ? dec : c == 'X' ? dec || (t >= 'A' && t <= 'F') : t == c;
        if (!ok) return false;
    }
    return true;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out(1);
    for (char c : text) {
        if (c == '\n')
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

TEST(AlgorithmSignature, TextHasItsFiveLines) {
    EXPECT_EQ(std::string(algo_signature.vendor, 40), Padded("Morvanta Corporation Algorithm", 40));
    const std::string text(algo_signature.text);
    std::vector<std::string> lines = Lines(text);
    ASSERT_EQ(lines.size(), 5u) << text;
    EXPECT_EQ(lines[0], "OS=OSE 4.3.1");
    EXPECT_EQ(lines[1].rfind("Compiler=", 0), 0u);
    EXPECT_GT(lines[1].size(), std::strlen("Compiler="));
    // Month name, two-digit day, year and time.
    const std::string date = lines[2];
    EXPECT_TRUE(HasShape(date.substr(0, 10) + date.substr(13), "Builddate= 99 9999 99:99:99")) << date;
    const std::string months = "JanFebMarAprMayJunJulAugSepOctNovDec";
    EXPECT_EQ(months.find(date.substr(10, 3)) % 3, 0u) << date;
    EXPECT_EQ(lines[3], "Encryption=1");
    EXPECT_TRUE(HasShape(lines[4], "Signature=" + std::string(58, 'X'))) << lines[4];
    EXPECT_TRUE(AllZero(Bytes(algo_signature.text) + text.size(), sizeof algo_signature.text - text.size()));
}

// The module file holds both records in sections of their own; the build filled in the digest.
TEST(ModuleFileRecords, SectionsHoldTheRecordsAndTheSignatureCarriesTheDigest) {
    std::vector<u8> file = sim::ReadModuleFile(testfiles::ModulePath());
    sim::ElfSection con = sim::FindSection(file, ".lmcon");
    ASSERT_EQ(con.size, sizeof(LmConfiguration));
    const u8* c = file.data() + con.offset;
    const u8* r = Bytes(&lm_configuration);
    EXPECT_EQ(std::memcmp(c, r, 20), 0);
    EXPECT_EQ(std::memcmp(c + 24, r + 24, sizeof(LmConfiguration) - 24), 0);

    sim::ElfSection sig = sim::FindSection(file, ".algo_sig");
    ASSERT_EQ(sig.size, ALGO_SIG_SECTION_BYTES);
    const u8* s = file.data() + sig.offset;
    EXPECT_EQ(std::memcmp(s, algo_signature.vendor, 40), 0);
    std::string text(reinterpret_cast<const char*>(s + 40));
    std::string built(algo_signature.text);
    const size_t digits = built.size() - 58;
    EXPECT_EQ(text.substr(0, digits), built.substr(0, digits));
    EXPECT_EQ(text.substr(digits), sim::ModuleDigest(file));
    EXPECT_TRUE(AllZero(s + 40 + text.size(), ALGO_SIG_SECTION_BYTES - 40 - text.size()));
}

}  // namespace
