/*
 * Each call keeps its CRC state in a local register that the shared constant encoder presets,
 * feeds and finishes in that order.
 */
#include "bbm/codes/Crc16.h"

#include "bbm/codes/SystematicEncoder.h"

namespace {

constexpr u64 kInitial = 0x4F4E;

constinit const codes::SystematicEncoder kCrc(
    codes::BinaryPoly::FromHex("18005"),
    {codes::BitOrder::MsbFirst, codes::CoefficientOrder::HighestFirst, codes::BitOrder::MsbFirst});

}  // namespace

u16 Crc16_4F4E(const u8* data, u32 length) {
    codes::SystematicEncoder::Register r = kCrc.Preset(kInitial);
    kCrc.Feed(r, data, length);
    u8 value[2];
    kCrc.Finish(r, value);
    // The encoder writes the high byte first, so value[0] becomes the top half.
    return static_cast<u16>(value[0] << 8 | value[1]);
}
