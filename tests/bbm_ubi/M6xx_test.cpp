// "M6XX UBIFS Style" (0x104): the strict fill end and the blank-block rule.
#include <gtest/gtest.h>

#include "UbiTest.h"
#include "bbm_table/TableTest.h"
#include "support/SimEnv.h"

using namespace ubitest;
using parttest::BadArray;
using tbt::HandedPage;
using tbt::PageOf;
using testsupport::ExpectHostError;

namespace {

const u32 kM6xx = 0x104;

// A plain partition of 10 blocks and a UBI one of 20 blocks on device 20-59.
const std::vector<Entry> kParts = {{0, 10, 0, 20, 0}, {10, 20, 20, 40, 1}};

SchemeJob& Started(SchemeJob& job, const std::vector<Entry>& entries, const std::vector<u8>& bad) {
    job.SetImage(HeaderBlock(job.Geometry(), static_cast<u32>(entries.size()), entries));
    job.Build(kM6xx);
    job.PowerUp(bad);
    return job;
}

TEST(M6xx, AFillRangeMustEndBelowTheImageEnd) {
    for (auto [psize, fails] : {std::pair<u32, bool>{99, true}, {98, false}}) {
        SCOPED_TRACE(psize);
        SchemeJob job(UbiGeometry(100));
        job.SetImage(HeaderBlock(job.Geometry(), 1, {{0, 10, 0, psize, 1}}));
        if (!fails) {
            EXPECT_NO_THROW(job.Build(kM6xx));
            continue;
        }
        auto e = ExpectHostError([&] { job.Build(kM6xx); });
        EXPECT_EQ(e.code, 32u);
        EXPECT_EQ(e.text, "assert failed: dwEnd < m_img_blocks");
        EXPECT_EQ(e.file, "..\\BBMgr_M6XX_UBIFS");
    }
}

// An erased page 0 of a UBI data block: the template there and nothing in the other pages,
// whatever the image holds in them; the next block starts afresh.
TEST(M6xx, ABlankUbiDataBlockGetsTheTemplate) {
    SchemeJob job(UbiGeometry());
    Started(job, kParts, BadArray(2048, {{}, {}, {25}}));
    const u32 pb = job.Geometry().PageBytes();
    const std::vector<u8> erased(pb, 0xFF);
    const std::vector<u8> tmpl = TemplateOf(job.Geometry(), 1);
    const HandedPage p0 = PageOf(job, 12, 0, erased);
    EXPECT_EQ(p0.mode, BadBlockMgr::DATA_MODE_GANG);
    EXPECT_EQ(p0.socket[0], tmpl);
    for (u32 page : {1u, 5u}) {
        const HandedPage p = PageOf(job, 12, page);  // 5Ah data
        for (int s = 0; s < 4; ++s) EXPECT_TRUE(p.socket[s].empty()) << page << " " << s;
    }
    // A block whose page 0 holds data: all its pages from the image.
    const HandedPage d0 = PageOf(job, 13, 0);
    EXPECT_EQ(d0.socket[0], d0.image);
    const HandedPage d1 = PageOf(job, 13, 1);
    EXPECT_EQ(d1.socket[0], d1.image);
    // Plain partitions keep their erased pages as they are.
    const HandedPage plain = PageOf(job, 3, 0, erased);
    EXPECT_EQ(plain.socket[0], erased);
    EXPECT_EQ(PageOf(job, 3, 1).socket[0], PageOf(job, 3, 1).image);
}

// A fill block is programmed only where its image page 0 is erased.
TEST(M6xx, FillBlocksNeedAnErasedImagePage) {
    SchemeJob job(UbiGeometry());
    Started(job, kParts, std::vector<u8>(2048, 0));
    const std::vector<u8> erased(job.Geometry().PageBytes(), 0xFF);
    const HandedPage f = PageOf(job, 31, 0, erased);
    ASSERT_EQ(f.mode, BadBlockMgr::DATA_MODE_SET);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(f.socket[s], TemplateOf(job.Geometry(), 1)) << s;
    const HandedPage written = PageOf(job, 31, 0);  // 5Ah in the image
    for (int s = 0; s < 4; ++s) EXPECT_TRUE(written.socket[s].empty()) << s;
    EXPECT_TRUE(PageOf(job, 31, 1, erased).socket[0].empty());
    EXPECT_EQ(job.Translate(31), (std::vector<u32>{40, 40, 40, 40}));
    EXPECT_EQ(job.Translate(50), (std::vector<u32>{59, 59, 59, 59}));
    EXPECT_EQ(job.Translate(51), (std::vector<u32>{kNo, kNo, kNo, kNo}));
}

// A fill block placed past its partition on one socket gets nothing there.
TEST(M6xx, AFillBlockPastThePartitionOnOneSocket) {
    SchemeJob job(UbiGeometry());
    Started(job, kParts, BadArray(2048, {{}, {45}}));
    const std::vector<u8> erased(job.Geometry().PageBytes(), 0xFF);
    EXPECT_EQ(job.Translate(50), (std::vector<u32>{59, kNo, 59, 59}));
    const HandedPage f = PageOf(job, 50, 0, erased);
    EXPECT_TRUE(f.socket[1].empty());
    EXPECT_EQ(f.socket[0], TemplateOf(job.Geometry(), 1));
}

}  // namespace
