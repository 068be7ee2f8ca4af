// CRC-32 over the polynomial 04C11DB7h in its most-significant-bit-first table, the one
// table behind the table-page CRC and the block-head CRC.
#pragma once
#include <array>

#include "types.h"

// crctab[i] = i x^32 mod the polynomial (i in the top byte, shifted out 8 times).
constexpr void crc32_init(u32* crctab) {
    for (u32 i = 0; i < 256; ++i) {
        u32 c = i << 24;
        for (int b = 0; b < 8; ++b) c = (c << 1) ^ ((c >> 31) ? 0x04C11DB7u : 0u);
        crctab[i] = c;
    }
}

namespace codes {
constexpr std::array<u32, 256> MakeCrc32Table() {
    std::array<u32, 256> t{};
    crc32_init(t.data());
    return t;
}
inline constexpr std::array<u32, 256> kCrc32Table = MakeCrc32Table();
}  // namespace codes

// The table-page CRC of data[0 .. len-1]: the CRC-32/BZIP2 value of bytes 0 .. len-5,
// XOR bytes len-4 .. len-1 read big-endian (the division takes the first four bytes as its
// register). Fewer than four bytes are read as the top of that register, the rest 0.
u32 calc_crc(const u8* data, int len);

// The block-head CRC of the first count little-endian 32-bit values of head: c = NOT u0,
// then c = S(S(S(S(c)))) XOR uk for k = 1 .. count-1, with S(c) = T[c mod 256] XOR (c >> 8)
// on the table above; the result is NOT c. No count gives 0.
u32 BlockHeadCrc(const u8* head, u32 count);

// Reflected CRC-32 (bits taken least significant first, the register shifting right) over
// the polynomial 04C11DB7h: initial register value initial, complemented at the end when
// complement is set. 0xFFFFFFFF with the complement is the common CRC-32 ("123456789" gives
// CBF43926h), without it the UBI headers' (340BC6D9h).
u32 Crc32Reflected(const u8* data, u32 length, u32 initial, bool complement);
