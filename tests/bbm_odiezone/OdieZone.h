// Shared pieces of the on-die ECC zone, Nexol, Marvell, DaVinci and XOR remapping tests.
#pragma once
#include <string>
#include <vector>

#include "support/bbm/SchemeJob.h"
#include "support/bbm/PartitionTest.h"

namespace odz {

using bbmtest::SchemeGeometry;
using bbmtest::SchemeJob;
using parttest::Part;

const u32 kIecc = 0x101, kMixed = 0x103, kNexol = 0x9a, kMarvell = 0x11b, kDaVinci = 0x11c, kXor = 0x56;
const u32 kNo = 0xFFFFFFFFu;

// Partitions 1 .. 16 for a scheme: the "MMP" names for 0x11b, "QMP" otherwise.
inline void SetParts(SchemeJob& job, u32 id, const std::vector<Part>& parts) {
    parttest::SetPartitions(job.host, parts, 16, 1, id == kMarvell ? "MMP Partition" : "QMP Partition");
}

inline std::vector<u32> All(u32 b) { return {b, b, b, b}; }
inline std::vector<u32> On(int dut, u32 b, u32 others) {
    std::vector<u32> v = All(others);
    v[static_cast<size_t>(dut)] = b;
    return v;
}

// The event log from the first line that starts with prefix on.
inline std::vector<std::string> LogFrom(const SchemeJob& job, const std::string& prefix) {
    const auto& log = job.host.EventLog();
    size_t i = 0;
    while (i < log.size() && log[i].rfind(prefix, 0) != 0) ++i;
    return std::vector<std::string>(log.begin() + static_cast<long>(i), log.end());
}

inline std::vector<std::string> LogWith(const SchemeJob& job, const std::string& needle) {
    std::vector<std::string> out;
    for (const auto& l : job.host.EventLog())
        if (l.find(needle) != std::string::npos) out.push_back(l);
    return out;
}

}  // namespace odz
