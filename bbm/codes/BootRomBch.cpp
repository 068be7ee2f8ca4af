/*
 * Encodes with the t = 16 boot-ROM code and the t = 12 code, each in a byte-wide form and in a
 * slow form that works coefficient by coefficient. The BCH object builds its inverse table,
 * multiplies the generator out of the root factors with polyMult, add and multiply, and from then
 * on encode only divides by it. The bit-serial BCH12 path carries its remainder from call to call
 * in the static synd, so bytes must go in message order and its users share one state; the Encode
 * overloads do not touch it.
 */
#include "bbm/codes/BootRomBch.h"

#include "bbm/codes/Bch.h"
#include "bbm/codes/SystematicEncoder.h"
#include "os.h"

namespace {

constexpr int kFieldBits = 15;
constexpr int kT = 16;
constexpr u32 kBlockBytes = 2080;

constexpr std::array<int, 16> kPp = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1};

// The first entry ends up as the top bit, so kPp gives 8003h.
constexpr u32 FieldPoly(const std::array<int, 16>& p) {
    u32 v = 0;
    for (int c : p) v = (v << 1) | static_cast<u32>(c);
    return v;
}
constexpr u32 kFieldPoly = FieldPoly(kPp);

// One entry more than the 32767 nonzero field elements, so the last entry is 1 again.
constexpr std::array<int, 32768> MakeExpTable() {
    std::array<int, 32768> t{};
    u32 a = 1;
    for (int& e : t) {
        e = static_cast<int>(a);
        a = codes::GfTimesAlpha(a, kFieldPoly);
    }
    return t;
}

constexpr std::array<int, BCH::kParityBits> MakeRoots() {
    std::array<int, BCH::kParityBits> r{};
    std::size_t n = 0;
    for (u32 e = 1; e < codes::FieldOrder(kFieldBits); ++e)
        if (codes::IsBchRoot(e, kFieldBits, kT)) r.at(n++) = static_cast<int>(e);  // at() past the end stops the build
    return r;
}

constexpr codes::BchSpec kBootRomSpec{kFieldPoly, kT};
static_assert(kBootRomSpec.Valid() && kBootRomSpec.MaxParityBits() == BCH::kParityBits);

constinit const codes::SystematicEncoder kBootRomEncoder(
    codes::BchGenerator(kBootRomSpec),
    {codes::BitOrder::LsbFirst, codes::CoefficientOrder::LowestFirst, codes::BitOrder::MsbFirst});

constexpr codes::BchSpec kBch12Spec{0x201B, 12};

constexpr std::array<u8, BCH12::kParityBits + 1> MakeGen12() {
    const codes::BinaryPoly g = codes::BchGenerator(kBch12Spec);
    std::array<u8, BCH12::kParityBits + 1> t{};
    for (u32 i = 0; i < t.size(); ++i) t[i] = g.Coefficient(i) ? 1 : 0;
    return t;
}

}  // namespace

void CalBootRomEcc(const u8* data, u8* parity) { kBootRomEncoder.Encode(data, kBlockBytes, parity); }

constinit const std::array<int, 32768> BCH::exp2IntConversionTable = MakeExpTable();
constinit const std::array<int, BCH::kParityBits> BCH::root = MakeRoots();
constinit const std::array<int, 16> BCH::pp = kPp;

BCH::BCH() {
    // Stops before entry 32767, whose value 1 would overwrite m_inverse[1] = 0. The table must be
    // complete before polyMult runs, because add looks sums up in it.
    for (int i = 0; i < kOrder; ++i) m_inverse[exp2IntConversionTable[i]] = i;
    m_inverse[0] = kZero;

    // g = product of (x + alpha^r) over the roots, in exponent form.
    int g[kParityBits + 1] = {0};
    // A separate array, since polyMult clears its product before it reads the factors.
    int next[kParityBits + 1];
    for (int d = 0; d < kParityBits; ++d) {
        // In exponent form 0 stands for the element 1, so this is alpha^root[d] + x, and g starts
        // as the constant polynomial 1.
        const int factor[2] = {root[d], 0};
        polyMult(g, d, factor, 1, next);
        for (int i = 0; i <= d + 1; ++i) g[i] = next[i];
    }
    for (int i = 0; i <= kParityBits; ++i) {
        // A generator over GF(2) has only the coefficients 1 (exponent 0) and 0 (kZero). Another
        // value means the roots are not closed under squaring; it is reported and stored as 0.
        if (g[i] != 0 && g[i] != kZero) OsDebugPuts("BCH constructor error!\n");
        m_generator[i] = g[i] == 0 ? 1 : 0;
    }
}

BCH& BCH::Instance() {
    static BCH bch;
    return bch;
}

// With its low 240 coefficients zero the array is x^240 times the data polynomial, whose remainder
// is the parity. The caller's array is changed by this.
void BCH::encode(int* message, int* remainder) const {
    for (int i = 0; i < kParityBits; ++i) message[i] = 0;
    findRemainderGF2(message, kMessageBits - 1, m_generator, kParityBits, remainder);
}

