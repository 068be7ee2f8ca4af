// The i.MX28 and small table-page schemes in the registry: ids, display names and file
// names, in the registry's order, and each one's destructor line.
#include <gtest/gtest.h>

#include "ImxTest.h"
#include "sim/os/DebugConsole.h"
#include "support/bbm/RegistryEntries.h"

namespace {

TEST(ImxRegistry, ListsTheSchemesInTheRegistrysOrder) {
    bbmtest::ExpectRegistryEntries({
        {0x35, "Vandrelon Mode4 style", "..\\BBMgr_MODE4"},
        {0x48, "Vandrelon Mode5 style", "..\\BBMgr_MODE5"},
        {0x27, "Skip KiroOne", "..\\BBMgr_Skip_KiroOne"},
        {0xf7, "Skip BBT", "..\\BBMgr_Skip_BBT"},
        {0x119, "Generic MPF NFC IMX28 BBT", "..\\BBMgr_GMPF_NFC_IMX28_BBT"},
    });
}

TEST(ImxRegistry, EachSchemeNamesItsClassWhenDestroyed) {
    struct Case {
        u32 id;
        const char* line;
    };
    const Case cases[] = {{0x35, "BBMgr_MODE4: dtor\n"}, {0x48, "BBMgr_MODE5: dtor\n"}, {0x27, "BBMgr_Skip_KiroOne: dtor\n"},
                           {0x119, "BBMgr_GMPF_NFC_IMX28_BBT: dtor\n"}};
    for (const Case& c : cases) {
        bbmtest::SchemeGeometry g;
        g.img_blocks = 2;
        bbmtest::SchemeJob job(g);
        parttest::SetPartitions(job.host, {{8, 99, 10}}, 16);
        job.Build(c.id);
        sim::DebugConsole::Get().Clear();
        job.Destroy();
        EXPECT_NE(sim::DebugConsole::Get().Text().find(c.line), std::string::npos) << c.id;
        EXPECT_EQ(job.host.LiveAllocations(), 0u) << c.id;
    }
}

// Every host buffer is checked: a refusal stops the job with 553.
TEST(ImxRegistry, RefusedHostMemoryStops) {
    struct Case {
        u32 id;
        long refused;  // the n-th host allocation refused
    };
    const Case cases[] = {{0x27, 1}, {0x27, 3}, {0x27, 16}, {0xf7, 1}, {0xf7, 8}, {0x119, 1}, {0x119, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + std::to_string(c.refused));
        bbmtest::SchemeGeometry g;
        g.img_blocks = 2;
        bbmtest::SchemeJob job(g);
        parttest::SetPartitions(job.host, {{8, 99, 10}}, 16);
        job.host.FailAllocationsFrom(c.refused);
        const sim::HostError e = testsupport::ExpectHostError([&] { job.Build(c.id); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, "Malloc is not successful.");
    }
}

}  // namespace
