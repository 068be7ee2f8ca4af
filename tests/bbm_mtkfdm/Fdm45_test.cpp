// "MTK NAND FDM 4.5": the File Trans pages with "RESB" and a four-byte count, the FOTA layout
// of the code area with its list header, space and partition table pages, ECC version 2.
#include "tests/bbm_mtkfdm/MtkFdmTestUtil.h"

namespace fdmtest {
namespace {

// The File Trans example with MRFlag 2 on partition 2 and L as the file system's Max blocks.
FtSettings FileTrans(u32 version) {
    FtSettings s;
    s.fdm45 = true;
    s.version = version;
    s.feature = 1;
    s.parts = {{0, 3, 1, 0}, {3, 1, 1, 2}, {4, 3, 1, 1}, {100, 512, 0, 0, 3}};
    return s;
}

std::vector<u8> FourSockets() { return Bad(kDev, {{100, 0x1}, {103, 0x1}, {5, 0x2}, {101, 0x4}, {356, 0x4}, {1, 0x8}}); }

// The version-2 file-system page: per sector i of the first two, the two 256-byte codes at
// spare 16i + 8 and + 11, the code of spare 16i .. 16i + 7 at + 14; nothing at 4.
std::vector<u8> Ver2FsPage(std::vector<u8> p) {
    for (u32 i = 0; i < 2; ++i) {
        u8* o = p.data() + kMain + 16 * i + 8;
        make_ecc_256_ECC2(o, p.data() + 512 * i);
        make_ecc_256_ECC2(o + 3, p.data() + 512 * i + 256);
        make_ecc_8_ECC2(o + 6, o - 8);
    }
    return p;
}

TEST(MtkFdm45, FileTransLayoutOfFourSockets) {
    for (u32 version : {1u, 2u}) {
        SCOPED_TRACE(version);
        Job j(106);
        sim::DebugConsole::Get().Clear();
        BuildFt(j, FileTrans(version), FtImage(106, 105, {0, 1, 240}));
        j.job.PowerUp(FourSockets());
        EXPECT_TRUE(Lines(j.job).empty());
        ExpectMap(j, {{100, {102, 101, 102, 101}}, {102, {105, 103, 104, 103}}, {103, {101, 100, 100, 100}}, {104, {356, 356, 357, 356}}});
        ASSERT_EQ(j.job.Program(), 0);
        EXPECT_TRUE(j.job.Verify().empty());
        const std::vector<u8>& image = j.job.Image();
        const u32 p2[4] = {3, 3, 3, 4}, p3[4] = {4, 4, 4, 5};
        const u32 patterns[4][2] = {{14, 12}, {12, 12}, {13, 13}, {12, 12}};
        for (int s = 0; s < 4; ++s) {
            SCOPED_TRACE(s);
            auto device = [&](u32 logical, u32 page) { return j.job.Device(s).Page(j.T(logical)[static_cast<size_t>(s)], page); };
            std::vector<u8> want = PageOf(image, 3, 7);
            for (u32 k = 0; k < 10; ++k) Put32(want, 16 * k + 8, k == 0 ? p2[s] : k == 1 ? p3[s] : 0);
            Put(want, 12, "52 45 53 42");       // "RESB"
            Put(want, 16 + 12, "45 4E 46 42");  // "ENFB"
            Put(want, 160, "02 00 00 00");
            EXPECT_EQ(Mismatch(device(3, 7), CodePage(want, version)), "") << "partition table page";
            for (u32 r = 0; r < 2; ++r) {
                want = PageOf(image, 103 + r, 0);
                Put32(want, 64, patterns[s][r]);
                Put32(want, 320, patterns[s][r]);
                const std::vector<u8> page = version == 2 ? Ver2FsPage(want) : FtFsPage(want, patterns[s][r]);
                EXPECT_EQ(Mismatch(device(103 + r, 0), page), "") << "pattern page " << r;
            }
        }
        // Version 2 keeps the image's spare bytes 4 to 7 of a pattern page.
        if (version == 2) {
            EXPECT_EQ(Hex(j.job.Device(0).Page(101, 0).data() + kMain + 4, 4), Hex(PageOf(image, 103, 0).data() + kMain + 4, 4));
        }
        const std::string console = skiptest::Console();
        EXPECT_NE(console.find("BBMgr_MTK_FDM45: ctor\n"), std::string::npos);
        for (const char* line : {"m_region_num", "nBlk = ", "Make Pattern", "m_BadBlksInRegion"})
            EXPECT_EQ(console.find(line), std::string::npos) << line;
    }
}

// FOTA layout, no Max blocks: plain skipping; partition 2's block 2 holds the list header,
// space and partition table pages.
FtSettings FotaPlain() {
    FtSettings s;
    s.fdm45 = true;
    s.feature = 0;
    s.parts = {{0, 2, 1, 0}, {2, 1, 1, 0}, {3, 2, 1, 1}, {5, 2, 1, 2}, {100, 256, 0, 0, 2}};
    return s;
}

TEST(MtkFdm45, FotaPagesOfFourSocketsWithoutMaxBlocks) {
    Job j(103);
    std::vector<u8> image = FtImage(103, 102, {0, 1});
    Put(image, PageAt(2, 0), "00 11 22 33");
    BuildFt(j, FotaPlain(), image);
    j.job.PowerUp(Bad(kDev, {{4, 0x2}, {6, 0x4}, {3, 0x8}}));
    EXPECT_TRUE(Lines(j.job).empty());
    ASSERT_EQ(j.job.Program(), 0);
    EXPECT_TRUE(j.job.Verify().empty());
    // Partition 3 (first, last, last), partition 4 the same.
    const char* const entries[4] = {
        "03 00 00 00 04 00 00 00 04 00 00 00 05 00 00 00 06 00 00 00 06 00 00 00",
        "03 00 00 00 05 00 00 00 05 00 00 00 06 00 00 00 07 00 00 00 07 00 00 00",
        "03 00 00 00 04 00 00 00 04 00 00 00 05 00 00 00 07 00 00 00 07 00 00 00",
        "04 00 00 00 05 00 00 00 05 00 00 00 06 00 00 00 07 00 00 00 07 00 00 00"};
    const u32 starts[4][2] = {{3, 5}, {3, 6}, {3, 5}, {4, 6}};
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        auto device = [&](u32 page) { return j.job.Device(s).Page(2, page); };
        std::vector<u8> want = PageOf(image, 2, 0);
        std::memcpy(want.data(), "MTK_FOTA_SUPER_BLOCK_HEADER_V01", 31);
        EXPECT_EQ(Mismatch(device(0), want), "") << "list header page, the image's spare";
        EXPECT_EQ(Hex(device(0).data() + 28, 3), "56 30 31");
        EXPECT_EQ(device(0)[31], image[PageAt(2, 0) + 31]) << "no terminating zero";
        const std::vector<u8> space = SpacePage(PageOf(image, 2, 1), 2, entries[s], "FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF");
        EXPECT_EQ(Mismatch(device(1), CodePage(space)), "") << "space page";
        want = PageOf(image, 2, 2);
        for (u32 k = 0; k < 10; ++k) Put32(want, 16 * k + 8, k < 2 ? starts[s][k] : 0);
        Put(want, 12, "45 4E 46 42");
        Put(want, 16 + 12, "52 45 53 42");
        Put(want, 160, "02 00 00 00");
        EXPECT_EQ(Mismatch(device(2), CodePage(want)), "") << "partition table page";
        EXPECT_EQ(device(7), PageOf(image, 2, 7));
    }
}

// Partition index 3 reserves 20 blocks: on DUT 1 it starts at physical 40, index 4 at 60.
// Logical 43 and 44 lie between the two: no socket gets them.
FtSettings FotaChain(u32 maxBlocks) {
    FtSettings s;
    s.fdm45 = true;
    s.feature = 0;
    s.parts = {{0, 2, 1, 0}, {2, 1, 1, 0}, {3, 35, 1, 0}, {38, 5, 1, 0, maxBlocks}, {45, 3, 1, 0}, {100, 256, 0, 0, 2}};
    return s;
}

TEST(MtkFdm45, FotaChainAtMaxBlocksDistances) {
    Job j(103);
    BuildFt(j, FotaChain(20), FtImage(103, 102, {0, 1}));
    j.job.PowerUp(Bad(kDev, {{10, 0x2}, {20, 0x2}, {41, 0x2}, {61, 0x2}, {59, 0x4}, {40, 0x8}}));
    EXPECT_TRUE(Lines(j.job).empty());
    ExpectMap(j, {{37, {37, 39, 37, 37}},
                  {38, {38, 40, 38, 38}},
                  {40, {40, 43, 40, 41}},
                  {42, {42, 45, 42, 43}},
                  {43, {2047, 2047, 2047, 2047}},
                  {44, {2047, 2047, 2047, 2047}},
                  {45, {58, 60, 58, 58}},
                  {46, {59, 62, 60, 59}},
                  {47, {60, 63, 61, 60}}});
    for (const auto& page : Handed(j.job, 43, 0)) EXPECT_TRUE(page.empty());
    ASSERT_EQ(j.job.Program(), 0);
    const char* const entries[4] = {
        "03 00 00 00 25 00 00 00 25 00 00 00 26 00 00 00 2A 00 00 00 39 00 00 00 3A 00 00 00 3C 00 00 00 3C 00 00 00",
        "03 00 00 00 27 00 00 00 27 00 00 00 28 00 00 00 2D 00 00 00 3B 00 00 00 3C 00 00 00 3F 00 00 00 3F 00 00 00",
        "03 00 00 00 25 00 00 00 25 00 00 00 26 00 00 00 2A 00 00 00 39 00 00 00 3A 00 00 00 3D 00 00 00 3D 00 00 00",
        "03 00 00 00 25 00 00 00 25 00 00 00 26 00 00 00 2B 00 00 00 39 00 00 00 3A 00 00 00 3C 00 00 00 3C 00 00 00"};
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        const std::vector<u8> space =
            SpacePage(PageOf(j.job.Image(), 2, 1), 3, entries[s], "FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF");
        EXPECT_EQ(Mismatch(j.job.Device(s).Page(2, 1), CodePage(space)), "") << "space page";
    }
}

