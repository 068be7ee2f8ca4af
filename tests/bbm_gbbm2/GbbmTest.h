// Pieces of the GBBM scheme tests: geometries of few blocks, pages of FFh with bytes set,
// and the range refusals.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/SimEnv.h"
#include "support/bbm/SchemeJob.h"
#include "tests/bbm_codes/CodeTestUtil.h"

namespace gbbmtest {

// dev blocks of `pages` pages; the image covers the device.
inline bbmtest::SchemeGeometry Part(u32 mainWords, u32 spareWords, u8 busBits, u32 dev = 256, u32 pages = 8) {
    bbmtest::SchemeGeometry g;
    g.dev_blocks = dev;
    g.img_blocks = dev;
    g.pages_per_blk = pages;
    g.main_words = mainWords;
    g.spare_words = spareWords;
    g.bus_bits = busBits;
    return g;
}

// `bytes` of FFh with the hex bytes given at their offsets.
inline std::vector<u8> Filled(u32 bytes, const std::vector<std::pair<u32, std::string>>& at) {
    std::vector<u8> p(bytes, 0xFF);
    for (const auto& [off, hex] : at) {
        const std::vector<u8> v = codetest::Bytes(hex);
        std::copy(v.begin(), v.end(), p.begin() + off);
    }
    return p;
}

inline std::vector<u8> Slice(const std::vector<u8>& v, u32 from, u32 n) { return {v.begin() + from, v.begin() + from + n}; }

// Each call raises 40.
inline void ExpectRaise40(const std::vector<std::pair<const char*, std::function<void()>>>& cases) {
    for (const auto& [what, call] : cases) {
        SCOPED_TRACE(what);
        const sim::HostError e = testsupport::ExpectHostError(call);
        EXPECT_EQ(e.code, 40u);
    }
}

}  // namespace gbbmtest
