// Initialisation from the job settings.
#include <gtest/gtest.h>

#include <memory>

#include "nand/NandRig.h"

using nandtest::NandRig;
using testsupport::ExpectHostError;

namespace {

// Puts job settings on a simulated host, runs Initialize and checks what it left in the
// algorithm's members, the event log and the debug console, or which error it raised. SetUp builds
// a first rig; Fresh swaps in a new one with another FPGA version or edited part records. Settings
// belong to the rig's host, so they go in after Fresh and before Initialize. Tests that call
// Initialize twice on one rig stand for successive jobs and check what is read again and what is
// kept, such as the bDisable_TS latch.
class InitTest : public ::testing::Test {
protected:
    void SetUp() override { Fresh(); }
    // One simulated programmer at a time: the pool and the bus are module-wide.
    void Fresh(u16 fpgaVersion = 0x0008, u8 revision = 0,
               const std::function<void(DEVPARMS&, StdNandParamsPins&)>& edit = nullptr) {
        // Assigning a new rig directly would build it while the old one still exists, because the
        // old one is destroyed only by the assignment. The explicit reset avoids that overlap.
        rigp.reset();
        rigp = std::make_unique<NandRig>(fpgaVersion, revision, edit);
        // The algorithm belongs to the rig, so pointers taken from it before Fresh are dangling
        // afterwards and have to be fetched again.
        alg = rigp->alg;
    }
    sim::SimHost& host() { return rigp->host(); }
    void Initialize() { rigp->Initialize(); }
    bool LogHas(const std::string& line) const { return rigp->LogHas(line); }
    sim::HostError InitError() { return ExpectHostError([&] { Initialize(); }); }

    std::unique_ptr<NandRig> rigp;
    nandtest::Probe* alg = nullptr;
};

TEST_F(InitTest, DefaultsOfThisPart) {
    Initialize();
    EXPECT_EQ(alg->m_bInitialized, 1);
    EXPECT_NE(alg->m_bb_mgr_p, nullptr);
    EXPECT_NE(alg->m_nandapi_p, nullptr);
    EXPECT_EQ(alg->m_BlkBadMax, 40u);
    EXPECT_EQ(alg->m_BadBlkmarkOffset, 0u);
    EXPECT_EQ(alg->m_BBMarkCompMask, 0xFF00);
    EXPECT_EQ(alg->m_bCheckBBMarkInData, 1);
    EXPECT_EQ(alg->m_VerifyLevelDiv, 1);
    EXPECT_EQ(alg->m_ReadyBit, 0x40);
    EXPECT_EQ(alg->m_uSdelayBusyPoll, 0u);
    EXPECT_EQ(alg->m_ErrorBitsAllowedPerChip, 0x0FFFFFFFu);
    EXPECT_EQ(alg->m_BBHandlingType, 1u);
    EXPECT_EQ(alg->m_NumExtraIDs, 0);
    // The rig passes no die table here, yet a single-die part still gets one entry, covering
    // blocks 0 to 2047. Code that walks the dies can then use the pointer without a special case.
    ASSERT_NE(alg->m_pDieInfo, nullptr);
    EXPECT_EQ(alg->m_pDieInfo->dev_id, 0xDAu);
    EXPECT_EQ(alg->m_pDieInfo->pinCE, 8u);
    EXPECT_EQ(alg->m_pDieInfo->first_blk, 0u);
    EXPECT_EQ(alg->m_pDieInfo->last_blk, 2047u);
    ASSERT_NE(alg->m_pMarkPageBuf, nullptr);
    EXPECT_EQ(alg->m_pMarkPageBuf[0], 0xFF);
    // 2271 is the last byte of the 2272-byte page, main and spare together, so both ends of the
    // buffer are checked for the erased value.
    EXPECT_EQ(alg->m_pMarkPageBuf[2271], 0xFF);
    // Stays null unless a free-page setting asks for it; FreePageSettingsAllocateTheirTables
    // covers the other case.
    EXPECT_EQ(alg->m_pPageFreeStatus, nullptr);
    EXPECT_TRUE(LogHas("Bad blocking scheme = Skip Bad Blocks"));
    EXPECT_TRUE(LogHas("While an addressed error report, The address is formatted as:\n"));
    EXPECT_TRUE(LogHas("BITS[31~12] == block index, BITS[11 ~ 0] == page index with in the block\n"));
    EXPECT_TRUE(NandRig::ConsoleHas("StdNand::Initialize DieNumber = #1\n"));
    EXPECT_TRUE(NandRig::ConsoleHas("m_BlkBadMax = #40, m_BadBlkmarkOffset = #0, m_BBMarkCompMask = 0xFF00\n"));
}

TEST_F(InitTest, VerifyLevelGivesTheDivisor) {
    struct Case {
        u32 level;
        u8 div;
    } cases[] = {{10, 10}, {25, 4}, {50, 2}, {100, 1}};
    // The divisor is 100 / level, so level 25 gives 4. All cases share one rig, which also shows
    // that the level is read again by each Initialize.
    for (const Case& c : cases) {
        host().SetValue("Verify Level", c.level);
        Initialize();
        EXPECT_EQ(alg->m_VerifyLevelDiv, c.div) << c.level;
        EXPECT_TRUE(LogHas("Verify Level=" + std::to_string(c.level)));
    }
}

TEST_F(InitTest, UnlistedVerifySettingsAreErrors) {
    struct Case {
        const char* name;
        u32 value;
    } cases[] = {{"Verify Level", 30}, {"Verify After Programming", 2}};
    for (const Case& c : cases) {
        host().SetValue(c.name, c.value);
        auto e = InitError();
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.file, "..\\stdnand");
        EXPECT_EQ(e.text, std::string("Unexpected setting for ") + c.name);
        // The refused value is logged before the error is raised, so the log shows what the job
        // asked for.
        EXPECT_TRUE(LogHas(std::string(c.name) + "=" + std::to_string(c.value)));
        // Removed so that the next case fails on its own setting and not again on this one.
        host().EraseValue(c.name);
    }
}

