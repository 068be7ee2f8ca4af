// The registry alone, filled with dummy entries: the fixed order whatever the
// registration order, and the 256-entry limit. The tests run in the order written: the
// second one fills the registry.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "bbm/BadBlockMgr.h"
#include "sim/os/DebugConsole.h"

namespace {

// The registry takes plain function pointers, which carry no data, so the id is a template
// argument and each id has a function of its own. The name is static to keep its pointer valid
// after the return.
template <u32 Id>
bool Dummy(BadBlockMgr::BB_SUPPORT_QUERY_E q, void** out) {
    static const std::string name = "dummy " + std::to_string(Id);
    return BadBlockMgr::BBSchemeQueryAnswer(q, out, name.c_str(), Id, "..\\Dummy", nullptr);
}

std::vector<u32> Ids() {
    std::vector<u32> ids;
    for (int i = 0; i < BadBlockMgr::NumBBSchemesGet(); ++i) {
        BadBlockMgr::BBSchemeEntry e;
        EXPECT_TRUE(BadBlockMgr::BBSchemeEntryGet(i, &e));
        ids.push_back(e.id);
    }
    return ids;
}

TEST(RegistryAlone, EntriesTakeTheFixedOrderAndUnknownIdsFollowInArrivalOrder) {
    // Needs an empty registry, so no test may register entries before this one.
    ASSERT_EQ(BadBlockMgr::NumBBSchemesGet(), 0);
    // The result is the new number of entries.
    EXPECT_EQ(BadBlockMgr::AddBBScheme(&Dummy<0x6>), 1);
    EXPECT_EQ(BadBlockMgr::AddBBScheme(&Dummy<0x9999>), 2);
    EXPECT_EQ(BadBlockMgr::AddBBScheme(&Dummy<0x130>), 3);  // last of the order
    EXPECT_EQ(BadBlockMgr::AddBBScheme(&Dummy<0x1>), 4);
    EXPECT_EQ(BadBlockMgr::AddBBScheme(&Dummy<0x8888>), 5);
    EXPECT_EQ(BadBlockMgr::AddBBScheme(&Dummy<0x0>), 6);
    EXPECT_EQ(BadBlockMgr::AddBBScheme(&Dummy<0x35>), 7);
    // The fixed order is not numeric: 0x35 comes before 0x6. 0x9999 stays ahead of 0x8888 because
    // it arrived first.
    EXPECT_EQ(Ids(), (std::vector<u32>{0x0, 0x1, 0x35, 0x6, 0x130, 0x9999, 0x8888}));

    // A later registration is placed too.
    EXPECT_EQ(BadBlockMgr::AddBBScheme(&Dummy<0xb>), 8);
    EXPECT_EQ(Ids(), (std::vector<u32>{0x0, 0x1, 0x35, 0xb, 0x6, 0x130, 0x9999, 0x8888}));
}

TEST(RegistryAlone, TheFirstOfTwoEntriesWithOneIdAnswers) {
    bool (*second)(BadBlockMgr::BB_SUPPORT_QUERY_E, void**) = [](BadBlockMgr::BB_SUPPORT_QUERY_E q, void** out) {
        return BadBlockMgr::BBSchemeQueryAnswer(q, out, "second 0x6", 0x6, "..\\Second", nullptr);
    };
    // A repeated id is accepted and takes up an entry; only the lookup prefers the earlier one.
    ASSERT_GT(BadBlockMgr::AddBBScheme(second), 0);
    BadBlockMgr::QueryFn q = nullptr;
    ASSERT_TRUE(BadBlockMgr::GetBBSchemeCallBack(0x6, &q));
    EXPECT_EQ(q, &Dummy<0x6>);
}

// Registers one entry per number, left to right, with ids from 0x10000 on, clear of those used
// elsewhere here.
template <u32... Ids>
void AddAll(std::integer_sequence<u32, Ids...>) {
    (BadBlockMgr::AddBBScheme(&Dummy<0x10000 + Ids>), ...);
}

TEST(RegistryAlone, The257thRegistrationIsRefusedAndChangesNothing) {
    // After the tests above nine entries exist, so 247 of these fit and nine are refused. Run
    // alone, the 256 fit exactly.
    AddAll(std::make_integer_sequence<u32, 256>{});  // more than enough to fill it
    ASSERT_EQ(BadBlockMgr::NumBBSchemesGet(), 256);
    const std::vector<u32> before = Ids();
    // Refusals during the filling have already printed, so the console is cleared to leave just
    // the message of the next call.
    sim::DebugConsole::Get().Clear();
    EXPECT_EQ(BadBlockMgr::AddBBScheme(&Dummy<0x2>), -1);
    EXPECT_EQ(BadBlockMgr::NumBBSchemesGet(), 256);
    EXPECT_EQ(Ids(), before);
    EXPECT_EQ(sim::DebugConsole::Get().Text(), "BadBlockMgr::AddBBScheme Over range while iNumBBQEntries = #256\n");
    BadBlockMgr::QueryFn q = nullptr;
    EXPECT_FALSE(BadBlockMgr::GetBBSchemeCallBack(0x2, &q));
}

}  // namespace
