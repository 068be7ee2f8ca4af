// The base behaviour every scheme inherits, driven through "Skip Bad Blocks", which
// overrides none of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/os/DebugConsole.h"
#include "support/SimEnv.h"
#include "support/bbm/SchemeJob.h"
#include "bbm/BBMgr_Skip.h"
#include <cstring>
#include <memory>

using bbmtest::SchemeGeometry;
using bbmtest::SchemeJob;
using testsupport::ExpectHostError;

namespace {

const u32 kSkip = 0x1;

std::vector<std::string> Log(const SchemeJob& job) { return job.host.EventLog(); }

// ---- bad-block lists and their checks

struct CheckCase {
    const char* name;
    u32 req_start, req_num;      // required-good area (num 0: none)
    // Bit k of the mask is DUT k, while the texts number the sockets the other way round: DUT 0 is
    // Skt4 and DUT 3 is Skt1.
    std::vector<std::pair<u32, u8>> bad;  // block, DUT mask
    std::vector<std::string> texts;       // event-log lines of the check, in order
    std::vector<u8> failed;               // MisCompare DUT masks, in order
};

class BadBlockCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(BadBlockCheck, PostsOneTextPerFailingSocketAndReportsIt) {
    const CheckCase& c = GetParam();
    SchemeJob job;
    job.host.SetTakeFailedSocketsOut(false);  // every socket may fail and the job goes on
    if (c.req_num) {
        job.host.SetValue("Required good block area: Start block", c.req_start);
        job.host.SetValue("Required good block area: Number of blocks", c.req_num);
    }
    job.Build(kSkip);
    std::vector<u8> bad(2048, 0);
    for (auto [b, m] : c.bad) bad[b] |= m;
    job.host.ClearEventLog();
    job.host.ClearCalls();
    job.PowerUp(bad);

    std::vector<std::string> texts;
    // The power-up also posts the bad-block summary, so the log is filtered: rfind with position 0
    // is a starts-with test for the three check texts, and the log's own order is kept.
    for (const auto& l : Log(job))
        for (const char* check : {"To many", "Block 0", "Bad block in"})
            if (l.rfind(check, 0) == 0) texts.push_back(l);
    EXPECT_EQ(texts, c.texts);
    auto mc = job.host.CallsOf("MisCompare");
    ASSERT_EQ(mc.size(), c.failed.size());
    for (size_t i = 0; i < mc.size(); ++i) {
        EXPECT_EQ(mc[i].a, static_cast<u32>(AlgorithmTypes::DEV_OP_READ));
        EXPECT_EQ(mc[i].b, c.failed[i]);
        EXPECT_EQ(mc[i].c, 0u);
        EXPECT_EQ(mc[i].text, "value 1");
    }
}

std::vector<std::pair<u32, u8>> Run(u32 first, u32 count, u8 mask) {
    std::vector<std::pair<u32, u8>> v;
    for (u32 b = first; b < first + count; ++b) v.push_back({b, mask});
    return v;
}

// The second row has blocks 0 and 12 bad on DUT 1, and 12 lies inside the required-good area 10 to
// 19, yet just the block 0 text is expected: a socket is reported for its first failing check and
// no more. The next two rows take the area's edges: 19 is its last block and fails, while 9 and 20
// lie just outside and pass. In the last row four sockets fail both checks and still give four
// texts, DUT 0 first.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadBlockCheck,
    ::testing::Values(
        CheckCase{"TooManyOnDut0", 0, 0, Run(100, 45, 1), {"To many bad blocks on Skt4, need:42 blocks"}, {1}},
        CheckCase{"Block0FirstEvenWithRequiredGoodLater", 10, 10, {{0, 2}, {12, 2}}, {"Block 0 is bad on Skt3"}, {2}},
        CheckCase{"RequiredGoodLastBlockFails", 10, 10, {{19, 4}, {20, 8}}, {"Bad block in Required good block area on Skt2"}, {4}},
        CheckCase{"JustPastRequiredGoodPasses", 10, 10, {{9, 1}, {20, 8}}, {}, {}},
        CheckCase{"EverySocketOnce", 10, 10, {{0, 0xF}, {15, 0xF}}, {"Block 0 is bad on Skt4", "Block 0 is bad on Skt3", "Block 0 is bad on Skt2", "Block 0 is bad on Skt1"}, {1, 2, 4, 8}}),
    [](const auto& info) { return std::string(info.param.name); });

