// The FOTA control pages rebuilt per socket from the image page: four sockets with
// different block maps, each page byte-exact (fields written out, spare codes by the
// writers of MtkSpare, other bytes the image's).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bbm/mediatek/MtkFotaPages.h"
#include "bbm_codes/CodeTestUtil.h"
#include "support/bbm/RecordingHost.h"

namespace {

using codetest::Bytes;
using codetest::Hex;
using mtk::FotaInputs;
using mtk::Partition;

const u32 kMain = 2048, kSpare = 224, kPage = kMain + kSpare;
const u32 kBlocks = 2048;

std::vector<u8> ImagePage(u32 seed) {
    std::vector<u8> p(kPage);
    for (u32 i = 0; i < kPage; ++i) p[i] = static_cast<u8>(i * 11 + seed);
    return p;
}

void Put(std::vector<u8>& p, u32 at, const std::string& hex) {
    const std::vector<u8> b = Bytes(hex);
    std::memcpy(p.data() + at, b.data(), b.size());
}
void Put32(std::vector<u8>& p, u32 at, u32 v) {
    for (int i = 0; i < 4; ++i) p[at + i] = static_cast<u8>(v >> (8 * i));
}

// "" when equal, else the first differing byte.
std::string Mismatch(const std::vector<u8>& got, const std::vector<u8>& want) {
    for (u32 i = 0; i < got.size() && i < want.size(); ++i)
        if (got[i] != want[i]) return "byte " + std::to_string(i) + ": " + Hex(&got[i], 1) + " != " + Hex(&want[i], 1);
    return got.size() == want.size() ? "" : "size";
}

// Socket s: logical block b on physical block b + 100 s (b + 7 on socket 3); table index b + 500.
struct Sockets {
    std::vector<std::vector<u32>> maps;
    std::vector<u32> index;
    Sockets() : maps(4, std::vector<u32>(kBlocks)), index(kBlocks) {
        for (u32 b = 0; b < kBlocks; ++b) {
            for (u32 s = 0; s < 3; ++s) maps[s][b] = b + 100 * s;
            maps[3][b] = b + 7;
            index[b] = b + 500;
        }
    }
    FotaInputs Inputs(int s, const std::vector<Partition>& parts, u32 k, u32 format, u32 fmd = 0x400) const {
        FotaInputs in;
        in.geometry = {kMain, kSpare, fmd};
        in.format = format;
        in.parts = parts.data();
        in.num_parts = static_cast<u32>(parts.size());
        in.code_partitions = k;
        in.block_map = maps[static_cast<size_t>(s)].data();
        in.table_index = index.data();
        in.blocks = kBlocks;
        return in;
    }
};

// The expected page: the image's bytes, the given main bytes, the code-page spare.
std::vector<u8> WithCodePageSpare(std::vector<u8> p) {
    mtk::SetSpareAreaValues({kMain, kSpare, 0x400}, p.data(), p.data() + kMain, false, 0);
    return p;
}

TEST(FotaPages, BootPageCarriesPartitionZerosBlocksInEveryRecord) {
    // H = 10, S_1 = H + 3: u = 1, 2 carry blocks 11 and 12, u = 3 .. 6 are 0.
    const std::vector<Partition> parts = {{10, 3, 0, 0}, {13, 5, 0, 0}};
    const char* const fields[4] = {"0B 00 0C 00 00 00 00 00 00 00 00 00", "6F 00 70 00 00 00 00 00 00 00 00 00",
                                   "D3 00 D4 00 00 00 00 00 00 00 00 00", "12 00 13 00 00 00 00 00 00 00 00 00"};
    const Sockets sk;
    const std::vector<u8> image = ImagePage(1);
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        // Under FMD 5 too the boot page holds physical blocks.
        for (u32 fmd : {0x400u, 0x500u}) {
            std::vector<u8> buf(kPage, 0);
            mtk::BuildBootPage(sk.Inputs(s, parts, 2, 2, fmd), image.data(), buf.data(), nullptr);
            std::vector<u8> want = image;
            for (u32 g = 0; g < 8; ++g) Put(want, 64 * g + 50, fields[s]);
            EXPECT_EQ(Mismatch(buf, WithCodePageSpare(want)), "") << fmd;
        }
    }
    // Format 1: the LE32 at 64g + 24 also takes the XOR of the ex-header's words.
    std::vector<u8> ex(128, 0);
    Put(ex, 0, "04 03 02 01");
    Put(ex, 124, "10 00 00 F0");
    std::vector<u8> buf(kPage, 0);
    mtk::BuildBootPage(sk.Inputs(0, parts, 2, 1), image.data(), buf.data(), ex.data());
    std::vector<u8> want = image;
    for (u32 g = 0; g < 8; ++g) {
        Put(want, 64 * g + 50, fields[0]);
        for (int i = 0; i < 4; ++i) want[64 * g + 24 + i] ^= Bytes("14 03 02 F1")[static_cast<size_t>(i)];
    }
    EXPECT_EQ(Mismatch(buf, WithCodePageSpare(want)), "");
}

