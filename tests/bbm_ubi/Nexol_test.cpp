// "NEXOL UBI Style" (0xfa): the erase-counter header pages it builds.
#include <gtest/gtest.h>

#include "UbiTest.h"
#include "bbm/codes/Bch4Gf14.h"
#include "bbm/codes/Crc32.h"
#include "bbm_table/TableTest.h"

using namespace ubitest;
using tbt::PageOf;

namespace {

const u32 kNexol = 0xfa;

// A plain partition of 2 blocks and a UBI one of 3 blocks on device 20-39; the header block,
// then the data blocks, whose page 0 of the UBI partition's first block (image block 3)
// holds seq at byte 24.
std::vector<u8> NexolImage(const SchemeGeometry& g, const std::vector<u8>& seq) {
    std::vector<u8> img = HeaderBlock(g, 2, {{0, 2, 0, 10, 0}, {2, 3, 20, 20, 1}}, g.bus_bits == 16);
    img.resize(static_cast<size_t>(g.BlockBytes()) * 6, 0x5A);
    std::copy(seq.begin(), seq.end(), img.begin() + 3 * g.BlockBytes() + 24);
    return img;
}

std::vector<u8> TemplateFor(const std::vector<u8>& seq, SchemeGeometry g = UbiGeometry()) {
    SchemeJob job(g);
    job.SetImage(NexolImage(g, seq));
    job.Build(kNexol);
    job.PowerUp(std::vector<u8>(2048, 0));
    return PageOf(job, 6, 0, std::vector<u8>(g.PageBytes(), 0xFF)).socket[0];  // a fill block
}

std::vector<u8> Range(const std::vector<u8>& p, u32 at, u32 n) { return std::vector<u8>(p.begin() + at, p.begin() + at + n); }

const std::vector<u8> kErasedSectorParity = {0x5A, 0x5C, 0xA9, 0x0D, 0x3F, 0x49, 0xC0};

TEST(Nexol, TheHeaderOfSequenceZero) {
    const std::vector<u8> p = TemplateFor({0, 0, 0, 0});
    ASSERT_EQ(p.size(), 2112u);
    std::vector<u8> want(64, 0);
    const u8 head[] = {0x23, 0x49, 0x42, 0x55, 0, 0, 0, 1};
    std::copy(head, head + 8, want.begin());
    want[17] = 0x08;
    want[21] = 0x10;
    const u8 crc[] = {0x55, 0x7B, 0xCE, 0xDC};
    std::copy(crc, crc + 4, want.begin() + 60);
    EXPECT_EQ(Range(p, 0, 64), want);
    EXPECT_EQ(Range(p, 64, 2048 - 64), std::vector<u8>(2048 - 64, 0xFF));
}

TEST(Nexol, TheSequenceNumberIsKeptAsTheImageHoldsIt) {
    const std::vector<u8> p = TemplateFor({0x12, 0x34, 0x56, 0x78});
    EXPECT_EQ(Range(p, 24, 4), (std::vector<u8>{0x12, 0x34, 0x56, 0x78}));
    // The CRC over the standard order, where the sequence number reads 78 56 34 12.
    std::vector<u8> standard(60, 0);
    const u8 head[] = {0x55, 0x42, 0x49, 0x23, 0x01};
    std::copy(head, head + 5, standard.begin());
    standard[18] = 0x08;
    standard[22] = 0x10;
    const u8 seq[] = {0x78, 0x56, 0x34, 0x12};
    std::copy(seq, seq + 4, standard.begin() + 24);
    const u32 crc = Crc32Reflected(standard.data(), 60, 0xFFFFFFFFu, false);
    EXPECT_EQ(Range(p, 60, 4), (std::vector<u8>{static_cast<u8>(crc), static_cast<u8>(crc >> 8),
                                                static_cast<u8>(crc >> 16), static_cast<u8>(crc >> 24)}));
    EXPECT_NE(Range(p, 60, 4), (std::vector<u8>{0x55, 0x7B, 0xCE, 0xDC}));
}

TEST(Nexol, EachSectorsParityInTheSpareArea) {
    const std::vector<u8> p = TemplateFor({0, 0, 0, 1});
    for (u32 j = 0; j < 4; ++j) EXPECT_EQ(Range(p, 2048 + 16 * j, 9), std::vector<u8>(9, 0xFF)) << j;
    for (u32 j = 1; j < 4; ++j) EXPECT_EQ(Range(p, 2048 + 16 * j + 9, 7), kErasedSectorParity) << j;
    std::vector<u8> message(p.begin(), p.begin() + 512);
    message.resize(521, 0xFF);
    u8 parity[7];
    nand_calculate_ecc_BRCM(message.data(), parity);
    EXPECT_EQ(Range(p, 2048 + 9, 7), std::vector<u8>(parity, parity + 7));
    EXPECT_NE(Range(p, 2048 + 9, 7), kErasedSectorParity);
}

TEST(Nexol, ASecondInitializeTakesTheNewSequenceNumber) {
    const SchemeGeometry g = UbiGeometry();
    const std::vector<u8> want = TemplateFor({0x12, 0x34, 0x56, 0x78});
    SchemeJob job(g);
    job.SetImage(NexolImage(g, {0, 0, 0, 0}));
    BadBlockMgr& s = job.Build(kNexol);
    job.SetImage(NexolImage(g, {0x12, 0x34, 0x56, 0x78}));
    s.Initialize();
    job.PowerUp(std::vector<u8>(2048, 0));
    const std::vector<u8> p = PageOf(job, 6, 0, std::vector<u8>(g.PageBytes(), 0xFF)).socket[0];
    EXPECT_EQ(p, want);
}

TEST(Nexol, OnA16BitBusThePageIsPairSwapped) {
    SchemeGeometry g = UbiGeometry();
    g.main_words = 1024;
    g.spare_words = 32;
    g.bus_bits = 16;
    const std::vector<u8> eight = TemplateFor({0, 0, 0, 0});
    const std::vector<u8> sixteen = TemplateFor({0, 0, 0, 0}, g);
    ASSERT_EQ(sixteen.size(), eight.size());
    for (size_t k = 0; k < eight.size(); k += 2) {
        EXPECT_EQ(sixteen[k], eight[k + 1]) << k;
        EXPECT_EQ(sixteen[k + 1], eight[k]) << k;
    }
}

// The template also goes into erased page 0 of a UBI data block; a plain partition's first
// block is not read for a sequence number.
TEST(Nexol, BlankDataBlocksAndPlainPartitions) {
    const SchemeGeometry g = UbiGeometry();
    const std::vector<u8> tmpl = TemplateFor({0, 0, 0, 7});
    SchemeJob job(g);
    job.SetImage(NexolImage(g, {0, 0, 0, 7}));
    job.host.ClearCalls();
    job.Build(kNexol);
    for (const auto& c : job.host.CallsOf("ImageBufGet")) EXPECT_NE(c.a, 1 * g.BlockBytes() + 24);
    job.PowerUp(std::vector<u8>(2048, 0));
    const std::vector<u8> erased(g.PageBytes(), 0xFF);
    EXPECT_EQ(PageOf(job, 4, 0, erased).socket[0], tmpl);
    EXPECT_TRUE(PageOf(job, 4, 1).socket[0].empty());
    EXPECT_EQ(PageOf(job, 1, 0, erased).socket[0], erased);
}

}  // namespace
