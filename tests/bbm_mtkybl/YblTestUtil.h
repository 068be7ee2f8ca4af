// Jobs of the MTK YBL scheme on this part's 2048 blocks (at most 40 bad, so 2008 logical
// blocks), with short blocks of 8 pages of 2048 + 64 bytes so that whole images stay small.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bbm/mediatek/MtkSpare.h"
#include "support/SimEnv.h"
#include "support/bbm/PartitionTest.h"
#include "support/bbm/SchemeJob.h"
#include "tests/bbm_codes/CodeTestUtil.h"
#include "tests/bbm_reserved/NRTestUtil.h"
#include "tests/bbm_skip/SkipTestUtil.h"

namespace ybltest {

using bbmtest::SchemeGeometry;
using bbmtest::SchemeJob;
using codetest::Bytes;
using codetest::Hex;
using skiptest::Bad;
using testsupport::ExpectHostError;

const u32 kYbl = 0xb2;
const u32 kMain = 2048, kSpare = 64, kPage = kMain + kSpare, kPages = 8, kBlock = kPage * kPages;
const u32 kDev = 2048;
const u32 kNone = 0xFFFFFFFFu;

inline SchemeGeometry Geometry(u32 imgBlocks) {
    SchemeGeometry g;
    g.dev_blocks = kDev;
    g.img_blocks = imgBlocks;
    g.pages_per_blk = kPages;
    g.main_words = kMain;
    g.spare_words = kSpare;
    return g;
}

struct Part {
    u32 start, size, attribute, max_blks;
};

// The job's settings; absent ones stay unset.
struct Settings {
    u32 fmd = 0x400, ecc = 1, feature = 2;
    u32 map_offset = 2 * kPage;  // block 0, page 2 (the template is page 1)
    std::vector<Part> parts;
    u32 fs_start = kNone, fs_phys = 0, fs_blocks = 0;
    u32 ex_block = 0, ex_addr = 0;

    void Apply(bbmtest::RecordingHost& host) const {
        host.SetValue("FMD Version", fmd);
        host.SetValue("ECC Version", ecc);
        host.SetValue("Feature set", feature);
        host.SetValue("Map Table Offset", map_offset);
        if ((feature & 3) == 1) {
            host.SetValue("Ex-Header Block", ex_block);
            host.SetValue("Ex-Header Addr", ex_addr);
        } else {
            host.SetValue("FielSystem Start Block", fs_start);
            host.SetValue("FielSystem Start Physical Block", fs_phys);
            host.SetValue("FileSystem Physical number of Blocks", fs_blocks);
        }
        host.SetValue("Max Partitions", static_cast<u32>(parts.size()));
        for (size_t p = 0; p < parts.size(); ++p) {
            const std::string n = "MTK Partition " + std::to_string(p) + " ";
            host.SetValue(n + "Start", parts[p].start);
            host.SetValue(n + "Size", parts[p].size);
            host.SetValue(n + "Attribute", parts[p].attribute);
            host.SetValue(n + "Max Blks", parts[p].max_blks);
        }
    }
};

inline void Put32(std::vector<u8>& b, u64 at, u32 v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<u8>(v >> (8 * i));
}
inline void Put(std::vector<u8>& b, u64 at, const std::string& hex) {
    const std::vector<u8> v = Bytes(hex);
    std::memcpy(b.data() + at, v.data(), v.size());
}
inline u64 PageAt(u32 blk, u32 page) { return static_cast<u64>(blk) * kBlock + static_cast<u64>(page) * kPage; }
inline std::vector<u8> PageOf(const std::vector<u8>& image, u32 blk, u32 page) {
    return std::vector<u8>(image.begin() + PageAt(blk, page), image.begin() + PageAt(blk, page) + kPage);
}

// A job with the host's program selection cut to the image, settings and image given.
struct Job {
    SchemeJob job;
    explicit Job(u32 imgBlocks) : job(Geometry(imgBlocks)) {
        job.host.SelectRange(1, imgBlocks, kDev - imgBlocks, false);
    }
    BadBlockMgr& Build(const Settings& s, std::vector<u8> image) {
        s.Apply(job.host);
        job.SetImage(std::move(image));
        return job.Build(kYbl);
    }
    std::vector<u32> T(u32 logical) { return job.Translate(logical); }
};

// The page the scheme hands each DUT for logical page (blk, page); empty: no data for it.
inline std::vector<std::vector<u8>> Handed(SchemeJob& job, u32 blk, u32 page) {
    std::vector<std::vector<u8>> out;
    for (int s = 0; s < 4; ++s) out.push_back(nrtest::SchemePage(job, s, blk, page));
    return out;
}

// The expected space page: the image page with the count at 4, entries from 8 (the rest of
// 8 .. 191 zero), the U-Image entry at 128, 76 zero bytes at 192 and the sum at 268.
inline std::vector<u8> SpacePage(std::vector<u8> want, u32 count, const std::string& entries, const std::string& uimage) {
    Put32(want, 4, count);
    std::memset(want.data() + 8, 0, 184);
    Put(want, 8, entries);
    Put(want, 128, uimage);
    std::memset(want.data() + 192, 0, 76);
    u32 sum = 0;
    for (u32 w = 0; w < 67; ++w) sum += want[4 * w] | want[4 * w + 1] << 8 | want[4 * w + 2] << 16 | static_cast<u32>(want[4 * w + 3]) << 24;
    Put32(want, 268, sum);
    return want;
}

// The page a device got: "" when equal to want, else the first differing byte.
inline std::string Mismatch(const std::vector<u8>& got, const std::vector<u8>& want) {
    for (size_t i = 0; i < got.size() && i < want.size(); ++i)
        if (got[i] != want[i]) return "byte " + std::to_string(i) + ": " + Hex(&got[i], 1) + " != " + Hex(&want[i], 1);
    return got.size() == want.size() ? "" : "size " + std::to_string(got.size());
}

// The expected rebuilt page: the image page with the fields put, then the spare codes.
inline std::vector<u8> CodePage(std::vector<u8> p, u32 ecc = 1) {
    mtk::WriteSpare({kMain, kSpare, 0x400}, ecc, p.data(), false, 0);
    return p;
}
inline std::vector<u8> FsPage(std::vector<u8> p, int value, u32 fmd = 0x400) {
    mtk::WriteSpare({kMain, kSpare, fmd}, 1, p.data(), true, value);
    return p;
}

// The event-log lines the scheme posted (construction's line and the summary left out).
inline std::vector<std::string> Lines(const SchemeJob& job) { return parttest::SchemeLogLines(job.host); }

}  // namespace ybltest
