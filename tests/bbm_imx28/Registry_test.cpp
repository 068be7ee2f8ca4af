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

}  // namespace
