// Shared pieces of the 0x9c and 0xf9 tests: the 2048 + 64 page geometry with short blocks,
// partition settings, a second job on the first job's devices, and byte helpers.
#pragma once
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "support/SimEnv.h"
#include "tests/bbm_skip/SkipTestUtil.h"
#include "tests/bbm_table/TableTest.h"

namespace mixtest {

using namespace tbt;
using parttest::BadArray;
using skiptest::Console;
using skiptest::Listed;
using testsupport::ExpectHostError;

const u32 kMixed = 0x9c, kBch4 = 0xf9;
const u32 kAll = 0xFFFFFFFFu;

// 2048 + 64 byte pages, one page per block unless given: a whole image stays a few MB.
inline SchemeGeometry LargePage(u32 blocks = 2048, u32 pages = 1) {
    SchemeGeometry g;
    g.dev_blocks = g.img_blocks = blocks;
    g.pages_per_blk = pages;
    g.main_words = 2048;
    g.spare_words = 64;
    return g;
}

// The same page on a 16-bit bus.
inline SchemeGeometry LargePage16() {
    SchemeGeometry g = LargePage();
    g.main_words = 1024;
    g.spare_words = 32;
    g.bus_bits = 16;
    return g;
}

inline std::vector<u32> Four(u32 a, u32 b, u32 c, u32 d) { return {a, b, c, d}; }
inline std::vector<u32> All(u32 b) { return {b, b, b, b}; }

// The four device images of a job, for a second job on the same devices.
inline std::array<bbmtest::DeviceImage, 4> Devices(SchemeJob& job) {
    return {job.Device(0), job.Device(1), job.Device(2), job.Device(3)};
}
inline void PutDevices(SchemeJob& job, const std::array<bbmtest::DeviceImage, 4>& d) {
    for (int k = 0; k < 4; ++k) job.Device(k) = d[static_cast<size_t>(k)];
}

// A first job (settings, power-up with the marks bad, program, then check) and its devices.
inline std::array<bbmtest::DeviceImage, 4> FirstJob(const SchemeGeometry& g, u32 id,
                                                    const std::function<void(SchemeJob&)>& configure,
                                                    const std::vector<u8>& bad,
                                                    const std::function<void(SchemeJob&)>& check = {}) {
    SchemeJob job(g);
    configure(job);
    job.Build(id);
    job.PowerUp(bad);
    EXPECT_EQ(job.Program(), 0);
    if (check) check(job);
    return Devices(job);
}

inline std::vector<u8> Slice(const std::vector<u8>& page, u32 off, u32 n) { return Bytes(page, off, n); }

// The MisCompare records as "op mask address value".
inline std::vector<std::string> MisCompares(const SchemeJob& job) {
    std::vector<std::string> out;
    for (const auto& m : job.host.MisCompares())
        out.push_back(std::to_string(m.op) + " " + std::to_string(m.dut_mask) + " " + std::to_string(m.address) + " " +
                      std::to_string(m.value));
    return out;
}

inline const std::vector<u8> kBbt0 = {0x42, 0x62, 0x74, 0x30};
inline const std::vector<u8> k1tbB = {0x31, 0x74, 0x62, 0x42};

}  // namespace mixtest
