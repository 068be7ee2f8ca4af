// The V310 control pages: which bytes of the image page each one rewrites, with what.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "bbm/mediatek/MtkV310Pages.h"
#include "bbm_codes/CodeTestUtil.h"

namespace {

using codetest::Bytes;
using mtk::V310CodeImages;
using mtk::V310Record;
using mtk::V310Remap;

// The fill page with the given hex bytes at their offsets: the only bytes a builder may change.
std::vector<u8> Expected(u8 fill, const std::vector<std::pair<u32, const char*>>& writes, u32 bytes = 2048) {
    std::vector<u8> p(bytes, fill);
    for (const auto& [at, hex] : writes) {
        const std::vector<u8> b = Bytes(hex);
        std::copy(b.begin(), b.end(), p.begin() + at);
    }
    return p;
}

TEST(V310Pages, BrlytAndCbrPages) {
    const V310Remap boot[3] = {{0, 0, 0}, {0x40, 0x7F, 0x80}, {0x12345678, 0x1FF, 0x200}};
    struct Case {
        const char* name;
        bool wide;
        u32 bootCount;
        std::vector<std::pair<u32, const char*>> writes;
    };
    const Case cases[] = {
        {"8-bit, three records",
         false,
         3,
         {{12, "00 01 00 00"}, {16, "C0 02 00 00"}, {28, "40 00 00 00"}, {32, "7F 00 00 00"}, {48, "78 56 34 12"},
          {52, "FF 01 00 00"}}},
        {"8-bit, one record", false, 1, {{12, "00 01 00 00"}, {16, "C0 02 00 00"}}},
        {"16-bit, three records",
         true,
         3,
         {{12, "01 00 00 00"}, {16, "02 C0 00 00"}, {28, "00 40 00 00"}, {32, "00 7F 00 00"}, {48, "56 78 12 34"},
          {52, "01 FF 00 00"}}},
    };
    for (const Case& c : cases) {
        std::vector<u8> page(2048, 0xAB);
        mtk::MakeBRLYTPage(page.data(), c.wide, 0x100, 0x2C0, boot, c.bootCount);
        EXPECT_EQ(page, Expected(0xAB, c.writes)) << c.name;
    }
    std::vector<u8> cbr(2048, 0xAB);
    mtk::MakeCBRPage(cbr.data(), false, 0x0A0B0C0D);
    EXPECT_EQ(cbr, Expected(0xAB, {{64, "0D 0C 0B 0A"}}));
    mtk::MakeCBRPage(cbr.data(), true, 0x0A0B0C0D);
    EXPECT_EQ(cbr, Expected(0xAB, {{64, "0C 0D 0A 0B"}}));
}

// Code images: 0 the CBR, 1 and 2 plain (limit 2 and 0), 3 a U-Image, 4 a B-Image; 64 pages a block.
const V310Record kRecords[5] = {{2, 4, 0, 6}, {8, 3, 0x01, 2}, {11, 2, 0, 0}, {13, 2, 0x10, 0}, {15, 2, 0x80, 0}};
const V310Remap kRemap[5] = {{0, 0, 0}, {640, 703, 768}, {832, 895, 896}, {960, 1023, 1024}, {1088, 1151, 1152}};

TEST(V310Pages, ListPage) {
    // Image 3 a B-Image: the same four records without the U-Image.
    const V310Record noUImage[4] = {kRecords[0], kRecords[1], kRecords[2], kRecords[4]};
    const std::vector<std::pair<u32, const char*>> twoEntries = {
        {20, "09 00 00 00"}, {24, "0A 00 00 00"}, {28, "0F 00 00 00"}, {52, "80 02 00 00"},
        {56, "BF 02 00 00"}, {68, "40 03 00 00"}, {72, "7F 03 00 00"}};
    struct Case {
        const char* name;
        const V310Record* records;
        u32 count;
        int uImage;
        std::vector<std::pair<u32, const char*>> writes;
    };
    const Case cases[] = {
        // The U-Image and the B-Image get no entry.
        {"U- and B-Image", kRecords, 5, 3, twoEntries},
        {"B-Image last of four", noUImage, 4, -1, twoEntries},
        // Without a B-Image the last code image has its entry.
        {"three code images", kRecords, 3, -1, twoEntries},
        {"CBR only", kRecords, 1, -1, {{20, "09 00 00 00"}, {24, "0A 00 00 00"}, {28, "0F 00 00 00"}}},
    };
    for (const Case& c : cases) {
        std::vector<u8> page(2048, 0xAB);
        mtk::MakeListPage(page.data(), false, 10, 6, V310CodeImages{c.records, kRemap, c.count, c.uImage});
        EXPECT_EQ(page, Expected(0xAB, c.writes)) << c.name;
    }
}

TEST(V310Pages, SpacePage) {
    // Every image word 01010101: the sum holds the unwritten words of the image. Entry 0
    // (image 1): blocks 10, 12, reserved end 10 + 2 - 1; entry 1 (image 2): 13, 14, 14; U-Image
    // 15, 16; B-Image 17, 18; sum = 57 x 01010101 + 140. On a 16-bit bus the sum adds the words
    // as the page holds them.
    struct Case {
        bool wide;
        std::vector<std::pair<u32, const char*>> writes;
    };
    const Case cases[] = {
        {false,
         {{8, "0A 00 00 00 0C 00 00 00 0B 00 00 00"},
          {20, "0D 00 00 00 0E 00 00 00 0E 00 00 00"},
          {128, "0F 00 00 00 10 00 00 00 11 00 00 00 12 00 00 00"},
          {268, "C5 39 39 39"}}},
        {true,
         {{8, "00 0A 00 00 00 0C 00 00 00 0B 00 00"},
          {20, "00 0D 00 00 00 0E 00 00 00 0E 00 00"},
          {128, "00 0F 00 00 00 10 00 00 00 11 00 00 00 12 00 00"},
          {268, "39 C5 39 39"}}},
    };
    for (const Case& c : cases) {
        std::vector<u8> page(2048, 0x01);
        mtk::MakeSpacePage(page.data(), c.wide, 64, V310CodeImages{kRecords, kRemap, 5, 3});
        EXPECT_EQ(page, Expected(0x01, c.writes)) << (c.wide ? "16-bit" : "8-bit");
    }

    // Twelve plain code images: image 11 is entry 10 at word 36; no U- or B-Image.
    V310Record records[12];
    V310Remap remap[12];
    for (u32 i = 0; i < 12; ++i) {
        records[i] = {20 + 2 * i, 2, 0, 0};
        remap[i] = {64 * (20 + 2 * i), 64 * (20 + 2 * i) + 63, 64 * (21 + 2 * i)};
    }
    std::vector<u8> zero(2048, 0x00);
    mtk::MakeSpacePage(zero.data(), false, 64, V310CodeImages{records, remap, 12, -1});
    std::vector<std::pair<u32, const char*>> writes = {
        {8, "16 00 00 00 17 00 00 00 17 00 00 00"},   {20, "18 00 00 00 19 00 00 00 19 00 00 00"},
        {32, "1A 00 00 00 1B 00 00 00 1B 00 00 00"},  {44, "1C 00 00 00 1D 00 00 00 1D 00 00 00"},
        {56, "1E 00 00 00 1F 00 00 00 1F 00 00 00"},  {68, "20 00 00 00 21 00 00 00 21 00 00 00"},
        {80, "22 00 00 00 23 00 00 00 23 00 00 00"},  {92, "24 00 00 00 25 00 00 00 25 00 00 00"},
        {104, "26 00 00 00 27 00 00 00 27 00 00 00"}, {116, "28 00 00 00 29 00 00 00 29 00 00 00"},
        {128, "FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF"},
        {144, "2A 00 00 00 2B 00 00 00 2B 00 00 00"},
        // First blocks 22 + 24 + .. + 42, last and reserved-end blocks 23 + .. + 43 twice, four FFFFFFFF.
        {268, "32 04 00 00"}};
    EXPECT_EQ(zero, Expected(0x00, writes));
}

TEST(V310Pages, MappingTableOf600Entries) {
    std::vector<u32> positions(700, 0xFFFFFFFF);
    const V310Record image{5, 600, 0x01, 0};
    for (u32 k = 0; k < 600; ++k) positions[6 + k] = 0x10000 + k;
    struct Case {
        const char* name;
        u32 attributes;
        u32 pageNo;
        int answer;
        u32 firstEntry;
        u32 entries;
    };
    const Case cases[] = {
        {"page 0", 0x01, 0, 0, 0, 512},        {"page 1", 0x01, 1, 0, 512, 88},   {"page 2", 0x01, 2, 1, 0, 0},
        {"from page 1, page 1", 0x21, 1, 0, 0, 512}, {"from page 1, page 2", 0x21, 2, 0, 512, 88},
        {"from page 1, page 3", 0x21, 3, 1, 0, 0},
    };
    for (const Case& c : cases) {
        V310Record r = image;
        r.attributes = c.attributes;
        std::vector<u8> page(2112, 0xAB);
        EXPECT_EQ(mtk::MakeMappingTablePage(page.data(), 2048, false, r, positions.data(), c.pageNo), c.answer) << c.name;
        std::vector<u8> want(2112, 0xAB);
        for (u32 k = 0; k < c.entries; ++k) {
            const u32 v = 0x10000 + c.firstEntry + k;
            want[4 * k] = static_cast<u8>(v);
            want[4 * k + 1] = static_cast<u8>(v >> 8);
            want[4 * k + 2] = static_cast<u8>(v >> 16);
            want[4 * k + 3] = 0;
        }
        EXPECT_EQ(page, want) << c.name;
    }
    // The first and last entries of page 1, written out.
    std::vector<u8> page(2112, 0xAB);
    mtk::MakeMappingTablePage(page.data(), 2048, false, image, positions.data(), 1);
    EXPECT_EQ(codetest::Hex(page.data(), 4), "00 02 01 00");
    EXPECT_EQ(codetest::Hex(page.data() + 348, 8), "57 02 01 00 AB AB AB AB");
}

}  // namespace

namespace {

TEST(V310Pages, DiskWordsCountMainBytesOnly) {
    struct Case {
        const char* name;
        u32 x;
        bool wide;
        u32 at;  // buffer offset of the word
        const char* bytes;
    };
    const Case cases[] = {
        {"byte 2j, j = 5", 10, false, 10, "34 12"},
        {"odd position rounds down", 11, false, 10, "34 12"},
        {"first byte of page 1", 2048, false, 2112, "34 12"},
        {"odd first byte of page 1", 2049, false, 2112, "34 12"},
        {"h7 - 16 + 2g, h7 5000, g 1", 4986, false, 2 * 2112 + 890, "34 12"},
        {"16-bit bus", 4986, true, 2 * 2112 + 890, "12 34"},
    };
    for (const Case& c : cases) {
        std::vector<u8> buffer(3 * 2112, 0xAB);
        mtk::PutV310DiskWord(buffer.data(), 2112, 2048, c.x, 0x1234, c.wide);
        std::vector<u8> want(3 * 2112, 0xAB);
        const std::vector<u8> b = Bytes(c.bytes);
        want[c.at] = b[0];
        want[c.at + 1] = b[1];
        EXPECT_EQ(buffer, want) << c.name;
    }
}

}  // namespace
