#include "bbm/codes/ReflectedCrc.h"

namespace codes {

u32 ReflectedCrc32::Compute(const u8* data, u32 length, u32 initial, bool complement) const {
    u64 preset = 0;  // register bit k is the coefficient of x^(31 - k)
    for (u32 k = 0; k < 32; ++k) preset |= static_cast<u64>((initial >> k) & 1) << (31 - k);
    SystematicEncoder::Register r = m_enc.Preset(preset);
    m_enc.Feed(r, data, length);
    u8 value[4];
    m_enc.Finish(r, value);
    const u32 crc = value[0] | static_cast<u32>(value[1]) << 8 | static_cast<u32>(value[2]) << 16 |
                    static_cast<u32>(value[3]) << 24;
    return complement ? ~crc : crc;
}

}  // namespace codes
