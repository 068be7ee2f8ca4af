// What the scheme tests of this folder share: the harness, pages as a scheme hands them out,
// hex views, bad-block arrays and the recorded failures.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "bbm/BadBlockMgr.h"
#include "support/SimEnv.h"
#include "support/bbm/PartitionTest.h"
#include "support/bbm/RegistryEntries.h"
#include "support/bbm/SchemeJob.h"
#include "tests/bbm_codes/CodeTestUtil.h"
#include "tests/bbm_table/TableTest.h"

namespace iceratest {

using bbmtest::SchemeGeometry;
using bbmtest::SchemeJob;
using codetest::Bytes;
using codetest::Hex;
using parttest::BadArray;
using parttest::Part;
using tbt::Failures;
using tbt::LogWith;
using tbt::PageOf;
using tbt::PageWith;
using testsupport::ExpectHostError;

// n bytes of page from off, in hex.
inline std::string HexAt(const std::vector<u8>& page, u32 off, u32 n) { return Hex(page.data() + off, n); }

inline u32 LE32(const std::vector<u8>& p, u32 at) {
    return static_cast<u32>(p[at] | (p[at + 1] << 8) | (p[at + 2] << 16) | (static_cast<u32>(p[at + 3]) << 24));
}

inline void PutLE32(std::vector<u8>& p, u32 at, u32 v) {
    for (u32 i = 0; i < 4; ++i) p[at + i] = static_cast<u8>(v >> (8 * i));
}

// An ICERA bitmap page before its chunk codes: main area 00h but the given bytes, spare FFh.
inline std::vector<u8> BitmapBytes(const std::map<u32, u8>& bytes) {
    std::vector<u8> p(2272, 0xFF);
    std::fill(p.begin(), p.begin() + 2048, 0x00);
    for (auto [at, v] : bytes) p[at] = v;
    return p;
}

// The ICERA schemes' part: 2048 blocks, 40 bad blocks allowed; few image blocks of few pages
// where pages are programmed, so the image stays small.
inline SchemeGeometry IceraGeometry(u32 img = 2048, u32 pages = 64) {
    SchemeGeometry g;
    g.img_blocks = img;
    g.pages_per_blk = pages;
    return g;
}

// A first job under scheme id on the DUTs of active (by default 24 image blocks of 4 pages),
// programmed; its devices, for a second job.
inline std::vector<bbmtest::DeviceImage> FirstIceraJob(u32 id, u8 active, const std::vector<std::vector<u32>>& bad,
                                                       const SchemeGeometry& g = IceraGeometry(24, 4)) {
    SchemeJob job(g);
    job.SetActiveDuts(active);
    job.Build(id);
    job.PowerUp(BadArray(2048, bad));
    EXPECT_EQ(job.Program(), 0);
    EXPECT_TRUE(job.Verify().empty());
    std::vector<bbmtest::DeviceImage> out;
    for (int k = 0; k < 4; ++k) out.push_back(job.Device(k));
    return out;
}

}  // namespace iceratest
