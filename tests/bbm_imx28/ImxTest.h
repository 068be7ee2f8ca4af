// Helpers of the i.MX28 and small table-page scheme tests: pages as hex, erased pages with
// given leading bytes, and the plain skip placement counted independently of the schemes.
#pragma once
#include <string>
#include <vector>

#include "bbm_codes/CodeTestUtil.h"
#include "support/SimEnv.h"
#include "support/bbm/PartitionTest.h"
#include "support/bbm/SchemeJob.h"

namespace imxtest {

using codetest::Bytes;
using codetest::Hex;

inline std::string HexAt(const std::vector<u8>& page, u32 from, u32 n) { return Hex(page.data() + from, n); }

// bytes FFh with hex written over them from offset at on.
inline std::vector<u8> Erased(u32 bytes, const std::string& hex = "", u32 at = 0) {
    std::vector<u8> page(bytes, 0xFF);
    const std::vector<u8> head = Bytes(hex);
    for (size_t i = 0; i < head.size() && at + i < bytes; ++i) page[at + i] = head[i];
    return page;
}

inline void Put(std::vector<u8>& page, u32 at, const std::string& hex) {
    const std::vector<u8> b = Bytes(hex);
    for (size_t i = 0; i < b.size(); ++i) page[at + i] = b[i];
}

// The device block of position p when the given blocks are stepped over, from block 0.
inline u32 SkipTo(const std::vector<u32>& bad, u32 p) {
    u32 phys = 0;
    for (u32 good = 0;; ++phys) {
        bool is_bad = false;
        for (u32 x : bad) is_bad = is_bad || x == phys;
        if (!is_bad && good++ == p) return phys;
    }
}

// "" when a and b are equal, else the first differing byte and a few bytes around it.
inline std::string Mismatch(const std::vector<u8>& got, const std::vector<u8>& want) {
    if (got.size() != want.size()) return "size " + std::to_string(got.size()) + " != " + std::to_string(want.size());
    for (u32 i = 0; i < got.size(); ++i)
        if (got[i] != want[i]) {
            const u32 from = i >= 4 ? i - 4 : 0;
            const u32 n = from + 12 <= got.size() ? 12 : static_cast<u32>(got.size()) - from;
            return "byte " + std::to_string(i) + ": got " + HexAt(got, from, n) + ", want " + HexAt(want, from, n) +
                   " (from " + std::to_string(from) + ")";
        }
    return "";
}

// Event-log lines that begin with prefix.
inline std::vector<std::string> LinesStarting(const bbmtest::RecordingHost& host, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& l : host.EventLog())
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

// MisCompare calls as "op mask address value".
inline std::vector<std::string> MisCompares(const bbmtest::RecordingHost& host) {
    std::vector<std::string> out;
    for (const auto& m : host.MisCompares())
        out.push_back(std::to_string(m.op) + " " + std::to_string(m.dut_mask) + " " + std::to_string(m.address) + " " +
                      std::to_string(m.value));
    return out;
}

}  // namespace imxtest