TEST_F(InitTest, MaxBadBlocksAtOrAboveTheBlockCountIsIgnored) {
    struct Case {
        u32 value;
        u32 expected;
    } cases[] = {{2047, 2047}, {2048, 40}, {5000, 40}, {0, 0}};
    for (const Case& c : cases) {
        // A new rig per case makes the 40 come from the part's own default and not from a limit
        // kept from the case before.
        Fresh();
        host().SetValue("BB: max allowed", c.value);
        Initialize();
        // The limit must stay below the 2048 blocks: 2047 is taken, 2048 falls back to 40 without
        // an error. Zero is a real limit and is not treated as unset.
        EXPECT_EQ(alg->m_BlkBadMax, c.expected) << c.value;
    }
}

TEST_F(InitTest, ErrorBitsInOnePageAreLimitedByTheFpga) {
    struct Case {
        u16 version;
        // Zero leaves the sector setting off the host altogether. With a budget of 3 the page
        // limit no longer applies, so 255 passes on the same FPGA that refuses it without one.
        u32 sectorBudget;
        u32 pageBits;
        const char* error;  // null: accepted
    } cases[] = {
        {0x0008, 0, 14, nullptr},
        {0x0008, 0, 15, "Error bits allowed per page exceeds maximum of 14"},
        {0xF116, 0, 15, nullptr},
        {0xF117, 0, 254, nullptr},
        {0xF116, 0, 255, "Error bits allowed per page exceeds maximum of 254"},
        {0xF116, 3, 255, nullptr},
    };
    for (const Case& c : cases) {
        Fresh(c.version, 3);
        if (c.sectorBudget) host().SetValue("Error bits allowed per sector", c.sectorBudget);
        host().SetValue("Error bits allowed in one page", c.pageBits);
        std::string label = std::to_string(c.version) + "/" + std::to_string(c.pageBits);
        try {
            Initialize();
            // Reached when Initialize did not throw, so a case that expected an error fails here.
            // The catch below makes the opposite check for an error nobody expected.
            EXPECT_EQ(c.error, nullptr) << label;
            EXPECT_EQ(alg->m_ErrorBitsAllowedInPage, c.pageBits) << label;
            EXPECT_EQ(alg->m_PageErrorBitsAllowed, c.pageBits) << label;
            EXPECT_TRUE(LogHas("Error bits allowed in one page=#" + std::to_string(c.pageBits))) << label;
        } catch (const sim::HostError& e) {
            ASSERT_NE(c.error, nullptr) << label << ": " << e.what();
            EXPECT_EQ(e.code, 553u) << label;
            EXPECT_EQ(e.text, c.error) << label;
        }
    }
}