TEST(FotaPages, ListHeaderPageWritesTheSignatureAndKeepsTheSpare) {
    const Sockets sk;
    const std::vector<Partition> parts = {{10, 3, 0, 0}, {13, 5, 0, 0}};
    const std::vector<u8> image = ImagePage(2);
    std::vector<u8> buf(kPage, 0);
    mtk::BuildListHeaderPage(sk.Inputs(1, parts, 2, 2), image.data(), buf.data());
    std::vector<u8> want = image;
    std::memcpy(want.data(), "MTK_FOTA_SUPER_BLOCK_HEADER_V01", 31);
    EXPECT_EQ(Mismatch(buf, want), "");
    EXPECT_EQ(buf[31], image[31]);  // no terminator
}

// Format 2: f = 2. Partitions 2 .. 4, the last one the U-Image; partition 3 reserves 8 blocks.
TEST(FotaPages, SpacePageEntriesUImageAndSum) {
    const std::vector<Partition> parts = {{0, 4, 0, 0}, {4, 6, 0, 0}, {10, 5, 0, 0}, {20, 10, 0, 8}, {40, 3, 0x10, 0}};
    const Sockets sk;
    const std::vector<u8> image = ImagePage(3);
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        const u32 d = s == 3 ? 7 : 100 * static_cast<u32>(s);  // the socket's shift
        std::vector<u8> buf(kPage, 0);
        mtk::BuildSpacePage(sk.Inputs(s, parts, 5, 2), image.data(), buf.data());
        std::vector<u8> want = image;
        Put32(want, 4, 3);
        std::memset(want.data() + 8, 0, 184);
        const u32 entries[3][3] = {{10 + d, 14 + d, 14 + d}, {20 + d, 29 + d, 27 + d}, {40 + d, 42 + d, 42 + d}};
        for (u32 i = 0; i < 3; ++i)
            for (u32 w = 0; w < 3; ++w) Put32(want, 8 + 12 * i + 4 * w, entries[i][w]);
        Put(want, 128, "FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF");
        Put32(want, 128, 40 + d);
        Put32(want, 132, 42 + d);
        std::memset(want.data() + 192, 0, 76);
        u32 sum = 0;
        for (u32 w = 0; w < 67; ++w) sum += want[4 * w] | want[4 * w + 1] << 8 | want[4 * w + 2] << 16 | static_cast<u32>(want[4 * w + 3]) << 24;
        Put32(want, 268, sum);
        EXPECT_EQ(Mismatch(buf, WithCodePageSpare(want)), "");
    }
    // Socket 0 written out: the entry of partition 3 and the U-Image entry.
    std::vector<u8> buf(kPage, 0);
    mtk::BuildSpacePage(sk.Inputs(0, parts, 5, 2), image.data(), buf.data());
    EXPECT_EQ(Hex(buf.data() + 20, 12), "14 00 00 00 1D 00 00 00 1B 00 00 00");
    EXPECT_EQ(Hex(buf.data() + 128, 16), "28 00 00 00 2A 00 00 00 FF FF FF FF FF FF FF FF");
}

