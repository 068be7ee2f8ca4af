// The power-up scan's other ways of finding bad blocks on four simulated parts: a scheme's
// table pages, a scheme's page checks, special mark arrays, and zeros over the mark pages
// of the blocks found bad.
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "JobFixture.h"
#include "bbm/BBMgr_Skip.h"
#include "sim/os/DebugConsole.h"

using progtest::JobFixture;
using sim::MisCompareRecord;

namespace {

using Records = std::vector<MisCompareRecord>;
const u32 kPageWords = 2272;  // 8-bit bus: one word a byte

// "Skip Bad Blocks" that finds its bad blocks as the test says.
class StyleScheme : public BBMgr_Skip {
public:
    using BBMgr_Skip::BBMgr_Skip;
    int BB_QueryStyle() override { return style; }

    int BB_TableGetNumPages() override { return static_cast<int>(table.size()); }
    int BB_TableQueryPage(int i, int& blk, int& page) override {
        blk = static_cast<int>(table[static_cast<size_t>(i)].first);
        page = static_cast<int>(table[static_cast<size_t>(i)].second);
        return 1;
    }
    int BB_TableAnalyzeResult(int, u16** pages) override {
        std::vector<std::vector<u16>> got;
        for (int k = 0; k < 4; ++k) got.emplace_back(pages[k], pages[k] + kPageWords);
        table_read.push_back(got);
        return table_read.size() < table_pages_wanted ? 1 : 0;
    }

    // Pages 0 and 5 of the first four blocks: erased, except byte 300 of block 1 page 5,
    // which must be 5Ah; only bytes 0-999 are compared.
    int BB_MarkGetNumPages(int blk) override { return blk < 4 ? 2 : 0; }
    int BB_MarkQueryPage(int j, int blk, int& page, u16* expected, u16* mask) override {
        page = j == 0 ? 0 : 5;
        for (u32 w = 0; w < kPageWords; ++w) {
            expected[w] = blk == 1 && page == 5 && w == 300 ? 0x5A : 0xFF;
            mask[w] = w < 1000 ? 0xFF00 : 0xFFFF;
        }
        checked.push_back({static_cast<u32>(blk), static_cast<u32>(page)});
        return 1;
    }
    u16 BB_MarkAnalyzePageResult(int, int blk, u16* mismatch) override {
        u16 found = 0;
        for (u32 w = 0; w < kPageWords; ++w)
            if (mismatch[w] != 0) {
                words.push_back({checked.back().first, checked.back().second, w, mismatch[w]});
                found |= mismatch[w];
            }
        info[static_cast<u32>(blk)] |= static_cast<u8>(found);
        return static_cast<u16>(found | (static_cast<u32>(blk) == stop_block ? stop_duts << 8 : 0));
    }

    bool BB_GetBadBlockInfo(u8* perBlock) override {
        if (!give_info) return false;
        for (auto [b, m] : info) perBlock[b] = m;
        return true;
    }

    int HasSpecialBBmark() override { return marks.empty() ? 0 : 1; }
    u16* GetSpecialBBmark() override { return marks.data(); }

    struct Word {
        u32 block, page, word;
        u16 mismatch;
        bool operator==(const Word& o) const {
            return block == o.block && page == o.page && word == o.word && mismatch == o.mismatch;
        }
    };

    int style = BBMARK_DEFAULT;
    std::vector<std::pair<u32, u32>> table;  // (block, page) of each table page
    size_t table_pages_wanted = 99;
    std::vector<std::vector<std::vector<u16>>> table_read;  // per table page, per DUT
    std::vector<std::pair<u32, u32>> checked;               // (block, page) of each page check
    std::vector<Word> words;                                // mismatching words of the page checks
    u32 stop_block = ~0u;
    u16 stop_duts = 0;
    bool give_info = true;
    std::map<u32, u8> info;  // what BB_GetBadBlockInfo hands back
    std::vector<u16> marks;
};

class ScanJob : public JobFixture {
protected:
    void SetUp() override { Start(4, {{}, {}, {}, {}}); }