TEST_F(InitTest, ExtraIdentityBytes) {
    struct Case {
        u32 count;
        std::vector<std::pair<int, u32>> values;
        int checked;
        const char* line;  // null: no line
    } cases[] = {
        {11, {}, 0, nullptr},
        {0, {}, 0, nullptr},
        {2, {{1, 0x15}}, 2, "check #2 extra IDs: _0x15_0xFFFF"},
        {3, {{1, 0x90}, {2, 0x95}, {3, 0x6}}, 3, "check #3 extra IDs: _0x90_0x95_0x6"},
    };
    for (const Case& c : cases) {
        Fresh();
        host().SetValue("extra ID: check extra IDs", c.count);
        // Setting names count the bytes from 1, while m_ExtraIDs counts from 0: the value named 2
        // ends up in m_ExtraIDs[1].
        for (auto& [i, v] : c.values) host().SetValue("extra ID: " + std::to_string(i) + "th ID value", v);
        Initialize();
        // A count of 11 is dropped without an error and checks nothing, the same result as 0.
        EXPECT_EQ(alg->m_NumExtraIDs, c.checked) << c.count;
        bool any = false;
        for (const std::string& l : host().EventLog()) any |= l.rfind("check #", 0) == 0;
        EXPECT_EQ(any, c.line != nullptr) << c.count;
        if (c.line) {
            EXPECT_TRUE(LogHas(c.line)) << c.count;
        }
        if (c.checked >= 2) {
            // The case with count 2 sets just the first value; the missing second one is stored as
            // 0xFFFF, and the log line shows it the same way.
            EXPECT_EQ(alg->m_ExtraIDs[1], c.count == 2 ? 0xFFFF : 0x95);
        }
    }
}

TEST_F(InitTest, RepeatedInitializeKeepsTheSchemeAndItsKind) {
    Initialize();
    BadBlockMgr* first = alg->m_bb_mgr_p;
    NANDHardwareAPI* hw = alg->m_nandapi_p;
    u8* bad = alg->m_PrimaryBadBlockInfo_p;
    // Taken after the first Initialize, so an equal count later means that the second run left no
    // additional pool buffers behind.
    int pool = LM_Phapi::AlignedBufCount();
    host().SetValue("Bad block handling type", 0);  // "None": would allow erasing bad blocks
    host().ClearEventLog();
    Initialize();
    EXPECT_EQ(alg->m_bb_mgr_p, first);
    EXPECT_EQ(alg->m_nandapi_p, hw);
    EXPECT_EQ(alg->m_PrimaryBadBlockInfo_p, bad);
    EXPECT_EQ(LM_Phapi::AlignedBufCount(), pool);
    // The kind stays at 1 together with the scheme object that was built for it. Taking over the 0
    // would pair a skip scheme with the rules for none, which permit erasing bad blocks.
    EXPECT_EQ(alg->m_BBHandlingType, 1u);
    EXPECT_FALSE(LogHas("Bad blocking scheme = None"));
    EXPECT_TRUE(LogHas("\"Bad block handling type\" is now 0; the scheme of 1 built for an earlier job stays in use"));
    EXPECT_FALSE(NandRig::ConsoleHas("Erase Bad Blocks will be allowed"));
}

