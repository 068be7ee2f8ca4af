// Shared pieces of the tests of the skip and partition schemes with two-bit tables near the
// device top: ids, small geometries, expected pages written out by hand.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "bbm_table/TableTest.h"
#include "support/SimEnv.h"

namespace toptable {

using namespace tbt;
using parttest::BadArray;

const u32 kImx51 = 0xc5, kZimg = 0x4b, kSt = 0x11d;

// 64 blocks of 4 pages, at most 8 bad; 2048 + spare bytes per page.
inline SchemeGeometry Small(u32 spare = 64, u32 blocks = 64) {
    SchemeGeometry g;
    g.dev_blocks = g.img_blocks = blocks;
    g.pages_per_blk = 4;
    g.blk_bad_max = 8;
    g.spare_words = spare;
    return g;
}

// The same page size on a 16-bit bus: half as many words.
inline SchemeGeometry On16BitBus(SchemeGeometry g) {
    g.main_words /= 2;
    g.spare_words /= 2;
    g.bus_bits = 16;
    return g;
}

// A page of FFh of the geometry with the given bytes.
inline std::vector<u8> Page(const SchemeGeometry& g, const std::map<u32, std::vector<u8>>& at) {
    return PageWith(g.PageBytes(), at);
}

inline std::vector<u8> Repeat(u32 n, u8 v) { return std::vector<u8>(n, v); }

inline std::vector<std::string> Lines(const SchemeJob& job, const std::string& needle) { return LogWith(job, needle); }

// For 2048 + 64 and 2048 + 224-byte pages: a job of geometry(spare) that build sets up,
// powered up with bad, then check.
inline void OnBothSpareSizes(const std::function<SchemeGeometry(u32)>& geometry,
                             const std::function<void(SchemeJob&)>& build, const std::vector<u8>& bad,
                             const std::function<void(SchemeJob&, const SchemeGeometry&)>& check) {
    for (u32 spare : {64u, 224u}) {
        SCOPED_TRACE(spare);
        const SchemeGeometry g = geometry(spare);
        SchemeJob job(g);
        build(job);
        job.PowerUp(bad);
        check(job, g);
    }
}

// A power-up that fails sockets, run twice on a job that build sets up: once with the host
// going on (then goOn looks at the job), once with it answering stop, which ends the
// power-up with the algorithm's error. Both times the lines with needle and the failures
// are the given ones.
inline void ExpectFailedSockets(const SchemeGeometry& g, const std::function<void(SchemeJob&)>& build,
                                const std::vector<u8>& bad, const std::string& needle,
                                const std::vector<std::string>& lines, const std::vector<std::string>& failures,
                                const std::function<void(SchemeJob&)>& goOn = nullptr) {
    for (bool stop : {false, true}) {
        SCOPED_TRACE(stop);
        SchemeJob job(g);
        build(job);
        job.host.ClearCalls();
        if (stop) {
            job.host.AnswerMisCompares({0});
            auto e = testsupport::ExpectHostError([&] { job.PowerUp(bad); });
            EXPECT_EQ(e.text, "unexpected number or position of bad blocks see eventlog");
        } else {
            job.PowerUp(bad);
            if (goOn) goOn(job);
        }
        EXPECT_EQ(Lines(job, needle), lines);
        EXPECT_EQ(Failures(job), failures);
    }
}

// A job on a device too large for a whole image in memory, then a second one on its
// devices with nothing marked. Both are set up by build; the first powers up with bad and
// programs only the pre-programmed table blocks and logical blocks 0 and 1 (an image of two
// blocks). The second must find the same bad blocks from the tables, and no socket may fail.
inline void ExpectTheTablesComeBack(const SchemeGeometry& g, const std::function<void(SchemeJob&)>& build,
                                    const std::vector<u8>& bad) {
    std::vector<bbmtest::DeviceImage> devices;
    {
        SchemeJob job(g);
        job.SetImage(SchemeJob::PatternImage(g, 2));
        build(job);
        job.PowerUp(bad);
        EXPECT_EQ(job.Program(0, 2), 0);
        EXPECT_TRUE(Failures(job).empty());
        for (int k = 0; k < 4; ++k) devices.push_back(job.Device(k));
    }
    SchemeJob job(g);
    build(job);
    for (int k = 0; k < 4; ++k) job.Device(k) = devices[static_cast<size_t>(k)];
    job.PowerUp(std::vector<u8>(g.dev_blocks, 0));
    EXPECT_EQ(job.BadBlockArray(), bad);
    EXPECT_TRUE(Lines(job, "As error met").empty());
    EXPECT_TRUE(Failures(job).empty());
}

}  // namespace toptable