TEST(FotaPages, SpacePageWithoutPartitionsFromF) {
    const std::vector<Partition> parts = {{0, 4, 0, 0}, {4, 6, 0, 0}};
    const Sockets sk;
    const std::vector<u8> image = ImagePage(4);
    std::vector<u8> buf(kPage, 0);
    mtk::BuildSpacePage(sk.Inputs(2, parts, 2, 2), image.data(), buf.data());
    std::vector<u8> want = image;
    Put32(want, 4, 0);
    std::memset(want.data() + 8, 0, 120);
    std::memset(want.data() + 128, 0xFF, 16);
    std::memset(want.data() + 144, 0, 124);
    // The image's bytes 0-3 plus four words of FFh.
    const u32 sum = (want[0] | want[1] << 8 | want[2] << 16 | static_cast<u32>(want[3]) << 24) + 4 * 0xFFFFFFFFu;
    Put32(want, 268, sum);
    EXPECT_EQ(Mismatch(buf, WithCodePageSpare(want)), "");
}

TEST(FotaPages, PartitionTableRecordsTagsAndRecordZero) {
    struct Case {
        const char* name;
        u32 format;
        u32 attr4;
        const char* record0;  // bytes 8-15 of record 0, socket 0
        const char* record1;
        const char* count;
    };
    // Partitions 0 .. 5; f = 2 (formats 1, 2) or 1 (format 3).
    const Case cases[] = {
        {"format 1", 1, 0x00, "00 00 00 00 45 4E 46 42", "1E 00 00 00 52 45 53 42", "04 00 00 00"},
        {"format 1, record 0 to partition 4", 1, 0x08, "28 00 00 00 45 4E 46 42", "1E 00 00 00 52 45 53 42", "04 00 00 00"},
        {"format 2", 2, 0x00, "14 00 00 00 45 4E 46 42", "1E 00 00 00 52 45 53 42", "04 00 00 00"},
        {"format 3", 3, 0x00, "0A 00 00 00", "14 00 00 00 45 4E 46 42", "05 00 00 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Partition> parts = {{0, 4, 0, 0},  {10, 5, 0, 0},       {20, 5, 0x01, 0},
                                              {30, 5, 0x02, 0}, {40, 5, c.attr4, 0}, {50, 5, 0, 0}};
        const Sockets sk;
        const std::vector<u8> image = ImagePage(5);
        std::vector<u8> buf(kPage, 0);
        mtk::BuildPartitionTablePage(sk.Inputs(0, parts, 6, c.format), image.data(), buf.data());
        const std::string r0 = Hex(buf.data() + 8, std::strlen(c.record0) / 3 + 1);
        EXPECT_EQ(r0, c.record0);
        EXPECT_EQ(Hex(buf.data() + 16 + 8, std::strlen(c.record1) / 3 + 1), c.record1);
        EXPECT_EQ(Hex(buf.data() + 160, 4), c.count);
        // Records past the partitions: 0, the image's tag bytes; bytes 0-7 always the image's.
        EXPECT_EQ(Hex(buf.data() + 16 * 9 + 8, 4), "00 00 00 00");
        EXPECT_EQ(Hex(buf.data() + 16 * 9 + 12, 4), Hex(image.data() + 16 * 9 + 12, 4));
        for (u32 k = 0; k < 10; ++k) EXPECT_EQ(Hex(buf.data() + 16 * k, 8), Hex(image.data() + 16 * k, 8)) << k;
    }
    // Four sockets: only the recorded numbers differ.
    const std::vector<Partition> parts = {{0, 4, 0, 0}, {10, 5, 0, 0}, {20, 5, 0x01, 0}, {30, 5, 0x02, 0}};
    const Sockets sk;
    const std::vector<u8> image = ImagePage(6);
    for (int s = 0; s < 4; ++s) {
        std::vector<u8> buf(kPage, 0);
        mtk::BuildPartitionTablePage(sk.Inputs(s, parts, 4, 2), image.data(), buf.data());
        std::vector<u8> want = image;
        const u32 d = s == 3 ? 7 : 100 * static_cast<u32>(s);
        Put32(want, 8, 20 + d);
        Put(want, 12, "45 4E 46 42");
        Put32(want, 24, 30 + d);
        Put(want, 28, "52 45 53 42");
        for (u32 k = 2; k < 10; ++k) Put32(want, 16 * k + 8, 0);
        Put32(want, 160, 2);
        EXPECT_EQ(Mismatch(buf, WithCodePageSpare(want)), "") << s;
    }
}

