#include "bbm/codes/Crc32.h"

#include "bbm/codes/SystematicEncoder.h"

namespace {

using codes::kCrc32Table;

u32 LittleEndian32(const u8* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<u32>(p[3]) << 24; }

}  // namespace

u32 calc_crc(const u8* data, int len) {
    const u32 n = len > 0 ? static_cast<u32>(len) : 0;
    u32 r = 0;
    for (u32 i = 0; i < 4; ++i) r = r << 8 | (i < n ? data[i] : 0);
    r = ~r;
    for (u32 i = 4; i < n; ++i) r = ((r << 8) | data[i]) ^ kCrc32Table[r >> 24];
    return ~r;
}

u32 BlockHeadCrc(const u8* head, u32 count) {
    if (count == 0) return 0;
    u32 c = ~LittleEndian32(head);
    for (u32 k = 1; k < count; ++k) {
        for (int s = 0; s < 4; ++s) c = kCrc32Table[c & 0xFF] ^ (c >> 8);
        c ^= LittleEndian32(head + 4 * k);
    }
    return ~c;
}

namespace {

constinit const codes::SystematicEncoder kReflectedCrc32(
    codes::BinaryPoly::FromHex("104C11DB7"),
    {codes::BitOrder::LsbFirst, codes::CoefficientOrder::HighestFirst, codes::BitOrder::LsbFirst});

// The reflected register's bit j holds the coefficient of x^(31 - j).
constexpr u32 BitReversed(u32 v) {
    u32 r = 0;
    for (int i = 0; i < 32; ++i) r |= ((v >> i) & 1u) << (31 - i);
    return r;
}

}  // namespace

u32 Crc32Reflected(const u8* data, u32 length, u32 initial, bool complement) {
    codes::SystematicEncoder::Register r = kReflectedCrc32.Preset(BitReversed(initial));
    kReflectedCrc32.Feed(r, data, length);
    u8 v[4];
    kReflectedCrc32.Finish(r, v);
    const u32 crc = LittleEndian32(v);
    return complement ? ~crc : crc;
}