// Five reserved blocks: DUT 1's bad block 40 pushes index 3 onto index 4's first block.
TEST(MtkFdm45, FotaChainRunningIntoTheNextPartitionFailsTheSocket) {
    Job j(103);
    BuildFt(j, FotaChain(5), FtImage(103, 102, {0, 1}));
    j.job.PowerUp(Bad(kDev, {{40, 0x2}}));
    EXPECT_EQ(Lines(j.job), (std::vector<std::string>{"Block map overlap: logical 42 and 45 on DUT3 \n"}));
    ASSERT_EQ(j.job.host.CallsOf("MisCompare").size(), 1u);
    EXPECT_EQ(j.job.host.CallsOf("MisCompare")[0].b, 0x2u);
}

// An unused partition in the chain: its successor starts after the nearest used one; the
// pages store 0 for it.
TEST(MtkFdm45, UnusedPartitionInTheChain) {
    FtSettings s = FotaChain(20);
    s.parts[4] = {kNone, 3, 1, 0};
    s.parts.insert(s.parts.begin() + 5, FtPart{45, 3, 1, 0});
    Job j(103);
    BuildFt(j, s, FtImage(103, 102, {0, 1}));
    j.job.PowerUp(Bad(kDev, {{41, 0x2}}));
    // From index 3's first block + 20, whatever its bad block 41.
    EXPECT_EQ(j.T(45), (std::vector<u32>{58, 58, 58, 58}));
    ASSERT_EQ(j.job.Program(), 0);
    const std::vector<u8> space = SpacePage(
        PageOf(j.job.Image(), 2, 1), 4,
        "03 00 00 00 25 00 00 00 25 00 00 00 26 00 00 00 2B 00 00 00 39 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
        "3A 00 00 00 3C 00 00 00 3C 00 00 00",
        "FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF");
    EXPECT_EQ(Mismatch(j.job.Device(1).Page(2, 1), CodePage(space)), "") << "space page";
    std::vector<u8> want = PageOf(j.job.Image(), 2, 2);
    const u32 recs[10] = {3, 38, 0, 58, 0, 0, 0, 0, 0, 0};
    for (u32 k = 0; k < 10; ++k) Put32(want, 16 * k + 8, recs[k]);
    Put(want, 160, "04 00 00 00");
    EXPECT_EQ(Mismatch(j.job.Device(1).Page(2, 2), CodePage(want)), "") << "partition table page";
}

