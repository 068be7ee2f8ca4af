// "Generic MPF NFC IMX28 BBT" (0x119) with "ChipID-Programming": page 0 of the chip-ID
// sector, a host sector of one page, carries the signature BCH-8 coded once block 0 page 0
// has shown a correct FCB in the same pass.
#include <gtest/gtest.h>

#include "Imx28Test.h"

using bbmtest::SchemeGeometry;
using bbmtest::SchemeJob;
using imxtest::HexAt;
using imxtest::LinesStarting;
using imxtest::Mismatch;
using imxtest::Put;
using parttest::BadArray;
using namespace imx28test;

namespace {

const u32 kSector = 20;
// The chip-ID page of the host: bytes 5, 8, 11, ...
std::vector<u8> WindowPage() { return Pattern(kPage, 3, 5); }

std::vector<u8> Signature() { return Pattern(32, 1, 0); }

// The window page with 0..9 FFh, then the 32 given bytes, and the four chunks' parity.
std::vector<u8> CodedPage(const char* moved, const char* parity0) {
    std::vector<u8> p = WindowPage();
    Put(p, 0, "FF FF FF FF FF FF FF FF FF FF");
    Put(p, 10, moved);
    Put(p, 522, parity0);
    Put(p, 1047, "B9 A6 B7 E3 DC F9 97 0D 34 9A A4 7C DE");
    Put(p, 1572, "BA 75 54 8C 58 C8 36 F8 68 26 C0 87 AD");
    Put(p, 2097, "36 07 24 40 4A 04 BA 62 08 00 BD 1A D2");
    return p;
}

const char* const kSignatureHex =
    "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F";
const char* const kSignatureParity = "A7 17 43 F3 4A CC B3 ED CF BF 13 C8 3A";

SchemeGeometry Geometry() {
    SchemeGeometry g;
    g.img_blocks = 12;
    return g;
}

void ChipIdJob(SchemeJob& job, u32 sector, bool signature) {
    SetParts(job.host, kParts);
    job.host.SetValue("ChipID-Programming", 1);
    job.host.SetValue("ChipID-Sector", sector);
    if (signature) job.host.SetData("SIGNATURE", Signature());
    job.SetImage(Image(job.Geometry(), 12));
}

TEST(Imx28ChipId, SignaturePageCodedOnActiveSocketsThatHaveTheBlock) {
    struct Case {
        u8 active;
        std::vector<std::vector<u32>> bad;
        u8 with_page;  // DUTs whose block 20 page 0 gets the coded page
    };
    const Case cases[] = {
        {0xF, {{}, {}, {}, {}}, 0xF},
        {0xF, {{}, {}, {kSector}, {3}}, 0xB},  // block 20 in place and bad on DUT 2
        {0x5, {{}, {}, {}, {}}, 0x5},           // a gang of two
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.active));
        SchemeJob job(Geometry());
        job.SetActiveDuts(c.active);
        ChipIdJob(job, kSector, true);
        job.SetPageWindow(kSector, WindowPage());
        BadBlockMgr& s = job.Build(kImx28);
        EXPECT_TRUE(job.host.Selected(1, kSector));
        EXPECT_EQ(s.NumBlocksProgGet(), 2048u);
        job.PowerUp(BadArray(2048, c.bad));
        EXPECT_EQ(job.Program(), 0);
        const std::vector<u8> coded = CodedPage(kSignatureHex, kSignatureParity);
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            if (!(c.with_page & (1u << k))) {
                EXPECT_FALSE(job.Device(k).Written(kSector, 0));
                continue;
            }
            EXPECT_EQ(Mismatch(job.Device(k).Page(kSector, 0), coded), "");
            // The sector's other pages get the host's page as it is.
            EXPECT_EQ(Mismatch(job.Device(k).Page(kSector, 1), WindowPage()), "");
        }
        EXPECT_TRUE(job.Verify().empty());
        EXPECT_EQ(LinesStarting(job.host, "BBMgr_CHIP_ID"),
                  std::vector<std::string>{"BBMgr_CHIP_ID Signature found blk#: 20  0 1 2...1e"});
        EXPECT_EQ(LinesStarting(job.host, "iMX28 - Enabled"), std::vector<std::string>{"iMX28 - Enabled CHIP_ID Block: 20"});
        EXPECT_EQ(LinesStarting(job.host, "CHIP-ID - Blk:20 P:0 - Relocated")[0],
                  "CHIP-ID - Blk:20 P:0 - Relocated to offset 10   0  1  2  3");
        const std::vector<std::string> build = LinesStarting(job.host, "BBMgr_IMX28_BBT built on ");
        ASSERT_EQ(build.size(), 1u);
        EXPECT_NE(build[0].find(" - FW Blk:8 FCB:4 DBBT:4 0 2 20 dbg:1"), std::string::npos) << build[0];
        job.Destroy();
        EXPECT_EQ(job.host.LiveAllocations(), 0u);  // the signature's host buffer too
    }
}

