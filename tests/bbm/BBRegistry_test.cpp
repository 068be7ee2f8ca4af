// The registry as the module's own schemes fill it, and construction by id.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bbm/BBSchemeOrder.h"
#include "sim/os/DebugConsole.h"
#include "support/SimEnv.h"
#include "support/bbm/SchemeJob.h"

using bbmtest::SchemeGeometry;
using bbmtest::SchemeJob;
using testsupport::ExpectHostError;

namespace {

std::vector<BadBlockMgr::BBSchemeEntry> Entries() {
    std::vector<BadBlockMgr::BBSchemeEntry> out;
    for (int i = 0; i < BadBlockMgr::NumBBSchemesGet(); ++i) {
        BadBlockMgr::BBSchemeEntry e;
        EXPECT_TRUE(BadBlockMgr::BBSchemeEntryGet(i, &e)) << i;
        out.push_back(e);
    }
    return out;
}

int PositionOf(u32 id) {
    for (const auto& e : Entries())
        if (e.id == id) return e.order;
    return -1;
}

TEST(Registry, ListsTheBaseSchemesInTheFixedOrderWithTheirNamesAndFiles) {
    struct Base {
        u32 id;
        const char* name;
        const char* file;
    };
    const Base bases[] = {{0x0, "None", "..\\BBMgr_None"},
                          {0x1, "Skip Bad Blocks", "..\\BBMgr_Skip"},
                          {0x6, "Qualcomm MSM6100 style", "..\\BBMgr_Qualcomm"}};
    int last = -1;
    for (const Base& b : bases) {
        int pos = PositionOf(b.id);
        ASSERT_GE(pos, 0) << b.name;
        EXPECT_GT(pos, last) << b.name;
        last = pos;
        BadBlockMgr::BBSchemeEntry e;
        ASSERT_TRUE(BadBlockMgr::BBSchemeEntryGet(pos, &e));
        EXPECT_STREQ(e.name, b.name);
        EXPECT_STREQ(e.file_name, b.file);
    }
}

// Holds for every scheme registered later too: the display name of the fixed table, and
// the table's order whatever the link order was.
TEST(Registry, EveryEntryFollowsTheOrderTableAndCarriesItsName) {
    int last_key = -1;
    for (const auto& e : Entries()) {
        int key = BBSchemeOrderKey(e.id);
        ASSERT_LT(key, kBBSchemeOrderCount) << "id 0x" << std::hex << e.id << " is not in the order table";
        EXPECT_STREQ(e.name, kBBSchemeOrder[key].name) << "id 0x" << std::hex << e.id;
        EXPECT_GT(key, last_key) << "id 0x" << std::hex << e.id << " registered twice or out of order";
        last_key = key;
    }
}

TEST(Registry, TheOrderTableHoldsEveryIdOnce) {
    EXPECT_EQ(kBBSchemeOrderCount, 163);
    for (int i = 0; i < kBBSchemeOrderCount; ++i) EXPECT_EQ(BBSchemeOrderKey(kBBSchemeOrder[i].id), i);
    EXPECT_EQ(BBSchemeOrderKey(0xFFFF), kBBSchemeOrderCount);
}

TEST(Registry, ListingOnTheDebugConsole) {
    testsupport::SimEnv env;
    EXPECT_EQ(BadBlockMgr::GetAllBBSchemes(), BadBlockMgr::NumBBSchemesGet());
    const std::string text = sim::DebugConsole::Get().Text();
    EXPECT_EQ(text.rfind("Registered Bad Blocking schemes are:\n", 0), 0u);
    EXPECT_NE(text.find("    Skip Bad Blocks               \tID=0x 1  FileName=..\\BBMgr_Skip       \n"), std::string::npos);
    EXPECT_NE(text.find("    Qualcomm MSM6100 style        \tID=0x 6  FileName=..\\BBMgr_Qualcomm   \n"), std::string::npos);
}

TEST(Registry, ListingForPeople) {
    std::vector<std::string> lines;
    BadBlockMgr::BBSchemeListWrite([](const char* line, void* ctx) { static_cast<std::vector<std::string>*>(ctx)->push_back(line); },
                                   &lines);
    ASSERT_EQ(lines.size(), static_cast<size_t>(BadBlockMgr::NumBBSchemesGet()) + 1);
    EXPECT_EQ(lines[0].rfind("order", 0), 0u);
    const std::string skip = lines[static_cast<size_t>(PositionOf(0x1)) + 1];
    EXPECT_NE(skip.find("0x1 "), std::string::npos);
    EXPECT_NE(skip.find("Skip Bad Blocks"), std::string::npos);
    EXPECT_NE(skip.find("..\\BBMgr_Skip"), std::string::npos);
}

TEST(Registry, LookupByIdAndConstructionThroughTheQuery) {
    SchemeJob job;
    BadBlockMgr::QueryFn q = nullptr;
    ASSERT_TRUE(BadBlockMgr::GetBBSchemeCallBack(0x6, &q));
    const char* name = nullptr;
    ASSERT_TRUE(BadBlockMgr::BBSchemeGetName(q, &name));
    EXPECT_STREQ(name, "Qualcomm MSM6100 style");
    void* out = nullptr;
    EXPECT_FALSE(q(static_cast<BadBlockMgr::BB_SUPPORT_QUERY_E>(4), &out));

    auto params = job.Geometry().Params(&job.host);
    BadBlockMgr* s = nullptr;
    ASSERT_TRUE(BadBlockMgr::BBSchemeContruct(q, &params, &s));
    EXPECT_EQ(LM_Phapi::AlignedBufCount(), 1);
    EXPECT_EQ(s->m_dev_blocks, 2048u);
    s->DeleteObj();
    EXPECT_EQ(LM_Phapi::AlignedBufCount(), 0);

    BadBlockMgr::QueryFn none = q;
    EXPECT_FALSE(BadBlockMgr::GetBBSchemeCallBack(5, &none));
    EXPECT_EQ(none, nullptr);
}

struct ErrorCase {
    const char* name;
    bool set;
    u32 id;
    const char* setting;  // null: the default setting name
    const char* text;
};

class ConstructErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ConstructErrors, RaiseFiveFiftyThreeAndLeaveThePoolAlone) {
    const ErrorCase& c = GetParam();
    SchemeJob job;
    if (c.set) job.host.SetValue(c.setting ? c.setting : "Bad block handling type", c.id);
    auto params = job.Geometry().Params(&job.host);
    auto e = ExpectHostError([&] { BadBlockMgr::Construct(&params, c.setting); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, c.text);
    EXPECT_EQ(LM_Phapi::AlignedBufCount(), 0);
    EXPECT_FALSE(job.host.EventLogContains("Bad blocking scheme = "));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConstructErrors,
    ::testing::Values(ErrorCase{"Missing", false, 0, nullptr, "Missing parameter: Bad block handling type"},
                      ErrorCase{"MissingOwnSetting", false, 0, "Inner scheme", "Missing parameter: Inner scheme"},
                      ErrorCase{"UnknownFive", true, 5, nullptr, "Unsupported Bad block handling type ID=0x 5"},
                      ErrorCase{"UnknownThreeDigits", true, 0x3ab, nullptr, "Unsupported Bad block handling type ID=0x3AB"},
                      ErrorCase{"UnknownOwnSetting", true, 0x7e, "Inner scheme", "Unsupported Inner scheme ID=0x7E"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Construct, PostsTheDisplayNameAndDestroysNewestFirst) {
    struct Case {
        u32 id;
        const char* name;
        const char* dtor;
    };
    for (Case c : {Case{0x0, "None", "BBMgr_None: dtor\nBadBlockMgr: dtor\n"},
                   Case{0x1, "Skip Bad Blocks", "BBMgr_Skip: dtor\nBadBlockMgr: dtor\n"},
                   Case{0x6, "Qualcomm MSM6100 style", "BBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n"}}) {
        SchemeJob job;
        job.host.SetValue("Bad block handling type", c.id);
        auto params = job.Geometry().Params(&job.host);
        BadBlockMgr* s = BadBlockMgr::Construct(&params, nullptr);
        EXPECT_EQ(job.host.EventLog(), std::vector<std::string>{std::string("Bad blocking scheme = ") + c.name});
        EXPECT_EQ(LM_Phapi::AlignedBufCount(), 1);
        sim::DebugConsole::Get().Clear();
        s->DeleteObj();
        EXPECT_EQ(sim::DebugConsole::Get().Text(), c.dtor);
        EXPECT_EQ(LM_Phapi::AlignedBufCount(), 0);
    }
}

TEST(Construct, AFullPoolRaisesThirtyOne) {
    SchemeJob job;
    const int full = LM_Phapi::POOL_MAX_BLOCKS;
    for (int i = 0; i < full; ++i) LM_Phapi::AlignedBufGet(8);
    job.host.SetValue("Bad block handling type", 0x1);
    auto params = job.Geometry().Params(&job.host);
    auto e = ExpectHostError([&] { BadBlockMgr::Construct(&params, nullptr); });
    EXPECT_EQ(e.code, 31u);
    EXPECT_EQ(LM_Phapi::AlignedBufCount(), full);
}

}  // namespace
