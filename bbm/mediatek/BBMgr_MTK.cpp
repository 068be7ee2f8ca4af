#include "bbm/mediatek/BBMgr_MTK.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bbm/BBSchemeGlue.h"
#include "bbm/codes/MtkEcc.h"

BBM_REGISTER_SCHEME(0x63, "MTK File Trans format", BBMgr_MTK);

namespace {

using mtk::kNotMapped;

const char kErrPartitionAddress[] = "Partition Address exceeds device size.";
const char kErrFsArea[] = "File system area exceeds device size.";
const char kErrFsBlocks[] = "Image Error: more file system blocks than the regions hold.";
const char kErrMemory[] = "Not enough memory";
const char kErrUnplaced[] = "Image Error: code partition after the reserve chain.";

const u32 kRegionBlocks = 256;
const u32 kRegionData = 244;
const u32 kPatternAdd = 12;
const u32 kSector = 512;
const u32 kLargePage = 2048;

void PutLE32(u8* p, u32 v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}
void PutLE16(u8* p, u32 v) {
    p[0] = static_cast<u8>(v);
    p[1] = static_cast<u8>(v >> 8);
}

}  // namespace

BBMgr_MTK::BBMgr_MTK(BBM_SCHEME_CTOR_PARAMS) : BBMgr_Qualcomm(BBM_SCHEME_CTOR_ARGS) { DebugPrint("BBMgr_MTK: ctor\n"); }

BBMgr_MTK::BBMgr_MTK(BBM_SCHEME_CTOR_PARAMS, const char* file, bool fdm45)
    : BBMgr_Qualcomm(BBM_SCHEME_CTOR_ARGS), m_file(file), m_fdm45(fdm45) {}

BBMgr_MTK::~BBMgr_MTK() {
    if (!m_fdm45) DebugPrint("BBMgr_MTK: dtor\n");
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (m_dwBlockMap[s] != nullptr) m_flashapi_p->MemFree(m_dwBlockMap[s]);
        delete[] m_page[s];
        delete[] m_BadBlksInRegion[s];
    }
}

void BBMgr_MTK::Trace(const char* format, ...) const {
    if (m_fdm45) return;
    char buf[256];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    DebugPrint("%s", buf);
}