// Being monic, the divisor needs no read of its top coefficient. Example: x^3 by x^2 + x + 1 takes
// remainder through 1, x, x + 1 and ends at 1.
void BCH::findRemainderGF2(const int* dividend, int dividendDegree, const int* divisor, int divisorDegree,
                           int* remainder) const {
    for (int j = 0; j < divisorDegree; ++j) remainder[j] = 0;
    // r = r * x + next coefficient, reduced whenever x^divisorDegree appears.
    for (int i = dividendDegree; i >= 0; --i) {
        // Saved first, because the shift overwrites this cell.
        const int top = remainder[divisorDegree - 1];
        for (int j = divisorDegree - 1; j > 0; --j) remainder[j] = remainder[j - 1];
        remainder[0] = dividend[i];
        if (top)
            for (int j = 0; j < divisorDegree; ++j) remainder[j] ^= divisor[j];
    }
}

void BCH::polyMult(const int* a, int degA, const int* b, int degB, int* product) const {
    for (int k = 0; k <= degA + degB; ++k) product[k] = kZero;
    for (int i = 0; i <= degA; ++i)
        for (int j = 0; j <= degB; ++j) product[i + j] = add(product[i + j], multiply(a[i], b[j]));
}

int BCH::add(int a, int b) const {
    if (a == kZero) return b;
    if (b == kZero) return a;
    // Equal elements XOR to 0, and m_inverse[0] turns that into kZero.
    return m_inverse[exp2IntConversionTable[a] ^ exp2IntConversionTable[b]];
}

// Exponents add modulo 32767, as alpha^32767 = 1: 32766 and 2 give 1. kZero is no real exponent
// and must be caught before the sum.
int BCH::multiply(int a, int b) const {
    if (a == kZero || b == kZero) return kZero;
    return (a + b) % kOrder;
}

constinit const std::array<u8, BCH12::kParityBits + 1> BCH12::gen_poly_12b = MakeGen12();
u8 BCH12::R_12b[kParityBits];
u8 BCH12::R0_12b[kParityBits];
u8 BCH12::R1_12b[kParityBits];
u8 BCH12::R2_12b[kParityBits];
u8 BCH12::R3_12b[kParityBits];
u8 BCH12::R4_12b[kParityBits];
u8 BCH12::R5_12b[kParityBits];
u8 BCH12::R6_12b[kParityBits];
u8 BCH12::R7_12b[kParityBits];
u8 BCH12::synd[24];

namespace {
constinit const codes::SystematicEncoder kBch12Encoder(codes::BchGenerator(kBch12Spec),
                                                      {codes::BitOrder::MsbFirst, codes::CoefficientOrder::HighestFirst,
                                                       codes::BitOrder::MsbFirst});
}

void BCH12::Encode(const u8* message, u8* parity) { kBch12Encoder.Encode(message, kMessageBytes, parity); }

void BCH12::Encode(const u8* message, u32 length, u8* parity) { kBch12Encoder.Encode(message, length, parity); }

int BCH12::ToBit(u16 value, int k) { return (value >> k) & 1; }

// R_12b is reloaded from synd on each call, so only synd links one byte to the next. Nothing here
// clears it; a new message has to start with synd all zero.
void BCH12::encode_ecc_byte(u8 byte) {
    for (int c = 0; c < 12; ++c) {
        const u16 word = static_cast<u16>(synd[2 * c] | (synd[2 * c + 1] << 8));
        for (int e = 0; e < 13; ++e) R_12b[13 * c + e] = static_cast<u8>(ToBit(word, e));
    }
    // Keeps the register after each bit: bit 7 goes first and fills R7_12b, and R0_12b ends up as
    // the final state.
    u8* const after[8] = {R0_12b, R1_12b, R2_12b, R3_12b, R4_12b, R5_12b, R6_12b, R7_12b};
    for (int b = 7; b >= 0; --b) {
        // Adding the message bit at the top end multiplies by x^156 on the way, so no zero bits
        // need to follow the message, unlike in findRemainderGF2.
        const u8 feedback = static_cast<u8>(((byte >> b) & 1) ^ R_12b[kParityBits - 1]);
        // Runs downward so that R_12b[j - 1] still holds its value from before the shift.
        for (int j = kParityBits - 1; j >= 1; --j) R_12b[j] = R_12b[j - 1] ^ (feedback & gen_poly_12b[j]);
        R_12b[0] = feedback & gen_poly_12b[0];
        for (int j = 0; j < kParityBits; ++j) after[b][j] = R_12b[j];
    }
    for (int c = 0; c < 12; ++c) {
        u16 word = 0;
        // Cell 155 = 13 x 11 + 12 goes to bit 12 of word 11, which is bit 4 of synd[23].
        for (int e = 0; e < 13; ++e) word = static_cast<u16>(word | (R_12b[13 * c + e] << e));
        synd[2 * c] = static_cast<u8>(word);
        synd[2 * c + 1] = static_cast<u8>(word >> 8);
    }
}
