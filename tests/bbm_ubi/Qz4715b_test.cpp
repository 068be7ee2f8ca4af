// "NEXOL QZ4715B Ubi Style" (0xfd): standard-order headers with BCH-8 parity, the S453
// record page of block 0 and the selection.
#include <gtest/gtest.h>

#include <algorithm>

#include "UbiTest.h"
#include "bbm_table/TableTest.h"

using namespace ubitest;
using parttest::BadArray;
using parttest::SelectionCalls;
using tbt::HandedPage;
using tbt::PageOf;

namespace {

const u32 kQz = 0xfd;

// A plain partition on device 0-3, UBI partitions on 4-13 and 14-19; sequence numbers at
// byte 24 of page 0 of image blocks 3 and 6.
const std::vector<Entry> kParts = {{0, 2, 0, 4, 0}, {2, 3, 4, 10, 1}, {5, 2, 14, 6, 1}};

std::vector<u8> QzImage(const SchemeGeometry& g, const std::vector<u8>& seq) {
    std::vector<u8> img = HeaderBlock(g, 3, kParts);
    img.resize(static_cast<size_t>(g.BlockBytes()) * 8, 0x5A);
    std::copy(seq.begin(), seq.end(), img.begin() + 3 * g.BlockBytes() + 24);
    return img;
}

std::vector<u8> Range(const std::vector<u8>& p, u32 at, u32 n) { return std::vector<u8>(p.begin() + at, p.begin() + at + n); }

const std::vector<u8> kErasedSectorParity = {0x08, 0x75, 0x8B, 0x6F, 0x48, 0x36, 0xA6, 0xBC, 0x16, 0x61, 0x58, 0xDB, 0x52};

TEST(Qz4715b, TemplatesInTheStandardOrder) {
    for (auto [seq, crc] : {std::pair<std::vector<u8>, std::vector<u8>>{{0, 0, 0, 0}, {0xDC, 0xCE, 0x7B, 0x55}},
                            {{0x12, 0x34, 0x56, 0x78}, {0xF0, 0xEF, 0x31, 0x82}}}) {
        SCOPED_TRACE(int(seq[0]));
        SchemeJob job(UbiGeometry());
        job.SetImage(QzImage(job.Geometry(), seq));
        job.Build(kQz);
        job.PowerUp(std::vector<u8>(2048, 0));
        const std::vector<u8> p = PageOf(job, 8, 0, std::vector<u8>(2112, 0xFF)).socket[0];  // a fill block
        ASSERT_EQ(p.size(), 2112u);
        std::vector<u8> want(64, 0);
        const u8 head[] = {0x55, 0x42, 0x49, 0x23, 0x01};
        std::copy(head, head + 5, want.begin());
        want[18] = 0x08;
        want[22] = 0x10;
        std::copy(seq.begin(), seq.end(), want.begin() + 24);
        std::copy(crc.begin(), crc.end(), want.begin() + 60);
        EXPECT_EQ(Range(p, 0, 64), want);
        EXPECT_EQ(Range(p, 64, 2048 - 64), std::vector<u8>(2048 - 64, 0xFF));
        EXPECT_EQ(Range(p, 2048, 12), std::vector<u8>(12, 0xFF));
        for (u32 j = 1; j < 4; ++j) EXPECT_EQ(Range(p, 2048 + 12 + 13 * j, 13), kErasedSectorParity) << j;
        EXPECT_NE(Range(p, 2048 + 12, 13), kErasedSectorParity);
    }
}

// Entry 1 starts at block 4: 64 x (4 + the socket's bad blocks below it).
TEST(Qz4715b, EachSocketsRecordPage) {
    SchemeJob job(UbiGeometry());
    job.SetImage(QzImage(job.Geometry(), {0, 0, 0, 0}));
    job.Build(kQz);
    job.PowerUp(BadArray(2048, {{2, 9}, {}, {13, 14}}));
    const HandedPage r = PageOf(job, 0, 0);
    ASSERT_EQ(r.mode, BadBlockMgr::DATA_MODE_SET);
    const std::vector<u8> head = {0x53, 0x34, 0x35, 0x33, 0x1F, 0x0B, 0x0E, 0x0E, 0x0F, 0x0E, 0x00, 0x00,
                                  0x33, 0x00, 0x00, 0x00, 0x05, 0x03, 0x03, 0x01, 0x40, 0x40, 0x01, 0x01};
    const std::vector<std::vector<u8>> fields = {{0x40, 0x01, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00},
                                                 {0x00, 0x01, 0x00, 0x00, 0x80, 0x03, 0x00, 0x00},
                                                 {0x00, 0x01, 0x00, 0x00, 0xC0, 0x03, 0x00, 0x00},
                                                 {0x00, 0x01, 0x00, 0x00, 0x80, 0x03, 0x00, 0x00}};
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        const std::vector<u8>& p = r.socket[s];
        ASSERT_EQ(p.size(), 2112u);
        EXPECT_EQ(Range(p, 0, 24), head);
        EXPECT_EQ(Range(p, 24, 8), fields[static_cast<size_t>(s)]);
        EXPECT_EQ(Range(p, 32, 16), std::vector<u8>(16, 0xFF));
        EXPECT_EQ(Range(p, 48, 4), (std::vector<u8>{0x00, 0x04, 0x00, 0x00}));
        EXPECT_EQ(Range(p, 52, 2048 - 52), std::vector<u8>(2048 - 52, 0xFF));
        for (u32 j = 1; j < 4; ++j) EXPECT_EQ(Range(p, 2048 + 12 + 13 * j, 13), kErasedSectorParity) << j;
    }
    EXPECT_NE(Range(r.socket[0], 2048 + 12, 13), Range(r.socket[1], 2048 + 12, 13));
    EXPECT_TRUE(PageOf(job, 0, 1).socket[0].empty());
    EXPECT_EQ(job.Translate(0), (std::vector<u32>{0, 0, 0, 0}));
}

