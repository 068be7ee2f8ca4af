// Systematic encoder of Reed-Solomon codes over GF(2^m): parity = m(x) x^2t mod g(x) with
// g(x) = (x + alpha^f)(x + alpha^(f+1)) .. (x + alpha^(f+2t-1)), first root f = 1 unless the
// code says otherwise. How message bytes become symbols and how
// the parity symbols are stored is part of the code, so one engine serves every layout.
#pragma once
#include <vector>

#include "bbm/codes/Galois.h"
#include "bbm/codes/SystematicEncoder.h"

namespace codes {

// How the message bytes become symbols; the first symbol is the highest power of m(x).
enum class SymbolCut : u8 {
    Bytes,             // symbol i = byte i
    SwappedBytePairs,  // symbols 2i, 2i + 1 = bytes 2i + 1, 2i (little-endian words, high byte first)
    LsbFirstStream,    // the bytes as one stream, bit 0 of byte 0 first, cut into m-bit symbols, each
                       // taking its bits lowest first; the last symbol's missing high bits are 0
    ReversedBytesHigh, // symbol i = byte i with its bits reversed, in the symbol's top 8 bits
};

// How the parity stream is cut into the stored bytes.
enum class ParityUnit : u8 {
    LsbFirstBytes,    // stream bit s = bit s % 8 of byte s / 8
    MsbFirstLeWords,  // stream bit s = bit 15 - s % 16 of word s / 16; words stored low byte first
    MsbFirstBytesRightAligned,  // zero bits first up to whole bytes, then the stream, each byte
                                // filled from bit 7 down
};

struct SymbolMapping {
    SymbolCut data;
    CoefficientOrder parity;  // which parity coefficient comes first in the parity stream
    BitOrder parity_bits;     // LsbFirst: each coefficient enters the stream bit 0 first
    ParityUnit units;
    bool complement;          // message bytes complemented before the cut, parity bytes after packing
};

struct RsSpec {
    static constexpr u32 kMaxParitySymbols = 32;

    u32 field_poly;      // primitive, with its x^m term
    u32 parity_symbols;  // 2t
    u32 message_bytes;
    SymbolMapping map;
    u32 first_root = 1;  // g(x)'s roots start at alpha^first_root

    constexpr int M() const { return FieldDegree(field_poly); }
    constexpr u32 MessageSymbols() const {
        return map.data == SymbolCut::LsbFirstStream ? (8 * message_bytes + static_cast<u32>(M()) - 1) / static_cast<u32>(M())
                                                     : message_bytes;
    }
    constexpr u32 ParityBits() const { return parity_symbols * static_cast<u32>(M()); }
    constexpr u32 ParityBytes() const {
        return map.units == ParityUnit::MsbFirstLeWords ? (ParityBits() + 15) / 16 * 2 : (ParityBits() + 7) / 8;
    }
    constexpr bool Valid() const {
        return M() >= 2 && M() <= 16 && IsPrimitive(field_poly) && parity_symbols >= 1 &&
               parity_symbols <= kMaxParitySymbols && message_bytes >= 1 &&
               MessageSymbols() + parity_symbols <= FieldOrder(M()) && (map.data == SymbolCut::LsbFirstStream || M() >= 8) &&
               (map.data != SymbolCut::SwappedBytePairs || message_bytes % 2 == 0);
    }
};

class ReedSolomonEncoder {
public:
    // For a Valid() RsSpec.
    explicit ReedSolomonEncoder(const RsSpec& rs);

    const RsSpec& Spec() const { return m_spec; }
    // Coefficient of x^i of g(x), i = 0 .. parity_symbols (the last is 1).
    u32 Generator(u32 i) const { return m_generator[i]; }

    // The code's message_bytes in, its ParityBytes() out.
    void Encode(const u8* message, u8* parity) const;

private:
    RsSpec m_spec;
    u32 m_order;
    std::vector<u16> m_pow;  // alpha^i, i = 0 .. 2 x order: the sum of two logarithms needs no reduction
    std::vector<u16> m_log;  // logarithms 1 .. order, 0 for the zero element (GfLogTable)
    std::vector<u32> m_generator;
    std::vector<u16> m_generator_log;

    void Feed(u16* r, u32 symbol) const;
};

}  // namespace codes
