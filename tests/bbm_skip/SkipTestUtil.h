// Small geometries and bad-block arrays for the skip-variant tests.
#pragma once
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "sim/os/DebugConsole.h"
#include "support/SimEnv.h"
#include "support/bbm/SchemeJob.h"

namespace skiptest {

using bbmtest::SchemeGeometry;
using bbmtest::SchemeJob;

// dev blocks of `pages` tiny pages (16+4 bytes): whole images stay small.
inline SchemeGeometry Tiny(u32 dev, u32 img, u32 badMax, u32 pages = 1) {
    SchemeGeometry g;
    g.dev_blocks = dev;
    g.img_blocks = img;
    g.pages_per_blk = pages;
    g.blk_bad_max = badMax;
    g.main_words = 16;
    g.spare_words = 4;
    return g;
}

// The large-page spare area (64 spare words) some variants require, with short pages.
inline SchemeGeometry Spare64(u32 dev, u32 img, u32 badMax, u8 busBits = 8) {
    SchemeGeometry g = Tiny(dev, img, badMax);
    g.main_words = 64;
    g.spare_words = 64;
    g.bus_bits = busBits;
    return g;
}

// One byte per device block; each pair sets the DUT mask of a block.
inline std::vector<u8> Bad(u32 dev, const std::vector<std::pair<u32, u8>>& blocks) {
    std::vector<u8> bad(dev, 0);
    for (auto [b, m] : blocks) bad[b] |= m;
    return bad;
}

// Blocks first .. first + n - 1 bad on the DUTs of mask.
inline void BadRun(std::vector<u8>& bad, u32 first, u32 n, u8 mask) {
    for (u32 b = first; b < first + n; ++b) bad[b] |= mask;
}

inline std::vector<u32> Listed(SchemeJob& job, u32 dut) {
    u32* table = nullptr;
    const u32 n = job.Scheme().GetBadBlockTable(dut, &table);
    return std::vector<u32>(table, table + n);
}

inline int Count(const std::string& text, const std::string& needle) {
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

inline std::string Console() { return sim::DebugConsole::Get().Text(); }

// A test-name form of a scheme id: "x62".
inline std::string IdName(u32 id) {
    char text[16];
    std::snprintf(text, sizeof text, "x%x", static_cast<unsigned>(id));
    return text;
}

// The event-log lines that start with prefix.
inline std::vector<std::string> LogLines(const SchemeJob& job, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& l : job.host.EventLog())
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

// One MisCompare as the scheme made it: DUT mask, address, value and the host's answer.
struct Failure {
    u32 mask, address;
    std::string value;
    bool operator==(const Failure& o) const { return mask == o.mask && address == o.address && value == o.value; }
};

inline std::vector<Failure> Failures(const SchemeJob& job) {
    std::vector<Failure> out;
    for (const auto& c : job.host.CallsOf("MisCompare")) {
        EXPECT_EQ(c.a, static_cast<u32>(AlgorithmTypes::DEV_OP_READ));
        out.push_back(Failure{c.b, c.c, c.text});
    }
    return out;
}

inline std::ostream& operator<<(std::ostream& os, const Failure& f) {
    return os << "{mask " << f.mask << ", address " << f.address << ", " << f.value << "}";
}

}  // namespace skiptest
