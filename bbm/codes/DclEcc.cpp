/*
 * Packs inverted line parity pairs above the six inverted column parities.
 */
#include "bbm/codes/DclEcc.h"

#include "bbm/codes/Hamming.h"

u32 DclEccGenerate(const u8* data, u32 count) {
    const codes::LineColumnParity p = codes::ComputeLineColumnParity(data, count, 16);
    u32 lines = 0;
    for (u32 j = 0; j < 16; ++j) lines |= ((~p.lpp >> j) & 1u) << (2 * j) | ((~p.lp >> j) & 1u) << (2 * j + 1);
    // The shift by 6 pushes the pairs of index bits 13 to 15 out of the word.
    return lines << 6 | (~p.col >> 2 & 0x3Fu);
}