// Format 2, partition 3 listed with Size 512: page 0 lists blocks S + 1 .. S + 512, page 1
// is rebuilt empty, page 2 stays the image's.
TEST(FotaPages, BlockListOfSize512) {
    const std::vector<Partition> parts = {{0, 4, 0, 0}, {4, 6, 0, 0}, {10, 5, 0, 0}, {100, 512, 0x01, 0}};
    const Sockets sk;
    const std::vector<u8> image = ImagePage(7);
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        const FotaInputs in = sk.Inputs(s, parts, 4, 2);
        EXPECT_TRUE(mtk::IsListed(in, 3));
        EXPECT_FALSE(mtk::IsListed(in, 2));
        std::vector<u8> buf(kPage, 0);
        ASSERT_TRUE(mtk::BuildBlockListPage(in, image.data(), buf.data(), 3, 0));
        std::vector<u8> want = image;
        for (u32 j = 0; j < 512; ++j) Put32(want, 4 * j, sk.maps[static_cast<size_t>(s)][101 + j]);
        EXPECT_EQ(Mismatch(buf, WithCodePageSpare(want)), "");
        ASSERT_TRUE(mtk::BuildBlockListPage(in, image.data(), buf.data(), 3, 1));
        EXPECT_EQ(Mismatch(buf, WithCodePageSpare(image)), "");
        std::vector<u8> untouched(kPage, 0x5A);
        EXPECT_FALSE(mtk::BuildBlockListPage(in, image.data(), untouched.data(), 3, 2));
        EXPECT_EQ(untouched, std::vector<u8>(kPage, 0x5A));
    }
    std::vector<u8> buf(kPage, 0);
    mtk::BuildBlockListPage(sk.Inputs(0, parts, 4, 2), image.data(), buf.data(), 3, 0);
    EXPECT_EQ(Hex(buf.data(), 8), "65 00 00 00 66 00 00 00");
    EXPECT_EQ(Hex(buf.data() + 2044, 4), "64 02 00 00");  // block 612: one past the partition
}