struct Refusal {
    const char* name;
    FtSettings settings;
    const char* text;  // null: accepted
};

TEST(MtkFdm45, SettingsRefusedAtInitialize) {
    FtSettings version = FotaPlain(), feature = FotaPlain(), max16 = FotaPlain(), mr1 = FotaPlain();
    version.absent = "Version";
    feature.absent = "Feature set";
    max16.absent = "MTK Partition 16 Max blocks";
    mr1.absent = "MTK Partition 1 MRFlag";
    // A chain from index 2 and a CodeFlag-2 partition after it, below F.
    FtSettings unplaced = FotaPlain();
    unplaced.parts = {{0, 2, 1, 0}, {2, 1, 1, 0}, {3, 2, 1, 0, 5}, {10, 2, 2, 0}, {100, 256, 0, 0, 2}};
    FtSettings no_chain = unplaced;
    no_chain.parts[2].max_blocks = 0;
    FtSettings file_trans = unplaced;
    file_trans.feature = 1;
    const std::vector<Refusal> cases = {
        {"Version", version, "Missing parameter: Version"},
        {"Feature set", feature, "Missing parameter: Feature set"},
        {"last Max blocks", max16, "Missing parameter: MTK Partition 16 Max blocks"},
        {"MRFlag", mr1, "Missing parameter: MTK Partition 1 MRFlag"},
        {"partition after the chain", unplaced, "Image Error: code partition after the reserve chain."},
        {"no chain", no_chain, nullptr},
        {"file-trans layout", file_trans, nullptr},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        Job j(103);
        if (c.text == nullptr) {
            BuildFt(j, c.settings, FtImage(103, 102, {0, 1}));
            continue;
        }
        const sim::HostError e = ExpectHostError([&] { BuildFt(j, c.settings, FtImage(103, 102, {0, 1})); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, c.text);
        EXPECT_EQ(e.file, "BBMgr_MTK_FDM45");
    }
}

}  // namespace
}  // namespace fdmtest
