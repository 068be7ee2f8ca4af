// Images, settings and expected pages of the i.MX28 boot-area scheme tests (0x119) on this
// part's 2048 + 224-byte pages.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "ImxTest.h"

namespace imx28test {

using bbmtest::SchemeGeometry;
using parttest::Part;

const u32 kImx28 = 0x119;
const u32 kPage = 2272;

// Partition 1 in place, partition 2 in place with DBBT creation, partition 3 skipping.
const std::vector<Part> kParts = {{8, 999, 10}, {1000, 1999, 10}, {2000, 2047, 5}};

inline std::vector<u8> Pattern(u32 n, u32 mul, u32 add) {
    std::vector<u8> p(n);
    for (u32 i = 0; i < n; ++i) p[i] = static_cast<u8>(i * mul + add);
    return p;
}

inline void PutLE32(std::vector<u8>& p, u32 at, u32 v) {
    for (int i = 0; i < 4; ++i) p[at + i] = static_cast<u8>(v >> (8 * i));
}

// The FCB parity of a byte, bit by bit as the boot ROM defines it.
inline u8 FcbParity(u8 d) {
    auto b = [d](int i) { return (d >> i) & 1; };
    const int p0 = b(6) ^ b(5) ^ b(3) ^ b(2);
    const int p1 = b(7) ^ b(5) ^ b(4) ^ b(2) ^ b(1);
    const int p2 = b(7) ^ b(6) ^ b(5) ^ b(1) ^ b(0);
    const int p3 = b(7) ^ b(4) ^ b(3) ^ b(0);
    const int p4 = b(6) ^ b(4) ^ b(3) ^ b(2) ^ b(1) ^ b(0);
    return static_cast<u8>(p0 | p1 << 1 | p2 << 2 | p3 << 3 | p4 << 4);
}

// An FCB page: data bytes, the checksum at 0x0C (NOT of the sum of 0x10..0x20B) and one
// parity byte per FCB byte 0x0C..0x20B from 0x20C on.
inline std::vector<u8> FcbPage() {
    std::vector<u8> p = Pattern(kPage, 5, 1);
    u32 sum = 0;
    for (u32 i = 0x10; i < 0x20C; ++i) sum += p[i];
    PutLE32(p, 0x0C, ~sum);
    for (u32 j = 0; j < 512; ++j) p[0x20C + j] = FcbParity(p[0x0C + j]);
    return p;
}

// The image's DBBT page: image bytes, "DBBT" at 0x0E, and a last chunk (1585..2096) of zeros
// but the first spare byte FFh, whose parity shows the fixed bytes 92 2A BD .. 22 28 92.
inline std::vector<u8> DbbtImagePage() {
    std::vector<u8> p = Pattern(kPage, 7, 3);
    std::memcpy(p.data() + 0x0E, "DBBT", 4);
    for (u32 i = 1585; i < 2097; ++i) p[i] = 0;
    p[2048] = 0xFF;
    return p;
}

inline void PutPage(std::vector<u8>& image, u32 blk, u32 page, const std::vector<u8>& bytes) {
    std::memcpy(image.data() + (static_cast<size_t>(blk) * 64 + page) * kPage, bytes.data(), bytes.size());
}

inline std::vector<u8> ImagePage(const std::vector<u8>& image, u32 blk, u32 page) {
    const size_t at = (static_cast<size_t>(blk) * 64 + page) * kPage;
    return std::vector<u8>(image.begin() + static_cast<long>(at), image.begin() + static_cast<long>(at + kPage));
}

// A pattern image with a good FCB in block 0 page 0 and the DBBT page in block 4 page 0.
inline std::vector<u8> Image(const SchemeGeometry& g, u32 blocks) {
    std::vector<u8> img = bbmtest::SchemeJob::PatternImage(g, blocks);
    PutPage(img, 0, 0, FcbPage());
    if (blocks > 4) PutPage(img, 4, 0, DbbtImagePage());
    return img;
}

inline void SetParts(bbmtest::RecordingHost& host, const std::vector<Part>& parts) { parttest::SetPartitions(host, parts, 16); }

}  // namespace imx28test
