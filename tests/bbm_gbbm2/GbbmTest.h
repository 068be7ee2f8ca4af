// Pieces of the GBBM scheme tests: geometries of few blocks, pages of FFh with bytes set,
// and the range refusals.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bbm/codes/EccGen.h"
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

// 512 words of 8 bits, RBA 208 of 8-page blocks on 256 blocks: the spare of each structure
// type (page numbers of the RBA start, the last block, the RBA start's page 2).
inline std::vector<u8> SmallSpare(const std::vector<u8>& sector, u32 type) {
    EccGen3(sector.data(), false);
    const std::string code = codetest::Hex(ecc_gen, 3);
    const char* address[7] = {"80 06 00 ", nullptr, "F8 07 00 ", "82 06 00 ", "", "", ""};
    if (type == 1) return std::vector<u8>(16, 0xFF);
    return Filled(16, {{0, std::string(address[type]) + "FE FF FF " + code + " 00 00"}});
}

// A 512-word control page of one structure sector: on 8 bits with its small-page spare, on
// 16 bits the sector twice and FE at spare bytes 5 and 21.
inline std::vector<u8> SmallPage(const bbmtest::SchemeGeometry& g, const std::vector<u8>& sector, u32 type) {
    std::vector<u8> p(g.PageBytes(), 0xFF);
    std::copy(sector.begin(), sector.end(), p.begin());
    if (g.bus_bits == 8) {
        const std::vector<u8> spare = SmallSpare(sector, type);
        std::copy(spare.begin(), spare.end(), p.begin() + 512);
    } else {
        std::copy(sector.begin(), sector.end(), p.begin() + 512);
        p[1024 + 5] = 0xFE;
        p[1024 + 21] = 0xFE;
    }
    return p;
}

// Little-endian u16 as hex.
inline std::string Le16(u32 v) { return codetest::Hex(std::vector<u8>{static_cast<u8>(v), static_cast<u8>(v >> 8)}); }

// Four sockets of the three-block layouts on 256 blocks, RBA 208-255, unlocked from 128: 5 and
// 100 go down from below PCB 2, 150 up from above PCB 1. The maps' entries after their headers.
struct ThreePcbSocket {
    int dut;
    std::vector<u32> bad;
    u32 pcb[3];
    const char* unlocked_entries;
    const char* locked_entries;
};
inline const ThreePcbSocket kThreePcbSockets[] = {
    {0, {}, {208, 209, 255}, "", ""},
    {1, {255}, {208, 209, 254}, "", ""},
    {2, {208}, {209, 210, 255}, "", ""},
    {3, {5, 100, 150}, {208, 209, 255}, " 96 00 02 00", " 05 00 2E 00 64 00 2D 00"},
};

// One byte per block, bit k for DUT k's bad blocks.
template <class Sockets>
std::vector<u8> BadOfSockets(const Sockets& sockets, u32 blocks) {
    std::vector<u8> bad(blocks, 0);
    for (const auto& c : sockets)
        for (u32 b : c.bad) bad[b] |= static_cast<u8>(1u << c.dut);
    return bad;
}

// Each call raises 40.
inline void ExpectRaise40(const std::vector<std::pair<const char*, std::function<void()>>>& cases) {
    for (const auto& [what, call] : cases) {
        SCOPED_TRACE(what);
        const sim::HostError e = testsupport::ExpectHostError(call);
        EXPECT_EQ(e.code, 40u);
    }
}

}  // namespace gbbmtest
