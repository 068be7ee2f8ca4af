// "Welbry Multiple Partition style" (0xbe) and "Welbry Multiple Partition V2 style" (0xdd).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/bbm/PartitionTest.h"
#include "bbm/partition/BBMgr_WelbryMPF_V2.h"
#include "support/SimEnv.h"

using bbmtest::SchemeGeometry;
using bbmtest::SchemeJob;
using parttest::BadArray;
using parttest::Deselected;
using parttest::Join;
using parttest::Part;
using parttest::Range;
using parttest::SetPartitions;
using testsupport::ExpectHostError;

namespace {

using Engine = BBMgr_PartitionEngine<BBMgr_Qualcomm>;

TEST(WelbryMPF, IsTheSixteenPartitionSchemeWithItsOwnLineAndMarks) {
    for (u32 id : {0xbeu, 0xddu}) {
        SchemeJob job;
        SetPartitions(job.host, {{0, 99, 90}, {100, 2047, 1900}}, 16);
        job.Build(id);
        EXPECT_EQ(Deselected(job.host, 2048), Join(Range(90, 99), Range(2000, 2047))) << id;
        EXPECT_EQ(job.host.CallsOf("SectorSelectApply").size(), 16u);
        job.PowerUp(BadArray(2048, {{}, {}, Range(1, 11)}));
        EXPECT_EQ(parttest::SchemeLogLines(job.host), std::vector<std::string>{"Not enough blocks in partition 0 on DUT2 \n"});
    }
}

TEST(WelbryMPF, AnyPageSizeGetsSixtyFourMarkEntries) {
    for (u32 id : {0xbeu, 0xddu}) {
        SchemeGeometry g;
        g.main_words = 8192;
        g.spare_words = 448;
        SchemeJob job(g);
        SetPartitions(job.host, {{0, 99, 90}}, 16);
        job.host.SetValue("Special BB Mark Valid", 1);
        job.host.SetValue("Bad Block Marker Offset", 62);
        BadBlockMgr& s = job.Build(id);
        EXPECT_EQ(static_cast<Engine&>(s).m_special_entries, 64u);
        EXPECT_EQ(parttest::MarkEntries(s.GetSpecialBBmark(), 64), (std::vector<std::pair<u32, u16>>{{0, 3}, {62, 3}, {63, 15}}));
    }
}

// ---- V2: valid page counts

// Partitions 1-4 of ten blocks, partition 5 = 500..599 with ten data blocks; pages of 16+4
// bytes so the image stays small.
SchemeGeometry V2Geometry() {
    SchemeGeometry g;
    g.img_blocks = 600;
    g.main_words = 16;
    g.spare_words = 4;
    return g;
}
const std::vector<Part> kFive = {{0, 99, 10}, {100, 199, 10}, {200, 299, 10}, {300, 499, 10}, {500, 599, 10}};

TEST(WelbryMPF_V2, TheLastDataBlockIsProgrammedUpToTheValidPageCount) {
    SchemeGeometry g = V2Geometry();
    SchemeJob job(g);
    SetPartitions(job.host, kFive, 16);
    job.host.SetValue("QMP Partition 5 validpagecnt", 600);
    auto& s = static_cast<BBMgr_WelbryMPF_V2&>(job.Build(0xdd));
    EXPECT_EQ(s.m_part_used_count, 5u);
    EXPECT_EQ(s.m_part_valid_pages[4], 600u);
    job.PowerUp(BadArray(2048, {{505}}));
    ASSERT_EQ(job.Program(), 0);
    for (int k = 0; k < 4; ++k) {
        const u32 last = k == 0 ? 510 : 509;  // logical 509
        for (u32 p = 0; p < 64; ++p) {
            EXPECT_EQ(job.Device(k).Written(last, p), p <= 24) << k << " page " << p;
            EXPECT_TRUE(job.Device(k).Written(last - 1, p));
        }
        EXPECT_EQ(job.Device(k).Page(last, 24), job.ImagePage(509, 24));
    }
    EXPECT_TRUE(job.Device(1).Written(9, 63));  // partitions 1-4 have no count
    EXPECT_TRUE(job.Verify().empty());
    // Reading is not cut: the left-out pages are read back (erased).
    const std::vector<u8> back = job.Read(1);
    const size_t off = (509 * 64 + 30) * static_cast<size_t>(g.PageBytes());
    EXPECT_EQ(std::vector<u8>(back.begin() + static_cast<long>(off), back.begin() + static_cast<long>(off + g.PageBytes())),
              std::vector<u8>(g.PageBytes(), 0xFF));
}

TEST(WelbryMPF_V2, ACountBelowTheBlocksBeforeTheLastCutsNothing) {
    SchemeGeometry g = V2Geometry();
    SchemeJob job(g);
    SetPartitions(job.host, kFive, 16);
    job.host.SetValue("QMP Partition 5 validpagecnt", 9 * 64 - 1);
    job.Build(0xdd);
    job.PowerUp(std::vector<u8>(2048, 0));
    job.Program();
    EXPECT_TRUE(job.Device(0).Written(509, 63));
}

TEST(WelbryMPF_V2, CountsAreRequiredForPartitionsFiveUpToTheFirstUnusedOne) {
    struct Case {
        u32 used;  // partitions 1 .. used
        u32 counts_read;
    };
    for (const Case& c : {Case{3, 0}, Case{4, 0}, Case{5, 1}, Case{16, 12}}) {
        std::vector<Part> parts;
        for (u32 i = 0; i < c.used; ++i) parts.push_back({i * 128, i * 128 + 127, 100});
        SchemeJob job;
        SetPartitions(job.host, parts, 16);
        for (u32 n = 5; n <= 16; ++n) job.host.SetValue("QMP Partition " + std::to_string(n) + " validpagecnt", 6400);
        auto& s = static_cast<BBMgr_WelbryMPF_V2&>(job.Build(0xdd));
        EXPECT_EQ(s.m_part_used_count, c.used);
        const auto reads = parttest::SettingReads(job.host);
        const auto n = std::count_if(reads.begin(), reads.end(), [](const std::string& r) { return r.find("validpagecnt") != std::string::npos; });
        EXPECT_EQ(static_cast<u32>(n), c.counts_read) << c.used;
        if (c.used == 16) {
            EXPECT_EQ(reads[3 + 48 + 11], "QMP Partition 16 validpagecnt");
        }
    }
    std::vector<Part> parts;
    for (u32 i = 0; i < 16; ++i) parts.push_back({i * 128, i * 128 + 127, 100});
    SchemeJob job;
    SetPartitions(job.host, parts, 16);
    for (u32 n = 5; n <= 15; ++n) job.host.SetValue("QMP Partition " + std::to_string(n) + " validpagecnt", 6400);
    auto e = ExpectHostError([&] { job.Build(0xdd); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, "Missing parameter: QMP Partition 16 validpagecnt");
    EXPECT_EQ(e.file, "..\\BBMgr_WelbryMPF_V2");
}

// A used partition after an unused one is refused by the partition table check, after the
// counts (none here) are read.
TEST(WelbryMPF_V2, APartitionAfterAnUnusedOneIsRefused) {
    SchemeJob job;
    SetPartitions(job.host, {{0, 99, 90}, {100, 199, 90}, {200, 299, 90}, {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}, {400, 499, 90}}, 16);
    auto e = ExpectHostError([&] { job.Build(0xdd); });
    EXPECT_EQ(e.text, "Partition 5 follows an unused partition.");
    const auto reads = parttest::SettingReads(job.host);
    EXPECT_EQ(std::count(reads.begin(), reads.end(), "QMP Partition 5 validpagecnt"), 0);
}

}  // namespace