TEST_F(InitTest, NoneSchemeAllowsErasingBadBlocks) {
    // Set before the first Initialize, while no scheme exists yet, so here the 0 does take effect,
    // unlike in the repeated run above.
    host().SetValue("Bad block handling type", 0);
    Initialize();
    EXPECT_EQ(alg->m_BBHandlingType, 0u);
    EXPECT_TRUE(NandRig::ConsoleHas("Erase Bad Blocks will be allowed in EraseFullDevice as None BBM selected.\n"));
}

TEST_F(InitTest, SchemeMarkOffsetIsTakenBeforeItsInitialize) {
    // "None" with "Bad Block Marker Offset" = 1 on a 2048-byte page answers offset 48.
    host().SetValue("Bad block handling type", 0);
    host().SetValue("Bad Block Marker Offset", 1);
    Initialize();
    // The default offset is 0, as DefaultsOfThisPart shows, so 48 can only have come from asking
    // the scheme.
    EXPECT_EQ(alg->m_BadBlkmarkOffset, 48u);
}

TEST_F(InitTest, SettingErrors) {
    struct Case {
        const char* name;
        u32 value;
        int jobType;
        u32 code;
        const char* text;
    } cases[] = {
        {"Fill00 to Initial BB", 1, 2, 553, "\"Fill00 to Initial BB\" can only be used in Program Job"},
        {"Bad block handling type", 5, 1, 553, "Unsupported Bad block handling type ID=0x 5"},
    };
    for (const Case& c : cases) {
        Fresh();
        host().SetValue(c.name, c.value);
        // The fill setting is refused because of job type 2; FlagSettings uses it with the rig's
        // default job type and gets through. The second case fails on its value, since 5 names no
        // supported scheme.
        host().SetJobType(c.jobType);
        auto e = ExpectHostError([&] { Initialize(); });
        EXPECT_EQ(e.code, c.code) << c.name;
        EXPECT_EQ(e.text, c.text) << c.name;
    }
}

TEST_F(InitTest, FlagSettings) {
    host().SetValue("Fill00 to Initial BB", 1);
    host().SetValue("Hardware ECC", 1);
    host().SetValue("forcely close safety ID check", 1);
    host().SetValue("Check BB Marker In DataFile", 0);
    host().SetValue("Error bits allowed per chip", 9);
    Initialize();
    EXPECT_EQ(alg->m_bHardwareECC, 1);
    EXPECT_EQ(alg->m_bNoSafetyIDCheck, 1);
    EXPECT_EQ(alg->m_bCheckBBMarkInData, 0);
    EXPECT_EQ(alg->m_ErrorBitsAllowedPerChip, 9u);
    EXPECT_TRUE(LogHas("Error bits allowed per chip=#9"));
    EXPECT_TRUE(NandRig::ConsoleHas("For intial bad blocks, Fill main area of the pages which exist BB mark to 0x00\n"));
    // "Hardware ECC" must be exactly 1.
    host().SetValue("Hardware ECC", 2);
    // The flag was 1 after the first run and must fall back to 0, so Initialize has to assign it
    // each time and not merely set it when the setting is on.
    Initialize();
    EXPECT_EQ(alg->m_bHardwareECC, 0);
}

TEST_F(InitTest, FreePageSettingsAllocateTheirTables) {
    host().SetValue("Skip Last Free Space", 1);
    Initialize();
    ASSERT_NE(alg->m_pPageFreeStatus, nullptr);
    ASSERT_NE(alg->m_pBlockLastFreeSpaceBgnPage, nullptr);
    // The table holds one bit per page: 2048 blocks x 64 pages / 8 = 16384 bytes, with the last at
    // index 16383. It starts at 0, while the per-block table starts at 0xFFFF.
    EXPECT_EQ(alg->m_pPageFreeStatus[2048 * 64 / 8 - 1], 0);
    EXPECT_EQ(alg->m_pBlockLastFreeSpaceBgnPage[2047], 0xFFFF);
    EXPECT_TRUE(NandRig::ConsoleHas("Within a block, The last Free spaces which all pages are filled with all 0xFF will skip programming\n"));
}

