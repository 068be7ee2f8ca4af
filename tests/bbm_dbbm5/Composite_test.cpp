// "Monahans_FX41_MIX" (0xec) and "Qualcomm V2.1 FlashFXPro 4" (0x117): a bottom area by
// "Monahans BBM" (0x6c) or "Qualcomm Multiple Partition v2.1" (0x73), the FlashFX area
// above it by "Datalight FlashFX Pro 4.1" (0xd2).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Dbbm5Test.h"
#include "LM_Phapi.h"
#include "support/SimEnv.h"

using namespace dbbmtest;
using parttest::SelectionCalls;

namespace {

// 2048 blocks of 64 pages of 2048 + 64 bytes.
SchemeGeometry Large64() {
    SchemeGeometry g;
    g.spare_words = 64;
    return g;
}

bool Has(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

// B's BMP page 0 after the composite: FF FF 8A 0C 13 0F BB BB, the header's ECC at 8..10
// and 12..14, FF elsewhere in the spare area.
void ExpectBmpSpare(const std::vector<u8>& page, u32 spareBytes) {
    std::vector<u8> want(spareBytes, 0xFF);
    const std::vector<u8> head = {0xFF, 0xFF, 0x8A, 0x0C, 0x13, 0x0F, 0xBB, 0xBB};
    std::copy(head.begin(), head.end(), want.begin());
    const std::vector<u8> ecc = Bytes(page, 2048 + 8, 3);
    std::copy(ecc.begin(), ecc.end(), want.begin() + 8);
    std::copy(ecc.begin(), ecc.end(), want.begin() + 12);
    EXPECT_EQ(Bytes(page, 2048, spareBytes), want);
    EXPECT_NE(ecc, (std::vector<u8>{0xFF, 0xFF, 0xFF}));
    // B's signature in the main area.
    EXPECT_EQ(Head(page, 8), (std::vector<u8>{0xDB, 0xC0, 0x95, 0x77, 0x7A, 0x5C, 0xF7, 0x2C}));
}

void MonahansSettings(SchemeJob& job) { job.host.SetValue("MON: Number of Reserved blocks", 5); }

TEST(MonahansFx41Mix, LayoutOfFourSockets) {
    const int depth = LM_Phapi::AlignedBufCount();
    {
        SchemeJob job(Large64());
        MonahansSettings(job);
        job.Build(kMonFx);
        EXPECT_EQ(
            LogWith(job, "Bad blocking scheme = "),
            (std::vector<std::string>{"Bad blocking scheme = Monahans_FX41_MIX", "Bad blocking scheme = Monahans BBM",
                                      "Bad blocking scheme = Datalight FlashFX Pro 4.1"}));
        EXPECT_EQ(LogWith(job, "Monahans Managed Area"),
                  std::vector<std::string>{"Monahans Managed Area takes #6 blocks(in the front of the chip) and "
                                           "reserved #5 blocks for BB(at the end of the chip)\n"});
        EXPECT_EQ(LM_Phapi::AlignedBufCount(), depth + 3);
        EXPECT_EQ(job.Scheme().NumBlocksProgGet(), 1998u);
        EXPECT_EQ(job.Scheme().NumBlocksReadGet(), 1998u);
        const std::vector<std::string> sel = SelectionCalls(job.host);
        const std::vector<std::string> tail(sel.end() - 3, sel.end());
        EXPECT_EQ(tail, (std::vector<std::string>{"+1996", "+1997", "A"}));
        EXPECT_FALSE(Has(sel, "+1990"));  // B's own numbers
        // DUT 1: a FlashFX-area block bad; DUT 2: device block 6 (B's block 0) bad; DUT 3:
        // a Monahans-area block bad.
        job.PowerUp(BadArray(2048, {{}, {100}, {6}, {3}}));
        EXPECT_TRUE(job.host.CallsOf("MisCompare").empty());
        EXPECT_TRUE(LogWith(job, "Block 0 is bad").empty());
        EXPECT_EQ(job.Translate(5), Four(5, 5, 5, 5));
        // B's block 0 plus 6; B replaces from its top, below its BMP pair (2042, 2041).
        EXPECT_EQ(job.Translate(6), Four(6, 6, 2040, 6));
        EXPECT_EQ(job.Translate(100), Four(100, 2040, 100, 100));
        EXPECT_EQ(job.Translate(1996), Four(2041, 2041, 2041, 2041));
        EXPECT_EQ(job.Translate(1997), Four(2042, 2042, 2042, 2042));
        // A's block 3 on DUT 3 comes from its reserved area at the top.
        EXPECT_GE(job.Translate(3)[3], 2043u);
        const HandedPage bmp = PageOf(job, 1996, 0);
        ASSERT_EQ(bmp.mode, BadBlockMgr::DATA_MODE_SET);
        for (int s = 0; s < 4; ++s) {
            SCOPED_TRACE(s);
            ExpectBmpSpare(bmp.socket[s], 64);
        }
        // Page 1 of a BMP block is A's: the image's.
        const HandedPage p1 = PageOf(job, 1997, 1);
        EXPECT_EQ(p1.mode, BadBlockMgr::DATA_MODE_GANG);
        EXPECT_EQ(p1.socket[0], p1.image);
        EXPECT_EQ(job.Scheme().QueryExpOnChipECCState(5), 0);
        EXPECT_EQ(job.Scheme().QueryExpOnChipECCState(6), 15);
        EXPECT_EQ(job.Scheme().QueryExpOnChipECCState(1997), 15);
        job.Destroy();
        EXPECT_TRUE(sim::DebugConsole::Get().Contains("BBMgr_Monahans_FX41_MIX: dtor\n"));
    }
    EXPECT_EQ(LM_Phapi::AlignedBufCount(), depth);
}

TEST(MonahansFx41Mix, BadBlocksReachBothSchemes) {
    SchemeJob job(Large64());
    MonahansSettings(job);
    job.Build(kMonFx);
    // Six bad blocks on DUT 0 fail it in A (RM 5), FlashFX-area ones included.
    job.host.AnswerMisCompares({1});
    job.PowerUp(BadArray(2048, {{7, 8, 9, 10, 11, 12}}));
    EXPECT_EQ(LogWith(job, "Found too many"),
              std::vector<std::string>{"Found too many bad blocks: 6, on DUT4, max allowed is 5 \n"});
    EXPECT_EQ(Failures(job), std::vector<std::string>{"6 1 0 value 1"});
}

TEST(MonahansFx41Mix, Refusals) {
    struct Case {
        const char* name;
        SchemeGeometry g;
        std::map<std::string, u32> settings;
        std::string text;
        bool inner_built;
    };
    SchemeGeometry small = Large64();
    small.main_words = 512;
    small.spare_words = 16;
    const Case cases[] = {
        // 0x6c takes only 64 spare bytes.
        {"Spare224",
         SchemeGeometry(),
         {{"MON: Number of Reserved blocks", 5}},
         "Only Large page devices supportted by this BBM now",
         true},
        {"Page512",
         small,
         {{"MON: Number of Reserved blocks", 5}},
         "Only 2048 page devices supportted by this BBM now",
         false},
        {"NoReservedSetting", Large64(), {}, "Missed Special Feature 'MON: Number of Reserved blocks'", true},
        // N + RM at D: B's device would wrap.
        {"AreasPastTheDevice",
         Large64(),
         {{"MONFX41_MIX: Monahans blocks", 2000}, {"MON: Number of Reserved blocks", 48}},
         "FlashFX area start exceeds device size.",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int depth = LM_Phapi::AlignedBufCount();
        {
            SchemeJob job(c.g);
            for (const auto& [n, v] : c.settings) job.host.SetValue(n, v);
            const sim::HostError e = ExpectHostError([&] { job.Build(kMonFx); });
            EXPECT_EQ(e.code, 553u);
            EXPECT_EQ(e.text, c.text);
            EXPECT_EQ(LogWith(job, "Bad blocking scheme = Monahans BBM").size(), c.inner_built ? 1u : 0u);
        }
        EXPECT_EQ(LM_Phapi::AlignedBufCount(), depth);
    }
}

// B neither reads the required-good area nor checks it: an area that ends past B's device
// is the composite's to check.
TEST(MonahansFx41Mix, RequiredGoodAreaIsTheComposites) {
    SchemeJob job(Large64());
    MonahansSettings(job);
    job.host.SetValue("Required good block area: Start block", 2030);
    job.host.SetValue("Required good block area: Number of blocks", 10);
    job.Build(kMonFx);
    const auto reads = job.host.CallsOf("SFValueGet");
    EXPECT_EQ(std::count_if(reads.begin(), reads.end(),
                            [](const auto& c) { return c.text == "Required good block area: Start block"; }),
              2);  // the composite's and A's
    job.host.AnswerMisCompares({1, 1});
    job.PowerUp(BadArray(2048, {{}, {}, {}, {2035}}));
    // The composite's check and A's, both over the device's numbers.
    EXPECT_EQ(LogWith(job, "Required good block area"),
              (std::vector<std::string>{"Bad block in Required good block area on Skt1",
                                        "Bad block in Required good block area on Skt1"}));
}

void QmpSettings(SchemeJob& job, u32 f) {
    parttest::SetPartitions(job.host, {{0, f - 1, f - 10}, {f, 2047, 2048 - f - 30}}, 2, 0);
    job.host.SetValue("QMP Max Partitions", 2);
    job.host.SetValue("QMP Data Offset", 0);
}

TEST(QualcommFx4, LayoutOfFourSockets) {
    const int depth = LM_Phapi::AlignedBufCount();
    {
        SchemeJob job;
        QmpSettings(job, 1000);
        job.Build(kQmpFx);
        EXPECT_EQ(LogWith(job, "Bad blocking scheme = "),
                  (std::vector<std::string>{"Bad blocking scheme = Qualcomm V2.1 FlashFXPro 4",
                                            "Bad blocking scheme = Qualcomm Multiple Partition v2.1",
                                            "Bad blocking scheme = Datalight FlashFX Pro 4.1"}));
        EXPECT_EQ(LogWith(job, "m_FXstartBlock"), std::vector<std::string>{"m_FXstartBlock= #1000 \n"});
        const std::vector<std::string> reads = parttest::SettingReads(job.host);
        EXPECT_EQ(std::vector<std::string>(reads.begin() + 3, reads.begin() + 6),
                  (std::vector<std::string>{"QMP Max Partitions", "QMP Partition 1 Start", "QMP Data Offset"}));
        EXPECT_EQ(job.Scheme().NumBlocksProgGet(), 2026u);
        const std::vector<std::string> sel = SelectionCalls(job.host);
        EXPECT_EQ(std::vector<std::string>(sel.end() - 3, sel.end()),
                  (std::vector<std::string>{"+2024", "+2025", "A"}));
        EXPECT_FALSE(Has(sel, "+1024"));
        EXPECT_EQ(LM_Phapi::AlignedBufCount(), depth + 3);
        // DUT 0: a partition-0 block bad; DUT 3: a FlashFX-area block; DUT 1: device block
        // 1000, B's block 0.
        job.PowerUp(BadArray(2048, {{500}, {1000}, {}, {1100}}));
        EXPECT_TRUE(job.host.CallsOf("MisCompare").empty());
        EXPECT_EQ(job.Translate(500)[0], 501u);
        EXPECT_EQ(job.Translate(1100), Four(1100, 1100, 1100, 2045));
        EXPECT_EQ(job.Translate(1000), Four(1000, 2045, 1000, 1000));
        EXPECT_EQ(job.Translate(2024), Four(2046, 2046, 2046, 2046));
        EXPECT_EQ(job.Translate(2025), Four(2047, 2047, 2047, 2047));
        const HandedPage bmp = PageOf(job, 2025, 0);
        for (int s = 0; s < 4; ++s) {
            SCOPED_TRACE(s);
            ExpectBmpSpare(bmp.socket[s], 224);
        }
        EXPECT_EQ(PageOf(job, 2024, 5).mode, BadBlockMgr::DATA_MODE_GANG);
        for (int b : {0, 999, 1000, 2025}) EXPECT_EQ(job.Scheme().QueryExpOnChipECCState(b), 0) << b;
        const sim::HostError e = ExpectHostError([&] { PageOf(job, 2026, 0); });
        EXPECT_EQ(e.code, 40u);
        EXPECT_FALSE(e.has_text);
        const sim::HostError t = ExpectHostError([&] {
            u32 phys[4] = {2048, 2048, 2048, 2048};
            job.Scheme().BlockNumTranslate(2048, phys);
        });
        EXPECT_EQ(t.text, "BlockNumTranslate() blk over range!");
    }
    EXPECT_EQ(LM_Phapi::AlignedBufCount(), depth);
    EXPECT_TRUE(sim::DebugConsole::Get().Contains("BBMgr_QualcommMPF_21_FX4: dtor\n"));
}

// With F = 1500, B's own BMP blocks would be its numbers 536 and 537.
TEST(QualcommFx4, BmpBlocksAnnouncedInDeviceNumbers) {
    SchemeJob job;
    QmpSettings(job, 1500);
    job.Build(kQmpFx);
    const std::vector<std::string> sel = SelectionCalls(job.host);
    EXPECT_FALSE(Has(sel, "+536"));
    EXPECT_FALSE(Has(sel, "+537"));
    EXPECT_EQ(std::count(sel.begin(), sel.end(), "+2036"), 2);
    EXPECT_EQ(std::count(sel.begin(), sel.end(), "+2037"), 2);
    job.PowerUp(BadArray(2048, {}));
    EXPECT_EQ(job.Translate(2036), Four(2046, 2046, 2046, 2046));
}

TEST(QualcommFx4, Refusals) {
    struct Case {
        const char* name;
        std::map<std::string, u32> settings;
        std::string text;
    };
    const Case cases[] = {
        {"NoMaxPartitions", {{"QMP Max Partitions", 0xFFFFFFFFu}}, "Missing parameter: QMP Max Partitions"},
        // An unused last partition (Start -1).
        {"UnusedLastPartition", {{"QMP Partition 1 Start", 0xFFFFFFFFu}}, "FlashFX area start exceeds device size."},
        {"StartAtTheDeviceEnd", {{"QMP Partition 1 Start", 2048}}, "FlashFX area start exceeds device size."},
        {"NoDataOffset", {{"QMP Data Offset", 0xFFFFFFFFu}}, "Missing parameter: QMP Data Offset"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SchemeJob job;
        QmpSettings(job, 1000);
        for (const auto& [n, v] : c.settings)
            if (v == 0xFFFFFFFFu && n != "QMP Partition 1 Start")
                job.host.EraseValue(n);
            else
                job.host.SetValue(n, v);
        const sim::HostError e = ExpectHostError([&] { job.Build(kQmpFx); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, c.text);
        EXPECT_TRUE(LogWith(job, "Bad blocking scheme = Qualcomm Multiple").empty());
    }
}

}  // namespace