void BBMgr_MTK::Initialize() {
    BBMgr_Qualcomm::Initialize();
    const u32 dev = m_dev_blocks;
    bool found = false;
    u32 after_used = 0;
    for (u32 i = 0; i < kPartitions; ++i) {
        Part& p = m_part[i];
        const std::string n = "MTK Partition " + std::to_string(i + 1) + " ";
        auto get = [&](const char* what, u32* v) { SFValueGetPrivate((n + what).c_str(), v, __LINE__, m_file); };
        get("Start", &p.start);
        get("Size", &p.size);
        get("CodeFlag", &p.code_flag);
        get(m_fdm45 ? "MRFlag" : "MFlag", &p.flag);
        if (m_fdm45) get("Max blocks", &p.max_blocks);
        if (p.start != kNotMapped && p.start > dev) Refuse(__LINE__, kErrPartitionAddress);
        if (p.start != kNotMapped) after_used = i + 1;
        if (found || p.code_flag != 0) continue;
        found = true;
        // The file-system partition counts the code partitions before it, used or not.
        m_Codepart_num = i;
        m_fs = p.start != kNotMapped;
        m_FS_Start = m_fs ? p.start : dev;
        if (!m_fs) continue;
        m_region_num = p.size / kRegionBlocks;
        m_logical_blk_num = m_fdm45 ? p.max_blocks : p.flag;
        Trace("m_region_num = %d, m_logical_blk_num = %d, m_Codepart_num = %d\n", static_cast<int>(m_region_num),
              static_cast<int>(m_logical_blk_num), static_cast<int>(m_Codepart_num));
    }
    if (m_fdm45) {
        SFValueGetPrivate("Version", &m_version, __LINE__, m_file);
        SFValueGetPrivate("Feature set", &m_feature, __LINE__, m_file);
    }
    // Without a file-system partition every used partition is a code partition.
    if (!found) {
        m_Codepart_num = after_used;
        m_FS_Start = dev;
    }
    const u32 f = m_FS_Start, l = m_logical_blk_num, r = m_region_num;
    if (m_fs && static_cast<u64>(f) + static_cast<u64>(kRegionBlocks) * r > dev) Refuse(__LINE__, kErrFsArea);
    if (m_fs && l > kRegionData * r) ErrorRaise(552, __LINE__, m_file, kErrFsBlocks);

    if (!FileTrans()) {
        // A used code partition past the chain would get no block at all.
        u32 m = 0, n = 0;
        FotaChain(m, n);
        for (u32 i = n; m < n && i < kPartitions; ++i)
            if (Used(i) && m_part[i].start < f && !(i == m_Codepart_num && m_part[i].code_flag == 0))
                Refuse(__LINE__, kErrUnplaced);
    }

    const u32 page_bytes = m_mainarea_sz_bytes + m_spare_sz_bytes;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (m_dwBlockMap[s] == nullptr) {
            void* p = m_flashapi_p->MemAlloc(dev * 4);
            if (p == nullptr) Refuse(__LINE__, kErrMemory);
            std::memset(p, 0xFF, dev * 4);
            m_dwBlockMap[s] = static_cast<u32*>(p);
        }
        if (m_page[s] == nullptr) {
            m_page[s] = new u8[page_bytes];
            std::memset(m_page[s], 0xFF, page_bytes);
        }
        if (m_fs && m_BadBlksInRegion[s] == nullptr) m_BadBlksInRegion[s] = new u32[r > 0 ? r : 1]();
    }

    FlashProgAPI* api = m_flashapi_p;
    u32 end = 0;  // the end of the last used code partition
    for (u32 k = 0; k < m_Codepart_num; ++k) {
        if (!Used(k)) continue;
        if (m_part[k].start < dev) api->SectorSelectSet(1, m_part[k].start, 1);
        end = m_part[k].start + m_part[k].size;
    }
    if (!m_fs) return;
    for (u32 b = f + l; b < f + l + r; ++b) api->SectorSelectSet(1, b, 1);
    for (u32 b = end; b < f; ++b) api->SectorSelectSet(1, b, 0);
    Trace("nBlk = %d, m_FS_Start = %d\n", static_cast<int>(end), static_cast<int>(f));
    for (u32 b = f + l + r; b < dev; ++b) api->SectorSelectSet(1, b, 0);
    Trace("nBlk = %d, m_dev_blocks = %d\n", static_cast<int>(f + l + r), static_cast<int>(dev));
    api->SectorSelectApply();
}

u32 BBMgr_MTK::BadBetween(int s, u32 lo, u32 hi) const { return mtk::BadBetween(m_bad_list[s], m_bad_listed[s], lo, hi); }

u32 BBMgr_MTK::Skip(int s, u32 i, u32 base) const { return mtk::SkipGood(m_bad_list[s], m_bad_listed[s], i, base); }

bool BBMgr_MTK::FailSocket(int s, const char* text) {
    m_failed[s] = true;
    return mtk::FailSocket(m_flashapi_p, s, text);
}

bool BBMgr_MTK::BadBlocksReadNotify() {
    if (BBMgr_Qualcomm::BadBlocksReadNotify()) return true;
    bool stop = false;
    const u32 f = m_FS_Start, r = m_region_num;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        m_failed[s] = false;
        char text[128];
        const u32 n = m_bad_listed[s];
        if (n > m_blk_bad_max) {
            std::snprintf(text, sizeof text, "Found too many bad blocks: %d, on DUT%d, max allowed is %d \n",
                          static_cast<int>(n), 4 - s, static_cast<int>(m_blk_bad_max));
            stop |= FailSocket(s, text);
        } else if (m_fs) {
            const u32 c = r == 0 ? 0 : BadBetween(s, f, f + kRegionBlocks * r - 1);
            const u32 limit = kRegionData * r - m_logical_blk_num;
            if (c > limit) {
                std::snprintf(text, sizeof text, "Found too many bad blocks in FS area: %d, on DUT%d, max allowed is %d \n",
                              static_cast<int>(c), 4 - s, static_cast<int>(limit));
                stop |= FailSocket(s, text);
            }
        }
    }
    if (stop) return true;
    m_stop = false;
    MapBlocks();
    if (m_stop) return true;
    return mtk::MapCheck(m_flashapi_p, m_dwBlockMap, m_dev_blocks, NumBlocksProgGet(), m_failed);
}