    // Initialize again with the test's scheme in place, so that the job takes its scan
    // style; then PowerUp. The power-up's host error, if any.
    std::optional<sim::HostError> PowerUpWith(const std::function<void(StyleScheme&)>& setup) {
        std::optional<sim::HostError> e = job.Create();
        if (e) return e;
        scheme = UseScheme<StyleScheme>();
        setup(*scheme);
        e = job.Run([&] { job.alg->Initialize(); });
        if (e) return e;
        return job.Run([&] { job.alg->PowerUp(); });
    }
    std::vector<u32> Listed(int dut) const {
        BadBlockMgr* s = job.alg->m_bb_mgr_p;
        std::vector<u32> out;
        for (u32 i = 0; i < s->m_bad_listed[dut]; ++i) out.push_back(s->m_bad_list[dut][i].block);
        return out;
    }
    std::vector<u32> BadBlocks(int dut) const {
        std::vector<u32> out;
        for (u32 b = 0; b < 2048; ++b)
            if (job.alg->m_PrimaryBadBlockInfo_p[b] & (1u << dut)) out.push_back(b);
        return out;
    }
    void Dirty(int dut, u32 block, u32 page, const std::vector<std::pair<u32, u8>>& bytes) {
        std::vector<u8> data(kPageBytes, 0xFF);
        for (auto [at, v] : bytes) data[at] = v;
        job.gang.Dut(dut).Main().Program(block * kPagesPerBlk + page, data.data(), false);
    }

