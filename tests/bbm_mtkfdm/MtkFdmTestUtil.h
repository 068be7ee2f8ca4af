// Jobs of the MediaTek File-Trans schemes on the YBL tests' part (2048 blocks, at most 40
// bad, 8 pages of 2048 + 64 bytes): 16 partitions of four (or five) settings each.
#pragma once
#include "bbm/codes/MtkEcc.h"
#include "tests/bbm_mtkybl/YblTestUtil.h"

namespace fdmtest {

using namespace ybltest;

const u32 kFileTrans = 0x63;
const u32 kFdm45 = 0x9d;

struct FtPart {
    u32 start, size, code_flag, flag;  // flag: MFlag (0x63) or MRFlag (0x9d)
    u32 max_blocks = 0;                // 0x9d
};

struct FtSettings {
    std::vector<FtPart> parts;  // the rest: Start 0xFFFFFFFF, Size 0, CodeFlag 1, flag 0
    bool fdm45 = false;
    u32 version = 1, feature = 1;
    std::string absent;  // a setting left out

    void Apply(bbmtest::RecordingHost& host) const {
        auto set = [&](const std::string& name, u32 v) {
            if (name != absent) host.SetValue(name, v);
        };
        for (u32 i = 0; i < 16; ++i) {
            const FtPart p = i < parts.size() ? parts[i] : FtPart{kNone, 0, 1, 0};
            const std::string n = "MTK Partition " + std::to_string(i + 1) + " ";
            set(n + "Start", p.start);
            set(n + "Size", p.size);
            set(n + "CodeFlag", p.code_flag);
            set(n + (fdm45 ? "MRFlag" : "MFlag"), p.flag);
            if (fdm45) set(n + "Max blocks", p.max_blocks);
        }
        if (fdm45) {
            set("Version", version);
            set("Feature set", feature);
        }
    }
};

// The image of imgBlocks blocks with the pattern table (LE32 entries) at block tableBlock.
inline std::vector<u8> FtImage(u32 imgBlocks, u32 tableBlock, const std::vector<u32>& table) {
    std::vector<u8> image = SchemeJob::PatternImage(Geometry(imgBlocks), imgBlocks);
    for (size_t j = 0; j < table.size(); ++j) Put32(image, PageAt(tableBlock, 0) + 4 * j, table[j]);
    return image;
}

using Row = std::pair<u32, std::vector<u32>>;  // logical block, its physical block per DUT

inline void ExpectMap(Job& j, const std::vector<Row>& rows) {
    for (const auto& [logical, phys] : rows) EXPECT_EQ(j.T(logical), phys) << "logical " << logical;
}

inline BadBlockMgr& BuildFt(Job& j, const FtSettings& s, std::vector<u8> image) {
    s.Apply(j.job.host);
    j.job.SetImage(std::move(image));
    return j.job.Build(s.fdm45 ? kFdm45 : kFileTrans);
}

// A file-system page of these schemes: the codes of the first two sectors at spare 8 and
// 24, the value at spare 4.
inline std::vector<u8> FtFsPage(std::vector<u8> p, u32 value) {
    for (u32 i = 0; i < 2; ++i) GetECCVal(p.data() + 512 * i, p.data() + kMain + 16 * i + 8);
    Put32(p, kMain + 4, value);
    return p;
}

}  // namespace fdmtest
