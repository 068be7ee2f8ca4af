// Shared pieces of the "BBT\0" table scheme tests: ids, small geometries of this part's
// page (2048 + 224 bytes) or of 2048 + 64, the job set-up and page views.
#pragma once
#include <string>
#include <vector>

#include "support/SimEnv.h"
#include "tests/bbm_codes/CodeTestUtil.h"
#include "tests/bbm_skip/SkipTestUtil.h"
#include "tests/bbm_table/TableTest.h"

namespace wqtest {

using bbmtest::SchemeGeometry;
using bbmtest::SchemeJob;
using codetest::Bytes;
using codetest::Hex;
using parttest::Part;
using skiptest::Bad;
using tbt::Failures;
using tbt::LogWith;
using tbt::PageOf;
using testsupport::ExpectHostError;

const u32 kSkip = 0xe3, kMpf = 0xf4, kV2 = 0x110, kV2Two = 0x12f;
const u32 kNo = 0xFFFFFFFFu;

// dev blocks of four pages (table pages 0-1, image pages 2-3), at most 8 bad blocks; the
// image covers the whole device.
inline SchemeGeometry Geometry(u32 spare = 224, u32 dev = 64, u32 badMax = 8) {
    SchemeGeometry g;
    g.dev_blocks = dev;
    g.img_blocks = dev;
    g.pages_per_blk = 4;
    g.blk_bad_max = badMax;
    g.spare_words = spare;
    return g;
}

// Work space for the 16 page images, and "Hardware ECC" (-1: absent).
inline void Prepare(SchemeJob& job, long hardwareEcc = 0) {
    job.host.SetWorkSpace(16 * job.Geometry().PageBytes());
    if (hardwareEcc >= 0) job.host.SetValue("Hardware ECC", static_cast<u32>(hardwareEcc));
}

// The 16 "QMP Partition %d" entries: the given ones, then unused ones; every Attribute 0.
inline void SetPartitions(SchemeJob& job, const std::vector<Part>& parts) {
    parttest::SetPartitions(job.host, parts, 16);
    for (int i = 1; i <= 16; ++i) job.host.SetValue("QMP Partition " + std::to_string(i) + " Attribute", 0);
}

// Page bytes of FFh with the hex runs written at their offsets.
inline std::vector<u8> PageOfHex(u32 bytes, const std::vector<std::pair<u32, std::string>>& at) {
    std::vector<u8> p(bytes, 0xFF);
    for (const auto& [off, hex] : at) {
        const std::vector<u8> v = Bytes(hex);
        for (size_t k = 0; k < v.size(); ++k) p[off + k] = v[k];
    }
    return p;
}

inline std::string HexAt(const std::vector<u8>& v, size_t from, size_t n) { return Hex(v.data() + from, n); }

// Host error of Build(id) on a prepared job.
inline sim::HostError BuildError(SchemeJob& job, u32 id) {
    return ExpectHostError([&] { job.Build(id); });
}

}  // namespace wqtest
