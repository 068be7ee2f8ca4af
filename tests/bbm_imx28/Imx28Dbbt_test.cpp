// "Generic MPF NFC IMX28 BBT" (0x119) with "iMX DBBT Create?": each socket's DBBT header
// and table pages in blocks 4-7, the coder's check, and their read-back by a later job.
#include <gtest/gtest.h>

#include <utility>

#include "Imx28Test.h"

using bbmtest::SchemeGeometry;
using bbmtest::SchemeJob;
using imxtest::Bytes;
using imxtest::HexAt;
using imxtest::LinesStarting;
using imxtest::Mismatch;
using imxtest::Put;
using parttest::BadArray;
using namespace imx28test;

namespace {

const char* const kHeaderParity1 = "5C 20 60 7A 73 AE 98 9E 86 2D FE 0F BF";
const char* const kHeaderParity2 = "1D FF CA 4B 56 24 62 FF 54 E9 83 41 D0";
// Zeros with FFh at byte 2048: the fixed check bytes 92 2A BD and 22 28 92.
const char* const kLastChunkParity = "92 2A BD 77 36 7E E7 BD 28 20 22 28 92";

struct SocketPages {
    std::vector<u32> bad;
    const char* checksum;       // header 0x0A..0x0D
    const char* header_parity;  // header chunk 0
    const char* table_parity;   // table chunk 0
};

const SocketPages kSockets[4] = {
    {{}, "9A 08 FF FF", "0C 4A B1 95 A8 F7 9F C3 A3 F1 76 52 11", "C4 9C 35 4A B8 AF B0 DC 2B 99 D1 14 44"},
    {{9, 20}, "98 08 FF FF", "87 96 37 22 A0 6A 67 E0 18 57 93 4F 36", "45 B2 E0 3E 7D 8D 60 96 1A B9 90 2E DB"},
    {{5, 300, 2000}, "97 08 FF FF", "12 5E 9B 7C 64 59 1D AA 9D 66 E7 98 5C", "E9 08 69 B8 75 C9 78 E0 D4 5B E2 79 B7"},
    {{6}, "99 08 FF FF", "82 BA 30 A6 FF 5D EF FB 0E 80 31 66 A1", "E5 35 76 93 7B A6 CD 05 29 58 71 7E E9"},
};

std::string LE32(u32 v) {
    char s[16];
    std::snprintf(s, sizeof s, "%02X %02X %02X %02X", v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, v >> 24);
    return s;
}

std::vector<u8> HeaderPage(const SocketPages& c) {
    std::vector<u8> p = DbbtImagePage();
    Put(p, 0x0A, c.checksum);
    Put(p, 0x16, LE32(static_cast<u32>(c.bad.size())));
    Put(p, 0x1A, "01 00 00 00");
    Put(p, 522, c.header_parity);
    Put(p, 1047, kHeaderParity1);
    Put(p, 1572, kHeaderParity2);
    Put(p, 2097, kLastChunkParity);
    return p;
}

std::vector<u8> TablePage(const SocketPages& c) {
    std::vector<u8> p(kPage, 0x00);
    Put(p, 0, "00 FF FF FF FF FF FF FF FF FF 00 00 00 00");
    Put(p, 0x0E, LE32(static_cast<u32>(c.bad.size())));
    for (size_t i = 0; i < c.bad.size(); ++i) Put(p, static_cast<u32>(0x12 + 4 * i), LE32(c.bad[i]));
    p[2048] = 0xFF;
    Put(p, 522, c.table_parity);
    Put(p, 2097, kLastChunkParity);
    return p;
}

SchemeGeometry Geometry(u32 imageBlocks) {
    SchemeGeometry g;
    g.img_blocks = imageBlocks;
    return g;
}

void CreateJob(SchemeJob& job, u32 imageBlocks) {
    SetParts(job.host, kParts);
    job.host.SetValue("iMX DBBT Create?", 1);
    job.SetImage(Image(job.Geometry(), imageBlocks));
}

std::vector<std::vector<u32>> BadLists() {
    std::vector<std::vector<u32>> bad;
    for (const SocketPages& c : kSockets) bad.push_back(c.bad);
    return bad;
}

TEST(Imx28Dbbt, HeaderAndTablePagesOfFourSocketsByteExact) {
    SchemeJob job(Geometry(12));
    CreateJob(job, 12);
    job.Build(kImx28);
    job.PowerUp(BadArray(2048, BadLists()));
    EXPECT_EQ(job.Program(), 0);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const std::vector<u8> header = HeaderPage(kSockets[k]), table = TablePage(kSockets[k]);
        for (u32 b = 4; b < 8; ++b) {
            const bool bad = kSockets[k].bad.size() == 1 ? kSockets[k].bad[0] == b : (k == 2 && b == 5);
            if (bad) {
                EXPECT_FALSE(job.Device(k).Written(b, 0)) << b;
                continue;
            }
            EXPECT_EQ(Mismatch(job.Device(k).Page(b, 0), header), "") << b;
            EXPECT_EQ(Mismatch(job.Device(k).Page(b, 4), table), "") << b;
            // The other pages of a DBBT block are the image's.
            EXPECT_EQ(Mismatch(job.Device(k).Page(b, 1), job.ImagePage(b, 1)), "") << b;
        }
    }
    EXPECT_TRUE(job.Verify().empty());
    EXPECT_EQ(LinesStarting(job.host, "DBBT Page:"),
              std::vector<std::string>{"DBBT Page:0 Added CRC: 9A  8 FF FF,  ECC: 922ABD77  367EE7BD  28202228 92 "});
    EXPECT_TRUE(job.host.MisCompares().empty());
}

