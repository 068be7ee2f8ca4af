// The NR family's registry entries and what each variant changes: its spare code, its
// on-chip ECC rule, the block-4015 check, and its debug-console lines.
#include <gtest/gtest.h>

#include <cstdio>

#include "bbm/codes/MonahansEcc.h"
#include "tests/bbm_reserved/NRTestUtil.h"

using namespace nrtest;

namespace {

struct Entry {
    u32 id;
    const char* name;
    const char* file;
    const char* init;  // the Initialize line on an x8 part
    const char* dtor;  // the debug lines of DeleteObj
};

const Entry kEntries[] = {
    {kMonahans, "Monahans BBM", "..\\BBMgr_Monahans", "BBMgr_Monahans::Initialize () m_dev_word_size = #1Byte\n",
     "BBMgr_Monahans: dtor\nBadBlockMgr: dtor\n"},
    {kAtmelEcc, "Monahans with AtmelECC", "..\\BBMgr_Monahans_AtmelECC",
     "BBMgr_Monahans_AtmelECC::Initialize () m_dev_word_size = #1Byte\n", "BBMgr_Monahans_AtmelECC: dtor\nBadBlockMgr: dtor\n"},
    {kInternalEcc, "Monahans with InternalECC", "..\\BBMgr_Monahans_InternalECC",
     "BBMgr_Monahans_InternalECC::Initialize () m_dev_word_size = #1Byte\n",
     "BBMgr_Monahans_InternalECC: dtor\nBadBlockMgr: dtor\n"},
    {kInternalEccV2, "Monahans with InternalECC V2", "..\\BBMgr_Monahans_InternalECC_V2",
     "BBMgr_Monahans_InternalECC_V2::Initialize () m_dev_word_size = #1Byte\n",
     "BBMgr_Monahans_InternalECC_V2: dtor\nBadBlockMgr: dtor\n"},
    {kBchEcc, "Monahans with BCH ECC", "..\\BBMgr_Monahans_with_BCH_ECC",
     "BBMgr_Monahans::Initialize () m_dev_word_size = #1Byte\n", "BBMgr_Monahans: dtor\nBadBlockMgr: dtor\n"},
    {kReserveBbt, "BBM_Reserve_BBT", "..\\BBMgr_Reserve_BBT", "BBMgr_Monahans_AtmelECC::Initialize () m_dev_word_size = #1Byte\n",
     "BBMgr_Monahans_AtmelECC: dtor\nBadBlockMgr: dtor\n"},
    {kBootRom, "Boot Rom", "..\\BBMgr_BootRom", "BBMgr_BootRom::Initialize () m_dev_word_size = #1Byte\n",
     "BBMgr_BootRom: dtor\nBadBlockMgr: dtor\n"},
};

class NREntry : public ::testing::TestWithParam<Entry> {};

TEST_P(NREntry, IsRegisteredPrintsItsClassAndRefusesThisPartsSpare) {
    const Entry& e = GetParam();
    BadBlockMgr::QueryFn q = nullptr;
    ASSERT_TRUE(BadBlockMgr::GetBBSchemeCallBack(static_cast<int>(e.id), &q));
    void* name = nullptr;
    void* file = nullptr;
    ASSERT_TRUE(q(BadBlockMgr::BB_QUERY_NAME, &name));
    ASSERT_TRUE(q(BadBlockMgr::BB_QUERY_FILENAME, &file));
    EXPECT_STREQ(static_cast<const char*>(name), e.name);
    EXPECT_STREQ(static_cast<const char*>(file), e.file);
    {
        SchemeJob job;  // this part: 224 spare bytes
        job.host.SetValue("MON: Number of Reserved blocks", 16);
        job.host.SetValue("RBA area: Number of blocks", 40);
        auto err = ExpectHostError([&] { job.Build(e.id); });
        EXPECT_EQ(err.code, 553u);
        EXPECT_EQ(err.text, "Only Large page devices supportted by this BBM now");
        EXPECT_EQ(err.file, e.file);
    }
    SchemeJob job(LargePage());
    job.host.SetValue("MON: Number of Reserved blocks", 16);
    job.host.SetValue("RBA area: Number of blocks", 40);
    sim::DebugConsole::Get().Clear();
    job.Build(e.id);
    EXPECT_NE(Console().find(e.init), std::string::npos) << Console();
    job.PowerUp(Bad(2048, {{5, 0x1}}));
    ASSERT_EQ(job.Program(), 0);
    EXPECT_TRUE(job.Verify().empty());
    sim::DebugConsole::Get().Clear();
    job.Destroy();
    EXPECT_EQ(Console(), e.dtor);
    EXPECT_EQ(job.host.LiveAllocations(), 0u) << "host memory left after the destructor";
}

INSTANTIATE_TEST_SUITE_P(Ids, NREntry, ::testing::ValuesIn(kEntries), [](const auto& info) {
    char text[16];
    std::snprintf(text, sizeof text, "x%x", static_cast<unsigned>(info.param.id));
    return std::string(text);
});

std::vector<u8> Spare(const std::vector<u8>& page, u32 from, u32 n) {
    return std::vector<u8>(page.begin() + 2048 + from, page.begin() + 2048 + from + n);
}

TEST(AtmelEcc, PairedCodeOrderFollowsTheBusAndByteSwapSetting) {
    struct Case {
        u8 bus;
        long swap;  // -1: absent
        bool in_order;
    };
    for (Case c : {Case{8, -1, true}, Case{8, 0, true}, Case{8, 1, true}, Case{16, -1, false}, Case{16, 0, false},
                   Case{16, 1, true}}) {
        SCOPED_TRACE(std::to_string(c.bus) + " swap " + std::to_string(c.swap));
        SchemeJob job(LargePage(c.bus));
        if (c.swap >= 0) job.host.SetValue("ECC Byte Swap Enable", static_cast<u32>(c.swap));
        const std::vector<u8> page = TableOf(job, kAtmelEcc);
        EXPECT_EQ(HexAt(page, 0, 4), c.bus == 8 ? "4E 52 02 00" : "52 4E 00 02");
        const std::vector<u8> image = job.ImagePage(0, 63);
        EXPECT_EQ(Spare(page, 0, 40), Spare(image, 0, 40));
        for (u32 i = 0; i < 4; ++i) {
            u8 k[6];
            ECC_Monahans_2_3BByte(page.data() + 512 * i, k);
            const std::vector<u8> want = c.in_order ? std::vector<u8>{k[0], k[1], k[2], k[3], k[4], k[5]}
                                                    : std::vector<u8>{k[1], k[0], k[3], k[2], k[5], k[4]};
            EXPECT_EQ(Spare(page, 40 + 6 * i, 6), want) << "sector " << i;
        }
    }
}

// An erased sector's paired code is FFh in every byte, at its place in the spare area.
TEST(AtmelEcc, AnErasedSectorGivesFFh) {
    SchemeJob job(LargePage());
    job.SetImage(std::vector<u8>(64 * 2112, 0x00));
    const std::vector<u8> page = TableOf(job, kAtmelEcc);
    EXPECT_EQ(HexAt(page, 2048 + 46, 18), "FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF");
    EXPECT_EQ(HexAt(page, 2048 + 36, 4), "00 00 00 00");
}

TEST(InternalEcc, SpareBytes8To15OfEach16AreFFhAndEveryBlockNeedsOnChipEcc) {
    for (long spare : {1L, 0L}) {
        SCOPED_TRACE(spare);
        SchemeJob job(LargePage());
        const std::vector<u8> page = TableOf(job, kInternalEcc, spare);
        const std::vector<u8> image = job.ImagePage(0, 63);
        for (u32 i = 0; i < 4; ++i) {
            EXPECT_EQ(Spare(page, 16 * i, 8), Spare(image, 16 * i, 8)) << i;
            EXPECT_EQ(Spare(page, 16 * i + 8, 8), spare ? std::vector<u8>(8, 0xFF) : Spare(image, 16 * i + 8, 8)) << i;
        }
        for (int blk : {0, 1, 2047}) EXPECT_EQ(job.Scheme().QueryExpOnChipECCState(blk), 15) << blk;
    }
}

TEST(InternalEccV2, TheCountSplitsWordCodeAndOnChipEcc) {
    struct Case {
        long count;  // -1: absent
        bool code;
        u16 block0, block1;
    };
    for (Case c : {Case{-1, true, 0, 15}, Case{0, false, 15, 15}, Case{-3, false, 15, 15}, Case{2, true, 0, 0}}) {
        SCOPED_TRACE(c.count);
        SchemeJob job(LargePage());
        if (c.count != -1) job.host.SetValue("OMAP ECC Block Cnt", static_cast<u32>(c.count));
        const std::vector<u8> page = TableOf(job, kInternalEccV2);
        const std::vector<u8> image = job.ImagePage(0, 63);
        EXPECT_EQ(job.Scheme().QueryExpOnChipECCState(0), c.block0);
        EXPECT_EQ(job.Scheme().QueryExpOnChipECCState(1), c.block1);
        EXPECT_EQ(job.Scheme().QueryExpOnChipECCState(2), 15);
        if (c.code) {
            EXPECT_EQ(Spare(page, 0, 40), Spare(image, 0, 40));
            for (u32 i = 0; i < 4; ++i) {
                u8 k[6];
                ECC_Monahans_6BYTE(page.data() + 512 * i, k, 1);
                EXPECT_EQ(Spare(page, 40 + 6 * i, 6), std::vector<u8>(k, k + 6)) << i;
            }
        } else {
            for (u32 i = 0; i < 4; ++i) {
                EXPECT_EQ(Spare(page, 16 * i, 8), Spare(image, 16 * i, 8)) << i;
                EXPECT_EQ(Spare(page, 16 * i + 8, 8), std::vector<u8>(8, 0xFF)) << i;
            }
        }
    }
}

TEST(BchEcc, ParityOfTheFirst2080BytesLastByteFirst) {
    for (u8 bus : {8, 16}) {
        SCOPED_TRACE(bus);
        SchemeJob job(LargePage(bus));
        const std::vector<u8> page = TableOf(job, kBchEcc);
        const std::vector<u8> image = job.ImagePage(0, 63);
        const std::vector<u8> p = BootRomParity(page, bus == 16);
        EXPECT_EQ(Spare(page, 0, 32), Spare(image, 0, 32));
        EXPECT_EQ(Spare(page, 62, 2), Spare(image, 62, 2));
        if (bus == 8) {
            EXPECT_EQ(page[2048 + 32], p[29]);
            EXPECT_EQ(page[2048 + 61], p[0]);
            for (u32 t = 0; t < 30; ++t) EXPECT_EQ(page[2048 + 32 + t], p[29 - t]) << t;
        } else {
            EXPECT_EQ(page[2048 + 32], p[28]);
            EXPECT_EQ(page[2048 + 33], p[29]);
            for (u32 j = 0; j < 15; ++j) {
                EXPECT_EQ(page[2048 + 32 + 2 * j], p[28 - 2 * j]) << j;
                EXPECT_EQ(page[2048 + 33 + 2 * j], p[29 - 2 * j]) << j;
            }
        }
    }
}

TEST(BchEcc, NoScratchMemoryOnX16) {
    SchemeJob job(LargePage(16));
    job.host.SetValue("MON: Number of Reserved blocks", 16);
    job.host.SetValue("Spare area", 1);
    job.Build(kBchEcc);
    job.PowerUp(Bad(2048, {{5, 0x1}}));
    job.host.FailAllocationsFrom(1);
    auto e = ExpectHostError([&] { job.Program(); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, "No Enough memory allocated\n");
    EXPECT_EQ(e.file, "..\\BBMgr_Monahans_with_BCH_ECC");
}

TEST(ReserveBbt, Block4015BadFailsItsSocketWhoseTableIsStillBuilt) {
    SchemeGeometry g = LargePage(8, 4096);
    SchemeJob job(g);
    job.host.SetValue("MON: Number of Reserved blocks", 16);
    job.Build(kReserveBbt);
    job.PowerUp(Bad(4096, {{7, 0x2}, {4015, 0x2}, {8, 0x4}}));
    EXPECT_EQ(LogLines(job, "Block 4015"), std::vector<std::string>{"Block 4015 is bad on Skt3 \n"});
    EXPECT_EQ(Failures(job), std::vector<std::string>{"6 2 0 value 1"});
    ASSERT_EQ(job.Program(), 0);
    EXPECT_EQ(HexAt(SchemePage(job, 1), 0, 12), "4E 52 02 00 07 00 FF 0F AF 0F FE 0F");
    EXPECT_EQ(HexAt(TablePage(job, 2), 0, 8), "4E 52 01 00 08 00 FF 0F");
    EXPECT_EQ(Phys(job, 4015)[1], 4094u);
}

TEST(ReserveBbt, AStopOnBlock4015EndsThePowerUp) {
    SchemeJob job(LargePage(8, 4096));
    job.host.SetValue("MON: Number of Reserved blocks", 16);
    job.Build(kReserveBbt);
    job.host.AnswerMisCompares({0});
    auto e = ExpectHostError([&] { job.PowerUp(Bad(4096, {{4015, 0x8}})); });
    EXPECT_EQ(e.text, "unexpected number or position of bad blocks see eventlog");
    EXPECT_EQ(LogLines(job, "Block 4015"), std::vector<std::string>{"Block 4015 is bad on Skt1 \n"});
}

// On 2048 blocks block 4015 cannot occur: the scheme is "Monahans BBM" with the word code.
TEST(ReserveBbt, On2048BlocksItIsMonahansWithTheWordCode) {
    SchemeJob job(LargePage());
    const std::vector<u8> page = TableOf(job, kReserveBbt);
    EXPECT_EQ(HexAt(page, 0, 12), "4E 52 02 00 05 00 FF 07 09 00 FE 07");
    EXPECT_TRUE(Failures(job).empty());
    u8 k[6];
    ECC_Monahans_6BYTE(page.data(), k, 1);
    EXPECT_EQ(Spare(page, 40, 6), std::vector<u8>(k, k + 6));
    EXPECT_EQ(job.Scheme().QueryExpOnChipECCState(0), 0);
}

}  // namespace