TEST(FotaPages, ExHeaderAtAddress1920FillsOnePageAndRebuildsTheNext) {
    const std::vector<Partition> parts = {{0, 4, 0, 0}, {4, 6, 0, 0}};
    const Sockets sk;
    // The image: block 3 holds the ex-header at main address 1920 of its page 0.
    bbmtest::RecordingHost host;
    std::vector<u8> img(4 * 64 * kPage, 0);
    for (size_t i = 0; i < img.size(); ++i) img[i] = static_cast<u8>(i * 3 + 1);
    host.SetImage(img);
    const u8* page0 = img.data() + 3 * 64 * kPage;
    const std::vector<u8> image0(page0, page0 + kPage), image1(page0 + kPage, page0 + 2 * kPage);
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        const FotaInputs in = sk.Inputs(s, parts, 2, 1);
        u8 raw[128], ex[128];
        ASSERT_TRUE(mtk::ReadExHeader(&host, in, 64, 3, 1920, raw));
        EXPECT_EQ(Hex(raw, 128), Hex(page0 + 1920, 128));
        mtk::BuildExHeader(in, raw, false, ex);
        std::vector<u8> want_ex(raw, raw + 128);
        const u32 d = s == 3 ? 7 : 100 * static_cast<u32>(s);
        for (u32 k = 0; k < 6; ++k) Put32(want_ex, 32 + 8 * k, 4 + k + d);  // B = 4 .. L = 9
        Put32(want_ex, 108, 9 + d);
        EXPECT_EQ(Hex(ex, 128), Hex(want_ex));
        std::vector<u8> buf(kPage, 0);
        ASSERT_TRUE(mtk::BuildExHeaderPage(in, image0.data(), buf.data(), 0, 1920, ex));
        std::vector<u8> want = image0;
        std::memcpy(want.data() + 1920, ex, 128);
        EXPECT_EQ(Mismatch(buf, WithCodePageSpare(want)), "");
        ASSERT_TRUE(mtk::BuildExHeaderPage(in, image1.data(), buf.data(), 1, 1920, ex));
        EXPECT_EQ(Mismatch(buf, WithCodePageSpare(image1)), "");
        EXPECT_FALSE(mtk::BuildExHeaderPage(in, image1.data(), buf.data(), 2, 1920, ex));
    }
    // Across a page end: 48 bytes from page 0, 80 from page 1's main data.
    const FotaInputs in = sk.Inputs(0, parts, 2, 1);
    u8 raw[128];
    ASSERT_TRUE(mtk::ReadExHeader(&host, in, 64, 3, 2000, raw));
    EXPECT_EQ(Hex(raw, 48), Hex(page0 + 2000, 48));
    EXPECT_EQ(Hex(raw + 48, 80), Hex(page0 + kPage, 80));
    std::vector<u8> buf(kPage, 0);
    ASSERT_TRUE(mtk::BuildExHeaderPage(in, image1.data(), buf.data(), 1, 2000, raw));
    std::vector<u8> want = image1;
    std::memcpy(want.data(), raw + 48, 80);
    EXPECT_EQ(Mismatch(buf, WithCodePageSpare(want)), "");
    // Past the image: not read.
    EXPECT_FALSE(mtk::ReadExHeader(&host, in, 64, 4, 0, raw));
}

TEST(FotaPages, PatternPageFromTheTemplate) {
    const std::vector<Partition> parts = {{0, 4, 0, 0}, {4, 6, 0, 0}};
    const Sockets sk;
    const std::vector<u8> tmpl = ImagePage(9);
    for (u32 bad : {0u, 3u}) {
        std::vector<u8> buf(kPage, 0);
        mtk::BuildPatternPage(sk.Inputs(1, parts, 2, 2), tmpl.data(), buf.data(), bad);
        std::vector<u8> want = tmpl;
        Put32(want, 64, bad + 12);
        Put32(want, 320, bad + 12);
        mtk::SetSpareAreaValues({kMain, kSpare, 0x400}, want.data(), want.data() + kMain, true, static_cast<int>(bad + 12));
        EXPECT_EQ(Mismatch(buf, want), "") << bad;
        EXPECT_EQ(Hex(buf.data() + kMain + 4, 4), bad == 0 ? "0C 00 00 00" : "0F 00 00 00");
    }
}

