/*
 * Runs the CRC through a constant reflected engine and builds the spare code from the positions of
 * the set bits.
 */
#include "bbm/codes/EffsCodes.h"

#include "bbm/codes/ReflectedCrc.h"

namespace {

constinit const codes::ReflectedCrc32 kEffsCrc("100011021", 1, false);

}  // namespace

u32 EffsCrc(const u8* data, u32 length) { return kEffsCrc(data, length); }

u32 EffsSpareCode(const u8* data, u32 length) {
    u32 code = 0;
    for (u32 i = 0; i < length; ++i)
        for (u32 b = 0; b < 8; ++b) {
            if (!((data[i] >> b) & 1)) continue;
            const u32 n = 8 * i + b;
            // Bit 1 of byte 1 has n = 9 and contributes 0009FFF6h.
            code ^= (n << 16) | (n ^ 0xFFFF);
        }
    return code;
}
