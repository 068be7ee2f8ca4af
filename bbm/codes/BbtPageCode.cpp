/*
 * Packs each 256-byte piece's parities into one word; a shorter tail gets no value.
 */
#include "bbm/codes/BbtPageCode.h"

#include <bit>

#include "bbm/codes/Hamming.h"

void NAND_m_Ecc1Calculate(const u8* data, u16* out, u32 length) {
    for (u32 piece = 0; piece < length / 256; ++piece) {
        const codes::LineColumnParity p = codes::ComputeLineColumnParity(data + 256 * piece, 256, 8);
        // Column parity bits 2..7: bits 0,2,4,6 / 1,3,5,7 / 0,1,4,5 / 2,3,6,7 / 0-3 / 4-7.
        const u32 col = p.col;
        u32 v = ((col >> 3) & 1) | ((col >> 5) & 1) << 1 | ((col >> 7) & 1) << 2 | (p.lp & 0xFF) << 3 |
                ((col >> 2) & 1) << 12 | ((col >> 4) & 1) << 13;
        // A lone 01h in byte 0 sets bits 12 and 13; the mask takes only 13, so bit 15 is set:
        // B000h.
        v |= static_cast<u32>(std::popcount(v & 0x27FE) & 1) << 15;
        out[piece] = static_cast<u16>(v);
    }
}
