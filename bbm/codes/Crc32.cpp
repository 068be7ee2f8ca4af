/*
 * Computes CRC-32 values in three forms: two routines step through the shared table, and the
 * reflected one goes through a constant engine object.
 */
#include "bbm/codes/Crc32.h"

#include "bbm/codes/ReflectedCrc.h"

namespace {

using codes::kCrc32Table;

u32 LittleEndian32(const u8* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<u32>(p[3]) << 24; }

}  // namespace

u32 calc_crc(const u8* data, int len) {
    const u32 n = len > 0 ? static_cast<u32>(len) : 0;
    u32 r = 0;
    // Missing bytes enter as zeros, so the single byte 12h gives 12000000h; a zero or negative len
    // returns 0 after the two complements.
    for (u32 i = 0; i < 4; ++i) r = r << 8 | (i < n ? data[i] : 0);
    r = ~r;
    for (u32 i = 4; i < n; ++i) r = ((r << 8) | data[i]) ^ kCrc32Table[r >> 24];
    return ~r;
}

u32 BlockHeadCrc(const u8* head, u32 count) {
    if (count == 0) return 0;
    u32 c = ~LittleEndian32(head);
    for (u32 k = 1; k < count; ++k) {
        // Four rounds move all four bytes of the previous value through the table before the next
        // word is XORed in.
        for (int s = 0; s < 4; ++s) c = kCrc32Table[c & 0xFF] ^ (c >> 8);
        c ^= LittleEndian32(head + 4 * k);
    }
    return ~c;
}

namespace {

constinit const codes::ReflectedCrc32 kReflectedCrc32("104C11DB7", 0xFFFFFFFFu, false);

}  // namespace

u32 Crc32Reflected(const u8* data, u32 length, u32 initial, bool complement) {
    return kReflectedCrc32.Compute(data, length, initial, complement);
}