TEST(Imx28Dbbt, TablePagesFieldAndTheLastPartitionIncluded) {
    struct Case {
        u32 listed;
        u32 last_partition;  // "iMX DBBT last partition included in DBBT"
        const char* count;   // header 0x16..0x1D
    };
    // Bad blocks 1000 .. 1000 + listed - 1 (partition 2) and 2001 (partition 3).
    const Case cases[] = {
        {511, 0, "00 02 00 00 02 00 00 00"},  // 512 with 2001: two table pages
        {510, 0, "FF 01 00 00 01 00 00 00"},  // 511: one
        {511, 2, "FF 01 00 00 01 00 00 00"},
        {511, 1, "00 00 00 00 01 00 00 00"},
        {513, 0, "02 02 00 00 02 00 00 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.listed) + " " + std::to_string(c.last_partition));
        SchemeGeometry g = Geometry(8);
        g.blk_bad_max = 600;
        SchemeJob job(g);
        CreateJob(job, 8);
        job.host.SetValue("iMX DBBT last partition included in DBBT", c.last_partition);
        job.Build(kImx28);
        std::vector<u32> bad = parttest::Range(1000, 1000 + c.listed - 1);
        bad.push_back(2001);
        job.PowerUp(BadArray(2048, {bad}));
        job.Program();
        EXPECT_EQ(HexAt(job.Device(0).Page(4, 0), 0x16, 8), c.count);
        EXPECT_EQ(HexAt(job.Device(0).Page(4, 4), 0x0E, 4), std::string(c.count).substr(0, 11));
        EXPECT_EQ(HexAt(job.Device(0).Page(4, 4), 0x12, 4), c.last_partition == 1 ? "00 00 00 00" : "E8 03 00 00");
    }
}

TEST(Imx28Dbbt, CoderCheckRefusesAnImageWhoseLastChunkDiffers) {
    SchemeJob job(Geometry(12));
    CreateJob(job, 12);
    std::vector<u8> img = Image(job.Geometry(), 12);
    std::vector<u8> dbbt = DbbtImagePage();
    dbbt[2048] = 0x00;
    PutPage(img, 4, 0, dbbt);
    job.SetImage(img);
    job.Build(kImx28);
    const sim::HostError e = testsupport::ExpectHostError([&] { job.PowerUp(BadArray(2048, {})); });
    EXPECT_EQ(e.code, 552u);
    EXPECT_EQ(e.text, "DBBT->ECC Generation error!");
}

TEST(Imx28Dbbt, ImageDbbtPageMustBeThereAndSigned) {
    struct Case {
        u32 image_blocks;
        bool signed_page;
        const char* text;
    };
    const Case cases[] = {{4, true, "ImageBufGet failed"}, {12, false, "Image: DBBT signature incorrect"}};
    for (const Case& c : cases) {
        SchemeJob job(Geometry(c.image_blocks));
        CreateJob(job, c.image_blocks);
        if (!c.signed_page) {
            std::vector<u8> img = Image(job.Geometry(), c.image_blocks);
            std::vector<u8> dbbt = DbbtImagePage();
            dbbt[0x11] = 'X';
            PutPage(img, 4, 0, dbbt);
            job.SetImage(img);
        }
        const sim::HostError e = testsupport::ExpectHostError([&] { job.Build(kImx28); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, c.text);
    }
}

// ---- read-back

// A first job with DBBT creation (or without) on the given bad blocks; its four devices.
std::vector<bbmtest::DeviceImage> FirstJob(bool create, const std::vector<std::vector<u32>>& bad,
                                           const std::vector<u8>* image = nullptr) {
    SchemeJob job(Geometry(12));
    SetParts(job.host, kParts);
    job.host.SetValue("iMX DBBT Create?", create ? 1 : 0);
    job.SetImage(image ? *image : Image(job.Geometry(), 12));
    job.Build(kImx28);
    job.PowerUp(BadArray(2048, bad));
    EXPECT_EQ(job.Program(), 0);
    return {job.Device(0), job.Device(1), job.Device(2), job.Device(3)};
}

void SecondJobSetup(SchemeJob& job, bool create, u32 detection, const std::vector<bbmtest::DeviceImage>& devices) {
    SetParts(job.host, kParts);
    job.host.SetValue("iMX DBBT Create?", create ? 1 : 0);
    job.host.SetValue("bad block detection", detection);
    job.SetImage(Image(job.Geometry(), 12));
    for (int k = 0; k < 4; ++k) job.Device(k) = devices[static_cast<size_t>(k)];
}

TEST(Imx28Dbbt, ASecondJobTakesTheBadBlocksFromItsOwnDbbt) {
    const std::vector<bbmtest::DeviceImage> devices = FirstJob(true, BadLists());
    SchemeJob job(Geometry(12));
    SecondJobSetup(job, true, 1, devices);
    job.Build(kImx28);
    job.PowerUp(std::vector<u8>(2048, 0));  // no marks: the blocks come from the DBBTs
    EXPECT_EQ(job.BadBlockArray(), BadArray(2048, BadLists()));
    EXPECT_EQ(LinesStarting(job.host, "DBBT-Table found"),
              (std::vector<std::string>{"DBBT-Table found in Dut: 0  indx: 4  BB Count: 0",
                                        "DBBT-Table found in Dut: 1  indx: 4  BB Count: 2",
                                        "DBBT-Table found in Dut: 3  indx: 4  BB Count: 1",
                                        "DBBT-Table found in Dut: 2  indx: 9  BB Count: 3"}));
    EXPECT_TRUE(job.host.MisCompares().empty());
    EXPECT_TRUE(LinesStarting(job.host, "BB mark style").empty());
    EXPECT_TRUE(job.Verify().empty());
    // The power-down scan reads the same again: nothing inconsistent.
    job.PowerDown();
    EXPECT_TRUE(LinesStarting(job.host, "Inconsistent").empty());
}

TEST(Imx28Dbbt, AFreshDeviceBesideReprogrammedOnesFails) {
    std::vector<bbmtest::DeviceImage> devices = FirstJob(true, BadLists());
    devices[3] = bbmtest::DeviceImage(Geometry(12));
    SchemeJob job(Geometry(12));
    SecondJobSetup(job, true, 1, devices);
    job.Build(kImx28);
    job.PowerUp(std::vector<u8>(2048, 0));
    EXPECT_EQ(LinesStarting(job.host, "Fresh and Reprogram"),
              std::vector<std::string>{"Fresh and Reprogram devices are mixed  skt:1 badDUT:8 2"});
    EXPECT_EQ(imxtest::MisCompares(job.host), std::vector<std::string>{"6 8 16962 1"});
    std::vector<std::vector<u32>> want = BadLists();
    want[3].clear();
    EXPECT_EQ(job.BadBlockArray(), BadArray(2048, want));
}

TEST(Imx28Dbbt, WithoutAUsableDbbtTheScanFallsBack) {
    struct Case {
        bool first_create, second_create;
        u32 detection;
        const char* line;
    };
    const Case cases[] = {
        {true, true, 1, nullptr},                                        // reference: read back
        {false, false, 1, "BB mark style As error met\n"},               // image DBBT copies only
        {true, false, 1, "BB mark style As error met\n"},                // creation off: no page taken
        {false, true, 2, "Use BBMARK_DEFAULT BB mark style As error met\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first_create) + std::to_string(c.second_create) + std::to_string(c.detection));
        const std::vector<bbmtest::DeviceImage> devices = FirstJob(c.first_create, {{9}, {}, {}, {}});
        SchemeJob job(Geometry(12));
        SecondJobSetup(job, c.second_create, c.detection, devices);
        job.Build(kImx28);
        const std::vector<u8> marks = BadArray(2048, {{20}});  // the marks the scan would find
        if (c.detection < 2 && c.line != nullptr) {
            // The algorithm fails the job's sockets and ends the power-up.
            const sim::HostError e = testsupport::ExpectHostError([&] { job.PowerUp(marks); });
            EXPECT_EQ(e.code, 553u);
        } else {
            job.PowerUp(marks);
        }
        if (c.line == nullptr) {
            EXPECT_EQ(job.BadBlockArray(), BadArray(2048, {{9}}));
            continue;
        }
        EXPECT_EQ(LinesStarting(job.host, c.line[0] == 'U' ? "Use BBMARK" : "BB mark style"), std::vector<std::string>{c.line});
        if (c.detection >= 2) {
            EXPECT_EQ(job.BadBlockArray(), BadArray(2048, {{20}}));
        } else {
            EXPECT_EQ(imxtest::MisCompares(job.host), std::vector<std::string>{"7 15 0 0"});
        }
    }
}

// Only page 0 (headers) and page 4 (tables) of the DBBT blocks are read: an image page at
// block 4 page 1 that looks like a table of the header's count is not taken.
TEST(Imx28Dbbt, ReadBackTakesTablesOnlyFromPageFourOfTheDbbtBlocks) {
    std::vector<u8> img = Image(Geometry(12), 12);
    std::vector<u8> fake(kPage, 0xFF);
    Put(fake, 0x0E, "01 00 00 00 4D 00 00 00");
    PutPage(img, 4, 1, fake);
    const std::vector<bbmtest::DeviceImage> devices = FirstJob(true, {{9}, {9}, {9}, {9}}, &img);
    SchemeJob job(Geometry(12));
    SecondJobSetup(job, true, 1, devices);
    job.SetImage(img);
    job.Build(kImx28);
    job.PowerUp(std::vector<u8>(2048, 0));
    EXPECT_EQ(job.BadBlockArray(), BadArray(2048, {{9}, {9}, {9}, {9}}));
}

// Counts past the page and entries past the device are not trusted.
TEST(Imx28Dbbt, ReadBackBoundsCountAndEntries) {
    std::vector<bbmtest::DeviceImage> devices = FirstJob(true, {{9}, {}, {}, {}});
    // DUT 1's header claims more entries than a page holds; its tables say the same.
    std::vector<u8> big = devices[1].Page(4, 0);
    Put(big, 0x16, "00 10 00 00");
    std::vector<u8> big_table(kPage, 0xFF);
    Put(big_table, 0x0E, "00 10 00 00");
    // DUT 2's table lists a block past the device beside block 30.
    std::vector<u8> header2 = devices[2].Page(4, 0);
    Put(header2, 0x16, "02 00 00 00");
    std::vector<u8> table2 = devices[2].Page(5, 4);
    Put(table2, 0x0E, "02 00 00 00 00 08 00 00 1E 00 00 00");
    for (u32 b = 4; b < 8; ++b) {
        devices[1].EraseBlock(b);
        devices[1].Program(b, 0, big.data(), kPage);
        devices[1].Program(b, 4, big_table.data(), kPage);
        devices[2].EraseBlock(b);
        devices[2].Program(b, 0, header2.data(), kPage);
        devices[2].Program(b, 4, table2.data(), kPage);
    }
    SchemeJob job(Geometry(12));
    SecondJobSetup(job, true, 1, devices);
    job.Build(kImx28);
    job.PowerUp(std::vector<u8>(2048, 0));
    EXPECT_EQ(job.BadBlockArray(), BadArray(2048, {{9}, {}, {30}, {}}));
    // DUT 1 has no usable table: it counts as fresh.
    EXPECT_EQ(LinesStarting(job.host, "Fresh and Reprogram"),
              std::vector<std::string>{"Fresh and Reprogram devices are mixed  skt:3 badDUT:2 3"});
}

// On a 16-bit bus the generated pages go out with the bytes of every word exchanged; a
// later job exchanges them back when it reads the DBBT.
TEST(Imx28Dbbt, SixteenBitBusSwapsThePagesAndReadsThemBack) {
    SchemeGeometry g = Geometry(12);
    g.main_words = 1024;
    g.spare_words = 112;
    g.bus_bits = 16;
    std::vector<bbmtest::DeviceImage> devices;
    {
        SchemeJob job(g);
        CreateJob(job, 12);
        job.Build(kImx28);
        job.PowerUp(BadArray(2048, {{}, kSockets[1].bad}));
        job.Program();
        std::vector<u8> header = HeaderPage(kSockets[1]);
        for (u32 i = 0; i + 1 < header.size(); i += 2) std::swap(header[i], header[i + 1]);
        EXPECT_EQ(Mismatch(job.Device(1).Page(6, 0), header), "");
        EXPECT_EQ(HexAt(job.Device(1).Page(6, 4), 0x0E, 12), "00 02 00 00 00 09 00 00 00 14 00 00");
        EXPECT_TRUE(job.Verify().empty());
        devices = {job.Device(0), job.Device(1), job.Device(2), job.Device(3)};
    }
    SchemeJob job(g);
    SetParts(job.host, kParts);
    job.host.SetValue("iMX DBBT Create?", 1);
    job.host.SetValue("bad block detection", 1);
    job.SetImage(Image(g, 12));
    for (int k = 0; k < 4; ++k) job.Device(k) = devices[static_cast<size_t>(k)];
    job.Build(kImx28);
    job.PowerUp(std::vector<u8>(2048, 0));
    EXPECT_EQ(job.BadBlockArray(), BadArray(2048, {{}, kSockets[1].bad}));
}

}  // namespace

namespace {

// Smaller and larger devices: a second job takes each socket's bad blocks, the top blocks
// among them, from its own DBBT.
TEST(Imx28Dbbt, ASecondJobOfOtherDeviceSizesTakesTheBadBlocksFromItsDbbt) {
    for (u32 n : {1024u, 4096u}) {
        SCOPED_TRACE(n);
        SchemeGeometry g = Geometry(12);
        g.dev_blocks = n;
        const std::vector<Part> parts = {{8, n / 2 - 1, 10}, {n / 2, n - 49, 10}, {n - 48, n - 1, 5}};
        const std::vector<u8> bad = BadArray(n, {{n - 1}, {n - 2, 9}, {n / 2 - 1, n / 2, n - 8}, {}});
        std::vector<bbmtest::DeviceImage> devices;
        {
            SchemeJob job(g);
            CreateJob(job, 12);
            SetParts(job.host, parts);
            job.Build(kImx28);
            job.PowerUp(bad);
            EXPECT_EQ(job.Program(), 0);
            EXPECT_TRUE(job.host.MisCompares().empty());
            for (int k = 0; k < 4; ++k) devices.push_back(job.Device(k));
        }
        SchemeJob job(g);
        SecondJobSetup(job, true, 1, devices);
        SetParts(job.host, parts);
        job.Build(kImx28);
        job.PowerUp(std::vector<u8>(n, 0));
        EXPECT_EQ(job.BadBlockArray(), bad);
        EXPECT_TRUE(job.host.MisCompares().empty());
        EXPECT_TRUE(LinesStarting(job.host, "BB mark style").empty());
    }
}

}  // namespace
