// The decisions of programming and verification that need no bus: which DUTs have data
// for a page, the bit-error budgets, bad-block marks inside the image, free pages.
#include <cstring>
#include <string>
#include <vector>

#include "ProgramFixture.h"

using BBM = BadBlockMgr;
using progtest::NandFixture;
using testsupport::ExpectHostError;

namespace {

// 0xFF means that all active DUTs have data, 0x00 that none has, and another value is the mask of
// the active DUTs that do. Pointers 0xD give 0x0D with four DUTs active, but 0xFF when the DUT
// without data is not active either; pointers 0x4 and active 0xB share no DUT and give 0x00.
TEST_F(NandFixture, CheckDutlifeNamesTheActiveDutsThatHaveData) {
    u8 page[4] = {0, 0, 0, 0};
    struct Case {
        BBM::DATA_MODE_E mode;
        u8 withData;  // DUTs whose pointer is set
        u16 active;
        u8 expected;
    } cases[] = {
        {BBM::DATA_MODE_GANG, 0xF, 0xF, 0xFF}, {BBM::DATA_MODE_GANG, 0x0, 0xF, 0x00},
        {BBM::DATA_MODE_SET, 0xF, 0x3, 0xFF},  {BBM::DATA_MODE_SET, 0x0, 0xF, 0x00},
        {BBM::DATA_MODE_SET, 0xD, 0xF, 0x0D},  {BBM::DATA_MODE_SET, 0xD, 0xD, 0xFF},
        {BBM::DATA_MODE_SET, 0x4, 0xB, 0x00},  {BBM::DATA_MODE_SET, 0x6, 0x7, 0x06},
    };
    for (const Case& c : cases) {
        env.fpga.SetSocketCtrl(static_cast<u16>(c.active << 12));
        u8* data[4];
        for (int k = 0; k < 4; ++k) data[k] = ((c.withData >> k) & 1) ? page : nullptr;
        // Gang mode looks at data[0] only.
        if (c.mode == BBM::DATA_MODE_GANG) data[1] = data[2] = data[3] = page;
        EXPECT_EQ(nand->CheckDutlife(c.mode, data), c.expected)
            << "mode " << c.mode << " data " << int(c.withData) << " active " << c.active;
    }
}

// ---------------------------------------------------------------- bit-error budgets

class BudgetTest : public NandFixture {
protected:
    // Each DUT gets the same budgets. A block budget of 0xFFFFFFFF or a chip budget of 100 is out
    // of reach of the counts used below, which leaves a single budget to decide.
    void Budgets(u32 page, u32 block, s32 chip) {
        nand->m_PageErrorBitsAllowed = page;
        nand->m_ErrorBitsAllowedInPage = page;
        for (int k = 0; k < 4; ++k) {
            nand->m_pdwErrorBitsAllowLeftInBlock[k] = block;
            nand->m_pErrorBitsAllowLeftPerChip[k] = chip;
        }
    }
    // counts[k] is the number of bit errors of DUT k on block 7, page 3; the result is the mask of
    // failing DUTs, 0 when all pass.
    u16 Judge(std::vector<int> counts) { return nand->ProcessVerifyBitFail(7, 3, 0, counts.data()); }
};

TEST_F(BudgetTest, PageLimitPassesTwoFlippedBitsAndFailsThree) {
    Budgets(2, 0xFFFFFFFF, 100);
    EXPECT_EQ(Judge({2, 3, 0, 0}), 0x2);
    EXPECT_TRUE(env.host.EventLogContains("Verify blk 7 page 3 - fail Skt3 (3 bit-errors) - PageErrorBitsAllowed 2\n"));
    EXPECT_EQ(env.host.EventLog().size(), 1u);
    // Both judged DUTs are charged; the passing one by its 2 bits.
    EXPECT_EQ(nand->m_pdwErrorBitsAllowLeftInBlock[0], 0xFFFFFFFDu);
    EXPECT_EQ(nand->m_pErrorBitsAllowLeftPerChip[0], 98);
    EXPECT_EQ(nand->m_pErrorBitsAllowLeftPerChip[1], 97);
    // A DUT without errors is not judged.
    EXPECT_EQ(nand->m_pErrorBitsAllowLeftPerChip[2], 100);
    // The first index is the number of bit errors less one, the second is the DUT; a failing page
    // is counted too.
    EXPECT_EQ(nand->m_BitErrorHistogram[1][0], 1u);
    EXPECT_EQ(nand->m_BitErrorHistogram[2][1], 1u);
}

TEST_F(BudgetTest, ChipAllowanceAtZeroFailsTheNextPageWithAnyError) {
    Budgets(4, 0xFFFFFFFF, 1);
    // One error against an allowance of one still passes and uses it up; the next one is judged
    // against 0 and fails.
    EXPECT_EQ(Judge({1, 0, 0, 0}), 0);
    EXPECT_EQ(nand->m_pErrorBitsAllowLeftPerChip[0], 0);
    EXPECT_EQ(Judge({1, 0, 0, 0}), 0x1);
    EXPECT_TRUE(env.host.EventLogContains(
        "Verify blk 7 page 3 - fail Skt4 (1 bit-errors) - m_pErrorBitsAllowLeftPerChip left #0\n"));
    EXPECT_EQ(nand->m_pErrorBitsAllowLeftPerChip[0], -1);
    EXPECT_EQ(nand->m_BitErrorHistogram[0][0], 2u);
}

TEST_F(BudgetTest, BlockAllowanceIsChargedUntilItRunsOut) {
    Budgets(4, 3, 100);
    EXPECT_EQ(Judge({0, 0, 0, 2}), 0);
    EXPECT_EQ(nand->m_pdwErrorBitsAllowLeftInBlock[3], 1u);
    EXPECT_EQ(Judge({0, 0, 0, 2}), 0x8);
    // One exceeded block budget gives two lines, and both quote what was left before the charge.
    const std::vector<std::string> expected = {
        "Verify blk 7 page 3 - fail Skt1 (2 bit-errors) - m_pdwErrorBitsAllowLeftInBlock left #1\n",
        "Verify blk 7 page 3 - fail Skt1 (2 bit-errors, only 1 bit-errors left allowed in this block)\n",
    };
    EXPECT_EQ(env.host.EventLog(), expected);
    // With 2 errors against 1 left the block allowance stops at 0, while the chip allowance above
    // goes on to -1.
    EXPECT_EQ(nand->m_pdwErrorBitsAllowLeftInBlock[3], 0u);
}

TEST_F(BudgetTest, EveryExceededBudgetIsNamedInOrder) {
    Budgets(1, 1, 1);
    // Five errors break all three limits of 1 at once. The judgement does not end at the first, so
    // four lines appear, the block budget having two of them.
    EXPECT_EQ(Judge({5, 0, 0, 0}), 0x1);
    const std::vector<std::string> expected = {
        "Verify blk 7 page 3 - fail Skt4 (5 bit-errors) - PageErrorBitsAllowed 1\n",
        "Verify blk 7 page 3 - fail Skt4 (5 bit-errors) - m_pdwErrorBitsAllowLeftInBlock left #1\n",
        "Verify blk 7 page 3 - fail Skt4 (5 bit-errors) - m_pErrorBitsAllowLeftPerChip left #1\n",
        "Verify blk 7 page 3 - fail Skt4 (5 bit-errors, only 1 bit-errors left allowed in this block)\n",
    };
    EXPECT_EQ(env.host.EventLog(), expected);
    // More than four bit errors are not in the histogram.
    for (int e = 0; e < 4; ++e) EXPECT_EQ(nand->m_BitErrorHistogram[e][0], 0u);
}

TEST_F(BudgetTest, SchemeBlockBudgetIsRefusedOnTheStandardPathBeforeAnyRead) {
    // The fake scheme's default of 0xFFFFFFFF is replaced by a real limit. The refusal must come
    // before the scheme is asked for a page, which page_calls at 0 proves.
    scheme->block_budget = 100;
    ImagePageInfo w{};
    u32 dieBlocks[4] = {2, 2, 2, 2};
    auto e = ExpectHostError([&] { nand->VerifyBlock_Std(w, 2, dieBlocks); });
    EXPECT_EQ(e.code, 552u);
    EXPECT_EQ(e.text, "TotallyErrorBitsAllowedInBlock not supported on PQI");
    EXPECT_TRUE(sim::DebugConsole::Get().Contains("TotallyErrorBitsAllowedInBlock needs to run with FPGA.\n"));
    EXPECT_EQ(scheme->page_calls, 0);
}

// ---------------------------------------------------------------- bad-block marks in the image

class ImageMarkTest : public NandFixture {
protected:
    void SetUp() override {
        // The base comes first: m_PageBytes is read from the algorithm object it builds.
        NandFixture::SetUp();
        // The main area holds 0x5A and only the spare area is FFh, so a check that looked for the
        // mark in the main area would fail on good pages.
        for (auto& p : pages) p.assign(nand->m_PageBytes, 0x5A);
        for (auto& p : pages) std::memset(p.data() + kSpare, 0xFF, 224);
    }
    static constexpr u32 kSpare = 2048;
    // A bit set in nullMask takes the data away from that DUT. 2272 words are the 2048 of the main
    // area plus 224 spare; 2048 means a page without spare data.
    void Check(BBM::DATA_MODE_E mode, const u16* marks, u8 nullMask = 0, u32 words = 2272) {
        u8* data[4];
        for (int k = 0; k < 4; ++k) data[k] = ((nullMask >> k) & 1) ? nullptr : pages[k].data();
        nand->CheckImageBadBlkmark(words, data, mode, 3, 1, marks);
    }
    std::vector<u8> pages[4];
};

TEST_F(ImageMarkTest, DefaultMarkByteMustBeErased) {
    Check(BBM::DATA_MODE_GANG, nullptr);
    pages[0][kSpare] = 0x00;
    auto e = ExpectHostError([&] { Check(BBM::DATA_MODE_GANG, nullptr); });
    EXPECT_EQ(e.code, 553u);
    const std::string detail =
        "m_DataWidth = 8, m_bUse8BitBadBlockMarking = 0, adjustedBBMarkOffset = 0, m_BadBlkmarkOffset = 0\n";
    EXPECT_EQ(e.text, detail);
    const std::vector<std::string> log = {"Datafile has invalid bad block mark: blk=3, page=1\n", detail};
    EXPECT_EQ(env.host.EventLog(), log);
}

TEST_F(ImageMarkTest, NotCheckedAfterAPassOrWithoutSpareData) {
    pages[0][kSpare] = 0x00;
    // The mark is bad in both calls, so each passes for its own reason: first the missing spare
    // data, then the finished pass.
    Check(BBM::DATA_MODE_GANG, nullptr, 0, 2048);
    nand->m_bStdProgPassDone = 1;
    Check(BBM::DATA_MODE_GANG, nullptr);
    EXPECT_TRUE(env.host.EventLog().empty());
}

TEST_F(ImageMarkTest, SetModeNamesTheSocketBufferAndSkipsNullOnes) {
    pages[1][kSpare] = 0x00;
    Check(BBM::DATA_MODE_SET, nullptr, 0x2);  // the bad buffer belongs to a DUT with no data
    const u16 marks[] = {2, 15};
    pages[2][kSpare] = 0x00;
    // DUT 1 still holds a bad mark but has a null pointer, so skt=2 is the buffer that fails; i =
    // 0 is the position of code 2 in the array.
    auto e = ExpectHostError([&] { Check(BBM::DATA_MODE_SET, marks, 0x2); });
    EXPECT_EQ(e.text, "Datafile has invalid bad block mark: blk=3, page=1 skt=2 BBmark != NULL i =  0\n");
}

// badAt is the position in the code array where the page was found bad. It can be that of the
// closing 15 itself, as in {1, 15}, which gives 1, and {3, 0, 15}, which gives 2. In the {1, 2,
// 15} cases one FFh among the two spare bytes is enough for a good page; only 0x00 in both fails,
// at position 1.
TEST_F(ImageMarkTest, MarkArrayCodesDecideGoodOrBad) {
    struct Case {
        std::vector<u16> codes;
        u8 spare0, spare1;
        int badAt;  // -1: good
    } cases[] = {
        {{2, 15}, 0xFF, 0x00, -1},    {{2, 15}, 0x00, 0xFF, 0},     {{0, 2, 15}, 0x00, 0x00, 1},
        {{1, 2, 15}, 0xFF, 0x00, -1}, {{1, 2, 15}, 0x00, 0x00, 1},  {{1, 2, 15}, 0x00, 0xFF, -1},
        {{1, 15}, 0x00, 0xFF, 1},     {{5, 15}, 0xFF, 0x00, -1},    {{6, 4, 15}, 0xFF, 0x12, 1},
        {{3, 0, 15}, 0x7F, 0xFF, 2},
    };
    for (const Case& c : cases) {
        pages[0][kSpare] = c.spare0;
        pages[0][kSpare + 1] = c.spare1;
        std::vector<u16> codes = c.codes;
        if (c.badAt < 0) {
            Check(BBM::DATA_MODE_GANG, codes.data());
            continue;
        }
        auto e = ExpectHostError([&] { Check(BBM::DATA_MODE_GANG, codes.data()); });
        EXPECT_EQ(e.text, "Datafile has invalid bad block mark: blk=3, page=1 BBmark != NULL i =  " +
                              std::to_string(c.badAt) + "\n")
            << "codes[0] " << c.codes[0] << " spare " << int(c.spare0) << " " << int(c.spare1);
    }
}

// ---------------------------------------------------------------- free pages

class FreePageTest : public NandFixture {
protected:
    static constexpr u32 kPages = 64;
    void SetUp() override {
        NandFixture::SetUp();
        nand->m_ImgBlocks = 8;
        // One bit per page: 8 blocks of 64 pages take 64 bytes, so only blocks 0 to 7 have a place
        // in the table.
        nand->m_pPageFreeStatus = static_cast<u8*>(env.host.MemAlloc(8 * kPages / 8));
        std::memset(nand->m_pPageFreeStatus, 0, 8 * kPages / 8);
        nand->m_pBlockLastFreeSpaceBgnPage = static_cast<u16*>(env.host.MemAlloc(8 * 2));
        // 0xFFFF stands for a block without an erased tail, and a block that has none must keep
        // it.
        std::memset(nand->m_pBlockLastFreeSpaceBgnPage, 0xFF, 8 * 2);
        erased.assign(nand->m_PageBytes, 0xFF);
        written.assign(nand->m_PageBytes, 0xFF);
        written[100] = 0x12;
        // Pages 1 and 5 hold data in every block, and block 3 has data in its last page as well.
        // setPages is read at each call, so a test can still change it after SetUp.
        scheme->pages = [this](u32 blk, u32 page, BBM::DATA_MODE_E& mode, u8* data[4], ImagePageInfo&) {
            mode = setPages ? BBM::DATA_MODE_SET : BBM::DATA_MODE_GANG;
            const bool hasData = page == 1 || page == 5 || (blk == 3 && page == kPages - 1);
            for (int k = 0; k < 4; ++k) data[k] = hasData ? written.data() : erased.data();
        };
    }
    std::vector<bool> Skipped(u32 block) {
        ImagePageInfo w{};
        // This must run before the queries below: it looks at the block's pages and records what
        // PageSkippedAsFree then answers from.
        nand->CheckBlockFreePages(w, block);
        std::vector<bool> out;
        for (u32 p = 0; p < kPages; ++p) out.push_back(nand->PageSkippedAsFree(block, p));
        return out;
    }
    std::vector<u8> erased, written;
    bool setPages = false;
};

TEST_F(FreePageTest, SkipFreePagesLeavesOutEveryErasedPage) {
    nand->m_bSkipFreePages = 1;
    std::vector<bool> s = Skipped(2);
    for (u32 p = 0; p < kPages; ++p) EXPECT_EQ(s[p], p != 1 && p != 5) << p;
}

TEST_F(FreePageTest, SkipLastFreeSpaceLeavesOutOnlyTheErasedTail) {
    nand->m_bSkipLastFreeSpace = 1;
    std::vector<bool> s = Skipped(2);
    // Page 5 is the last with data, so the tail starts at 6; pages 0, 2, 3 and 4 are erased too
    // but lie before data and are still programmed.
    for (u32 p = 0; p < kPages; ++p) EXPECT_EQ(s[p], p >= 6) << p;
    EXPECT_EQ(nand->m_pBlockLastFreeSpaceBgnPage[2], 6);
    // A block whose last page holds data is programmed completely.
    for (bool skipped : Skipped(3)) EXPECT_FALSE(skipped);
    EXPECT_EQ(nand->m_pBlockLastFreeSpaceBgnPage[3], 0xFFFF);
}

TEST_F(FreePageTest, PerSocketPagesAreAlwaysProgrammed) {
    nand->m_bSkipFreePages = 1;
    // The same erased buffers that were skipped in gang mode must now be programmed, so the mode
    // alone makes the difference.
    setPages = true;
    for (bool skipped : Skipped(2)) EXPECT_FALSE(skipped);
}

TEST_F(FreePageTest, BlocksAfterABackwardsJumpKeepTheirRules) {
    nand->m_bSkipLastFreeSpace = 1;
    Skipped(5);
    std::vector<bool> s = Skipped(2);  // a second window, or a pre-programmed block first
    EXPECT_TRUE(s[6]);
    EXPECT_FALSE(s[5]);
    EXPECT_EQ(nand->m_pBlockLastFreeSpaceBgnPage[2], 6);
}

TEST_F(FreePageTest, BlocksBeyondTheImageAreProgrammedWithoutTouchingTheTables) {
    nand->m_bSkipFreePages = 1;
    nand->m_bSkipLastFreeSpace = 1;
    // Block 9 is past the 8 image blocks and would index beyond both tables. With both skip
    // options on, its pages are still programmed, and the scheme is not asked for their data.
    for (bool skipped : Skipped(9)) EXPECT_FALSE(skipped);
    EXPECT_EQ(scheme->page_calls, 0);
}

}  // namespace