    StyleScheme* scheme = nullptr;
};

TEST_F(ScanJob, TableStyleHandsEachSocketsOwnTablePagesToTheSchemeAndTakesItsArray) {
    job.env.host.SetValue("bad block detection", 1);
    for (int k = 0; k < 4; ++k) {
        job.FillPage(k, 2040, 3, static_cast<u8>(0x10 + k));
        job.FillPage(k, 2041, 7, static_cast<u8>(0x20 + k));
    }
    job.FactoryMark(2, 9, 0);  // the scheme's table says nothing of it
    const auto e = PowerUpWith([](StyleScheme& s) {
        s.style = BadBlockMgr::BBMARK_TABLE;
        s.table = {{2040, 3}, {2041, 7}};
        s.info = {{5, 0x3}, {2047, 0x8}};
    });
    ASSERT_FALSE(e) << e->code << " " << e->text;
    ASSERT_EQ(scheme->table_read.size(), 2u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(scheme->table_read[0][k], std::vector<u16>(kPageWords, static_cast<u16>(0x10 + k))) << "DUT " << k;
        EXPECT_EQ(scheme->table_read[1][k], std::vector<u16>(kPageWords, static_cast<u16>(0x20 + k))) << "DUT " << k;
    }
    EXPECT_EQ(BadBlocks(0), (std::vector<u32>{5}));
    EXPECT_EQ(BadBlocks(1), (std::vector<u32>{5}));
    EXPECT_EQ(BadBlocks(2), (std::vector<u32>{}));
    EXPECT_EQ(BadBlocks(3), (std::vector<u32>{2047}));
    EXPECT_EQ(Listed(1), (std::vector<u32>{5}));
    EXPECT_EQ(Listed(3), (std::vector<u32>{2047}));
    EXPECT_EQ(job.LogLines("BBM Use ").back(), "BBM Use BBMARK_TABLE BB mark style\n");  // the second Initialize
    EXPECT_TRUE(job.MisCompares().empty());
    EXPECT_EQ(job.env.host.BBScanMode(), 1);
}

TEST_F(ScanJob, TableStyleStopsReadingWhenTheSchemeHasWhatItNeeds) {
    job.env.host.SetValue("bad block detection", 1);
    const auto e = PowerUpWith([](StyleScheme& s) {
        s.style = BadBlockMgr::BBMARK_TABLE;
        s.table = {{2040, 0}, {2041, 0}, {2042, 0}};
        s.table_pages_wanted = 1;
    });
    ASSERT_FALSE(e) << e->code << " " << e->text;
    EXPECT_EQ(scheme->table_read.size(), 1u);
}

// A table that finds nothing: a socket failure and a failed power-up, or with "bad block
// detection" 2 the factory marks.
class TableFallback : public ScanJob, public ::testing::WithParamInterface<u32> {};

TEST_P(TableFallback, WithoutAnArrayTheTableStyleFailsThePowerUpOrReadsTheMarks) {
    const u32 detection = GetParam();
    job.env.host.SetTakeFailedSocketsOut(false);
    job.env.host.SetValue("bad block detection", detection);
    job.FactoryMark(2, 9, 1);
    const auto e = PowerUpWith([](StyleScheme& s) {
        s.style = BadBlockMgr::BBMARK_TABLE;
        s.table = {{2040, 0}};
        s.give_info = false;
    });
    EXPECT_EQ(scheme->table_read.size(), 1u);
    if (detection == 1) {
        ASSERT_TRUE(e);
        EXPECT_EQ(e->code, 553u);
        EXPECT_EQ(e->text, "Unknown error calling BadBlockMemUpdate");
        EXPECT_EQ(job.LogLines("BB mark style"), (std::vector<std::string>{"BB mark style As error met\n"}));
        EXPECT_EQ(job.MisCompares(), (Records{{AlgorithmTypes::DEV_OP_BBINFO, 0xF, 0, 0}}));
    } else {
        ASSERT_FALSE(e) << e->code << " " << e->text;
        EXPECT_EQ(job.LogLines("Use BBMARK_DEFAULT"),
                  (std::vector<std::string>{"Use BBMARK_DEFAULT BB mark style As error met\n"}));
        EXPECT_TRUE(job.MisCompares().empty());
        EXPECT_EQ(BadBlocks(2), (std::vector<u32>{9}));
        for (int k : {0, 1, 3}) EXPECT_TRUE(BadBlocks(k).empty()) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Detection, TableFallback, ::testing::Values(1u, 2u));

TEST_F(ScanJob, PageCheckStyleComparesEachWordWithTheSchemesDataUnderItsMask) {
    job.env.host.SetValue("bad block detection", 1);
    Dirty(2, 1, 0, {{100, 0x00}});   // compared
    Dirty(3, 1, 0, {{1500, 0x00}});  // masked out
    Dirty(1, 1, 5, {{300, 0x5A}});   // as expected: the other DUTs mismatch there
    Dirty(0, 2, 1, {{100, 0x00}});   // a page the scheme does not check
    job.FactoryMark(0, 9, 0);        // nor is this block's mark read
    const auto e = PowerUpWith([](StyleScheme& s) { s.style = BadBlockMgr::BBMARK_PAGECHECK; });
    ASSERT_FALSE(e) << e->code << " " << e->text;
    EXPECT_EQ(scheme->checked,
              (std::vector<std::pair<u32, u32>>{{0, 0}, {0, 5}, {1, 0}, {1, 5}, {2, 0}, {2, 5}, {3, 0}, {3, 5}}));
    EXPECT_EQ(scheme->words, (std::vector<StyleScheme::Word>{{1, 0, 100, 0x4}, {1, 5, 300, 0xD}}));
    for (int k : {0, 2, 3}) EXPECT_EQ(BadBlocks(k), (std::vector<u32>{1})) << k;
    EXPECT_TRUE(BadBlocks(1).empty());
    EXPECT_EQ(job.LogLines("BBM Use ").back(), "BBM Use BBMARK_PAGECHECK BB mark style\n");  // the second Initialize
    EXPECT_TRUE(job.MisCompares().empty());
}

// The scheme names the sockets to stop on: an active one ends the scan, one out of the job
// (an empty socket, failed at the identity check) does not.
class PageCheckStop : public ScanJob, public ::testing::WithParamInterface<bool> {};

TEST_P(PageCheckStop, EndsTheScanOnlyWhenTheSchemeNamesAnActiveSocket) {
    const bool active = GetParam();
    job.env.host.SetValue("bad block detection", 1);
    job.EmptySocket(3);
    const auto e = PowerUpWith([&](StyleScheme& s) {
        s.style = BadBlockMgr::BBMARK_PAGECHECK;
        s.stop_block = 2;
        s.stop_duts = active ? 0x4 : 0x8;
    });
    ASSERT_FALSE(e) << e->code << " " << e->text;
    ASSERT_EQ(job.env.host.SocketState(1), 4) << "DUT 3 is out of the job";
    std::vector<std::pair<u32, u32>> checked = {{0, 0}, {0, 5}, {1, 0}, {1, 5}, {2, 0}};
    if (!active) checked.insert(checked.end(), {{2, 5}, {3, 0}, {3, 5}});
    EXPECT_EQ(scheme->checked, checked);
}

INSTANTIATE_TEST_SUITE_P(Sockets, PageCheckStop, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Active" : "OutOfTheJob"; });

// Every socket out of the job after the table scan: the scan ends without asking the scheme
// for its array, and the power-up fails.
TEST_F(ScanJob, TableStyleWithNoActiveSocketLeftFailsThePowerUp) {
    job.env.host.SetValue("bad block detection", 1);
    for (int k = 0; k < 4; ++k) job.EmptySocket(k);
    sim::DebugConsole::Get().Clear();
    const auto e = PowerUpWith([](StyleScheme& s) {
        s.style = BadBlockMgr::BBMARK_TABLE;
        s.table = {{2040, 0}};
        s.info = {{5, 0xF}};
    });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->code, 553u);
    EXPECT_EQ(e->text, "Unknown error calling BadBlockMemUpdate");
    EXPECT_TRUE(sim::DebugConsole::Get().Contains("No active sockets left!\n"));
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(BadBlocks(k).empty()) << k;
    EXPECT_EQ(job.env.host.BBScanMode(), 1);
}

// A table page read that outlasts its ready polls on DUT 1 is reported with the table page's
// address; a stop ends the table reading before the scheme sees the page, and fails the
// power-up although the scheme would hand over an array.
TEST_F(ScanJob, TableStyleStopsReadingAtATablePageTimeOutAnsweredWithStop) {
    job.env.host.SetValue("bad block detection", 1);
    job.env.host.SetValue("forcely close safety ID check", 1);  // the busy DUT would fail its identity
    job.gang.Dut(1).Faults().busy_factor = 100;
    job.env.host.StopAtMisCompare(1);
    const auto e = PowerUpWith([](StyleScheme& s) {
        s.style = BadBlockMgr::BBMARK_TABLE;
        s.table = {{2040, 3}, {2041, 7}};
        s.info = {{5, 0x1}};
    });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->code, 553u);
    EXPECT_EQ(e->text, "Unknown error calling BadBlockMemUpdate");
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(BadBlocks(k).empty()) << k;
    EXPECT_EQ(job.env.host.BBScanMode(), 1);
    EXPECT_TRUE(scheme->table_read.empty());
    const Records got = job.MisCompares();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0], (MisCompareRecord{AlgorithmTypes::DEV_OP_READ, 0x2, 2040u << 12 | 3, 0}));
}

