#include "bbm/codes/TableChunkCodes.h"

#include "bbm/codes/AddressParity.h"
#include "bbm/codes/SystematicEncoder.h"

namespace {

// Reflected: data bits least significant first, the register's low bit the highest power.
constinit const codes::SystematicEncoder kCrc(
    codes::BinaryPoly::FromHex("11021"),
    {codes::BitOrder::LsbFirst, codes::CoefficientOrder::HighestFirst, codes::BitOrder::LsbFirst});

}  // namespace

u16 Crc16_Mcrf4xx(const u8* data, u32 length) {
    codes::SystematicEncoder::Register r = kCrc.Preset(0xFFFF);
    kCrc.Feed(r, data, length);
    u8 value[2];
    kCrc.Finish(r, value);
    return static_cast<u16>(value[0] | value[1] << 8);
}

void GenerateECCandCRC_512(const u8* data, u32* code, u8* crc) {
    const codes::AddressParities a = codes::AddressParityValues(data, 512, 9);
    *code = (a.one & 0xFFFu) | (a.zero & 0xFFFu) << 16;
    *crc = static_cast<u8>(Crc16_Mcrf4xx(data, 512));
}

void ChunkParity256(const u8* chunk, u16* odd, u16* even) {
    const codes::AddressParities a = codes::AddressParityValues(chunk, 256, 8);
    *odd = static_cast<u16>(a.one & 0x7FFu);
    *even = static_cast<u16>(a.zero & 0x7FFu);
}
