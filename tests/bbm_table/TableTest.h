// Shared pieces of the two-bit table scheme tests: ids, a job with the table partition,
// table pages built by hand and pages as a scheme hands them out.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/bbm/PartitionTest.h"
#include "support/bbm/SchemeJob.h"

namespace tbt {

using bbmtest::SchemeGeometry;
using bbmtest::SchemeJob;
using parttest::Part;

const u32 kImx = 0xdc, kMecc = 0xea, kXil = 0x121, kMpc = 0x123, kBch = 0x130;
const u32 kNo = 0xFFFFFFFFu;

// Two data partitions and the table partition 2040..2047 (Length 2).
inline std::vector<Part> DefaultParts() { return {{0, 999, 990}, {1000, 2039, 1000}, {2040, 2047, 2}}; }

// Partitions, "BBT Enabled" and "bad block detection" (the table read back with the mark
// scan as fallback).
inline void Configure(SchemeJob& job, const std::vector<Part>& parts, u32 bbtEnabled = 0, u32 detection = 2) {
    parttest::SetPartitions(job.host, parts, 16);
    job.host.SetValue("BBT Enabled", bbtEnabled);
    job.host.SetValue("bad block detection", detection);
}

// A page of FFh with bytes set at the given offsets.
inline std::vector<u8> PageWith(u32 bytes, const std::map<u32, std::vector<u8>>& at) {
    std::vector<u8> p(bytes, 0xFF);
    for (const auto& [off, v] : at)
        for (size_t k = 0; k < v.size(); ++k) p[off + k] = v[k];
    return p;
}

inline const std::vector<u8> kMainSig = {0x42, 0x62, 0x74, 0x30, 0x01, 0xFF, 0xFF};
inline const std::vector<u8> kMirrorSig = {0x31, 0x74, 0x62, 0x42, 0x01, 0xFF, 0xFF};

struct HandedPage {
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
    std::vector<u8> image;      // the window's bytes (5Ah)
    std::vector<u8> socket[4];  // what each socket gets; empty: nothing
};

// PageDataGet of one page from a window holding just that page: the given bytes, then 5Ah.
inline HandedPage PageOf(SchemeJob& job, u32 blk, u32 page, const std::vector<u8>& image = {}) {
    const SchemeGeometry& g = job.Geometry();
    HandedPage r;
    r.image = image;
    r.image.resize(g.PageBytes(), 0x5A);
    ImagePageInfo w{};
    w.beg_data_p = r.image.data();
    w.end_data_p = r.image.data() + r.image.size() - 1;
    w.beg_data_offset = static_cast<u32>((static_cast<u64>(blk) * g.pages_per_blk + page) * g.PageBytes());
    w.first_blk = blk;
    w.num_blks = 1;
    u8* data[4] = {nullptr, nullptr, nullptr, nullptr};
    job.Scheme().PageDataGet(blk, page, r.mode, data, w);
    for (int s = 0; s < 4; ++s) {
        const u8* p = r.mode == BadBlockMgr::DATA_MODE_GANG ? data[0] : data[s];
        if (p != nullptr) r.socket[s].assign(p, p + g.PageBytes());
    }
    return r;
}

inline std::vector<u8> Bytes(const std::vector<u8>& page, u32 off, u32 n) {
    return std::vector<u8>(page.begin() + off, page.begin() + off + n);
}

inline std::vector<std::string> LogWith(const SchemeJob& job, const std::string& needle) {
    std::vector<std::string> out;
    for (const auto& l : job.host.EventLog())
        if (l.find(needle) != std::string::npos) out.push_back(l);
    return out;
}

// MisCompare calls as "op mask address value".
inline std::vector<std::string> Failures(const SchemeJob& job) {
    std::vector<std::string> out;
    for (const auto& c : job.host.CallsOf("MisCompare"))
        out.push_back(std::to_string(c.a) + " " + std::to_string(c.b) + " " + std::to_string(c.c) + " " + c.text);
    return out;
}

// An 8-bit part of the given size.
inline SchemeGeometry Sized(u32 blocks, u32 pages, u32 mainBytes, u32 spareBytes) {
    SchemeGeometry g;
    g.dev_blocks = g.img_blocks = blocks;
    g.pages_per_blk = pages;
    g.main_words = mainBytes;
    g.spare_words = spareBytes;
    return g;
}

// A first job (configure, power-up with bad, program) and a second one on its devices with
// nothing marked: the second must find the same bad blocks and table blocks, and no socket
// may fail in either.
inline void ExpectSecondJobFindsTheTables(const SchemeGeometry& g, u32 id,
                                          const std::function<void(SchemeJob&)>& configure,
                                          const std::vector<u8>& bad) {
    const u32 n = g.dev_blocks;
    std::vector<bbmtest::DeviceImage> saved;
    std::vector<std::vector<u32>> tables;
    {
        SchemeJob job(g);
        configure(job);
        job.Build(id);
        job.PowerUp(bad);
        ASSERT_EQ(job.Program(), 0);
        EXPECT_TRUE(Failures(job).empty());
        tables = {job.Translate(n - 1), job.Translate(n - 2)};
        for (int d = 0; d < 4; ++d) saved.push_back(job.Device(d));
    }
    SchemeJob job(g);
    configure(job);
    job.Build(id);
    for (int d = 0; d < 4; ++d) job.Device(d) = saved[static_cast<size_t>(d)];
    job.PowerUp(std::vector<u8>(n, 0));
    EXPECT_EQ(job.BadBlockArray(), bad);
    EXPECT_TRUE(LogWith(job, "As error met").empty());
    EXPECT_TRUE(Failures(job).empty());
    EXPECT_EQ(job.Translate(n - 1), tables[0]);
    EXPECT_EQ(job.Translate(n - 2), tables[1]);
}

}  // namespace tbt