// Table size 2048: the group slots are bytes 2032-2047 of page 0; page 1 is past the table.
TEST(FotaPages, MappingTableRowsAndGroupSlots) {
    const std::vector<Partition> parts = {{0, 4, 0, 0}, {4, 6, 0, 0}};
    const Sockets sk;
    const std::vector<u8> image = ImagePage(10);
    const std::vector<mtk::RemapRecord> records = {{0, 5, 1, 7}, {0, 1000, 1, 9}, {0, 3, 2, 4}, {1, 6, 0, 99}};
    std::vector<u8> buf(kPage, 0);
    const FotaInputs in = sk.Inputs(0, parts, 2, 1, 0x500);
    ASSERT_TRUE(mtk::BuildMappingTablePage(in, image.data(), buf.data(), 0, 2048, 0, records));
    std::vector<u8> want = image;
    Put(want, 10, "07 00");
    Put(want, 2000, "09 00");
    Put(want, 6, "04 00");
    Put(want, 2034, "0A 00");  // group 1: the last record's row + 1
    Put(want, 2036, "05 00");
    mtk::SetSpareAreaValues({kMain, kSpare, 0x500}, want.data(), want.data() + kMain, true, 0);
    EXPECT_EQ(Mismatch(buf, want), "");
    std::vector<u8> untouched(kPage, 0x5A);
    EXPECT_FALSE(mtk::BuildMappingTablePage(in, image.data(), untouched.data(), 1, 2048, 0, records));
    EXPECT_EQ(untouched, std::vector<u8>(kPage, 0x5A));
}

// Under FMD 5 the pages store table indices.
TEST(FotaPages, Fmd5PagesHoldTableIndices) {
    const std::vector<Partition> parts = {{0, 4, 0, 0}, {4, 6, 0, 0}, {10, 5, 0, 0}, {20, 4, 0x01, 0}};
    const Sockets sk;
    const std::vector<u8> image = ImagePage(11);
    for (int s = 0; s < 4; ++s) {
        const FotaInputs in = sk.Inputs(s, parts, 4, 2, 0x500);
        std::vector<u8> buf(kPage, 0);
        mtk::BuildSpacePage(in, image.data(), buf.data());
        EXPECT_EQ(Hex(buf.data() + 8, 12), "FE 01 00 00 02 02 00 00 02 02 00 00") << s;  // 510, 514, 514
        mtk::BuildPartitionTablePage(in, image.data(), buf.data());
        EXPECT_EQ(Hex(buf.data() + 8, 4), "FE 01 00 00") << s;
        mtk::BuildBlockListPage(in, image.data(), buf.data(), 3, 0);
        EXPECT_EQ(Hex(buf.data(), 16), "09 02 00 00 0A 02 00 00 0B 02 00 00 0C 02 00 00") << s;  // 521 .. 524
        u8 ex[128] = {};
        mtk::BuildExHeader(in, ex, false, ex);
        EXPECT_EQ(Hex(ex + 32, 4), "F8 01 00 00") << s;  // block 4: index 504
    }
}

// On a 16-bit bus the page goes out pair-swapped; its fields are placed as on an 8-bit part.
TEST(FotaPages, SixteenBitBusSwapsAfterTheCopyAndBack) {
    const std::vector<Partition> parts = {{10, 3, 0, 0}, {13, 5, 0, 0}};
    const Sockets sk;
    const std::vector<u8> image = ImagePage(12);
    FotaInputs in = sk.Inputs(0, parts, 2, 2);
    in.bus16 = true;
    std::vector<u8> buf(kPage, 0);
    mtk::BuildListHeaderPage(in, image.data(), buf.data());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buf.data()), 4), "TM_K");
    EXPECT_EQ(buf[30], image[30]);  // byte 31's pair partner stays the image's
    EXPECT_EQ(buf[31], '1');
    mtk::BuildBootPage(in, image.data(), buf.data(), nullptr);
    std::vector<u8> want(kPage);
    for (u32 i = 0; i < kPage; i += 2) {
        want[i] = image[i + 1];
        want[i + 1] = image[i];
    }
    for (u32 g = 0; g < 8; ++g) Put(want, 64 * g + 50, "0B 00 0C 00 00 00 00 00 00 00 00 00");
    want = WithCodePageSpare(want);
    for (u32 i = 0; i < kPage; i += 2) std::swap(want[i], want[i + 1]);
    EXPECT_EQ(Mismatch(buf, want), "");
}

}  // namespace