void BBMgr_MTK::MapBlocks() {
    const u32 f = m_FS_Start, l = m_logical_blk_num, regions = m_region_num, dev = m_dev_blocks;
    const u64 block_bytes = static_cast<u64>(m_mainarea_sz_bytes + m_spare_sz_bytes) * m_pages_per_blk;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        u32* map = m_dwBlockMap[s];
        std::memset(map, 0xFF, dev * 4);
        if (FileTrans())
            for (u32 i = 0; i < f && i < dev; ++i) map[i] = Skip(s, i, 0);
        else
            MapFota(s, map);
        if (!m_fs) continue;
        std::vector<u32> cap(regions);
        u32 sum = 0;
        for (u32 r = 0; r < regions; ++r) {
            const u32 sr = f + kRegionBlocks * r;
            m_BadBlksInRegion[s][r] = BadBetween(s, sr, sr + kRegionBlocks - 1);
            Trace("m_BadBlksInRegion[%d][%d] = %d\n", s, static_cast<int>(r), static_cast<int>(m_BadBlksInRegion[s][r]));
            sum += kRegionData - m_BadBlksInRegion[s][r];
            cap[r] = sum;
        }
        u32 prev = 0, k = 0;
        for (u32 j = 0; j < l; ++j) {
            u8 b[4] = {0, 0, 0, 0};
            void* dst = b;
            const u64 at = static_cast<u64>(f + l + regions) * block_bytes + 4ull * j;
            // A short read leaves the entry 0.
            if (at + 4 <= 0xFFFFFFFFull) m_flashapi_p->ImageBufGet(static_cast<u32>(at), &dst, 4);
            const u32 v = b[0] | b[1] << 8 | b[2] << 16 | static_cast<u32>(b[3]) << 24;
            u32 g = 0;
            while (g < regions && cap[g] <= v) ++g;
            if (g >= regions) {
                // A value no region holds would land past the area: no place on this socket.
                if (m_failed[s]) break;
                char text[128];
                std::snprintf(text, sizeof text, "Pattern table entry %d has no region on DUT%d \n", static_cast<int>(j), 4 - s);
                m_stop |= FailSocket(s, text);
                break;
            }
            if (j == 0 || g != prev) k = 0;
            prev = g;
            ++k;
            map[f + j] = Skip(s, k, f + kRegionBlocks * g);
        }
        for (u32 r = 0; r < regions; ++r) {
            map[f + l + r] = Skip(s, 0, f + kRegionBlocks * r);
            Trace("Make Pattern blk %d ==> %d\n", static_cast<int>(f + l + r), static_cast<int>(map[f + l + r]));
        }
    }
}

void BBMgr_MTK::FotaChain(u32& m, u32& n) const {
    n = 2;
    while (n < kPartitions && m_part[n].code_flag == 1) ++n;
    m = 2;
    while (m < n && m_part[m].max_blocks == 0) ++m;
}

void BBMgr_MTK::MapFota(int s, u32* map) const {
    const u32 f = m_FS_Start, dev = m_dev_blocks;
    u32 m = 0, n = 0;
    FotaChain(m, n);
    const u32 e = m == n ? f : m_part[m].start;
    for (u32 i = 0; i < e && i < f && i < dev; ++i) map[i] = Skip(s, i, 0);
    for (u32 p = m; p < n; ++p) {
        if (!Used(p)) continue;
        // The nearest used partition before it anchors it.
        u32 q = p - 1;
        while (q > 0 && !Used(q)) --q;
        if (!Used(q)) continue;
        const Part& prev = m_part[q];
        const u32 anchor = prev.max_blocks != 0 ? Phys(s, prev.start) : Phys(s, prev.start + prev.size - 1);
        if (anchor == kNotMapped) continue;
        const u64 base = static_cast<u64>(anchor) + (prev.max_blocks != 0 ? prev.max_blocks : 1);
        const u32 from = base >= kNotMapped ? kNotMapped - 1 : static_cast<u32>(base);
        for (u32 i = 0; i < m_part[p].size && m_part[p].start + i < f && m_part[p].start + i < dev; ++i)
            map[m_part[p].start + i] = Skip(s, i, from);
    }
}