TEST(Imx28ChipId, WithoutASignatureTheImagesOwnBytesAreCodedUnlessErased) {
    struct Case {
        bool erased_head;
    };
    for (const Case c : {Case{false}, Case{true}}) {
        SchemeJob job(Geometry());
        ChipIdJob(job, kSector, false);
        std::vector<u8> window = WindowPage();
        if (c.erased_head) std::fill(window.begin(), window.begin() + 32, 0xFF);
        job.SetPageWindow(kSector, window);
        job.Build(kImx28);
        job.PowerUp(BadArray(2048, {}));
        job.Program();
        const std::vector<u8> want =
            c.erased_head ? window
                          : CodedPage("05 08 0B 0E 11 14 17 1A 1D 20 23 26 29 2C 2F 32 35 38 3B 3E 41 44 47 4A 4D 50 53 56 59 5C 5F 62",
                                      "2E B8 49 9B 80 B7 59 A5 3B 24 30 07 02");
        EXPECT_EQ(Mismatch(job.Device(1).Page(kSector, 0), want), "") << c.erased_head;
    }
}

// No chip-ID page without a correct FCB checksum served before it in the same pass, and
// none below the FW start block.
TEST(Imx28ChipId, OnlyAfterAGoodFcbAndOnlyAboveTheBootArea) {
    struct Case {
        const char* name;
        u32 sector;
        bool bad_checksum;
        bool block0_selected;
        bool coded;
    };
    const Case cases[] = {
        {"reference", kSector, false, true, true},
        {"wrong checksum", kSector, true, true, false},
        {"block 0 not programmed", kSector, false, false, false},
        {"below the FW start", 6, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SchemeJob job(Geometry());
        ChipIdJob(job, c.sector, true);
        if (c.bad_checksum) {
            std::vector<u8> img = Image(job.Geometry(), 12);
            std::vector<u8> fcb = FcbPage();
            fcb[0x100] ^= 0x40;
            PutPage(img, 0, 0, fcb);
            job.SetImage(img);
        }
        if (!c.block0_selected) job.host.Select(1, 0, false);
        job.SetPageWindow(c.sector, WindowPage());
        job.Build(kImx28);
        job.PowerUp(BadArray(2048, {}));
        EXPECT_EQ(job.Program(), 0);
        const std::vector<u8> want = c.coded ? CodedPage(kSignatureHex, kSignatureParity) : WindowPage();
        EXPECT_EQ(Mismatch(job.Device(0).Page(c.sector, 0), want), "");
        // A wrong checksum is not reported.
        EXPECT_EQ(LinesStarting(job.host, "FCB ").empty(), c.bad_checksum || !c.block0_selected);
        EXPECT_TRUE(job.host.MisCompares().empty());
    }
}

TEST(Imx28ChipId, WindowMustBeOnePageOfOneSector) {
    {
        // Inside the image and without a page window: the whole image's window.
        SchemeJob job(Geometry());
        ChipIdJob(job, 10, true);
        job.Build(kImx28);
        job.PowerUp(BadArray(2048, {}));
        const sim::HostError e = testsupport::ExpectHostError([&] { job.Program(); });
        EXPECT_EQ(e.code, 32u);
        EXPECT_EQ(e.text, "assert failed: img_page_sz <= m_page_sz_bytes");
    }
    SchemeJob job(Geometry());
    ChipIdJob(job, kSector, true);
    BadBlockMgr& s = job.Build(kImx28);
    job.PowerUp(BadArray(2048, {}));
    std::vector<u8> page = WindowPage();
    ImagePageInfo w{};
    w.beg_data_p = page.data();
    w.end_data_p = page.data() + page.size() - 1;
    w.first_blk = kSector;
    w.num_blks = 2;
    BadBlockMgr::DATA_MODE_E mode;
    u8* data[4] = {nullptr, nullptr, nullptr, nullptr};
    const sim::HostError e = testsupport::ExpectHostError([&] { s.PageDataGet(kSector, 1, mode, data, w); });
    EXPECT_EQ(e.code, 32u);
    EXPECT_EQ(e.text, "assert failed: img_page_info.num_sectors == 1");
    w.num_blks = 1;
    s.PageDataGet(kSector, 1, mode, data, w);
    EXPECT_EQ(data[3], page.data());
}

TEST(Imx28ChipId, ASectorPastTheDeviceExtendsTheBlocksAndRefusesTranslation) {
    SchemeJob job(Geometry());
    ChipIdJob(job, 4096, true);
    BadBlockMgr& s = job.Build(kImx28);
    EXPECT_EQ(s.NumBlocksProgGet(), 4097u);
    EXPECT_EQ(s.NumBlocksReadGet(), 4097u);
    job.PowerUp(BadArray(2048, {}));
    const sim::HostError e = testsupport::ExpectHostError([&] { job.Translate(4096); });
    EXPECT_EQ(e.code, 552u);
    EXPECT_EQ(e.text, "Wrong Block # Passed In");
}

// The blank check asks page 0 of every selected block in a window of one block: at the
// chip-ID block that answers which sockets are checked, without the window checks.
TEST(Imx28ChipId, BlankCheckOfTheChipIdBlockChecksSocketsThatHaveIt) {
    SchemeJob job(Geometry());
    ChipIdJob(job, kSector, true);
    job.host.SelectRange(1, 12, 2048 - 12, false);
    job.Build(kImx28);
    job.PowerUp(BadArray(2048, {{}, {kSector}}));
    EXPECT_EQ(job.BlankCheck(), 0);
    const std::vector<u8> dirty(kPage, 0x00);
    job.Device(1).Program(kSector, 3, dirty.data(), kPage);  // listed bad there: not checked
    EXPECT_EQ(job.BlankCheck(), 0);
    job.Device(2).Program(kSector, 3, dirty.data(), kPage);
    EXPECT_EQ(job.BlankCheck(), 0x4);
}

}  // namespace