TEST_F(InitTest, AllocationFailuresName) {
    struct Case {
        long failFrom;  // the host allocation that fails, counted from 1
        const char* text;
    } cases[] = {
        {1, "No enough memory m_PrimaryBadBlockInfo_p"},
        {2, "No enough memory m_SecondaryBadBlockInfo_p"},
    };
    // The numbers follow the order in which Initialize asks the host for memory, primary table
    // first and secondary next. Another host allocation placed ahead of them would shift both
    // cases.
    for (const Case& c : cases) {
        Fresh();
        host().FailAllocationsFrom(c.failFrom);
        auto e = ExpectHostError([&] { Initialize(); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, c.text);
        host().FailAllocationsFrom(-1);
    }
}

TEST_F(InitTest, MarkStyleLines) {
    host().SetValue("bad block detection", 1);
    Initialize();
    // The member does not take the setting's value of 1; it holds the style answered by the
    // scheme, here the default one, 0.
    EXPECT_EQ(alg->m_BBMarkStyle, 0);
    EXPECT_TRUE(LogHas("WARNNING! Use BBM specified BB mark style, this should normally only be for RE-PROGRAMMING!\n"));
    EXPECT_TRUE(LogHas("BBM Use BBMARK_DEFAULT BB mark style\n"));
    EXPECT_TRUE(NandRig::ConsoleHas("bad block detection is #1\n"));
}

TEST_F(InitTest, AddressStyleAboveSevenIsRefusedWhereTheEngineIsSetUp) {
    // The same bad style is harmless on one FPGA and fatal on the other: 0xF116 sets up the engine
    // during Initialize and needs the address count, which style 8 cannot give.
    auto style8 = [](DEVPARMS&, StdNandParamsPins& p) { p.ale_style = 8; };
    Fresh(0x0008, 0, style8);
    Initialize();  // the processor path never asks for the engine's address count
    Fresh(0xF116, 3, style8);
    auto e = InitError();
    EXPECT_EQ(e.code, 552u);
    EXPECT_EQ(e.text, "m_AleStyle invalid");
}

TEST_F(InitTest, StreamingLatchRulesLogTheirLinesAndNothingClearsTheLatch) {
    struct Case {
        const char* setting;
        bool selectBlock0;
        const char* line;
    } cases[] = {
        {"Skip Free Pages", false, "Disable TS as Skip Free Pages enabled.\n"},
        {"Skip Last Free Space", false, "Disable TS as Skip Free Pages enabled.\n"},
        {"Hardware ECC", true, "Disable TS as On-Chip ECC enabled.\n"},
        {"Disable Turbo-Surge", false, "Disable TS as special feature disabled it\n"},
    };
    for (const Case& c : cases) {
        Fresh();
        // The previous case left the latch at 1, so this also checks that building a new rig
        // clears it. The plain Initialize that follows shows that the part alone gives no reason
        // to set it.
        EXPECT_EQ(bDisable_TS, 0) << c.setting;
        Initialize();
        EXPECT_EQ(bDisable_TS, 0) << c.setting;
        host().SetValue(c.setting, 1);
        // The on-chip ECC rule needs a selected block as well as its setting; the other reasons
        // work with nothing selected.
        if (c.selectBlock0) host().Select(1, 0, true);
        Initialize();
        EXPECT_EQ(bDisable_TS, 1) << c.setting;
        EXPECT_TRUE(LogHas(c.line)) << c.setting;
        // A later job without the reason keeps the latch.
        host().EraseValue(c.setting);
        host().ClearEventLog();
        Initialize();
        // The latch outlives its reason, but the line is not logged again: it belongs to the run
        // that found the reason.
        EXPECT_EQ(bDisable_TS, 1) << c.setting;
        EXPECT_FALSE(LogHas(c.line)) << c.setting;
    }
}

TEST_F(InitTest, OnChipEccRuleLooksAtSelectedBlocksOnly) {
    host().SetValue("Hardware ECC", 1);
    Initialize();  // nothing selected
    EXPECT_EQ(bDisable_TS, 0);
    host().Select(1, 2000, true);
    Initialize();
    EXPECT_EQ(bDisable_TS, 1);
    int lines = 0;
    for (const std::string& l : host().EventLog()) lines += l == "Disable TS as On-Chip ECC enabled.\n";
    // The log is not cleared between the two runs, so the count covers both, and the run with
    // nothing selected must not have added a line.
    EXPECT_EQ(lines, 1);
}

TEST_F(InitTest, SupportQueries) {
    Initialize();
    // Starts as a non-null pointer, its own address, so the null checked below must have been
    // written by the query.
    void* out = &out;
    EXPECT_TRUE(alg->IsSupported(AlgorithmTypes::ALG_SUPPORT_IMAGE_PAGING, &out));
    EXPECT_EQ(out, nullptr);
    EXPECT_FALSE(alg->IsSupported(static_cast<AlgorithmTypes::ALG_SUPPORT_QUERY_E>(1), nullptr));
    EXPECT_FALSE(alg->IsSupported(AlgorithmTypes::ALG_SUPPORT_TS, nullptr));  // standard FPGA
    // A streaming FPGA answers with the latch. Its engine set-up may not be in yet; the
    // hardware object is identified before it.
    Fresh(0xF117, 2);
    try {
        Initialize();
    } catch (const sim::HostError& e) {
        // Error 33 is the one failure tolerated here; any other code ends the test, as the queries
        // below would then rest on an unknown state.
        ASSERT_EQ(e.code, 33u) << e.what();
    }
    EXPECT_TRUE(alg->IsSupported(AlgorithmTypes::ALG_SUPPORT_TS, nullptr));
    // Set by hand after Initialize: the answer must follow the latch at the time of the call and
    // not a copy taken earlier.
    bDisable_TS = 1;
    EXPECT_FALSE(alg->IsSupported(AlgorithmTypes::ALG_SUPPORT_TS, nullptr));
}

TEST_F(InitTest, MarkSettingsOnA16BitSmallPagePartRewriteTheSpecialArray) {
    auto small16 = [](DEVPARMS& d, StdNandParamsPins& p) {
        d.bus_width = 16;
        d.bbmark_cfg = 0;
        p.main_words = 256;
        p.spare_words = 8;
    };
    Fresh(0x0008, 0, small16);
    host().SetValue("BB: mark position", 5);
    host().SetValue("BB: mark mask", 0xFF00);
    Initialize();
    EXPECT_EQ(alg->m_BadBlkmarkOffset, 5u);
    EXPECT_EQ(alg->m_BBMarkCompMask, 0xFF00);
    // The setting reaches past the algorithm's members into a module-wide array: the entry at the
    // mark position becomes 4 and the other 31 of the first 32 become 0.
    for (int i = 0; i < 32; ++i) EXPECT_EQ(default_BBmark_16bitsmallpage[i], i == 5 ? 4 : 0) << i;
    EXPECT_EQ(default_BBmark_16bitsmallpage[32], 15);
    // A position past the spare area and the mask FFFFh change nothing.
    Fresh(0x0008, 0, small16);
    // The spare area has 8 words, numbered 0 to 7, so 8 is the first position outside it.
    host().SetValue("BB: mark position", 8);
    host().SetValue("BB: mark mask", 0xFFFF);
    Initialize();
    EXPECT_EQ(alg->m_BadBlkmarkOffset, 0u);
    EXPECT_EQ(alg->m_BBMarkCompMask, 0);
    // The first half rewrote this shared array, so these values also show that the rewrite does
    // not outlast the rig it was made on.
    EXPECT_EQ(default_BBmark_16bitsmallpage[0], 2);
    EXPECT_EQ(default_BBmark_16bitsmallpage[6], 15);
}

}  // namespace
