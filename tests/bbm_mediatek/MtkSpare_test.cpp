// The YBL spare writers: which spare bytes each page kind changes, and what they hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bbm/codes/MtkEcc.h"
#include "bbm/mediatek/MtkSpare.h"
#include "bbm_codes/CodeTestUtil.h"

namespace {

using codetest::Hex;
using mtk::PageGeometry;

std::vector<u8> PatternPage(u32 bytes) {
    std::vector<u8> p(bytes);
    for (u32 i = 0; i < bytes; ++i) p[i] = static_cast<u8>(i * 13 + 7);
    return p;
}

// Spare byte indexes that differ, as "a-b" runs.
std::string ChangedRuns(const std::vector<u8>& before, const std::vector<u8>& after, u32 main) {
    std::string out;
    for (u32 i = main; i < before.size();) {
        if (before[i] == after[i]) {
            ++i;
            continue;
        }
        u32 j = i;
        while (j + 1 < before.size() && before[j + 1] != after[j + 1]) ++j;
        out += (out.empty() ? "" : " ") + std::to_string(i - main) + "-" + std::to_string(j - main);
        i = j + 1;
    }
    return out;
}

std::string Ecc512(const std::vector<u8>& page, u32 at) {
    u8 c[4];
    GetECCVal(page.data() + at, c);
    return Hex(c, 4);
}

TEST(MtkSpare, ChangedSpareBytesPerPageKind) {
    struct Case {
        const char* name;
        u32 main, spare, fmd, ecc_version;
        bool fs;
        const char* runs;
    };
    // Each case runs on two spare backgrounds that differ in every byte: a written byte
    // differs from at least one of them.
    const Case cases[] = {
        {"code page", 2048, 224, 0x400, 1, false, "44-59 222-223"},
        {"file-system page", 2048, 224, 0x400, 1, true, "4-11 24-27 40-43 56-59"},
        {"file-system page under FMD 5", 2048, 224, 0x500, 1, true, "8-11 24-27 40-43 56-59"},
        {"code page of 512 bytes", 512, 16, 0x400, 1, false, "8-11 14-15"},
        {"file-system page of 512 bytes", 512, 16, 0x400, 1, true, "0-3 12-15"},
        {"code page of 4096 bytes", 4096, 224, 0x400, 1, false, "8-11 222-223"},
        {"version 2 code page", 2048, 224, 0x400, 2, false, "8-13 24-29 40-45 56-61"},
        {"version 2 file-system page", 2048, 224, 0x400, 2, true, "8-15 24-31 40-47 56-63"},
        {"version 2 on 512 bytes", 512, 16, 0x400, 2, true, "8-15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PageGeometry g{c.main, c.spare, c.fmd};
        std::vector<u8> changed(c.main + c.spare, 0), unchanged(c.main + c.spare, 0);
        for (u8 flip : {0x00, 0xFF}) {
            std::vector<u8> before = PatternPage(c.main + c.spare);
            for (u32 i = c.main; i < before.size(); ++i) before[i] ^= flip;
            std::vector<u8> after = before;
            mtk::WriteSpare(g, c.ecc_version, after.data(), c.fs, 0x11223344);
            for (u32 i = 0; i < before.size(); ++i)
                if (before[i] != after[i]) changed[i] = 1;
        }
        EXPECT_EQ(ChangedRuns(unchanged, changed, c.main), c.runs);
    }
}

TEST(MtkSpare, CodePageHoldsSectorCodesAndTheCheckSum) {
    const PageGeometry g{2048, 224, 0x400};
    std::vector<u8> page = PatternPage(2048 + 224);
    mtk::SetSpareAreaValues(g, page.data(), page.data() + 2048, false, 0);
    const u8* spare = page.data() + 2048;
    for (u32 i = 0; i < 4; ++i) EXPECT_EQ(Hex(spare + 44 + 4 * i, 4), Ecc512(page, 512 * i)) << i;
    u32 sum = 0;
    for (u32 t = 0; t < 111; ++t) sum += spare[2 * t] + 256u * spare[2 * t + 1];
    EXPECT_EQ(spare[222], sum & 0xFF);
    EXPECT_EQ(spare[223], (sum >> 8) & 0xFF);
}

// A 16-bit part with 64 spare bytes: half-words 0-30 summed into the last one, bytes 62-63.
TEST(MtkSpare, SixtyFourByteSpareSumsIntoItsLastHalfWord) {
    const PageGeometry g{1024, 64, 0x400};  // 512 + 32 words on a 16-bit bus
    std::vector<u8> page(1024 + 64, 0x00);
    std::vector<u8> spare_before(64, 0);
    for (u32 i = 0; i < 64; ++i) page[1024 + i] = spare_before[i] = static_cast<u8>(i + 1);
    mtk::SetSpareAreaValues(g, page.data(), page.data() + 1024, false, 0);
    // A zero sector codes to 00 00 00 00 at spare 8-11.
    EXPECT_EQ(Hex(page.data() + 1024 + 8, 4), "00 00 00 00");
    u32 sum = 0;
    for (u32 t = 0; t < 31; ++t) sum += page[1024 + 2 * t] + 256u * page[1024 + 2 * t + 1];
    EXPECT_EQ(Hex(page.data() + 1024 + 62, 2), Hex(std::vector<u8>{static_cast<u8>(sum), static_cast<u8>(sum >> 8)}));
    EXPECT_EQ(page[1024 + 60], spare_before[60]);
    EXPECT_EQ(page[1024 + 61], spare_before[61]);
}

TEST(MtkSpare, FileSystemPageValueAndVersion2Protection) {
    const PageGeometry g{2048, 224, 0x400};
    std::vector<u8> page = PatternPage(2048 + 224);
    mtk::SetSpareAreaValues(g, page.data(), page.data() + 2048, true, 0x11223344);
    EXPECT_EQ(Hex(page.data() + 2048 + 4, 4), "44 33 22 11");
    for (u32 i = 0; i < 4; ++i) EXPECT_EQ(Hex(page.data() + 2048 + 16 * i + 8, 4), Ecc512(page, 512 * i)) << i;

    std::vector<u8> v2 = PatternPage(2048 + 224);
    mtk::SetSpareAreaValues_Ver2(g, v2.data(), v2.data() + 2048, true, 0);
    for (u32 i = 0; i < 4; ++i) {
        u8 a[3], b[3], s[2];
        make_ecc_256_ECC2(a, v2.data() + 512 * i);
        make_ecc_256_ECC2(b, v2.data() + 512 * i + 256);
        make_ecc_8_ECC2(s, v2.data() + 2048 + 16 * i);
        EXPECT_EQ(Hex(v2.data() + 2048 + 16 * i + 8, 8), Hex(a, 3) + " " + Hex(b, 3) + " " + Hex(s, 2)) << i;
    }
}

}  // namespace
