// The six schemes in the registry, and what each leaves behind when it goes.
#include <gtest/gtest.h>

#include "OdieZone.h"
#include "bbm/partition/BBMgr_KV410_Broadcom.h"
#include "bbm/partition/BBMgr_MPF_DaVinci.h"
#include "bbm/partition/BBMgr_MPF_IECC.h"
#include "bbm/partition/BBMgr_MarvellMPF.h"
#include "bbm/partition/BBMgr_NexolHDRMPF.h"
#include "bbm/partition/BBMgr_Skip_MixedECC.h"
#include "sim/os/DebugConsole.h"
#include "support/bbm/RegistryEntries.h"

using namespace odz;

namespace {

// One row serves two kinds of check: id, name and file are compared with the registry, while id
// and dtor drive one lifecycle run per scheme.
struct Entry {
    u32 id;
    const char* name;
    const char* file;
    // Console text of a whole destruction, derived class before base as C++ runs destructors. It
    // is searched for as one string, so both lines must follow each other directly.
    const char* dtor;
};

// In the registry table's order.
const Entry kEntries[] = {
    {kXor, "BroadCom XOR Remapping", "..\\BBMgr_KV410_Broadcom", "BBMgr_KV410_Broadcom: dtor\nBBMgr_Qualcomm: dtor\n"},
    {kIecc, "MPF IECC", "..\\BBMgr_MPF_IECC", "BBMgr_MPF_IECC: dtor\nBBMgr_Qualcomm: dtor\n"},
    {kMixed, "Skip with mixed ECC", "..\\BBMgr_Skip_MixedECC", "BBMgr_Skip_MixedECC: dtor\nBBMgr_Qualcomm: dtor\n"},
    {kDaVinci, "MPF - Davinci", "..\\BBMgr_MPF_DaVinci", "BBMgr_MPF_DaVinci: dtor\nBBMgr_Qualcomm: dtor\n"},
    {kMarvell, "Marvell Multiple Partition style", "..\\BBMgr_MarvellMPF", "MarvellMPF: dtor\nBBMgr_Qualcomm: dtor\n"},
    {kNexol, "Nexol Multiple Partition style", "..\\BBMgr_NexolHDRMPF", "BBMgr_NexolHDRMPF: dtor\nBBMgr_Qualcomm: dtor\n"},
};

TEST(OdieZoneRegistry, ListsTheSixInTheRegistrysOrder) {
    std::vector<bbmtest::RegistryEntry> want;
    for (const Entry& e : kEntries) want.push_back({e.id, e.name, e.file});
    bbmtest::ExpectRegistryEntries(want);
}

// The objects live in the aligned buffer pool beside the algorithm and the hardware object.
TEST(OdieZoneRegistry, ObjectsStaySmall) {
    const size_t sizes[] = {sizeof(BBMgr_KV410_Broadcom), sizeof(BBMgr_MPF_IECC), sizeof(BBMgr_Skip_MixedECC),
                            sizeof(BBMgr_MPF_DaVinci),    sizeof(MarvellMPF),     sizeof(BBMgr_NexolHDRMPF)};
    // The allowance scales with the pointer size: with 8-byte pointers a scheme may add 40 * 8 =
    // 320 bytes to the base class.
    for (size_t s : sizes) EXPECT_LE(s, sizeof(BadBlockMgr) + 40 * sizeof(void*));
}

class OdieZoneLifecycle : public ::testing::TestWithParam<Entry> {};

// Initialize twice keeps the buffers; the destructor names the class and returns them all.
TEST_P(OdieZoneLifecycle, TheDestructorNamesTheClassAndReturnsEveryBuffer) {
    const Entry& e = GetParam();
    SchemeJob job;
    // Each partition is first block, last block, blocks needed: 0-99 needs 90 of 100, so 10 may be
    // bad.
    SetParts(job, e.id, {{0, 99, 90}, {100, 2047, 1900}});
    job.Build(e.id);
    // Counted after Build, so a second Initialize that allocated again without freeing would raise
    // it.
    const size_t live = job.host.LiveAllocations();
    job.Scheme().Initialize();
    EXPECT_EQ(job.host.LiveAllocations(), live);
    // A zero for each of the 2048 blocks marks none bad on any socket. Running the scan before
    // Destroy puts its allocations under the final count too.
    job.PowerUp(std::vector<u8>(2048, 0));
    job.Destroy();
    EXPECT_NE(sim::DebugConsole::Get().Text().find(e.dtor), std::string::npos);
    EXPECT_EQ(job.host.LiveAllocations(), 0u);
}

// Test names must be unique, which the ids provide; they print in decimal, so 0x56 gives "id86".
INSTANTIATE_TEST_SUITE_P(Six, OdieZoneLifecycle, ::testing::ValuesIn(kEntries),
                         [](const auto& info) { return "id" + std::to_string(info.param.id); });

}  // namespace
