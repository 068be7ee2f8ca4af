// "Datalight FlashFX Pro 4.1" (0xd2) and "FlashFX Pro 4.1 with OMAP" (0xd4): the 3.0 block
// map with the status byte and header ECC, or the OMAP byte, in page 0 of each BMP block.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "FlashFxTest.h"

using namespace ffxtest;

namespace {

// Copy 0 of a socket without bad blocks, and its sector 0's ECC bytes.
std::vector<u8> Copy0() { return BmpPage(0, {{0, kBmp}, {1, kBmp}}); }
const std::vector<u8> kEcc0 = {0xFC, 0xFF, 0xF3};

// Copy 0 with spare bytes set at the given offsets.
std::vector<u8> WithSpare(const std::map<u32, std::vector<u8>>& at) {
    // The spare follows the 2048 main bytes in the page buffer, so an offset in the map counts
    // from there. Bytes not named keep the value they have in the plain copy.
    std::vector<u8> p = Copy0();
    for (const auto& [off, bytes] : at)
        for (size_t k = 0; k < bytes.size(); ++k) p[2048 + off + k] = bytes[k];
    return p;
}

TEST(Datalight41, StatusByteAndHeaderEccOfEachSetting) {
    const std::vector<u8> ff3 = {0xFF, 0xFF, 0xFF};
    struct Case {
        const char* name;
        std::map<std::string, u32> settings;
        std::map<u32, std::vector<u8>> spare;
        std::vector<std::string> lines;
    };
    // In the software ECC cases the status byte sits just before the ECC2 offset: 8 gives 7 and 10
    // gives 9. ECC2 at 0 leaves no byte before it, so neither the status nor its log line appears.
    // Equal offsets store no ECC, only the status. Offset 222 is ignored because a three-byte
    // result would overrun the 224-byte spare. With header ECC off the log lines stay, but the
    // page receives no extra bytes.
    const Case cases[] = {
        {"Defaults", {}, {{7, {0x0F}}, {8, kEcc0}, {12, kEcc0}},
         {"Two copies of ECC result stored from #12 and #8 of spare area, 0 based.",
          "Block Status is stored at #7th byte of spare area, 0 based. will be updated"}},
        // Sectors 1-3 of a BMP page are FFh, so their ECC is FF FF FF.
        {"FourTriples", {{"ECC1 store from", 20}, {"ECC2 store from", 8}}, {{7, {0x0F}}, {8, kEcc0}, {20, kEcc0}},
         {"Two copies of ECC result stored from #20 and #8 of spare area, 0 based.",
          "Block Status is stored at #7th byte of spare area, 0 based. will be updated"}},
        {"EqualOffsets", {{"ECC1 store from", 10}, {"ECC2 store from", 10}}, {{9, {0x0F}}},
         {"Two copies of ECC result stored from #10 and #10 of spare area, 0 based.",
          "Block Status is stored at #9th byte of spare area, 0 based. will be updated"}},
        {"OffsetsPastTheSpareAreIgnored", {{"ECC1 store from", 222}, {"ECC2 store from", 300}},
         {{7, {0x0F}}, {8, kEcc0}, {12, kEcc0}},
         {"Two copies of ECC result stored from #12 and #8 of spare area, 0 based.",
          "Block Status is stored at #7th byte of spare area, 0 based. will be updated"}},
        {"HardwareEcc", {{"Hardware ECC", 1}}, {{3, {0x0F}}},
         {"HW ECC will be used for the header.",
          "Block Status is stored at #3th byte of spare area, 0 based. will be updated"}},
        {"StatusPosition", {{"Hardware ECC", 1}, {"Block Status Position", 40}}, {{40, {0x0F}}},
         {"HW ECC will be used for the header.",
          "Block Status is stored at #40th byte of spare area, 0 based. will be updated"}},
        {"HeaderEccOff", {{"FlashFX: Header ECC", 0}}, {},
         {"Two copies of ECC result stored from #12 and #8 of spare area, 0 based.",
          "Block Status is stored at #7th byte of spare area, 0 based. will be updated"}},
        {"Ecc2AtZero", {{"ECC2 store from", 0}}, {{0, kEcc0}, {3, ff3}, {12, kEcc0}},
         {"Two copies of ECC result stored from #12 and #0 of spare area, 0 based."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SchemeJob job;
        // Settings go in before Build, which reads them and logs the chosen offsets.
        for (const auto& [name, v] : c.settings) job.host.SetValue(name, v);
        job.Build(kPro41);
        std::vector<std::string> lines = LogWith(job, " of spare area, 0 based.");
        const std::vector<std::string> hw = LogWith(job, "HW ECC");
        // The hardware ECC line lacks the text that the first search looks for, so it is collected
        // separately and put in front, where the expected lists have it.
        lines.insert(lines.begin(), hw.begin(), hw.end());
        EXPECT_EQ(lines, c.lines);
        job.PowerUp(BadArray(2048, {}));
        for (int round = 0; round < 2; ++round) {  // the stored page takes the same bytes again
            // Block 2000 is the first of the two BMP blocks and holds copy 0 in its page 0.
            const HandedPage p = PageOf(job, 2000, 0);
            ASSERT_EQ(p.mode, BadBlockMgr::DATA_MODE_SET);
            EXPECT_EQ(p.socket[0], WithSpare(c.spare)) << round;
        }
        // Page 1 of the same block stays erased, all 2048 + 224 = 2272 bytes, so the status and
        // ECC are confined to page 0.
        const HandedPage other = PageOf(job, 2000, 1);
        EXPECT_EQ(other.socket[0], std::vector<u8>(2272, 0xFF));
    }
}

TEST(Datalight41, ImageBlocksAndTranslationAreThoseOf30) {
    SchemeJob job;
    job.Build(kPro41);
    job.PowerUp(BadArray(2048, {{5}}));
    // Blocks 2046 and 2047 hold the two BMP copies, so bad block 5 gets the next one down, 2045.
    EXPECT_EQ(job.Translate(5)[0], 2045u);
    EXPECT_EQ(job.Translate(2001)[0], 2047u);
    const HandedPage p = PageOf(job, 5, 0);
    // A replaced user block keeps its image page unchanged for all sockets; the replacement shows
    // in the translation, not in the data.
    EXPECT_EQ(p.mode, BadBlockMgr::DATA_MODE_GANG);
    EXPECT_EQ(p.socket[0], p.image);
    // The copies are blocks 2000 and 2001, so 2002 is the first past them. The error has to name
    // this scheme's own file, not that of the 3.0 scheme.
    const sim::HostError e = ExpectHostError([&] { PageOf(job, 2002, 0); });
    EXPECT_EQ(e.code, 32u);
    EXPECT_EQ(e.file, "..\\BBMgr_Datalight_v41");
}

TEST(Datalight41, SixteenBitPagesTakeTheEccInByteOrder) {
    const SchemeGeometry g = SixteenBit();
    SchemeJob job(g);
    job.Build(kPro41);
    job.PowerUp(BadArray(2048, {}));
    // The buffer holds each pair of bytes swapped. Read from buffer offset 6, the status 0F is at
    // 7, and the ECC bytes FC FF F3 for positions 8, 9 and 10 are at 9, 8 and 11. The second copy
    // repeats the pattern from 12.
    const std::vector<u8> page = PageOf(job, 2000, 0).socket[0];
    // Status at bus byte 7 (byte order 6); the ECC at byte-order 8 and 12, stored swapped.
    EXPECT_EQ(Bytes(page, 2048 + 6, 10),
              (std::vector<u8>{0xFF, 0x0F, 0xFF, 0xFC, 0xFF, 0xF3, 0xFF, 0xFC, 0xFF, 0xF3}));
    // Nothing is written after the second ECC copy, which ends within byte 15.
    EXPECT_EQ(Bytes(page, 2048 + 16, 2), (std::vector<u8>{0xFF, 0xFF}));
    EXPECT_EQ(Bytes(page, 0, 4), (std::vector<u8>{0xC0, 0xDB, 0x77, 0x95}));
}

TEST(DatalightOmap, ClearsSpareByte3AndAsksForOnChipEccFromTheBlockCount) {
    struct Case {
        const char* name;
        std::map<std::string, u32> settings;
        std::vector<std::string> lines;
        int first_ecc_block;
    };
    // Offset 211 is the highest accepted. Offset 212 brings a warning, and the default 2 is used
    // instead of a clamped value, which is why the refused case logs two lines.
    const Case cases[] = {
        {"Defaults", {}, {"OMAP ECC result store from #2 byte of spare area, 0 based.\n"}, 4},
        {"Accepted", {{"ECC store from", 211}, {"OMAP ECC Block Cnt", 10}},
         {"OMAP ECC result store from #211 byte of spare area, 0 based.\n"}, 10},
        {"Refused", {{"ECC store from", 212}},
         {"WARNNING! The value 212 of [ECC store from] is invalid, max #211 allowed\n",
          "OMAP ECC result store from #2 byte of spare area, 0 based.\n"},
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SchemeJob job;
        for (const auto& [name, v] : c.settings) job.host.SetValue(name, v);
        BadBlockMgr& s = job.Build(kOmap);
        std::vector<std::string> lines;
        // The log is walked in order, so the warning has to come before the line with the offset
        // in use.
        for (const std::string& l : job.host.EventLog())
            if (l.find("OMAP ECC") != std::string::npos || l.find("WARNNING") != std::string::npos) lines.push_back(l);
        EXPECT_EQ(lines, c.lines);
        // The answer changes exactly at the configured block: 0 below it, including for -1, and 15
        // from it onwards. The default count is 4.
        for (int b : {-1, 0, c.first_ecc_block - 1}) EXPECT_EQ(s.QueryExpOnChipECCState(b), 0) << b;
        for (int b : {c.first_ecc_block, 2001}) EXPECT_EQ(s.QueryExpOnChipECCState(b), 15) << b;
        job.PowerUp(BadArray(2048, {}));
        std::vector<u8> want = BmpPage(1, {{0, kBmp}, {1, kBmp}});
        // Spare byte 3 is cleared in all three cases, whatever the store offset is. That offset
        // adds no bytes to the page handed out.
        want[2048 + 3] = 0x00;
        EXPECT_EQ(PageOf(job, 2001, 0).socket[3], want);
    }
}

TEST(DatalightOmap, SixteenBitPagesClearByte3InByteOrder) {
    const SchemeGeometry g = SixteenBit();
    SchemeJob job(g);
    job.Build(kOmap);
    job.PowerUp(BadArray(2048, {}));
    const std::vector<u8> page = PageOf(job, 2000, 0).socket[0];
    // Byte 3 in byte order is buffer index 2, because the two bytes of each word are swapped.
    EXPECT_EQ(Bytes(page, 2048, 4), (std::vector<u8>{0xFF, 0xFF, 0x00, 0xFF}));
}

}  // namespace
