// The scheme test harness's own paths that the base schemes do not take: per-socket
// pages and the scheme's own bad-block detection styles.
#include <gtest/gtest.h>

#include <vector>

#include "bbm/BBMgr_Skip.h"
#include "support/SimEnv.h"
#include "support/bbm/SchemeJob.h"

using bbmtest::SchemeGeometry;
using bbmtest::SchemeJob;
using testsupport::ExpectHostError;

namespace {

SchemeGeometry Small() {
    SchemeGeometry g;
    g.dev_blocks = 16;
    g.img_blocks = 4;
    g.pages_per_blk = 4;
    g.blk_bad_max = 2;
    g.main_words = 32;
    g.spare_words = 4;
    return g;
}

// Block 0 page 1 differs per socket; DUT 1 gets nothing there.
class PerSocketPage : public BBMgr_Skip {
public:
    using BBMgr_Skip::BBMgr_Skip;
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override {
        if (blk != 0 || page != 1) return BadBlockMgr::PageDataGet(blk, page, mode, data, window);
        mode = DATA_MODE_SET;
        for (int k = 0; k < 4; ++k) {
            m_pages[k].assign(m_page_sz_bytes, static_cast<u8>(0x10 + k));
            data[k] = k == 1 ? nullptr : m_pages[k].data();
        }
    }

private:
    std::vector<u8> m_pages[4];
};

TEST(Harness, PerSocketPagesGoToTheirSocketsOnly) {
    SchemeGeometry g = Small();
    SchemeJob job(g);
    job.Build(&BadBlockMgr::ConstructScheme<PerSocketPage, 0>);
    job.PowerUp(std::vector<u8>(g.dev_blocks, 0));
    job.Program();
    EXPECT_EQ(job.Device(0).Page(0, 1), std::vector<u8>(g.PageBytes(), 0x10));
    EXPECT_FALSE(job.Device(1).Written(0, 1));
    EXPECT_EQ(job.Device(3).Page(0, 1), std::vector<u8>(g.PageBytes(), 0x13));
    EXPECT_EQ(job.Device(1).Page(0, 2), job.ImagePage(0, 2));
    EXPECT_TRUE(job.Verify().empty());
}

// Reads one table page (block 7, page 0) and marks block 3 bad on every DUT whose first
// table byte is 00h.
class TableScheme : public BBMgr_Skip {
public:
    using BBMgr_Skip::BBMgr_Skip;
    int BB_QueryStyle() override { return BBMARK_TABLE; }
    int BB_TableGetNumPages() override { return 1; }
    int BB_TableQueryPage(int, int& blk, int& page) override {
        blk = 7;
        page = 0;
        return 1;
    }
    int BB_TableAnalyzeResult(int, u16** pages) override {
        for (int k = 0; k < 4; ++k) m_first[k] = pages[k][0];
        return 0;
    }
    bool BB_GetBadBlockInfo(u8* perBlock) override {
        if (!m_answer) return false;
        for (int k = 0; k < 4; ++k)
            if (m_first[k] == 0) perBlock[3] |= static_cast<u8>(1u << k);
        return true;
    }
    static bool m_answer;

private:
    u16 m_first[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
};
bool TableScheme::m_answer = true;

TEST(Harness, TableStyleReadsTheDeviceImagesWhenDetectionIsOn) {
    SchemeGeometry g = Small();
    SchemeJob job(g);
    job.host.SetValue("bad block detection", 1);
    TableScheme::m_answer = true;
    const std::vector<u8> zero(1, 0);
    job.Device(2).Program(7, 0, zero.data(), 1);  // a device programmed before
    BadBlockMgr& s = job.Build(&BadBlockMgr::ConstructScheme<TableScheme, 0>);
    EXPECT_EQ(job.MarkStyle(), BadBlockMgr::BBMARK_TABLE);
    std::vector<u8> marks(g.dev_blocks, 0);
    marks[9] = 0x1;  // not read: the scheme filled the array
    job.PowerUp(marks);
    EXPECT_EQ(job.BadBlockArray()[3], 0x4);
    EXPECT_EQ(job.BadBlockArray()[9], 0x0);
    EXPECT_EQ(s.m_bad_listed[2], 1u);
    EXPECT_EQ(s.m_bad_list[2][0].block, 3u);
}

TEST(Harness, WithoutTableInformationDetectionOneFailsAndTwoScansTheMarks) {
    TableScheme::m_answer = false;
    for (u32 detection : {1u, 2u}) {
        SchemeGeometry g = Small();
        SchemeJob job(g);
        job.host.SetValue("bad block detection", detection);
        job.Build(&BadBlockMgr::ConstructScheme<TableScheme, 0>);
        std::vector<u8> marks(g.dev_blocks, 0);
        marks[9] = 0x1;
        if (detection == 1) {
            auto e = ExpectHostError([&] { job.PowerUp(marks); });
            EXPECT_EQ(e.text, "Unknown error calling BadBlockMemUpdate");
            EXPECT_TRUE(job.host.EventLogContains("BB mark style As error met\n"));
            ASSERT_EQ(job.host.MisCompares().size(), 1u);
            EXPECT_EQ(job.host.MisCompares()[0].op, AlgorithmTypes::DEV_OP_BBINFO);
            EXPECT_EQ(job.host.MisCompares()[0].dut_mask, 0xF);
        } else {
            job.PowerUp(marks);
            EXPECT_TRUE(job.host.EventLogContains("Use BBMARK_DEFAULT BB mark style As error met\n"));
            EXPECT_EQ(job.BadBlockArray()[9], 0x1);
        }
    }
    TableScheme::m_answer = true;
}

}  // namespace
