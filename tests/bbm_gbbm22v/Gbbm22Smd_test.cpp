// "GBBM v2.2 for SMD Image Format" (0x5f): the v2.2 pages of four sockets, built once per scan
// and handed out unchanged by later passes, under its own names.
#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "sim/os/DebugConsole.h"
#include "support/SimEnv.h"
#include "support/bbm/RegistryEntries.h"
#include "tests/bbm_gbbm2/GbbmTest.h"
#include "tests/bbm_gbbm22/Gbbm22Test.h"

namespace {

using bbmtest::SchemeGeometry;
using bbmtest::SchemeJob;
using gbbmtest::Part;

// Every written page of the four sockets: (DUT, block, page) to its bytes.
using Pages = std::map<std::tuple<int, u32, u32>, std::vector<u8>>;

Pages Written(SchemeJob& job, const SchemeGeometry& g) {
    Pages all;
    for (int d = 0; d < 4; ++d)
        for (u32 b : job.Device(d).WrittenBlocks())
            for (u32 p = 0; p < g.pages_per_blk; ++p)
                if (job.Device(d).Written(b, p)) all[{d, b, p}] = job.Device(d).Page(b, p);
    return all;
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Four sockets: none bad, the top block, the RBA start, three below the RBA.
std::vector<u8> Bad() {
    std::vector<u8> bad(256, 0);
    bad[255] |= 1u << 1;
    bad[208] |= 1u << 2;
    for (u32 b : {5u, 100u, 150u}) bad[b] |= 1u << 3;
    return bad;
}

struct Passes {
    Pages first, second;
    size_t pcb_lines;  // DUT 0's control-block line on the console
};

// One scan, two program passes (each verified) of scheme id on g.
Passes TwoPasses(u32 id, const SchemeGeometry& g) {
    Passes r;
    SchemeJob job(g);
    gbbm22test::Configure(job);
    job.Build(id);
    job.PowerUp(Bad());
    EXPECT_EQ(job.Program(), 0);
    EXPECT_TRUE(job.Verify().empty());
    r.first = Written(job, g);
    EXPECT_EQ(job.Program(), 0);
    EXPECT_TRUE(job.Verify().empty());
    r.second = Written(job, g);
    EXPECT_EQ(job.host.CallsOf("MisCompare").size(), 0u);
    r.pcb_lines = Count(sim::DebugConsole::Get().Text(), " m_first_UPCB_blk[0] = ");
    return r;
}

TEST(Gbbm22Smd, ListsTheScheme) {
    bbmtest::ExpectRegistryEntries({{0x5f, "GBBM v2.2 for SMD Image Format", "..\\BBMgr_GBBM22_SMDImageFormat"}});
}

TEST(Gbbm22Smd, PrintsItsOwnClassName) {
    {
        SchemeJob job(Part(512, 16, 8));
        gbbm22test::Configure(job);
        job.Build(0x5f);
    }
    const std::string added = sim::DebugConsole::Get().Text();
    EXPECT_NE(added.find("BBMgr_GBBM22_SMDImageFormat::ctor\n"), std::string::npos);
    EXPECT_NE(added.find("BBMgr_GBBM22_SMDImageFormat: dtor\n"), std::string::npos);
    EXPECT_EQ(added.find("BBMgr_GBBM22_ORBE::ctor"), std::string::npos);
    EXPECT_EQ(added.find("BBMgr_GBBM22_ORBE: dtor"), std::string::npos);
}

// Each pass hands out the pages of the scan, and they are 0x70's, on four geometries.
TEST(Gbbm22Smd, TwoPassesHandOutTheOrbePagesBuiltAtTheScan) {
    const SchemeGeometry geometries[] = {Part(512, 16, 8), Part(512, 16, 16), Part(1024, 32, 16, 256, 2),
                                         Part(2048, 224, 8, 256, 2)};
    for (const SchemeGeometry& g : geometries) {
        SCOPED_TRACE(std::to_string(g.main_words) + " words of " + std::to_string(g.bus_bits));
        const Passes smd = TwoPasses(0x5f, g);
        const Passes orbe = TwoPasses(0x70, g);
        ASSERT_FALSE(smd.first.empty());
        EXPECT_TRUE(smd.first == smd.second);
        EXPECT_TRUE(smd.first == orbe.first);
        EXPECT_TRUE(smd.second == orbe.second);
        // DUT 3's PCB 2 at 210 holds ULOCKPCH naming PCB 3 (211).
        const std::vector<u8>& pcb2 = smd.first.at({3, 210, 0});
        EXPECT_EQ(std::vector<u8>(pcb2.begin(), pcb2.begin() + 12), codetest::Bytes("55 4C 4F 43 4B 50 43 48 01 00 D3 00"));
        // Built at the scan only; 0x70 builds again at each program and verify pass.
        EXPECT_EQ(smd.pcb_lines, 1u);
        EXPECT_EQ(orbe.pcb_lines, 5u);
    }
}

// Refusals name this scheme's file.
TEST(Gbbm22Smd, RefusalsNameItsFile) {
    struct Case {
        const char* what;
        gbbm22test::Areas areas;
        u32 entries;
        const char* text;
    };
    const Case cases[] = {
        {"32 partition entries", {}, 32, "NumOfPartEntry must be 31 or less."},
        {"RBA of five", {128, 251, 5, 0}, 1, "RBA area: Number of blocks must be 6 or more."},
        {"RBA short of the end", {128, 200, 48, 0}, 1, "RBA area is not at the end of the device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SchemeJob job(Part(512, 16, 8, 256, 2));
        gbbm22test::Configure(job, c.areas);
        job.host.SetValue("NumOfPartEntry", c.entries);
        const sim::HostError e = testsupport::ExpectHostError([&] { job.Build(0x5f); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, c.text);
        EXPECT_EQ(e.file, "..\\BBMgr_GBBM22_SMDImageFormat");
    }
}

}  // namespace
