#include "bbm/codes/SmartMediaEcc.h"

#include "bbm/codes/Hamming.h"

namespace {

constexpr u32 kChunkBytes = 256;
constexpr u32 kChunkIndexBits = 8;

}  // namespace

void SmartMediaEcc21(const u8* data, u8* ecc1, u8* ecc2, u8* ecc3) {
    u8 code[3];
    codes::PackSmartMedia(codes::ComputeLineColumnParity(data, kChunkBytes, kChunkIndexBits), code, true);
    *ecc1 = code[1];
    *ecc2 = code[0];
    *ecc3 = code[2];
}
