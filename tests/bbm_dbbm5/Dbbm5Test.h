// Shared pieces of the dBBM5.00 and composite scheme tests: ids, headers built
// by hand, a CRC-32 computed bit by bit.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "bbm/codes/Hamming.h"
#include "support/SimEnv.h"
#include "tests/bbm_table/TableTest.h"

namespace dbbmtest {

using namespace tbt;
using parttest::BadArray;
using testsupport::ExpectHostError;

const u32 kPro33 = 0xce, kBcm = 0xd0, kTera = 0x107, kMonFx = 0xec, kQmpFx = 0x117;

// The standard CRC-32, one bit at a time.
inline u32 BitwiseCrc32(const std::vector<u8>& bytes) {
    u32 r = 0xFFFFFFFFu;
    for (u8 b : bytes) {
        r ^= b;
        for (int k = 0; k < 8; ++k) r = (r >> 1) ^ ((r & 1u) ? 0xEDB88320u : 0u);
    }
    return ~r;
}

inline void Put32(std::vector<u8>& p, u32 at, u32 v) {
    for (u32 k = 0; k < 4; ++k) p[at + k] = static_cast<u8>(v >> (8 * k));
}

// A header of this part (2048 blocks, 64 pages of 2048 bytes) with R = 50:
// bytes 0..43 written out, the map entries given (offset -> word), the CRC
// at 44.
inline std::vector<u8> Header(u32 next, const std::map<u32, u32>& entries, u32 length = 248,
                              std::vector<u8> first24 = {}) {
    std::vector<u8> h(length, 0xFF);
    const std::vector<u8> head = {0x64, 0x42, 0x42, 0x4D, 0x35, 0x2E, 0x30, 0x30, 0x00, 0x00, 0x00, 0x00,
                                  0x0C, 0x00, 0x00, 0x00, 0x40, 0x00, 0x0B, 0x00, 0x32, 0x00, 0x00, 0x00,
                                  0xCE, 0x07, 0x00, 0x00, 0x32, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};
    std::copy(head.begin(), head.end(), h.begin());
    if (!first24.empty()) std::copy(first24.begin(), first24.end(), h.begin());
    h[36] = static_cast<u8>(next);
    h[37] = static_cast<u8>(next >> 8);
    h[38] = static_cast<u8>(next >> 16);
    for (u32 k = 39; k < 48; ++k) h[k] = 0;
    for (auto [at, v] : entries) Put32(h, at, v);
    Put32(h, 44, BitwiseCrc32(h));
    return h;
}

inline std::vector<u32> Four(u32 a, u32 b, u32 c, u32 d) { return {a, b, c, d}; }

// The stored software code of main bytes 512j .. 512j + 511 of page.
inline std::vector<u8> SectorCode(const std::vector<u8>& page, u32 j) {
    u8 out[3];
    codes::NANDSwEccStore(codes::NANDCalcSwEcc(page.data() + 512 * j, 512), out);
    return {out[0], out[1], out[2]};
}

// The first n bytes of a page.
inline std::vector<u8> Head(const std::vector<u8>& page, u32 n) { return Bytes(page, 0, n); }

}  // namespace dbbmtest