// An identity failure that the host answers with stop ends the page checks before the
// block's first page is read, and fails the power-up: the scheme's array would pass every
// block not read as good.
TEST_F(ScanJob, PageCheckStyleStopsReadingAtAnIdentityFailureAnsweredWithStop) {
    job.env.host.SetValue("bad block detection", 1);
    job.gang.Dut(2).Faults().identity = std::vector<u8>{0x98, 0xDA};
    job.env.host.StopAtMisCompare(1);
    const auto e = PowerUpWith([](StyleScheme& s) { s.style = BadBlockMgr::BBMARK_PAGECHECK; });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->code, 553u);
    EXPECT_EQ(e->text, "Unknown error calling BadBlockMemUpdate");
    EXPECT_EQ(job.env.host.BBScanMode(), 1);
    EXPECT_TRUE(scheme->checked.empty());
    const Records got = job.MisCompares();
    ASSERT_EQ(got.size(), 2u);  // the power-up's identity loop, then block 0's check
    for (const MisCompareRecord& r : got) EXPECT_EQ(r, (MisCompareRecord{AlgorithmTypes::DEV_OP_IDCHECK, 0x4, 0, 0x2C}));
    EXPECT_EQ(job.LogLines("StdNand::BadBlockMemUpdate() BBMARK_PAGECHECK"),
              (std::vector<std::string>{
                  "StdNand::BadBlockMemUpdate() BBMARK_PAGECHECK: ID read failed at blk=0 on socket(s): 2, "}));
}

// Special mark arrays: one code per spare byte from the first; block 6 holds the bytes
// given on page 0 (or page 1) of each DUT.
struct MarkCase {
    const char* name;
    std::vector<u16> marks;
    std::vector<std::vector<u32>> dirty;  // per DUT, spare bytes read 00h
    u32 page;
    u8 bad;  // the DUTs on which block 6 is bad
};

void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name; }

class SpecialMarks : public ScanJob, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(SpecialMarks, DecideWhichSocketsHaveTheBlockBad) {
    const MarkCase& c = GetParam();
    for (int k = 0; k < 4; ++k) {
        std::vector<std::pair<u32, u8>> bytes;
        for (u32 at : c.dirty[static_cast<size_t>(k)]) bytes.push_back({2048 + at, 0x00});
        if (!bytes.empty()) Dirty(k, 6, c.page, bytes);
    }
    const auto e = PowerUpWith([&](StyleScheme& s) { s.marks = c.marks; });
    ASSERT_FALSE(e) << e->code << " " << e->text;
    for (u32 b = 0; b < 2048; ++b) ASSERT_EQ(job.alg->m_PrimaryBadBlockInfo_p[b], b == 6 ? c.bad : 0) << "block " << b;
}

