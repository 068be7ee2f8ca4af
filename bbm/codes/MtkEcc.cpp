/*
 * Builds three Hamming code layouts from the same line and column parities, over 512, 256 and 8
 * bytes. The 512-byte form stores them as computed, while the two shorter forms invert them and
 * keep their unused bits at 0.
 */
#include "bbm/codes/MtkEcc.h"

namespace {

using codes::LineColumnParity;

// Column parities P1', P1, P2', P2, P4', P4 are bits 2-7 of the column entry.
u32 P1p(const LineColumnParity& p) { return (p.col >> 2) & 1; }
u32 P1(const LineColumnParity& p) { return (p.col >> 3) & 1; }
u32 P2p(const LineColumnParity& p) { return (p.col >> 4) & 1; }
u32 P2(const LineColumnParity& p) { return (p.col >> 5) & 1; }
u32 P4p(const LineColumnParity& p) { return (p.col >> 6) & 1; }
u32 P4(const LineColumnParity& p) { return (p.col >> 7) & 1; }

}  // namespace

void GetECCVal(const u8* sector, u8* ecc) {
    const LineColumnParity p = codes::ComputeLineColumnParity(sector, 512, 9);
    // Three column bits and nine line bits make a 12-bit value, so the top four bits of ecc[1] are
    // 0, as are those of ecc[3].
    const u32 primed = P1p(p) | P2p(p) << 1 | P4p(p) << 2 | p.lpp << 3;
    const u32 plain = P1(p) | P2(p) << 1 | P4(p) << 2 | p.lp << 3;
    ecc[0] = static_cast<u8>(primed);
    ecc[1] = static_cast<u8>(primed >> 8);
    ecc[2] = static_cast<u8>(plain);
    ecc[3] = static_cast<u8>(plain >> 8);
}

void make_ecc_256_ECC2(u8* ecc, const u8* data) {
    const LineColumnParity p = codes::ComputeLineColumnParity(data, 256, 8);
    const u32 b0 = (p.lpp >> 1) & 0x7F;
    const u32 b1 = ((p.lp >> 5) & 0x7) | P1p(p) << 4 | P2p(p) << 5 | P4p(p) << 6 | (p.lpp & 1) << 7;
    const u32 b2 = P1(p) | P2(p) << 1 | P4(p) << 2 | (p.lp & 0x1F) << 3;
    // The masks hold bit 7 of ecc[0] and bit 3 of ecc[1] at 0 after the inversion, so erased data
    // gives 7F F7 FF.
    ecc[0] = static_cast<u8>(~b0 & 0x7F);
    ecc[1] = static_cast<u8>(~b1 & 0xF7);
    ecc[2] = static_cast<u8>(~b2);
}

void make_ecc_8_ECC2(u8* ecc, const u8* data) {
    // With four index bits P64' covers all eight bytes (= T) and P64 none.
    const LineColumnParity p = codes::ComputeLineColumnParity(data, 8, 4);
    const u32 b0 = P1p(p) | P2p(p) << 1 | P4p(p) << 2 | (p.lpp & 0xF) << 3;
    const u32 b1 = P1(p) | P2(p) << 1 | P4(p) << 2 | (p.lp & 0xF) << 3;
    // A 01h in byte 0 followed by seven zero bytes sets all of b0 and none of b1, which gives 00
    // 7F.
    ecc[0] = static_cast<u8>(~b0 & 0x7F);
    ecc[1] = static_cast<u8>(~b1 & 0x7F);
}
