// "BBM Mixed QT1809": the partition settings, the layout rules checked at Initialize, the
// refusal of pages whose spare area is not 64 bytes, and the scheme's buffers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "MixedJob.h"
#include "sim/os/DebugConsole.h"
#include "support/SimEnv.h"

using bbmtest::RecordingHost;
using bbmtest::SchemeJob;
using testsupport::ExpectHostError;
using namespace mixedtest;

namespace {

// The entry stays in the list, so the partitions after it keep the setting numbers that the error
// texts name. The attribute must not be kNone, which would end the list at this point.
void Drop(Layout& l, u32 n) { l.parts[n - 1].attr = 0x00000000; }  // no partition kind

// Each row breaks one rule of the standard layout, or sits right at its limit, and Build must
// raise the exact text or succeed.
TEST(MixedQT1809, LayoutRulesAreCheckedAtInitialize) {
    struct Case {
        const char* name;
        std::function<void(Layout&)> layout;
        std::function<void(RecordingHost&)> host;
        const char* error;  // null: the job builds
    };
    const auto same = [](Layout&) {};
    const auto keep = [](RecordingHost&) {};
    // The limits come in pairs around the device size of 512: a RAW start of 509 plus 3 blocks, an
    // RSC start of 487 plus 25 and a DSP start of 432 plus 80 all end at 512 and build, while one
    // block more is refused. Data has to leave one block of its window free, hence 24 blocks for
    // RSC and 79 for DSP. For a repeated instance the error names the later entry: partition 5 is
    // changed to instance 0, and partition 8 is reported.
    const Case cases[] = {
        {"standard", same, keep, nullptr},
        {"gap in the instances", [](Layout& l) { l.parts[N_RSC0 - 1].attr = 0x42000000; }, keep,
         "QT1809 Partition 6: RSC instance 2 repeats or leaves a gap\n"},
        {"instance repeated", [](Layout& l) { l.parts[N_DSP1 - 1].attr = 0xA0000000; }, keep,
         "QT1809 Partition 8: ARM DSP instance 0 repeats or leaves a gap\n"},
        {"second RAW", [](Layout& l) { l.parts.push_back({0x30000000, 20, 0, 0}); }, keep,
         "QT1809 Partition 13: RAW Persistence instance 0 repeats or leaves a gap\n"},
        {"instance after the list's end", [](Layout& l) { l.parts.insert(l.parts.end() - 1, {kNone, 0, 0, 0}); }, keep,
         "ARM DSP companion instance 1 missing from the partition list\n"},
        {"no RAW", [](Layout& l) { Drop(l, N_RAW); }, keep, "One RAW Persistence Partition required\n"},
        {"no RSC", [](Layout& l) { Drop(l, N_RSC0), Drop(l, N_RSC1); }, keep, "At least one RSC Partition required\n"},
        {"no ARM DSP", [](Layout& l) { Drop(l, N_DSP0), Drop(l, N_DSP1); }, keep, "At least one ARM DSP Partition required\n"},
        {"four boot copies", [](Layout& l) { l.parts.push_back({0x23000000, 4, 0, 100}); }, keep,
         "At most 3 Bootloader copies supported\n"},
        {"three ARM DSP instances",
         [](Layout& l) {
             // The third instance comes with its companion and its checksum, so the limit of two
             // is the one rule it breaks and no other error can come first.
             l.parts.push_back({0xA2000000, 400, 0, 100});
             l.parts.push_back({0xB2000000, 350, 0, 10});
             l.checksums.push_back(7);
         },
         keep, "At most 2 ARM DSP instances supported\n"},
        {"companion missing", [](Layout& l) { Drop(l, N_EXT1); }, keep, "Every ARM DSP instance needs its companion\n"},
        {"information entry missing", [](Layout& l) { Drop(l, N_INFO1); }, keep,
         "Every RSC Partition needs its RSC information entry\n"},
        {"other kinds are left alone", [](Layout& l) { l.parts.push_back({0x10000000, 9999, 0, 0}); }, keep, nullptr},
        // Its three blocks within the device.
        {"RAW last block on the device", [](Layout& l) { l.parts[N_RAW - 1].start_blk = 509; }, keep, nullptr},
        {"RAW past the device", [](Layout& l) { l.parts[N_RAW - 1].start_blk = 510; }, keep,
         "QT1809 Partition 4: RAW Persistence Partition past the device end\n"},
        // Windows within the device, holding their data and the block after it.
        {"RSC window at the device end", [](Layout& l) { l.parts[N_RSC1 - 1].start_blk = 487; }, keep, nullptr},
        {"RSC window past the device", [](Layout& l) { l.parts[N_RSC1 - 1].start_blk = 488; }, keep,
         "QT1809 Partition 9: RSC window of 25 blocks past the device end\n"},
        {"DSP window at the device end", [](Layout& l) { l.parts[N_DSP1 - 1].start_blk = 432; }, keep, nullptr},
        {"DSP window past the device", [](Layout& l) { l.parts[N_DSP1 - 1].start_blk = 433; }, keep,
         "QT1809 Partition 5: ARM DSP window of 80 blocks past the device end\n"},
        {"RSC data of 24 blocks", [](Layout& l) { l.parts[N_RSC0 - 1].size_byte = 24 * kBlockBytes; }, keep, nullptr},
        {"RSC data over 24 blocks", [](Layout& l) { l.parts[N_RSC0 - 1].size_byte = 24 * kBlockBytes + 1; }, keep,
         "QT1809 Partition 6: RSC data over 24 blocks does not fit its window\n"},
        {"DSP data of 80 blocks", [](Layout& l) { l.parts[N_DSP0 - 1].size_byte = 80 * kBlockBytes; }, keep,
         "QT1809 Partition 8: ARM DSP data over 79 blocks does not fit its window\n"},
        // A boot copy follows its header page within the block.
        {"boot copy over 7 pages", [](Layout& l) { l.parts[N_BOOT0 - 1].size_byte = 7 * kMainBytes + 1; }, keep,
         "QT1809 Partition 1: Bootloader over 7 pages does not fit its block\n"},
        // Starts at the device's end are not placed; past it they are refused.
        {"starts at the device end",
         [](Layout& l) {
             // A start equal to the block count is accepted for these kinds. The rows below use
             // one block more, which is refused.
             for (u32 n : {N_BOOT2, N_RSC1, N_DSP1, N_EXT0}) l.parts[n - 1].start_blk = kBlocks;
         },
         keep, nullptr},
        {"boot start past the device", [](Layout& l) { l.parts[N_BOOT2 - 1].start_blk = kBlocks + 1; }, keep,
         "Partition start block over the device size\n"},
        {"RAW start past the device", [](Layout& l) { l.parts[N_RAW - 1].start_blk = kBlocks + 1; }, keep,
         "Partition RAW start block over the device size\n"},
        {"RSC start past the device", [](Layout& l) { l.parts[N_RSC1 - 1].start_blk = kBlocks + 1; }, keep,
         "Partition RSC start block over the device size\n"},
        {"DSP start past the device", [](Layout& l) { l.parts[N_DSP0 - 1].start_blk = kBlocks + 1; }, keep,
         "Partition start block over the device size\n"},
        {"companion start past the device", [](Layout& l) { l.parts[N_EXT1 - 1].start_blk = kBlocks + 1; }, keep,
         "Partition start block over the device size\n"},
        // Settings.
        {"attribute missing", same, [](RecordingHost& h) { h.EraseValue(PartitionSetting(256, "Attribute")); },
         "Missing parameter: QT1809 Partition 256 Attribute"},
        {"size missing", same, [](RecordingHost& h) { h.EraseValue(PartitionSetting(N_EXT1, "SizeByte")); },
         "Missing parameter: QT1809 Partition 12 SizeByte"},
        {"RAW reads its start only", same,
         [](RecordingHost& h) {
             // For RAW the start block is enough: the job must build with neither the start page
             // nor the size in the settings.
             h.EraseValue(PartitionSetting(N_RAW, "StartPage"));
             h.EraseValue(PartitionSetting(N_RAW, "SizeByte"));
         },
         nullptr},
        {"checksum missing", same, [](RecordingHost& h) { h.EraseValue("ARMDSP Checksum 1 "); },
         "Missing parameter: ARMDSP Checksum 1 "},
        {"reserved blocks missing", same, [](RecordingHost& h) { h.EraseValue("MON: Number of Reserved blocks"); },
         "Missed Special Feature 'MON: Number of Reserved blocks'"},
        {"reserved blocks over the device", same, [](RecordingHost& h) { h.SetValue("MON: Number of Reserved blocks", 513); },
         "the value of 'MON: Number of Reserved blocks' is over range!"},
        {"reserved table over the page", same, [](RecordingHost& h) { h.SetValue("MON: Number of Reserved blocks", 511); },
         "No Enough space for the BB table\n"},
        {"reserved table fills the page", same, [](RecordingHost& h) { h.SetValue("MON: Number of Reserved blocks", 510); },
         nullptr},
    };
    for (const Case& c : cases) {
        // A fresh copy for each row, because the change is made in place.
        Layout l = Standard();
        c.layout(l);
        SchemeJob job(Part(16));
        Configure(job.host, l);
        // The host change comes after Configure, which writes every setting of the layout. Made
        // earlier, an erased setting would be written back.
        c.host(job.host);
        // These rows have no error to compare; that Build comes through without a host error is
        // the check.
        if (c.error == nullptr) {
            job.Build(kId);
            continue;
        }
        auto e = ExpectHostError([&] { job.Build(kId); });
        EXPECT_EQ(e.code, 553u) << c.name;
        EXPECT_EQ(e.text, c.error) << c.name;
        // The file name is compared as well, so an error with the same text raised elsewhere does
        // not pass.
        EXPECT_EQ(e.file, "..\\BBMgr_Mixed_QT1809") << c.name;
    }
}

// This part's 224-byte spare area is refused once both attribute passes have run.
TEST(MixedQT1809, RefusesPagesWithoutA64ByteSpareArea) {
    // Sizes are in words, so the bus width decides the bytes: 1024 + 32 words on 16 bits are 2048
    // + 64 bytes and are accepted, while 256 + 8 words are a 512 + 16 byte page and are refused.
    struct Case {
        const char* name;
        u32 main_words, spare_words;
        u8 bus_bits;
        const char* missing;  // a setting taken away
        const char* error;
    };
    const char* const kRefusal = "Only Large page devices supportted by this BBM now";
    // The rows with a setting taken away fix the order of the checks: a missing setting is
    // reported before the page size is refused. Partition 200 lies far beyond the twelve listed
    // ones, so all 256 attributes are read, and the start page of partition 9 belongs to the pass
    // that reads the details. The 512 + 64 row shows that a 64-byte spare area is not enough
    // without the large page.
    const Case cases[] = {
        {"this part", 2048, 224, 8, nullptr, kRefusal},
        {"this part, an attribute missing", 2048, 224, 8, "QT1809 Partition 200 Attribute",
         "Missing parameter: QT1809 Partition 200 Attribute"},
        {"this part, a start page missing", 2048, 224, 8, "QT1809 Partition 9 StartPage",
         "Missing parameter: QT1809 Partition 9 StartPage"},
        {"small pages", 256, 8, 16, nullptr, kRefusal},
        {"64 spare bytes on a small page", 512, 64, 8, nullptr, kRefusal},
        {"16-bit bus, 2048+64 bytes", 1024, 32, 16, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        bbmtest::SchemeGeometry g = Part(16);
        g.main_words = c.main_words;
        g.spare_words = c.spare_words;
        g.bus_bits = c.bus_bits;
        SchemeJob job(g);
        // On 512-byte pages a block holds 4096 bytes, so the 70 blocks of DSP 1 would become 280,
        // far over the 79 its window can hold. The sizes are cut down so that this rule does not
        // hide the one tested here.
        Layout l = Standard();
        // 2048-byte pages: the data sizes, in blocks, fit the windows on every geometry here.
        for (Partition& p : l.parts) p.size_byte = std::min<u32>(p.size_byte, 512);
        Configure(job.host, l);
        // Erased after Configure, which would otherwise put the setting back.
        if (c.missing != nullptr) job.host.EraseValue(c.missing);
        if (c.error == nullptr) {
            job.Build(kId);
            continue;
        }
        auto e = ExpectHostError([&] { job.Build(kId); });
        EXPECT_EQ(e.code, 553u) << c.name;
        EXPECT_EQ(e.text, c.error) << c.name;
    }
}

TEST(MixedQT1809, ReportsItsSettingsAndReturnsItsBuffers) {
    SchemeJob job(Part(16));
    Configure(job.host, Standard());
    job.host.SetValue("Spare area", 4);
    // Counted after the job and its settings exist but before Build, so that the difference at the
    // end is due to the scheme alone.
    const size_t before = job.host.LiveAllocations();
    job.Build(kId);
    // The scan and the programming run before the count is taken again, so buffers allocated
    // during them have to be returned too.
    job.PowerUp(BadArray({{5}}));
    job.Program();
    EXPECT_TRUE(sim::DebugConsole::Get().Contains("Number of Reserved blocks=#16\n"));
    EXPECT_TRUE(sim::DebugConsole::Get().Contains("Need to Update ECC field\n"));
    EXPECT_TRUE(job.host.EventLogContains("Bad blocking scheme = BBM Mixed QT1809"));
    // The scheme must be destroyed before the allocations are compared. The expected text also
    // gives the order, with the derived destructor ahead of the base class.
    job.Destroy();
    EXPECT_TRUE(sim::DebugConsole::Get().Contains("BBMgr_Mixed_QT1809: dtor\nBadBlockMgr: dtor\n"));
    EXPECT_EQ(job.host.LiveAllocations(), before);
    EXPECT_TRUE(job.host.MemoryFaults().empty());
}

// A repeated Initialize that counts more partitions does not write past the old buffers.
TEST(MixedQT1809, RepeatedInitializeFollowsTheNewCounts) {
    // Initializes one object twice, first with two RSC partitions and then with three. Buffers
    // kept at their first size would be too short for the third record.
    SchemeJob job(Part(16));
    Configure(job.host, Standard());
    BadBlockMgr& s = job.Build(kId);
    Layout l = Standard();
    // This is RSC instance 2, the next number without a gap, at block 470. Its 25-block window
    // ends at 494, within the device. The information entry after it is needed as well, or the
    // layout would be refused.
    l.parts.push_back({0x42000000, 170 + 300, 0, 100});
    l.parts.push_back({0x72000000, 202, 0, 1});
    // Entries 13 and 14 were end marks until now. Writing the whole layout again replaces them and
    // moves the end of the list to 15.
    Configure(job.host, l);
    // Called on the existing object, since a new Build would start with fresh buffers and not test
    // the repeat.
    s.Initialize();
    job.PowerUp({});
    job.Program();
    const std::vector<u8> page = job.Device(0).Page(0, kPages - 1);
    EXPECT_EQ(page[416], 3);
    // The third record starts at 420 + 2 * 32 = 484, and its first block is word 4, at offset 16.
    // Block 470 is 0x1D6, stored low byte first as D6 01.
    EXPECT_EQ(std::vector<u8>(page.begin() + 484 + 16, page.begin() + 484 + 20), (std::vector<u8>{0xD6, 0x01, 0, 0}));
    // The page content alone would not reveal a write past the end of a buffer, so the host's own
    // record of memory faults is checked too.
    EXPECT_TRUE(job.host.MemoryFaults().empty());
}

}  // namespace