INSTANTIATE_TEST_SUITE_P(
    Arrays, SpecialMarks,
    ::testing::Values(
        MarkCase{"AndOfTwoBytes", {3, 0, 3, 15}, {{0, 2}, {0}, {2}, {}}, 0, 0x1},
        MarkCase{"OrOfTwoBytes", {4, 0, 4, 15}, {{0, 2}, {0}, {2}, {}}, 0, 0x7},
        MarkCase{"FirstWordOnly", {2, 0, 0, 0, 0, 0, 15}, {{0}, {1, 2, 3, 4, 5}, {}, {}}, 0, 0x1},
        MarkCase{"BothWords", {1, 1, 15}, {{0, 1}, {0}, {1}, {}}, 0, 0x1},
        // The first compare code starts the result; an OR after it adds sockets ...
        MarkCase{"AndThenOr", {3, 4, 15}, {{0}, {1}, {}, {}}, 0, 0x3},
        // ... but a first code that finds no socket ends the walk before the OR is read.
        MarkCase{"NothingAfterAnEmptyAnd", {3, 4, 15}, {{}, {1}, {}, {}}, 0, 0x0},
        MarkCase{"ReadButIgnored", {0, 7, 14, 3, 15}, {{0, 1, 2}, {3}, {0, 1, 2, 3}, {}}, 0, 0x6},
        MarkCase{"SecondMarkPage", {3, 0, 3, 15}, {{0}, {}, {}, {0, 2}}, 1, 0x8}),
    [](const ::testing::TestParamInfo<MarkCase>& i) { return std::string(i.param.name); });

TEST_F(ScanJob, SpecialFlagMakesTheSocketsThatHoldItBad) {
    job.env.host.SetValue("Bad Block Flag Type", 1);
    job.env.host.SetValue("Special BB flag", 0x5A);
    Dirty(0, 6, 0, {{2048, 0x5A}, {2050, 0x5A}});
    Dirty(1, 6, 0, {{2048, 0x5A}});
    Dirty(2, 6, 0, {{2048, 0x00}, {2050, 0x00}});
    const auto e = PowerUpWith([](StyleScheme& s) { s.marks = {3, 0, 3, 15}; });
    ASSERT_FALSE(e) << e->code << " " << e->text;
    for (u32 b = 0; b < 2048; ++b) ASSERT_EQ(job.alg->m_PrimaryBadBlockInfo_p[b], b == 6 ? 0x1 : 0) << "block " << b;
}

TEST_F(ScanJob, SpecialFlagTypeWithoutAFlagIsRefused) {
    job.env.host.SetValue("Bad Block Flag Type", 1);
    const auto e = PowerUpWith([](StyleScheme& s) { s.marks = {3, 15}; });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->code, 552u);
    EXPECT_EQ(e->text, "Cannot find Special BB mark");
}

TEST_F(ScanJob, Fill00WritesZerosOverTheMarkPagesOnTheBadSocketOnly) {
    job.env.host.SetValue("Fill00 to Initial BB", 1);
    job.FactoryMark(1, 3, 0);
    job.FactoryMark(2, 7, 1);
    job.FactoryMark(3, 7, 0, 0xF0);
    const auto e = PowerUpWith([](StyleScheme&) {});
    ASSERT_FALSE(e) << e->code << " " << e->text;
    const std::vector<u8> zeros(kPageBytes, 0x00);
    for (u32 p : {0u, 1u}) {
        EXPECT_EQ(job.gang.Dut(1).StoredPage(3 * kPagesPerBlk + p), zeros) << "page " << p;
        EXPECT_EQ(job.gang.Dut(2).StoredPage(7 * kPagesPerBlk + p), zeros) << "page " << p;
        EXPECT_EQ(job.gang.Dut(3).StoredPage(7 * kPagesPerBlk + p), zeros) << "page " << p;
        for (int k : {0, 2, 3}) EXPECT_TRUE(job.PageErased(k, 3, p)) << k;
        for (int k : {0, 1}) EXPECT_TRUE(job.PageErased(k, 7, p)) << k;
    }
    EXPECT_TRUE(job.PageErased(1, 3, 2));
    EXPECT_EQ(BadBlocks(1), (std::vector<u32>{3}));
    EXPECT_EQ(BadBlocks(2), (std::vector<u32>{7}));
    EXPECT_EQ(BadBlocks(3), (std::vector<u32>{7}));
    EXPECT_TRUE(job.MisCompares().empty());

    // The zeros read as marks at power-down as well.
    NANDSIM_OK(job.Run([&] { job.alg->PowerDown(); }));
    EXPECT_TRUE(job.LogLines("Inconsistent").empty());
    EXPECT_TRUE(job.MisCompares().empty());
}

TEST_F(ScanJob, Fill00IsForProgramJobsOnly) {
    job.env.host.SetValue("Fill00 to Initial BB", 1);
    job.env.host.SetJobType(5);
    const auto e = job.Create();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->code, 553u);
    EXPECT_EQ(e->text, "\"Fill00 to Initial BB\" can only be used in Program Job");
}

}  // namespace
