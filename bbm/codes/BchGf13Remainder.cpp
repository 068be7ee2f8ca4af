/*
 * Gets the right-aligned parity in three steps: a byte-wide encoder chosen by t divides the data,
 * the remainder is multiplied by x for each zero bit that fills the message up to k bits, and the
 * result is written from the last byte backwards. The middle step holds because x^z times a
 * remainder, reduced again, is the remainder of the longer message.
 */
#include "bbm/codes/BchGf13Remainder.h"

#include "LM_Phapi.h"
#include "bbm/codes/Bch.h"
#include "bbm/codes/Bch4Gf13.h"
#include "bbm/codes/Bch8Gf13.h"
#include "bbm/codes/BootRomBch.h"

namespace {

const char* const kFile = "BchGf13Remainder";
const char* const kErrCode = "assert failed: BCH over GF(2^13) with t 4, 8 or 12 and the message within k bits";

constexpr u32 kField = 0x201B;
constexpr int kMaxCodeBits = 8191;  // 2^13 - 1
constexpr u32 kMaxParityBytes = 20;

// The field's three encoders: the remainder x^deg m(x) mod g(x) of whole bytes, left-aligned
// (x^(deg-1) in bit 7 of byte 0).
void Encode4(const u8* data, u32 length, u8* parity) { Bch4Gf13Ecc(parity, data, static_cast<int>(length)); }
void Encode12(const u8* data, u32 length, u8* parity) { BCH12::Encode(data, length, parity); }

struct Code {
    int t;
    codes::BinaryPoly generator;
    void (*encode)(const u8* data, u32 length, u8* parity);
};

constexpr Code kCodes[] = {
    {4, codes::BchGenerator({kField, 4}), Encode4},
    {8, codes::BchGenerator({kField, 8}), Bch8Gf13Parity},
    {12, codes::BchGenerator({kField, 12}), Encode12},
};
static_assert(kCodes[0].generator.Degree() == 52 && kCodes[1].generator.Degree() == 104 &&
              kCodes[2].generator.Degree() == 156 && (156 + 7) / 8 <= kMaxParityBytes);

// Goes from the top word down, so each word takes bit 63 of its lower neighbour before that one is
// shifted.
void TimesX(codes::BinaryPoly& p) {
    for (u32 w = codes::BinaryPoly::kWords; w-- > 1;) p.bits[w] = (p.bits[w] << 1) | (p.bits[w - 1] >> 63);
    p.bits[0] <<= 1;
}

}  // namespace

void BchGf13Remainder(const u8* data, u8* parity, int n, int k, int t, int dataLen, int parityLen) {
    const Code* code = nullptr;
    for (const Code& c : kCodes)
        if (c.t == t) code = &c;
    const int degree = code != nullptr ? static_cast<int>(code->generator.Degree()) : 0;
    if (code == nullptr || k < 0 || n > kMaxCodeBits || n - k != degree || dataLen < 0 || dataLen > k / 8 ||
        parityLen < 0 || parityLen < (degree + 7) / 8) {
        ExcErrorMsg(32, __LINE__, kFile, kErrCode);
        return;
    }
    const u32 deg = static_cast<u32>(degree);
    u8 left[kMaxParityBytes];
    code->encode(data, static_cast<u32>(dataLen), left);
    codes::BinaryPoly r;
    // Bit 7 of left[0] becomes x^(deg - 1), which is x^51 for t = 4.
    for (u32 i = 0; i < deg; ++i)
        if ((left[i / 8] >> (7 - i % 8)) & 1) r.Flip(deg - 1 - i);
    // Each zero bit after the data multiplies the remainder by x.
    for (int z = k - 8 * dataLen; z > 0; --z) {
        TimesX(r);
        // The degree was below deg before the shift, so one XOR with the generator is enough. With
        // k = 4172 and 521 data bytes the loop runs 4 times.
        if (r.Coefficient(deg))
            for (u32 w = 0; w < codes::BinaryPoly::kWords; ++w) r.bits[w] ^= code->generator.bits[w];
    }
    for (int i = 0; i < parityLen; ++i) parity[i] = 0;
    // x^0 lands in bit 0 of the last byte; with 7 parity bytes x^51 lands in bit 3 of parity[0].
    for (u32 i = 0; i < deg; ++i)
        if (r.Coefficient(i)) parity[static_cast<u32>(parityLen) - 1 - i / 8] |= static_cast<u8>(1u << (i % 8));
}
