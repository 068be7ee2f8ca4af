// "Skip HCC EFFS" (0xa6): each socket's bad-block page in the last page of logical block 0.
#include <gtest/gtest.h>

#include "HiffsTest.h"
#include "bbm/codes/EffsCodes.h"

using namespace hiffstest;
using testsupport::ExpectHostError;

namespace {

const u32 kEffs = 0xa6;

// The page of a list: the fields written out, the CRC and spare code by the codes.
std::vector<u8> EffsPage(const SchemeGeometry& g, const std::vector<u8>& countAndList) {
    std::vector<u8> p = Page(g, {{0, {0x42, 0x23, 0x1A, 0xBB}}, {8, countAndList}, {2056, {0x53, 0x74, 0x98, 0x78}}});
    const u32 crc = EffsCrc(p.data() + 8, 2040);
    for (u32 k = 0; k < 4; ++k) p[4 + k] = static_cast<u8>(crc >> (8 * k));
    const u32 code = EffsSpareCode(p.data(), 2048);
    for (u32 k = 0; k < 4; ++k) p[2052 + k] = static_cast<u8>(code >> (8 * k));
    return p;
}

// DUT 0 none; DUT 1: 5 and 300; DUT 2: 7; DUT 3: 1, 2 and 3.
TEST(SkipEffs, EachSocketListsItsBadBlocksInTheLastPageOfBlockZero) {
    SchemeGeometry g = Small(64, 512);
    SchemeJob job(g);
    job.Build(kEffs);
    job.PowerUp(BadArray(512, {{}, {5, 300}, {7}, {1, 2, 3}}));
    EXPECT_EQ(job.Program(), 0);
    const std::vector<u8> lists[4] = {{0x00, 0x00}, {0x02, 0x00, 0x05, 0x00, 0x2C, 0x01}, {0x01, 0x00, 0x07, 0x00},
                                      {0x03, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00}};
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        const std::vector<u8> page = job.Device(s).Page(0, 3);
        EXPECT_EQ(page, EffsPage(g, lists[s]));
        EXPECT_EQ(Bytes(page, 8 + static_cast<u32>(lists[s].size()), 4), Repeat(4, 0xFF));
        for (u32 p = 0; p < 3; ++p) EXPECT_EQ(job.Device(s).Page(0, p), job.ImagePage(0, p)) << p;
    }
    EXPECT_EQ(job.Device(3).Page(4, 0), job.ImagePage(1, 0));
    EXPECT_TRUE(job.Verify().empty());
}

// Block 0 bad and the job going on: logical block 0, with the page, goes to block 1.
TEST(SkipEffs, WithBlockZeroBadThePageGoesToTheFirstGoodBlock) {
    SchemeGeometry g = Small(64, 512);
    SchemeJob job(g);
    job.Build(kEffs);
    job.host.ClearCalls();
    job.PowerUp(BadArray(512, {{}, {0}}));
    EXPECT_EQ(Lines(job, "Block 0"), std::vector<std::string>{"Block 0 is bad on Skt3"});
    // The failed socket is left out of programming; its device block and page stand.
    EXPECT_EQ(job.Translate(0), (std::vector<u32>{0, 1, 0, 0}));
    const HandedPage p = PageOf(job, 0, 3);
    EXPECT_EQ(p.mode, BadBlockMgr::DATA_MODE_SET);
    EXPECT_EQ(p.socket[1], EffsPage(g, {0x01, 0x00, 0x00, 0x00}));
    EXPECT_EQ(PageOf(job, 0, 2).socket[1], PageOf(job, 0, 2).image);
}

TEST(SkipEffs, Refusals) {
    struct Case {
        std::string name;
        u32 main_words, spare_words, max;
        long fail_alloc;
        u32 code;
        const char* text;
    };
    const Case cases[] = {
        {"MainArea4096", 4096, 224, 8, -1, 552, "EFFS page needs 2048 main and 12 spare bytes."},
        {"Spare8", 2048, 8, 8, -1, 552, "EFFS page needs 2048 main and 12 spare bytes."},
        {"ListPastTheMainArea", 2048, 64, 1019, -1, 552, "EFFS page holds at most 1019 bad blocks."},
        {"RefusedMemory", 2048, 64, 8, 1, 545, "Not enough memory for the EFFS page."},
        {"RefusedLastPage", 2048, 64, 8, 4, 545, "Not enough memory for the EFFS page."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SchemeGeometry g = Small(c.spare_words, 512);
        g.main_words = c.main_words;
        g.blk_bad_max = c.max;
        SchemeJob job(g);
        if (c.fail_alloc > 0) job.host.FailAllocationsFrom(c.fail_alloc);
        auto e = ExpectHostError([&] { job.Build(kEffs); });
        EXPECT_EQ(e.code, c.code);
        EXPECT_EQ(e.text, c.text);
        EXPECT_EQ(e.file, "..\\BBMgr_Skip_HCC_EFFS");
    }
    SchemeGeometry g = Small(12, 512);
    g.blk_bad_max = 1018;
    SchemeJob job(g);
    job.Build(kEffs);
}

}  // namespace
