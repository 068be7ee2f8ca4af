/*
 * Computes four independent check values, each in a single call with no state kept between calls;
 * the two parity codes pick their bits with masks and reduce them through Parity.
 */
#include "bbm/codes/Checksums.h"

#include <bit>

#include "bbm/codes/Hamming.h"

namespace {

u32 Parity(u32 v) { return static_cast<u32>(std::popcount(v) & 1); }

}  // namespace

u32 CalculateChecksumI4(const unsigned char* data, int len) {
    u32 sum = 0;
    // "abcd" adds 626163h, which folds to 6163h | 62h = 6163h.
    for (int i = 0; i + 4 <= len; i += 4) sum += static_cast<u32>(data[i] << 8 | data[i + 1] << 16 | data[i + 2]);
    while (sum >= 0x10000) sum = (sum & 0xFFFF) | (sum >> 16);
    return ~sum;
}

void ComputeCheckSum_IMX28(const unsigned char* buf, unsigned char* out, int start, int length) {
    u32 sum = 0;
    for (int i = 0; i < length; ++i) sum += buf[start + i];
    sum = ~sum;
    for (int i = 0; i < 4; ++i) out[i] = static_cast<u8>(sum >> (8 * i));
}

u32 mphalnand_ECCCalculate(const unsigned char* data, unsigned long len) {
    // Bytes after the last whole word are ignored: len 7 covers 4 bytes.
    const u32 bytes = static_cast<u32>(len / 4 * 4);
    u32 c = 0;
    for (u32 i = 0; i < bytes; ++i) c ^= data[i];
    const u32 line = codes::ComputeLineColumnParity(data, bytes, 31).lp;
    const u32 p0 = Parity(c & 0xE3), p1 = Parity(c & 0x9A), p2 = Parity(c & 0x57), p3 = Parity(c & 0x2D);
    return p0 | p1 << 1 | p2 << 2 | p3 << 3 | line << 4;
}

// Each mask selects the data bits of one parity: d = 01h is in the last three masks and gives 1Ch.
u8 FcbHammingParity(u8 d) {
    return static_cast<u8>(Parity(d & 0x6C) | Parity(d & 0xB6) << 1 | Parity(d & 0xE3) << 2 | Parity(d & 0x99) << 3 |
                           Parity(d & 0x5F) << 4);
}