// Blocks 100 to 144 are reported on DUT 0. The found count keeps 45, the list stops at 41 entries,
// and the check for too many then cuts the listed count to 40, so the last block in the table is
// 139.
TEST(BadBlockLists, FortyFiveReportsListFortyOneAndTheCheckClipsToForty) {
    SchemeJob job;
    BadBlockMgr& s = job.Build(kSkip);
    std::vector<u8> bad(2048, 0);
    for (u32 b = 100; b < 145; ++b) bad[b] = 1;
    job.PowerUp(bad);
    EXPECT_EQ(s.m_bad_found[0], 45u);
    EXPECT_EQ(s.m_bad_listed[0], 40u);
    u32* table = nullptr;
    EXPECT_EQ(s.GetBadBlockTable(0, &table), 40u);
    EXPECT_EQ(table[0], 100u);
    EXPECT_EQ(table[39], 139u);
    EXPECT_EQ(table[40], 0u);  // the flat table is cleared past the listed blocks
}

// The answer 0 to the MisCompare call makes the failure final: the power-up throws instead of
// going on. The socket's text is posted before the throw, so it is still found in the log.
TEST(BadBlockLists, AStopAnswerEndsThePowerUpWithTheAlgorithmsError) {
    SchemeJob job;
    job.Build(kSkip);
    job.host.AnswerMisCompares({0});
    std::vector<u8> bad(2048, 0);
    bad[0] = 8;
    auto e = ExpectHostError([&] { job.PowerUp(bad); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, "unexpected number or position of bad blocks see eventlog");
    EXPECT_TRUE(job.host.EventLogContains("Block 0 is bad on Skt1"));
}

TEST(BadBlockLists, NewDevicesClearTheListsAndCounts) {
    SchemeJob job;
    BadBlockMgr& s = job.Build(kSkip);
    s.ReportBadBlock(0x5, 7);
    s.NewDevicesNotify();
    u32* table = nullptr;
    for (u32 k = 0; k < 4; ++k) {
        EXPECT_EQ(s.GetBadBlockTable(k, &table), 0u);
        EXPECT_EQ(s.m_bad_found[k], 0u);
    }
    EXPECT_EQ(s.m_bad_list[0][0].block, 0u);
}

TEST(BadBlockLists, ReportsAndClearingNeedInitialize) {
    SchemeJob job;
    auto params = job.Geometry().Params(&job.host);
    // ConstructScheme alone leaves out Initialize, which the other tests get through Build. An
    // object made this way does not belong to the job, so the test has to release it with
    // DeleteObj.
    BadBlockMgr* s = BadBlockMgr::ConstructScheme<BBMgr_Skip, 0>(&params);
    for (auto e : {ExpectHostError([&] { s->ReportBadBlock(1, 3); }), ExpectHostError([&] { s->NewDevicesNotify(); })}) {
        EXPECT_EQ(e.code, 32u);
        EXPECT_EQ(e.text, "not intialized");
    }
    s->DeleteObj();
}

TEST(BadBlockLists, FlatTableChecksItsArguments) {
    SchemeJob job;
    BadBlockMgr& s = job.Build(kSkip);
    u32* table = nullptr;
    auto e1 = ExpectHostError([&] { s.GetBadBlockTable(0, nullptr); });
    EXPECT_EQ(e1.code, 32u);
    EXPECT_EQ(e1.text, "assert failed: pBBTable != NULL");
    auto e2 = ExpectHostError([&] { s.GetBadBlockTable(4, &table); });
    EXPECT_EQ(e2.code, 32u);
    EXPECT_EQ(e2.text, "assert failed: nDUT < MAX_SOCKET_NUM");
}

// ---- the bad-block summary in the event log

std::string Blocks(u32 first, u32 count) {
    std::string s;
    for (u32 b = first; b < first + count; ++b) s += " " + std::to_string(b) + ",";
    return s;
}

TEST(BadBlockSummary, OneLinePerSocketInPiecesCutAfterACommaWithin85) {
    SchemeJob job;
    job.Build(kSkip);
    // Mask 0xB keeps DUTs 0, 1 and 3. The summary still posts a line for DUT 2 with its block 7,
    // but prints <disabled> where the other sockets have their count.
    job.SetActiveDuts(0xB);  // DUT 2 (socket 2) out of the job
    std::vector<u8> bad(2048, 0);
    bad[5] |= 1;
    bad[9] |= 1;
    bad[7] |= 4;
    // Twenty four-digit blocks need 21 + 20 * 6 = 141 characters, which forces a second piece. It
    // carries on with the remaining numbers and repeats no socket prefix.
    for (u32 b = 1000; b < 1020; ++b) bad[b] |= 8;
    job.host.ClearEventLog();
    job.PowerUp(bad);
    const std::vector<std::string> expected = {
        "Skt4 bad blocks= < 2> 5, 9,",
        "Skt3 bad blocks= < 0>",
        "Skt2 bad blocks= <disabled>  7,",
        "Skt1 bad blocks= <20>" + Blocks(1000, 10),  // 81 characters: the 11th block would pass 85
        Blocks(1010, 10),
    };
    EXPECT_EQ(Log(job), expected);
    EXPECT_EQ(job.Scheme().m_post_count, 1u);
}

TEST(BadBlockSummary, MoreFoundThanListedIsShown) {
    SchemeJob job;
    job.Build(kSkip);
    std::vector<u8> bad(2048, 0);
    for (u32 b = 100; b < 145; ++b) bad[b] = 1;
    job.host.ClearEventLog();
    job.PowerUp(bad);
    ASSERT_GE(Log(job).size(), 2u);
    // The prefix takes 43 characters and eight blocks of 5 bring the line to 83; a ninth would
    // make 88. It says 41 listed because the summary is posted before the too-many check cuts the
    // count to 40.
    EXPECT_EQ(Log(job)[0], "Skt4 bad blocks= <45> found(only 41 listed)" + Blocks(100, 8));
    for (const auto& l : Log(job)) EXPECT_LE(l.size(), 85u);
}

TEST(BadBlockSummary, ThreeListedAtMostPostEachSocketAsItStands) {
    SchemeJob job;
    job.Build(kSkip);
    std::vector<u8> bad(2048, 0);
    bad[1500] = bad[1600] = bad[1700] = 0xF;
    job.host.ClearEventLog();
    job.PowerUp(bad);
    ASSERT_EQ(Log(job).size(), 4u);
    EXPECT_EQ(Log(job)[0], "Skt4 bad blocks= < 3> 1500, 1600, 1700,");
    EXPECT_EQ(Log(job)[3], "Skt1 bad blocks= < 3> 1500, 1600, 1700,");
}

struct PieceCase {
    const char* name;
    std::string text;
    std::vector<size_t> lengths;  // of the pieces posted
};

class LogPieces : public ::testing::TestWithParam<PieceCase> {};

// A number takes 5 characters here, as in "100, ", so the loop stops after 40 numbers, 100 to 139,
// at exactly 200 characters.
std::string Numbers200() {
    std::string s;
    for (int n = 100; s.size() < 200; ++n) s += std::to_string(n) + ", ";
    return s;
}

TEST_P(LogPieces, NothingIsLostAndEachPieceButTheLastEndsInAComma) {
    const PieceCase& c = GetParam();
    SchemeJob job;
    job.Build(kSkip);
    job.host.ClearEventLog();
    job.Scheme().MgrLogMsg(c.text.c_str(), static_cast<int>(c.text.size()));
    std::string joined;
    std::vector<size_t> lengths;
    for (const auto& l : Log(job)) {
        joined += l;
        lengths.push_back(l.size());
    }
    EXPECT_EQ(joined, c.text);
    EXPECT_EQ(lengths, c.lengths);
    bool commas = c.text.find(',') != std::string::npos;
    // A text without commas has to be cut in the middle, so the ending is checked only where
    // commas exist. The last piece is left out because it ends where the text does, with a space
    // in the case of Numbers200.
    for (size_t i = 0; commas && i + 1 < Log(job).size(); ++i) EXPECT_EQ(Log(job)[i].back(), ',');
}

// In Numbers200 a cut after a comma can fall at 4, 9, 14 and so on, and 84 is the last such length
// within 85. The second piece starts with the space left over, which shifts the cuts to 5, 10 and
// up to exactly 85. That leaves 200 - 84 - 85 = 31.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogPieces,
    ::testing::Values(PieceCase{"Numbers200", Numbers200(), {84, 85, 31}},
                      PieceCase{"Exactly85", std::string(85, 'a'), {85}},
                      PieceCase{"NoCommaCutsAt85", std::string(200, 'x'), {85, 85, 30}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LogPiecesLength, TheLengthArgumentEndsTheText) {
    SchemeJob job;
    job.Build(kSkip);
    job.host.ClearEventLog();
    job.Scheme().MgrLogMsg("abc, def", 4);
    EXPECT_EQ(Log(job), std::vector<std::string>{"abc,"});
}

// ---- the identity page mapping

class PageData : public ::testing::Test {
protected:
    PageData() {
        g.dev_blocks = 8;
        g.img_blocks = 4;
        g.pages_per_blk = 4;
        g.blk_bad_max = 2;
        g.main_words = 16;
        g.spare_words = 4;
        job = std::make_unique<SchemeJob>(g);
        job->Build(kSkip);
        image = SchemeJob::PatternImage(g, 4);
        // A window over logical blocks 1 and 2.
        win.beg_data_p = image.data() + g.BlockBytes();
        // end_data_p points at the last byte inside the window, not one past it, hence the - 1.
        // With 4 pages per block the window holds image pages 4 to 11.
        win.end_data_p = image.data() + 3 * g.BlockBytes() - 1;
        win.beg_data_offset = g.BlockBytes();
    }
    SchemeGeometry g;
    std::unique_ptr<SchemeJob> job;
    std::vector<u8> image;
    ImagePageInfo win{};
};

TEST_F(PageData, GivesTheImagePageToAllSocketsInGangMode) {
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_SET;
    u8* data[4] = {};
    job->Scheme().PageDataGet(2, 3, mode, data, win);
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
    for (u8* p : data) EXPECT_EQ(p, image.data() + (2 * 4 + 3) * g.PageBytes());
    u8* dst = nullptr;
    job->Scheme().PageDataGetRead(1, 0, dst, win);
    EXPECT_EQ(dst, win.beg_data_p);
}

TEST_F(PageData, RaisesFortyOutsideTheWindowTheImageOrTheBlock) {
    struct Case {
        u32 blk, page;
        const char* why;
    };
    // Block 0 page 3 is image page 3 and block 3 page 0 is image page 12, one off at either end of
    // the window's 4 to 11. Block 0 page 5 would land on image page 5, inside the window, so it
    // can be refused only because a block has 4 pages.
    for (Case c : {Case{0, 3, "before the window"}, Case{3, 0, "past the window's end"}, Case{4, 0, "past the image"},
                   Case{0, 5, "page past the block"}}) {
        BadBlockMgr::DATA_MODE_E mode;
        u8* data[4] = {};
        auto e = ExpectHostError([&] { job->Scheme().PageDataGet(c.blk, c.page, mode, data, win); });
        EXPECT_EQ(e.code, 40u) << c.why;
        EXPECT_FALSE(e.has_text) << c.why;
    }
}

// A scheme that programs nothing still reads back on the identity mapping.
class NothingToProgram : public BBMgr_Skip {
public:
    using BBMgr_Skip::BBMgr_Skip;
    // In gang mode data[0] alone stands for the four sockets, so a null there means nothing to
    // program, and the other entries are left untouched.
    void PageDataGet(u32, u32, DATA_MODE_E& mode, u8* data[4], ImagePageInfo&) override {
        mode = DATA_MODE_GANG;
        data[0] = nullptr;
    }
};

TEST_F(PageData, ReadDestinationIgnoresTheSchemesPageData) {
    auto params = g.Params(&job->host);
    BadBlockMgr* s = BadBlockMgr::ConstructScheme<NothingToProgram, 0>(&params);
    s->Initialize();
    u8* dst = nullptr;
    // Were the read destination taken from the overridden PageDataGet, dst would be null. The
    // expected address is the plain position of block 1, page 1: the window start plus one page.
    s->PageDataGetRead(1, 1, dst, win);
    EXPECT_EQ(dst, win.beg_data_p + g.PageBytes());
    s->DeleteObj();
}

// ---- the skip translation

struct SkipCase {
    u32 logical, start;
    std::vector<u32> bad;
    u32 expect;
};

// The translation adds the listed blocks from start up to the current number and repeats until the
// number stops growing. Logical 5 with 3, 6 and 7 bad: block 3 gives 6, block 6 then counts and
// gives 7, block 7 gives 8. With start 4, block 3 is not counted and 6 lies above 5, so 5 stays.
// With start 2 and blocks 1, 2 and 3 bad, logical 4 passes two of them and becomes 6.
TEST(SkipTranslation, CountsListedBlocksFromStartUntilNoneIsAdded) {
    for (const SkipCase& c : {SkipCase{5, 0, {3, 6, 7}, 8}, SkipCase{5, 4, {3, 6, 7}, 5}, SkipCase{0, 0, {0, 1}, 2},
                              SkipCase{2, 0, {5}, 2}, SkipCase{4, 2, {1, 2, 3}, 6}}) {
        SchemeJob job;
        BadBlockMgr& s = job.Build(kSkip);
        s.NewDevicesNotify();
        for (u32 b : c.bad) s.ReportBadBlock(0x2, b);
        u32 phys[4] = {c.logical, c.logical, c.logical, c.logical};
        s.BlockNumTranslate_Skip(c.logical, phys, c.start);
        EXPECT_EQ(phys[1], c.expect) << "logical " << c.logical << " start " << c.start;
        EXPECT_EQ(phys[0], c.logical);
    }
}

// ---- image size check

struct SizeCase {
    u32 whole_max, die_start, die_end, die_img_start, die_img_end;
    const char* image_size;
    u32 max_bytes;
    const char* error;  // null: passes
};

TEST(UserDataSize, RaisesFortyOneWithTheFirstFailingLimit) {
    // The rows show the order of the limits: the whole image against whole_max, then the die's
    // image against the die, then the die against max_bytes. A die size is the difference of its
    // two offsets. A size equal to its limit passes, as 99 of 99 and 30 of 30 do.
    const SizeCase cases[] = {
        {0, 0, 0, 0, 0, "100", 99, "User data image size exceeds maximum available size (100 bytes provided, 99 bytes max)"},
        {0, 0, 0, 0, 0, "99", 99, nullptr},
        {50, 0, 0, 0, 0, "60", 1000, "Whole user data image size exceeds whole maximum available size on the devic (60 bytes provided, 50 bytes max)"},
        {100, 0, 10, 0, 20, "60", 1000, "User data image size for the Die exceeds maximum available size on the Die (20 bytes provided, 10 bytes max)"},
        {100, 0, 30, 0, 20, "60", 25, "User data image size exceeds maximum available size on the Die for the requirement of the BadBlockScheme (30 bytes provided, 25 bytes max)"},
        {100, 0, 30, 0, 20, "60", 30, nullptr},
    };
    for (const SizeCase& c : cases) {
        SchemeGeometry g;
        g.whole_max = c.whole_max;
        g.die_start = c.die_start;
        g.die_end = c.die_end;
        g.die_img_start = c.die_img_start;
        g.die_img_end = c.die_img_end;
        SchemeJob job(g);
        job.Build(kSkip);
        job.host.SetImageSizeText(c.image_size);
        if (c.error == nullptr) {
            EXPECT_NO_THROW(job.Scheme().UserDataSizeCheck(c.max_bytes));
            continue;
        }
        auto e = ExpectHostError([&] { job.Scheme().UserDataSizeCheck(c.max_bytes); });
        EXPECT_EQ(e.code, 41u);
        EXPECT_EQ(e.text, c.error);
    }
}

// ---- byte-order helpers

struct SwapCase {
    std::vector<u8> src;
    u32 n;
    u8 width;
    std::vector<u8> expect;  // empty: error
    const char* error;
};

TEST(SwapEndian, ConvertsByWidthAndRejectsBadArguments) {
    // Width 16 swaps within pairs and width 32 reverses groups of four, so the byte count must be
    // a multiple of 2 or 4: 3 bytes at width 16 and 6 at width 32 are refused. A width of 24 has
    // its own error text.
    const SwapCase cases[] = {
        {{1, 2, 3, 4}, 4, 8, {1, 2, 3, 4}, nullptr},
        {{1, 2, 3, 4}, 4, 16, {2, 1, 4, 3}, nullptr},
        {{1, 2, 3, 4, 5, 6, 7, 8}, 8, 32, {4, 3, 2, 1, 8, 7, 6, 5}, nullptr},
        {{1, 2, 3, 4}, 4, 0, {1, 2, 3, 4}, nullptr},  // width 0: the bus width (8)
        {{1, 2, 3, 4}, 3, 16, {}, "wrong parameters A\n"},
        {{1, 2, 3, 4, 5, 6}, 6, 32, {}, "wrong parameters A\n"},
        {{1, 2, 3, 4}, 4, 24, {}, "wrong parameters 2\n"},
    };
    SchemeJob job;
    BadBlockMgr& s = job.Build(kSkip);
    for (const SwapCase& c : cases) {
        std::vector<u8> src = c.src, dst(c.src.size(), 0xEE);
        if (c.error) {
            auto e = ExpectHostError([&] { s.BBMgr_SwapEndian(src.data(), c.n, dst.data(), c.width); });
            EXPECT_EQ(e.code, 553u);
            EXPECT_EQ(e.text, c.error);
            continue;
        }
        s.BBMgr_SwapEndian(src.data(), c.n, dst.data(), c.width);
        EXPECT_EQ(dst, c.expect);
        // A null destination converts src itself, so this call has to come after the one that
        // still needs the original bytes.
        s.BBMgr_SwapEndian(src.data(), c.n, nullptr, c.width);  // in place
        EXPECT_EQ(src, c.expect);
    }
    auto e = ExpectHostError([&] { s.BBMgr_SwapEndian(nullptr, 4, nullptr, 8); });
    EXPECT_EQ(e.text, "wrong parameters 1\n");
}

TEST(SwapEndian, CountZeroIsOnePage) {
    SchemeJob job;
    BadBlockMgr& s = job.Build(kSkip);
    // One block of data is longer than a page, so the buffers have room to show a conversion that
    // runs on past the page.
    std::vector<u8> page = SchemeJob::PatternImage(job.Geometry(), 1);
    std::vector<u8> swapped(page.size(), 0);
    s.BBMgr_SwapEndian(page.data(), 0, swapped.data(), 16);
    const u32 pb = job.Geometry().PageBytes();
    EXPECT_EQ(swapped[0], page[1]);
    EXPECT_EQ(swapped[pb - 1], page[pb - 2]);
    EXPECT_EQ(swapped[pb], 0);  // nothing past the page
}

TEST(TableCopy, TakesEachWordByValueOnEightAndSixteenBitPaths) {
    SchemeJob job;
    BadBlockMgr& s = job.Build(kSkip);
    const u16 units[2] = {0x0041, 0x0042};  // two bus words as read, in native order
    u8 src[4];
    std::memcpy(src, units, sizeof src);
    u8 dst[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    // The count 2 is in bus words, not bytes. At width 8 the low byte of each word is kept, giving
    // 2 bytes and leaving dst[2] at 0xEE; at width 16 the same count fills 4 bytes.
    s.BBTable_Flexmemcpy(dst, src, 2, 8);
    EXPECT_EQ(dst[0], 0x41);
    EXPECT_EQ(dst[1], 0x42);
    EXPECT_EQ(dst[2], 0xEE);
    s.BBTable_Flexmemcpy(dst, src, 2, 16);  // each unit high byte first, on both builds
    EXPECT_EQ(dst[0], 0x00);
    EXPECT_EQ(dst[1], 0x41);
    EXPECT_EQ(dst[2], 0x00);
    EXPECT_EQ(dst[3], 0x42);
    const u16 wide[2] = {0x1234, 0xABCD};
    std::memcpy(src, wide, sizeof src);
    s.BBTable_Flexmemcpy(dst, src, 2, 16);
    EXPECT_EQ(dst[0], 0x12);
    EXPECT_EQ(dst[1], 0x34);
    EXPECT_EQ(dst[2], 0xAB);
    EXPECT_EQ(dst[3], 0xCD);
    auto e = ExpectHostError([&] { s.BBTable_Flexmemcpy(dst, src, 2, 12); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, "BBTable_Flexmemcpy Error\n");
}

// ---- Initialize

TEST(Initialize, RequiredGoodAreaMustLieOnTheDevice) {
    // On the 2048-block device, 2040 + 8 ends exactly at the device's end and is accepted; one
    // block more reaches 2049, and the error comes out of Build.
    for (u32 num : {8u, 9u}) {
        SchemeJob job;
        job.host.SetValue("Required good block area: Start block", 2040);
        job.host.SetValue("Required good block area: Number of blocks", num);
        if (num == 8) {
            BadBlockMgr& s = job.Build(kSkip);
            EXPECT_EQ(s.m_req_good_start, 2040u);
            EXPECT_EQ(s.m_req_good_num, 8u);
            continue;
        }
        auto e = ExpectHostError([&] { job.Build(kSkip); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, "NeededGoodBlock area exceeds device size.");
    }
}

TEST(Initialize, LogsTheSpareAreaSettingAndAlwaysProgramsSpareAreas) {
    const char* words[] = {"unused", "enabled", "ecc", "ecc linux", "update ecc field", "ecc imx31", "unkonw option"};
    // The setting indexes the words array, and 6 takes the text for an option that is not known.
    // The page length stays at 2048 + 224 words for each value, even for 0, which is logged as
    // unused.
    for (u32 v = 0; v < 7; ++v) {
        SchemeJob job;
        job.host.SetValue("Spare area", v);
        BadBlockMgr& s = job.Build(kSkip);
        EXPECT_TRUE(job.host.EventLogContains(std::string("Spare Area settings = ") + words[v])) << v;
        EXPECT_EQ(s.NumWordsProgPerPageGet(0, 0), 2048u + 224u);
        EXPECT_EQ(s.NumWordsReadPerPageGet(0, 0), 2048u + 224u);
        EXPECT_TRUE(sim::DebugConsole::Get().Contains("Please note spare area will normally programmed even set as DISABLED"));
    }
    // A setting left out is not the same as 0: nothing is logged for it.
    SchemeJob job;
    BadBlockMgr& s = job.Build(kSkip);
    EXPECT_FALSE(job.host.EventLogContains("Spare Area settings"));
    EXPECT_TRUE(sim::DebugConsole::Get().Contains("BadBlockMgr: _BB_DEBUG defined, parameterchecks are enabled\n"));
    EXPECT_EQ(LM_Phapi::m_BBMgr_p, &s);
}

}  // namespace
