// A header check of whole jobs, written from the UBI erase-counter header layout: on each of
// four sockets with their own bad blocks, the good blocks of each UBI partition past its data
// carry the header in page 0 and nothing else.
#include <gtest/gtest.h>

#include <algorithm>

#include "UbiTest.h"
#include "bbm/codes/Crc32.h"

using namespace ubitest;
using parttest::BadArray;

namespace {

// A plain partition on device 0-3, UBI partitions on 4-13 and 14-19.
const std::vector<Entry> kParts = {{0, 2, 0, 4, 0}, {2, 3, 4, 10, 1}, {5, 2, 14, 6, 1}};
const std::vector<std::vector<u32>> kBad = {{5}, {}, {2}, {15}};

std::vector<u8> StandardHeader();

// The header block with valid headers as the templates (for the schemes that take them from
// the image), data blocks of 5Ah with sequence number 00 00 00 00, fill blocks erased.
std::vector<u8> JobImage(const SchemeGeometry& g) {
    std::vector<u8> img = HeaderBlock(g, 3, kParts);
    const std::vector<u8> header = StandardHeader();
    for (u32 i = 0; i < 15; ++i) {
        auto at = img.begin() + static_cast<long>(g.PageBytes()) * (i + 1);
        std::fill(at, at + g.PageBytes(), 0xFF);
        std::copy(header.begin(), header.end(), at);
    }
    img.resize(static_cast<size_t>(g.BlockBytes()) * 20, 0xFF);
    for (u32 b = 1; b <= 7; ++b) {
        std::fill(img.begin() + b * g.BlockBytes(), img.begin() + (b + 1) * g.BlockBytes(), 0x5A);
        std::fill(img.begin() + b * g.BlockBytes() + 24, img.begin() + b * g.BlockBytes() + 28, 0x00);
    }
    return img;
}

// "UBI#", version 1, erase counter 0, VID header at 2048, data at 4096, sequence 0, and the
// CRC of bytes 0-59, in the header's own byte order.
std::vector<u8> StandardHeader() {
    std::vector<u8> h(64, 0);
    const u8 head[] = {0x55, 0x42, 0x49, 0x23, 0x01};
    std::copy(head, head + 5, h.begin());
    h[18] = 0x08;
    h[22] = 0x10;
    const u32 crc = Crc32Reflected(h.data(), 60, 0xFFFFFFFFu, false);
    for (u32 k = 0; k < 4; ++k) h[60 + k] = static_cast<u8>(crc >> (24 - 8 * k));
    return h;
}

std::vector<u8> Undo4ByteReversal(std::vector<u8> p) {
    for (size_t k = 0; k + 3 < p.size(); k += 4) {
        std::swap(p[k], p[k + 3]);
        std::swap(p[k + 1], p[k + 2]);
    }
    return p;
}

struct Case {
    u32 id;
    bool reversed;  // words byte-reversed on flash
};

class HeaderCheck : public ::testing::TestWithParam<Case> {};

TEST_P(HeaderCheck, FillBlocksOfFourSockets) {
    const SchemeGeometry g = UbiGeometry(20);
    SchemeJob job(g);
    job.SetImage(JobImage(g));
    job.Build(GetParam().id);
    job.PowerUp(BadArray(2048, kBad));
    ASSERT_EQ(job.Program(), 0);
    EXPECT_TRUE(job.Verify().empty());
    const std::vector<u8> header = StandardHeader();
    u32 checked = 0;
    for (int d = 0; d < 4; ++d) {
        SCOPED_TRACE(d);
        const std::vector<u32>& bad = kBad[static_cast<size_t>(d)];
        for (size_t i = 1; i < kParts.size(); ++i) {
            const Entry& e = kParts[i];
            std::vector<u32> good;
            for (u32 b = e.pstart; b < e.pstart + e.psize; ++b)
                if (std::find(bad.begin(), bad.end(), b) == bad.end()) good.push_back(b);
            for (size_t k = e.lsize; k < good.size(); ++k) {
                std::vector<u8> p = job.Device(d).Page(good[k], 0);
                if (GetParam().reversed) p = Undo4ByteReversal(std::vector<u8>(p.begin(), p.begin() + 64));
                EXPECT_EQ(std::vector<u8>(p.begin(), p.begin() + 64), header) << good[k];
                EXPECT_FALSE(job.Device(d).Written(good[k], 1)) << good[k];
                ++checked;
            }
            // The data blocks hold the image.
            EXPECT_EQ(job.Device(d).Page(good[0], 1), job.ImagePage(e.lstart + 1, 1));
        }
    }
    // 7 + 4 fill blocks a socket, less one where a bad block pushes the last past its partition.
    EXPECT_EQ(checked, 4u * 11 - 2);
}

INSTANTIATE_TEST_SUITE_P(Schemes, HeaderCheck, ::testing::Values(Case{0x11a, false}, Case{0x104, false}, Case{0xfa, true},
                                                           Case{0xfd, false}),
                         [](const auto& info) { return std::to_string(info.param.id); });

}  // namespace