mtk::FotaInputs BBMgr_MTK::Inputs(int s, mtk::Partition* parts) const {
    for (u32 i = 0; i < kPartitions; ++i) {
        const Part& p = m_part[i];
        const u32 tag = p.flag == 1 ? mtk::kAttrListed : p.flag == 2 ? mtk::kAttrReserve : 0;
        parts[i] = {p.start, p.size, tag, p.max_blocks};
    }
    mtk::FotaInputs in;
    in.geometry = {m_mainarea_sz_bytes, m_spare_sz_bytes, 0};
    in.ecc_version = m_version;
    in.format = 2;
    in.parts = parts;
    in.num_parts = kPartitions;
    in.code_partitions = m_Codepart_num;
    in.block_map = m_dwBlockMap[s];
    in.blocks = m_dev_blocks;
    return in;
}

void BBMgr_MTK::BuildFotaPage(int s, const u8* image, u32 page) {
    mtk::Partition parts[kPartitions];
    const mtk::FotaInputs in = Inputs(s, parts);
    u8* b = m_page[s];
    if (page == 0) {
        mtk::BuildListHeaderPage(in, image, b);
        return;
    }
    if (page == 1)
        mtk::BuildSpacePage(in, image, b);
    else
        mtk::BuildPartitionTablePage(in, image, b);
    // An unused partition stores no block.
    bool changed = false;
    for (u32 p = 2; p < m_Codepart_num && p < kPartitions; ++p) {
        if (Used(p)) continue;
        const u32 i = p - 2;
        if (page == 1)
            std::memset(b + 8 + 12 * i + (i >= 10 ? 16 : 0), 0, 12);
        else if (i < 10)
            PutLE32(b + 16 * i + 8, 0);
        changed = true;
    }
    if (!changed) return;
    if (page == 1) {
        u32 sum = 0;
        for (u32 w = 0; w < 67; ++w) sum += b[4 * w] | b[4 * w + 1] << 8 | b[4 * w + 2] << 16 | static_cast<u32>(b[4 * w + 3]) << 24;
        PutLE32(b + 268, sum);
    }
    Finish(s, false, 0);
}

void BBMgr_MTK::BlockNumTranslate(u32 logical, u32 phys[4]) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        const u32 p = Phys(s, logical);
        phys[s] = p == kNotMapped ? m_dev_blocks - 1 : p;
        if (p == kNotMapped) DebugPrint("unused %d blk in %d has called\n", static_cast<int>(logical), s);
    }
}

u32 BBMgr_MTK::NumBlocksProgGet() { return m_dev_blocks - m_blk_bad_max; }

u32 BBMgr_MTK::Phys(int s, u32 logical) const {
    return logical < m_dev_blocks && m_dwBlockMap[s] != nullptr ? m_dwBlockMap[s][logical] : kNotMapped;
}

bool BBMgr_MTK::Listed(u32 i) const { return Used(i) && m_part[i].code_flag == 1 && m_part[i].flag == 1; }

void BBMgr_MTK::SetSpareAreaValues(const u8* main, u8* spare, bool fsPage, int value) const {
    const bool large = m_mainarea_sz_bytes == kLargePage;
    // File-system pages code their first 1024 bytes only.
    const u32 sectors = large ? (fsPage ? 2 : 4) : 1;
    for (u32 i = 0; i < sectors; ++i) {
        u8 ecc[4] = {0xFF, 0xFF, 0xFF, 0xFF};
        GetECCVal(main + kSector * i, ecc);
        std::memcpy(spare + (fsPage ? (large ? 16 * i + 8 : 0) : (large ? 44 + 4 * i : 8)), ecc, 4);
    }
    if (fsPage) {
        PutLE32(spare + (large ? 4 : 12), static_cast<u32>(value));
        return;
    }
    const u32 h = m_spare_sz_bytes / 2;
    if (h == 0) return;
    u32 sum = 0;
    for (u32 t = 0; t + 1 < h; ++t) sum += spare[2 * t] | spare[2 * t + 1] << 8;
    PutLE16(spare + 2 * h - 2, sum);
}

