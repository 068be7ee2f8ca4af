// Helpers shared by the fixed-layout partition scheme tests.
#pragma once
#include <string>
#include <vector>

#include "tests/bbm_skip/SkipTestUtil.h"

namespace fixedtest {

using namespace skiptest;

constexpr u32 kNotMapped = 0xFFFFFFFFu;

// A logical block's device blocks: the same on every DUT, or one DUT apart.
inline std::vector<u32> All(u32 blk) { return {blk, blk, blk, blk}; }
inline std::vector<u32> On(u32 dut, u32 blk, u32 others) {
    std::vector<u32> v = All(others);
    v[dut] = blk;
    return v;
}

// The MisCompare masks of the scheme's socket failures, in order.
inline std::vector<u32> FailedMasks(const SchemeJob& job) {
    std::vector<u32> out;
    for (const Failure& f : Failures(job)) out.push_back(f.mask);
    return out;
}

// Sector-selection calls of one kind the scheme made: (sector, on) pairs.
inline std::vector<std::pair<u32, u32>> SelectCalls(const SchemeJob& job, u32 kind) {
    std::vector<std::pair<u32, u32>> out;
    for (const auto& c : job.host.CallsOf("SectorSelectSet"))
        if (c.a == kind) out.emplace_back(c.b, c.c);
    return out;
}

}  // namespace fixedtest