TEST(Qz4715b, SelectsTheRecordBlockLastAndKeepsTheRest) {
    SchemeJob job(UbiGeometry());
    job.SetImage(QzImage(job.Geometry(), {0, 0, 0, 0}));
    job.host.ClearCalls();
    job.Build(kQz);
    const std::vector<std::string> sel = SelectionCalls(job.host);
    ASSERT_GE(sel.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(sel.begin(), sel.begin() + 3), (std::vector<std::string>{"-0", "-1", "A"}));
    EXPECT_EQ(std::vector<std::string>(sel.end() - 2, sel.end()), (std::vector<std::string>{"+0", "A"}));
    EXPECT_EQ(std::count(sel.begin(), sel.end(), "+1"), 0);  // the plain partition's first block stays out
    EXPECT_EQ(std::count(sel.begin(), sel.end(), "-19"), 0);
    EXPECT_EQ(std::count(sel.begin(), sel.end(), "+18"), 1);
}

// Blocks past the fill keep the host's selection but have no device block: no data there.
TEST(Qz4715b, BlocksPastTheFillGetNoData) {
    SchemeJob job(UbiGeometry());
    job.SetImage(QzImage(job.Geometry(), {0, 0, 0, 0}));
    job.Build(kQz);
    job.PowerUp(std::vector<u8>(2048, 0));
    EXPECT_EQ(job.Translate(19), (std::vector<u32>{kNo, kNo, kNo, kNo}));
    const HandedPage p = PageOf(job, 19, 0);
    for (int s = 0; s < 4; ++s) EXPECT_TRUE(p.socket[s].empty()) << s;
    EXPECT_EQ(job.Translate(18), (std::vector<u32>{19, 19, 19, 19}));
}

// A bad block 0 fails the socket in the base checks; its record still goes to block 0.
TEST(Qz4715b, TheRecordGoesToBlock0EvenWhenBad) {
    SchemeJob job(UbiGeometry());
    job.SetImage(QzImage(job.Geometry(), {0, 0, 0, 0}));
    job.Build(kQz);
    job.host.ClearCalls();
    job.PowerUp(BadArray(2048, {{}, {0}}));
    EXPECT_FALSE(job.host.CallsOf("MisCompare").empty());
    EXPECT_EQ(job.Translate(0), (std::vector<u32>{0, 0, 0, 0}));
    const HandedPage r = PageOf(job, 0, 0);
    EXPECT_EQ(Range(r.socket[1], 0, 4), (std::vector<u8>{0x53, 0x34, 0x35, 0x33}));
    EXPECT_EQ(Range(r.socket[1], 24, 4), (std::vector<u8>{0x40, 0x01, 0x00, 0x00}));  // 64 x (4 + 1)
}

// The record reads entries 1 and 2 whatever the count: all 15 are taken from the table.
TEST(Qz4715b, TheRecordReadsEntriesPastTheCount) {
    SchemeJob job(UbiGeometry());
    std::vector<u8> img = HeaderBlock(job.Geometry(), 1, {{0, 3, 0, 10, 1}, {3, 1, 40, 4, 0}, {4, 1, 80, 4, 0}});
    img.resize(static_cast<size_t>(job.Geometry().BlockBytes()) * 4, 0x5A);
    job.SetImage(img);
    job.Build(kQz);
    job.PowerUp(std::vector<u8>(2048, 0));
    const std::vector<u8> r = PageOf(job, 0, 0).socket[2];
    EXPECT_EQ(Range(r, 24, 8), (std::vector<u8>{0x00, 0x0A, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00}));
}

}  // namespace
