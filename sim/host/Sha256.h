// SHA-256 (FIPS 180-4), for the module file's digest.
#pragma once
#include <array>
#include <cstddef>

#include "types.h"

namespace sim {

class Sha256 {
public:
    Sha256();
    void Update(const u8* data, std::size_t len);
    std::array<u8, 32> Final();

private:
    void Block(const u8* p);
    u32 m_h[8];
    u8 m_buf[64];
    std::size_t m_fill = 0;
    u64 m_bytes = 0;
};

}  // namespace sim
