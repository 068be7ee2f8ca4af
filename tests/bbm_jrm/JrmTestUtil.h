// Helpers of the tests of the reserved-area schemes 0xb, 0x10, 0x7f, 0xa9 and 0x12c: the
// pages a scheme hands out for any window, the translation and the failures it reported.
#pragma once
#include <string>
#include <vector>

#include "support/SimEnv.h"
#include "support/bbm/SchemeJob.h"
#include "tests/bbm_codes/CodeTestUtil.h"
#include "tests/bbm_skip/SkipTestUtil.h"

namespace jrmtest {

using bbmtest::SchemeGeometry;
using bbmtest::SchemeJob;
using codetest::Bytes;
using codetest::Hex;
using skiptest::Bad;
using skiptest::Console;
using skiptest::Failure;
using skiptest::Failures;
using skiptest::LogLines;
using testsupport::ExpectHostError;

const u32 kFS = 0xb;
const u32 kSamMS = 0x10;
const u32 kZel = 0x7f;
const u32 kZelConfig = 0xa9;
const u32 kJrm = 0x12c;

// This part (2048 blocks x 64 pages x 2048 + 224 bytes) with an image of imgBlocks blocks
// of which only the first heldBlocks are held (a short image keeps the tests small).
inline SchemeGeometry ThisPart(u32 imgBlocks = 2048) {
    SchemeGeometry g;
    g.img_blocks = imgBlocks;
    return g;
}

// 2048 blocks x 64 pages of 1024 + 32 16-bit words.
inline SchemeGeometry Bus16(u32 imgBlocks = 2048) {
    SchemeGeometry g = ThisPart(imgBlocks);
    g.main_words = 1024;
    g.spare_words = 32;
    g.bus_bits = 16;
    return g;
}

// The image held by the host: the pattern image of its first `blocks` blocks.
inline void HoldImage(SchemeJob& job, u32 blocks) { job.SetImage(SchemeJob::PatternImage(job.Geometry(), blocks)); }

// DUT dut's page as the scheme hands it out for a window of the held image from block
// `first` on (the whole image by default); empty when the page gets no data.
inline std::vector<u8> SchemePage(SchemeJob& job, int dut, u32 blk, u32 page, u32 first = 0, u32 blocks = ~0u) {
    std::vector<u8> image = job.Image();
    const u64 bb = job.Geometry().BlockBytes();
    const u64 from = first * bb;
    const u64 to = blocks == ~0u ? image.size() : std::min<u64>(image.size(), from + blocks * bb);
    ImagePageInfo w{};
    w.beg_data_p = image.data() + from;
    w.end_data_p = image.data() + to - 1;
    w.beg_data_offset = static_cast<u32>(from);
    w.first_blk = first;
    w.num_blks = static_cast<u32>((to - from) / bb);
    w.image_pos = ~0ull;
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
    u8* data[4] = {nullptr, nullptr, nullptr, nullptr};
    job.Scheme().PageDataGet(blk, page, mode, data, w);
    const u8* p = data[mode == BadBlockMgr::DATA_MODE_GANG ? 0 : dut];
    if (p == nullptr) return {};
    return std::vector<u8>(p, p + job.Geometry().PageBytes());
}

inline std::vector<u8> Slice(const std::vector<u8>& v, size_t from, size_t n) {
    return std::vector<u8>(v.begin() + static_cast<long>(from), v.begin() + static_cast<long>(from + n));
}

inline std::string HexAt(const std::vector<u8>& v, size_t from, size_t n) { return Hex(v.data() + from, n); }

inline bool AllFF(const std::vector<u8>& v, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i)
        if (v[i] != 0xFF) return false;
    return true;
}

// The scheme's device blocks for a logical block, as the algorithm asks them.
inline std::vector<u32> Phys(SchemeJob& job, u32 logical) {
    u32 phys[4] = {logical, logical, logical, logical};
    job.Scheme().BlockNumTranslate(logical, phys);
    return std::vector<u32>(phys, phys + 4);
}

// Build refuses the job with code and text under file.
inline void ExpectRefused(SchemeJob& job, u32 id, u32 code, const std::string& text, const std::string& file) {
    auto e = ExpectHostError([&] { job.Build(id); });
    EXPECT_EQ(e.code, code);
    EXPECT_EQ(e.text, text);
    EXPECT_EQ(e.file, file);
}

// The power-up ends with the algorithm's stop error.
inline void ExpectStopped(SchemeJob& job, const std::vector<u8>& bad) {
    auto e = ExpectHostError([&] { job.PowerUp(bad); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, "unexpected number or position of bad blocks see eventlog");
}

// What the destructor writes on the debug console.
inline std::string DestructorLines(SchemeJob& job) {
    sim::DebugConsole::Get().Clear();
    job.Destroy();
    return Console();
}

inline std::string CaseName(const char* what) {
    std::string n = what;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
}

}  // namespace jrmtest
