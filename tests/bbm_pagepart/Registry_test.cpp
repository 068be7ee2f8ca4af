// The schemes of this folder in the registry: ids, display names and file names in the
// registry's order, and the destructor lines of each class chain.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/bbm/PartitionTest.h"
#include "sim/os/DebugConsole.h"
#include "support/bbm/RegistryEntries.h"

namespace {

// One table of expected entries serves two tests. The first compares ids, names and file names
// with the registry, order included. The second builds, powers up and destroys each scheme, then
// compares the console text with the expected destructor lines and checks that no host allocation
// is left. Destructors run from the derived class down to its bases, so this shared tail follows
// the class's own line.
const char* const kOnQualcomm = "BBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n";
const char* const kOnSkip = "BBMgr_Skip: dtor\nBadBlockMgr: dtor\n";

// Three ids share one display name, so the id and the file name are what tell their entries apart.
// The destructor text is a std::string because it is joined from the class's own line and a shared
// tail.
struct Entry {
    u32 id;
    const char* name;
    const char* file;
    std::string dtor;
};

// In the registry table's order.
const std::vector<Entry> kEntries = {
    {0x42, "Skip with Partition style", "..\\BBMgr_Skip_Partition", std::string("BBMgr_SkipMPF: dtor\n") + kOnSkip},
    {0x78, "Skip with Partition style", "..\\BBMgr_Skip_Partition_OMAP_boot", std::string("BBMgr_SkipMPF_OMAP: dtor\n") + kOnSkip},
    {0x69, "Marvell File System", "..\\BBMgr_Marvell", std::string("BBMgr_Marvell: dtor\n") + kOnQualcomm},
    {0x95, "Skip with Partition style", "..\\BBMgr_Skip_Partition_NO_OMAP_boot", std::string("BBMgr_SkipMPF_No_OMAP: dtor\n") + kOnSkip},
    {0x88, "Infinion Multiple Partitions style", "..\\BBMgr_InfinionMPF", std::string("BBMgr_InfinionMPF: dtor\n") + kOnQualcomm},
    {0x99, "Multiple Parition Skip for MLC", "..\\BBMgr_SkipMPF_MLC", std::string("BBMgr_SkipMPF_MLC: dtor\n") + kOnQualcomm},
    {0xbe, "Welbry Multiple Partition style", "..\\BBMgr_WelbryMPF", std::string("BBMgr_WelbryMPF: dtor\n") + kOnQualcomm},
    {0xd7, "Skip with Partition V21 style", "..\\BBMgr_Skip_Partition_V21", std::string("BBMgr_SkipMPF_V21: dtor\n") + kOnSkip},
    {0xd9, "Qualcomm Multiple Partition style", "..\\BBMgr_Skip_MPF_OMAP", std::string("BBMgr_Skip_MPF_OMAP: dtor\n") + kOnQualcomm},
    {0xdb, "QMP with Special BB Mark", "..\\BBMgr_QMPwithSpecialBBM",
     std::string("BBMgr_QMP_spBBM Destruct()\nBBMgr_QualcommMPF: dtor\n") + kOnQualcomm},
    {0xdd, "Welbry Multiple Partition V2 style", "..\\BBMgr_WelbryMPF_V2", std::string("BBMgr_WelbryMPF_V2: dtor\n") + kOnQualcomm},
    {0xe7, "QMP with BRCM ECC", "..\\BBMgr_QMPBRCMECC",
     std::string("BBMgr_QMP_BRCM_ECC Destruct()\nBBMgr_QualcommMPF: dtor\n") + kOnQualcomm},
    {0x109, "BBM_Caprano", "..\\BBMgr_Caprano", std::string("BBMgr_Caprano: dtor\n") + kOnQualcomm},
    {0x114, "BBM_Caprano_UBI", "..\\BBMgr_Caprano_UBI", std::string("BBMgr_Caprano_UBI: dtor\n") + kOnQualcomm},
    {0x127, "Skip With 3ByteSAMECC", "..\\BBMgr_Skip_With_3ByteSAMECC", std::string("BBMgr_Skip_With_3ByteSAMECC: dtor\n") + kOnQualcomm},
};

TEST(PagePartRegistry, ListsEverySchemeInTheRegistrysOrder) {
    std::vector<bbmtest::RegistryEntry> want;
    // The destructor text stays behind, since the registry comparison takes just id, name and
    // file.
    for (const Entry& e : kEntries) want.push_back({e.id, e.name, e.file});
    bbmtest::ExpectRegistryEntries(want);
}

// Every class writes its own line, then its bases', and returns all host memory.
TEST(PagePartRegistry, EachDestructorWritesItsClassLineAndFreesTheHostMemory) {
    for (const Entry& w : kEntries) {
        bbmtest::SchemeJob job;
        // Scheme 0x78 copies image block 0 into the work space while it initializes. All schemes
        // get a work space and a one-block image, so a single setup serves the whole table.
        job.host.SetWorkSpace(job.Geometry().BlockBytes());
        job.SetImage(bbmtest::SchemeJob::PatternImage(job.Geometry(), 1));
        job.host.SetValue("SMP Partition Number", 1);
        // The families read differently named settings, so all three sets are written. This one
        // counts pages: with 64 pages per block, 0 to 6399 is blocks 0 to 99 and 5760 pages are 90
        // blocks. The other two sets take 99 and 90 as they stand.
        parttest::SetPartitions(job.host, {{0, 64 * 100 - 1, 64 * 90}}, 1, 1, "SMP Partition");
        parttest::SetPartitions(job.host, {{0, 99, 90}}, 16, 1, "IMP Partition");
        parttest::SetPartitions(job.host, {{0, 99, 90}}, 256);
        job.Build(w.id);
        job.PowerUp(std::vector<u8>(2048, 0));
        // Text written while building and powering up is dropped here, so that only the output of
        // Destroy is compared.
        sim::DebugConsole::Get().Clear();
        job.Destroy();
        EXPECT_EQ(sim::DebugConsole::Get().Text(), w.dtor) << w.id;
        // The job itself is still alive at this point, so the count covers what the scheme gave
        // back in Destroy.
        EXPECT_EQ(job.host.LiveAllocations(), 0u) << w.id;
    }
}

}  // namespace