void BBMgr_MTK::SetSpareAreaValues_Ver2(const u8* main, u8* spare, bool fsPage, int /*value*/) const {
    const bool large = m_mainarea_sz_bytes == kLargePage;
    const u32 sectors = large ? (fsPage ? 2 : 4) : 1;
    for (u32 i = 0; i < sectors; ++i) {
        const u32 o = large ? 16 * i + 8 : 8;
        u8 ecc[3] = {0xFF, 0xFF, 0xFF};
        make_ecc_256_ECC2(ecc, main + kSector * i);
        std::memcpy(spare + o, ecc, 3);
        make_ecc_256_ECC2(ecc, main + kSector * i + 256);
        std::memcpy(spare + o + 3, ecc, 3);
        if (!fsPage) continue;
        make_ecc_8_ECC2(ecc, spare + o - 8);
        std::memcpy(spare + o + 6, ecc, 2);
    }
}

void BBMgr_MTK::Rebuild(int s, const u8* image) { std::memcpy(m_page[s], image, m_mainarea_sz_bytes + m_spare_sz_bytes); }

void BBMgr_MTK::Finish(int s, bool fsPage, int value) {
    u8* p = m_page[s];
    if (m_fdm45 && m_version == 2)
        SetSpareAreaValues_Ver2(p, p + m_mainarea_sz_bytes, fsPage, value);
    else
        SetSpareAreaValues(p, p + m_mainarea_sz_bytes, fsPage, value);
}

void BBMgr_MTK::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    BBMgr_Qualcomm::PageDataGet(blk, page, mode, data, window);
    mode = DATA_MODE_GANG;
    const u8* image = data[0];
    const u32 f = m_FS_Start, l = m_logical_blk_num, cp = m_Codepart_num;
    bool built = false;
    if (blk == 0 && page == 0) {
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
            Rebuild(s, image);
            for (u32 g = 0; g < 8; ++g)
                for (u32 u = 1; u <= 6; ++u)
                    PutLE16(m_page[s] + 64 * g + 50 + 2 * (u - 1), u < m_part[0].size ? Phys(s, u) & 0xFFFF : 0);
            Finish(s, false, 0);
        }
        built = true;
    } else if (blk < f) {
        if (!FileTrans() && blk == m_part[1].start && page < 3) {
            for (int s = 0; s < MAX_SOCKET_NUM; ++s) BuildFotaPage(s, image, page);
            built = true;
        } else if (FileTrans() && blk == m_part[1].start && page == m_pages_per_blk - 1) {
            for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
                Rebuild(s, image);
                u8* b = m_page[s];
                for (u32 k = 1; k <= 10; ++k) {
                    u8* e = b + 16 * (k - 1);
                    // An unused partition stores no block.
                    PutLE32(e + 8, k < cp && Used(k) ? Phys(s, m_part[k].start) : 0);
                    if (m_part[k].flag == 1)
                        std::memcpy(e + 12, "ENFB", 4);
                    else if (m_fdm45 && m_part[k].flag == 2)
                        std::memcpy(e + 12, "RESB", 4);
                }
                if (m_fdm45)
                    PutLE32(b + 160, cp - 1);
                else
                    PutLE16(b + 160, cp - 1);
                Finish(s, false, 0);
            }
            built = true;
        } else {
            for (u32 u = 0; u < cp; ++u) {
                if (!Listed(u) || m_part[u].start != blk) continue;
                const u32 per = m_mainarea_sz_bytes / 4, z = m_part[u].size;
                const u64 first = static_cast<u64>(page) * per;
                if (first > z) break;
                const u64 last = first + per < z ? first + per : z;
                for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
                    Rebuild(s, image);
                    for (u64 k = first; k < last; ++k)
                        PutLE32(m_page[s] + 4 * (k - first), Phys(s, static_cast<u32>(m_part[u].start + 1 + k)));
                    Finish(s, false, 0);
                }
                built = true;
                break;
            }
        }
    } else if (m_fs && page == 0 && blk >= f + l && blk < f + l + m_region_num) {
        const u32 r = blk - f - l;
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
            Rebuild(s, image);
            const u32 v = m_BadBlksInRegion[s][r] + kPatternAdd;
            PutLE32(m_page[s] + 64, v);
            PutLE32(m_page[s] + 320, v);
            Trace("m_BadBlksInRegion[%d][%d] = %d (%d)\n", s, static_cast<int>(r), static_cast<int>(v - kPatternAdd),
                  static_cast<int>(v));
            Finish(s, true, static_cast<int>(v));
        }
        built = true;
    }
    if (built) {
        mode = DATA_MODE_SET;
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_page[s];
    }
    mtk::DropUnmapped(m_dwBlockMap, blk, m_dev_blocks, mode, data);
}
