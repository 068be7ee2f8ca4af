/*
 * Writes partition tables into a RecordingHost as settings and turns the host's recorded calls
 * into short strings and lists that a test can compare whole. The readers filter the log without
 * clearing it, so they cover what was recorded since the last ClearCalls. The other helpers build
 * or condense block lists, bad-block arrays and mark arrays.
 */
#include "support/bbm/PartitionTest.h"

#include <cstdio>

namespace parttest {

void SetPartitions(bbmtest::RecordingHost& host, const std::vector<Part>& parts, u32 count, u32 first,
                   const std::string& prefix) {
    for (u32 i = 0; i < count; ++i) {
        // With two parts and a count of 4, the third and fourth partitions are written as unused;
        // parts beyond count are ignored.
        const Part p = i < parts.size() ? parts[i] : Part{kUnused, kUnused, kUnused};
        const std::string n = prefix + " " + std::to_string(first + i);
        host.SetValue(n + " Start", p.start);
        host.SetValue(n + " End", p.end);
        host.SetValue(n + " Length", p.length);
    }
}

std::vector<u32> Deselected(const bbmtest::RecordingHost& host, u32 blocks) {
    std::vector<u32> out;
    for (u32 b = 0; b < blocks; ++b)
        if (!host.Selected(1, b)) out.push_back(b);
    return out;
}

std::vector<u32> Range(u32 first, u32 last) {
    std::vector<u32> out;
    for (u32 b = first; b <= last; ++b) out.push_back(b);
    return out;
}

std::vector<u32> Join(std::vector<u32> a, const std::vector<u32>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<std::string> SelectionCalls(const bbmtest::RecordingHost& host) {
    std::vector<std::string> out;
    for (const auto& c : host.Calls()) {
        if (c.op == "SectorSelectSet") out.push_back((c.c ? "+" : "-") + std::to_string(c.b));
        if (c.op == "SectorSelectApply") out.push_back("A");
    }
    return out;
}

std::vector<std::string> SettingReads(const bbmtest::RecordingHost& host) {
    std::vector<std::string> out;
    bool scheme = false;
    for (const auto& c : host.CallsOf("SFValueGet")) {
        // Once the start block setting has been read the flag stays set, so that name and the
        // later ones are kept.
        scheme = scheme || c.text == "Required good block area: Start block";
        if (scheme) out.push_back(c.text);
    }
    return out;
}

std::vector<std::string> SchemeLogLines(const bbmtest::RecordingHost& host) {
    std::vector<std::string> out;
    for (const auto& c : host.CallsOf("EvtLogPost"))
        if (c.text.rfind("Skt", 0) != 0 && c.text.rfind("Bad blocking scheme = ", 0) != 0) out.push_back(c.text);
    return out;
}

std::vector<u8> BadArray(u32 blocks, const std::vector<std::vector<u32>>& perDut) {
    std::vector<u8> bad(blocks, 0);
    // A block listed for DUTs 0 and 2 gets 1 | 4 = 5. The index is unchecked, so listed blocks
    // must be below blocks.
    for (size_t k = 0; k < perDut.size(); ++k)
        for (u32 b : perDut[k]) bad[b] = static_cast<u8>(bad[b] | (1u << k));
    return bad;
}

std::vector<std::pair<u32, u16>> MarkEntries(const u16* marks, u32 n) {
    std::vector<std::pair<u32, u16>> out;
    for (u32 i = 0; i < n; ++i)
        if (marks[i] != 0) out.emplace_back(i, marks[i]);
    return out;
}

}  // namespace parttest
