#include "bbm/mediatek/BBMgr_MTK_YBL_V310.h"

#include <algorithm>
#include <cstring>

#include "bbm/BBSchemeGlue.h"
#include "bbm/mediatek/MtkFotaPages.h"
#include "bbm/mediatek/MtkMapCheck.h"
#include "bbm/mediatek/MtkV310Sectors.h"

BBM_REGISTER_SCHEME(0xe8, "MTK YBL/RV4/DN7 Style V310", BBMgr_MTK_YBL_V310);

namespace {

using mtk::V310Record;
using mtk::V310Remap;

const char kFile[] = "BBMgr_MTK_YBL_V310";
const char kErrNotSupported[] = "IM File is not supported";
const char kErrUnmatch[] = "IM File is unmatch with device";
const char kErrDummy[] = "DummyBlk shouldn't be programmed!";
const char kErrBImage[] = "B-Image is not the last code image";
const char kErrUImage[] = "U-Image is not the last code image";
const char kErrImFile[] = "IM File Error.\n";
const char kErrImage0[] = "Invalid mImage[0] blocks";
const char kErrWidth[] = "Unsupported data width";
const char kErrParament[] = "Parament Error";
const char kErrGetImage[] = "Invalid parameter for GetImageData.\n";
const char kErrSize[] = "Size unmatch.\n";
const char kErrAlgo[] = "Algo logic error!.\n";
const char kErrRemarkLong[] = "MTK: Rmark pattern is longer than 512 characters.\n";
const char kErrMemory[] = "Not enough memory";

const char kRemarkPattern[] = "REMARKED BLOCK";
const u32 kRemarkMax = 512;  // the text must end before the BI
const u32 kHeaderBytes = 48;
const u32 kRecordBytes = 16;
const u32 kDiskHeaderBytes = 48;
const u32 kMaxGroups = 8;
const u32 kImFdmVer = 0x500, kImEccVer = 3, kImImexVer = 1;
const u32 kNone = mtk::kNotMapped;

// The remark BI is module-wide: a job's "MTK: Rmark pattern BI" holds for the jobs after it.
u16 g_remark_bi = 0x1234;
u16 GoodBi(int k) { return k == 0 ? 0xFFFF : g_remark_bi; }

u32 LE16(const u8* p) { return static_cast<u32>(p[0] | p[1] << 8); }
u32 LE32(const u8* p) { return static_cast<u32>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<u32>(p[3]) << 24; }

void SwapPairs(u8* b, u64 n) {
    for (u64 i = 0; i + 1 < n; i += 2) std::swap(b[i], b[i + 1]);
}

}  // namespace

BBMgr_MTK_YBL_V310::BBMgr_MTK_YBL_V310(BBM_SCHEME_CTOR_PARAMS) : BBMgr_Qualcomm(BBM_SCHEME_CTOR_ARGS) {}

BBMgr_MTK_YBL_V310::~BBMgr_MTK_YBL_V310() {
    DebugPrint("BBMgr_MTK_YBL_V310: dtor\n");
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        HostFree(m_map[s]);
        HostFree(m_pos[s]);
        HostFree(m_used[s]);
        HostFree(m_boot_remap[s]);
        HostFree(m_code_remap[s]);
        HostFree(m_fs_bytes[s]);
        HostFree(m_page[s]);
    }
    for (int k = 0; k < 2; ++k) HostFree(m_pattern[k]);
    for (u32 i = 0; m_disks != nullptr && i < m_disk_count; ++i) {
        HostFree(m_disks[i].table);
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) HostFree(m_disks[i].buffer[s]);
    }
    HostFree(m_disks);
    HostFree(m_boot);
    HostFree(m_image);
    HostFree(m_phy_blk_idx);
    HostFree(m_work);
    HostFree(m_convert);
    HostFree(m_remark);
}

void BBMgr_MTK_YBL_V310::Refuse(u16 line, const char* text) const { ErrorRaise(553, line, kFile, text); }

void* BBMgr_MTK_YBL_V310::HostAlloc(u64 bytes, u8 fill) {
    if (bytes == 0) bytes = 1;
    void* p = bytes <= 0xFFFFFFFFull ? m_flashapi_p->MemAlloc(static_cast<u32>(bytes)) : nullptr;
    if (p == nullptr) Refuse(__LINE__, kErrMemory);
    std::memset(p, fill, bytes);
    return p;
}

void BBMgr_MTK_YBL_V310::HostFree(void* p) {
    if (p != nullptr) m_flashapi_p->MemFree(p);
}

void BBMgr_MTK_YBL_V310::DisableBlocks(u32 from, u32 to) {
    for (u32 b = from; b < to; ++b) m_flashapi_p->SectorSelectSet(1, b, 0);
}

void BBMgr_MTK_YBL_V310::EnableBlocks(u32 from, u32 to) {
    for (u32 b = from; b < to; ++b) m_flashapi_p->SectorSelectSet(1, b, 1);
}

void BBMgr_MTK_YBL_V310::GetImageData(u64 imageOffset, u8* dst, u32 size, bool mainOnly, bool swap16) {
    const u64 device = static_cast<u64>(m_dev_blocks) * BlockBytes();
    if (imageOffset >= device || dst == nullptr || size == 0) {
        DebugPrint("offset %d pbuf 0x%X size %d\n", static_cast<int>(imageOffset),
                   static_cast<unsigned>(reinterpret_cast<uintptr_t>(dst)), static_cast<int>(size));
        Refuse(__LINE__, kErrGetImage);
    }
    auto read = [&](u64 at, u8* to, u32 n) {
        void* p = to;
        if (at + n > 0xFFFFFFFFull || m_flashapi_p->ImageBufGet(static_cast<u32>(at), &p, n) != n)
            Refuse(__LINE__, kErrSize);
    };
    if (!mainOnly) {
        read(imageOffset, dst, size);
    } else {
        const u32 pb = m_page_sz_bytes, main = m_mainarea_sz_bytes;
        u64 at = imageOffset;
        for (u32 got = 0; got < size;) {
            const u64 in = at % pb;
            if (in < main) {
                const u32 n = static_cast<u32>(std::min<u64>(main - in, size - got));
                read(at, dst + got, n);
                got += n;
            }
            at += pb - in;
        }
    }
    if (swap16 && Wide()) SwapPairs(dst, size);
}

u32 BBMgr_MTK_YBL_V310::ReadU32(u64 offset, bool mainOnly) {
    u8 b[4];
    GetImageData(offset, b, 4, mainOnly, true);
    return LE32(b);
}

void BBMgr_MTK_YBL_V310::ReadRecords(u32 offset, u32 count, V310Record* out) {
    u8* b = static_cast<u8*>(HostAlloc(static_cast<u64>(count) * kRecordBytes, 0xFF));
    GetImageData(offset, b, count * kRecordBytes, true, true);
    for (u32 i = 0; i < count; ++i) {
        const u8* r = b + kRecordBytes * i;
        out[i] = V310Record{LE32(r), LE32(r + 4), LE32(r + 8), LE32(r + 12)};
    }
    HostFree(b);
}

void BBMgr_MTK_YBL_V310::Initialize() {
    BBMgr_Qualcomm::Initialize();
    FlashProgAPI* api = m_flashapi_p;
    const u32 dev = m_dev_blocks;
    for (int k = 0; k < 2; ++k)
        if (m_pattern[k] == nullptr) m_pattern[k] = static_cast<u8*>(HostAlloc(dev, 0));
    DisableBlocks(0, NumBlocksProgGet());

    u8 h[kHeaderBytes];
    GetImageData(0, h, kHeaderBytes, true, true);
    const u32 page_size = LE16(h), block_size = LE16(h + 2), io_width = h[8];
    const u32 feature = h[9] | h[10] << 8 | h[11] << 16, fdm = LE16(h + 12), ecc = LE16(h + 14), imex = LE32(h + 16);
    DebugPrint("BBMgr_MTK_YBL_V310::Initialize() pageSize %d fdmVer %d \n", static_cast<int>(page_size),
               static_cast<int>(fdm));
    if (feature != 0 || fdm != kImFdmVer || ecc != kImEccVer || imex != kImImexVer) {
        DebugPrint("IM File is not supported. FeatureSet 0x%X FDMVer 0x%X ECCVer 0x%X IMEXVer 0x%X\n", feature, fdm, ecc,
                   imex);
        Refuse(__LINE__, kErrNotSupported);
    }
    if (block_size != m_pages_per_blk * m_mainarea_sz_bytes / 1024 || page_size != m_mainarea_sz_bytes ||
        io_width != m_bus_bits) {
        DebugPrint("IM File is unmatch with device. blockSize 0x%X pageSize 0x%X ioWidth 0x%X\n", block_size, page_size,
                   io_width);
        Refuse(__LINE__, kErrUnmatch);
    }

    // A repeated Initialize reads the tables anew.
    HostFree(m_boot);
    HostFree(m_image);
    HostFree(m_phy_blk_idx);
    m_boot = m_image = nullptr;
    m_phy_blk_idx = nullptr;
    m_boot_count = LE16(h + 44);
    m_image_count = LE16(h + 46);
    if (m_boot_count == 0 || m_image_count == 0) Refuse(__LINE__, kErrImFile);
    m_boot = static_cast<V310Record*>(HostAlloc(static_cast<u64>(m_boot_count) * sizeof(V310Record), 0));
    m_image = static_cast<V310Record*>(HostAlloc(static_cast<u64>(m_image_count) * sizeof(V310Record), 0));
    ReadRecords(LE32(h + 32), m_boot_count, m_boot);
    ReadRecords(LE32(h + 36), m_image_count, m_image);
    m_code_count = m_image_count;
    for (u32 i = 0; i < m_image_count; ++i)
        if (m_image[i].attributes & mtk::kV310FirstFsImage) {
            m_code_count = i;
            break;
        }
    m_fs_count = m_image_count - m_code_count;
    DebugPrint("BBMgr_MTK_YBL_V310::Initialize() m_codeImageCnt %d m_fsImageCnt %d \n", static_cast<int>(m_code_count),
               static_cast<int>(m_fs_count));
    const u32 ctrl = LE32(h + 40);
    m_ctrl_size = ReadU32(ctrl, true);
    DebugPrint("BBMgr_MTK_YBL_V310::Initialize() m_ctrlInfo.size %d \n", static_cast<int>(m_ctrl_size));
    const u64 list_bytes = 4 + 4ull * m_ctrl_size;
    if (list_bytes > 0xFFFFFFFFull) Refuse(__LINE__, kErrSize);
    u8* list = static_cast<u8*>(HostAlloc(list_bytes, 0xFF));
    GetImageData(ctrl, list, static_cast<u32>(list_bytes), true, true);
    m_phy_blk_idx = static_cast<u32*>(HostAlloc(4ull * m_ctrl_size, 0xFF));
    for (u32 i = 0; i < m_ctrl_size; ++i) m_phy_blk_idx[i] = LE32(list + 4 + 4 * i);
    HostFree(list);
    if (m_ctrl_size > 0)
        DebugPrint("BBMgr_MTK_YBL_V310::Initialize() m_ctrlInfo.phyBlkIdx[0] %d \n", static_cast<int>(m_phy_blk_idx[0]));

    // The tables index the per-block arrays and the control pages: refuse what lies outside them.
    for (u32 i = 0; i < m_ctrl_size; ++i)
        if (m_phy_blk_idx[i] >= dev) Refuse(__LINE__, kErrImFile);
    auto on_device = [&](const V310Record& r) { return static_cast<u64>(r.start) + r.count <= dev; };
    auto limit_ok = [](const V310Record& r) { return r.limit == 0 || r.limit >= r.count; };
    for (u32 i = 0; i < m_boot_count; ++i)
        if (!on_device(m_boot[i]) || !limit_ok(m_boot[i])) Refuse(__LINE__, kErrImFile);
    for (u32 i = 0; i < m_image_count; ++i)
        if (!on_device(m_image[i])) Refuse(__LINE__, kErrImFile);
    // The BRLYT page's last record ends at 36 + 20 (n - 2), the list page's at 16 (n - 1) + 44.
    if (m_boot_count >= 2 && 36 + 20ull * (m_boot_count - 2) > m_mainarea_sz_bytes) Refuse(__LINE__, kErrImFile);
    if (m_code_count >= 2 && 16ull * (m_code_count - 1) + 44 > m_mainarea_sz_bytes) Refuse(__LINE__, kErrImFile);

    if (m_code_count > 0) {
        InitCodeData();
        for (u32 i = 0; i < m_code_count; ++i)
            if (!on_device(m_image[i]) || !limit_ok(m_image[i])) Refuse(__LINE__, kErrImFile);
    }
    if (m_fs_count > 0) InitFSData();

    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (m_map[s] == nullptr) m_map[s] = static_cast<u32*>(HostAlloc(4ull * dev, 0xFF));
        // One entry past the device: a mapping table reads the position after its image's last block.
        if (m_pos[s] == nullptr) m_pos[s] = static_cast<u32*>(HostAlloc(4ull * (dev + 1), 0xFF));
        if (m_page[s] == nullptr) m_page[s] = static_cast<u8*>(HostAlloc(m_page_sz_bytes, 0xFF));
        if (m_used[s] == nullptr) m_used[s] = static_cast<u8*>(HostAlloc(dev, 0));
        HostFree(m_boot_remap[s]);
        HostFree(m_code_remap[s]);
        m_boot_remap[s] = static_cast<V310Remap*>(HostAlloc(sizeof(V310Remap) * static_cast<u64>(m_boot_count), 0));
        m_code_remap[s] = static_cast<V310Remap*>(HostAlloc(sizeof(V310Remap) * static_cast<u64>(m_code_count), 0));
        if (m_fs_bytes[s] == nullptr) m_fs_bytes[s] = static_cast<u32*>(HostAlloc(4ull * dev, 0));
    }

    bool block0 = false;
    auto select = [&](const V310Record& r) {
        if (r.count == 0) return;
        block0 |= r.start == 0;
        EnableBlocks(r.start, r.start + r.count);
    };
    for (u32 i = 0; i < m_boot_count; ++i) select(m_boot[i]);
    for (u32 i = 0; i < m_code_count; ++i) select(m_image[i]);
    for (u32 i = 0; i < m_disk_count; ++i) block0 |= m_disks[i].data == 0;
    if (block0) Refuse(__LINE__, kErrDummy);
    EnableBlocks(0, 1);
    api->SectorSelectApply();

    if (m_work == nullptr) m_work = static_cast<u8*>(HostAlloc(m_page_sz_bytes, 0xFF));
    if (m_convert == nullptr) m_convert = static_cast<u8*>(HostAlloc(m_page_sz_bytes, 0xFF));
    ReadRemark();
}

void BBMgr_MTK_YBL_V310::ReadRemark() {
    FlashProgAPI* api = m_flashapi_p;
    if (m_remark == nullptr) {
        void* p = nullptr;
        const char* text = kRemarkPattern;
        if (api->SFDataGet("MTK: Rmark pattern", &p) != 0 && p != nullptr) {
            text = static_cast<const char*>(p);
            DebugPrint("MTK: Rmark pattern: %s\n", text);
        }
        // The host's buffer stays the host's; the scheme keeps its own copy for later jobs.
        const u32 len = static_cast<u32>(strnlen(text, kRemarkMax + 1));
        if (len > kRemarkMax) Refuse(__LINE__, kErrRemarkLong);
        m_remark = static_cast<char*>(HostAlloc(len + 1, 0));
        std::memcpy(m_remark, text, len);
        m_remark_len = len;
    }
    u32 bi = 0;
    if (api->SFValueGet("MTK: Rmark pattern BI", &bi) != 0) {
        DebugPrint("MTK: Rmark pattern BI: 0x%X\n", bi);
        g_remark_bi = static_cast<u16>(bi);
    }
}

void BBMgr_MTK_YBL_V310::InitCodeData() {
    const u32 last = m_code_count - 1;
    const bool last_b = (m_image[last].attributes & mtk::kV310BImage) != 0;
    m_uimage = -1;
    for (u32 i = 0; i < m_code_count; ++i) {
        const u32 a = m_image[i].attributes;
        if ((a & mtk::kV310BImage) && i != last) Refuse(__LINE__, kErrBImage);
        if (a & mtk::kV310UImage) {
            if (i != last && !last_b) Refuse(__LINE__, kErrUImage);
            m_uimage = static_cast<int>(i);
        }
    }
    V310Record& cbr = m_image[0];
    m_normal_cbr = ReadU32(static_cast<u64>(cbr.start) * BlockBytes() + 20, true);
    DebugPrint("BBMgr_MTK_YBL_V310::InitCodeData() m_normalCBRBlockCount %d\n", static_cast<int>(m_normal_cbr));
    if (2ull * m_normal_cbr > m_dev_blocks) Refuse(__LINE__, kErrImFile);
    cbr.limit = cbr.count;
    cbr.count = 2 * m_normal_cbr;
}

void BBMgr_MTK_YBL_V310::InitFSData() {
    DebugPrint("BBMgr_MTK_YBL_V310::InitFSData() Start\n");
    for (u32 i = 0; m_disks != nullptr && i < m_disk_count; ++i) {
        HostFree(m_disks[i].table);
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) HostFree(m_disks[i].buffer[s]);
    }
    HostFree(m_disks);
    m_disks = nullptr;
    m_disk_count = 0;
    const u64 block_main = static_cast<u64>(m_pages_per_blk) * m_mainarea_sz_bytes;
    // Two walks of the chains: the first counts and checks the disks, the second keeps them.
    for (int pass = 0; pass < 2; ++pass) {
        u32 n = 0;
        for (u32 r = m_code_count; r < m_image_count; ++r) {
            const u64 end = static_cast<u64>(m_image[r].start) + m_image[r].count;
            u32 index = 0;
            for (u64 d = m_image[r].start; d < end; ++index, ++n) {
                u8 b[kDiskHeaderBytes];
                GetImageData(d * BlockBytes(), b, kDiskHeaderBytes, false, true);
                Disk k{};
                k.record = r;
                k.index = index;
                k.start = static_cast<u32>(d);
                k.h0 = LE32(b);
                k.h1 = LE32(b + 4);
                k.h2 = LE32(b + 8);
                k.h3 = LE32(b + 12);
                k.h5 = LE32(b + 20);
                k.h7 = LE32(b + 28);
                const u64 nb = (k.h7 + block_main - 1) / block_main;
                const u64 blocks = static_cast<u64>(k.h0) + nb + k.h3;
                // A disk of no blocks would never end the chain; the group cursors are eight; the
                // remap words must lie in the disk data before its last 16 bytes, which hold one
                // word per group; the remap area's entries are the table's first h3.
                if (blocks == 0 || d + blocks > end || k.h1 > kMaxGroups || (k.h3 > 0 && 2ull * k.h3 + 16 > k.h7) ||
                    k.h3 > k.h2)
                    Refuse(__LINE__, kErrImFile);
                k.data = static_cast<u32>(d + k.h0);
                k.blocks = static_cast<u32>(nb);
                k.pages = (k.h7 + m_mainarea_sz_bytes - 1) / m_mainarea_sz_bytes;
                if (pass == 1) {
                    k.table = static_cast<u32*>(HostAlloc(4ull * k.h2, 0xFF));
                    m_disks[n] = k;  // the destructor frees its table
                    if (k.h2 > 0) {
                        u8* t = static_cast<u8*>(HostAlloc(4ull * k.h2, 0xFF));
                        GetImageData(d * BlockBytes() + kDiskHeaderBytes, t, 4 * k.h2, false, true);
                        for (u32 j = 0; j < k.h2; ++j) k.table[j] = LE32(t + 4 * j);
                        HostFree(t);
                    }
                    for (u32 j = 0; j < k.h2; ++j)
                        if ((k.table[j] >> 8) >= m_dev_blocks || (k.table[j] & 0xFF) >= k.h1) Refuse(__LINE__, kErrImFile);
                    EnableBlocks(k.data, static_cast<u32>(d + blocks));
                }
                d += blocks;
            }
        }
        if (pass == 0) {
            m_disks = static_cast<Disk*>(HostAlloc(sizeof(Disk) * static_cast<u64>(n), 0));
            m_disk_count = n;
        }
    }
    for (u32 i = 0; i < m_disk_count; ++i)
        for (int s = 0; s < MAX_SOCKET_NUM; ++s)
            m_disks[i].buffer[s] = static_cast<u8*>(HostAlloc(static_cast<u64>(m_disks[i].pages) * m_page_sz_bytes, 0xFF));
}

void BBMgr_MTK_YBL_V310::BlockNumTranslate(u32 logical, u32 phys[4]) {
    bool unused = false;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        const u32 p = logical < m_dev_blocks && m_map[s] != nullptr ? m_map[s][logical] : kNone;
        unused |= p == kNone;
        phys[s] = p == kNone ? m_dev_blocks - 1 : p;
    }
    if (unused) DebugPrint("unused %d blk has called\n", static_cast<int>(logical));
}

u32 BBMgr_MTK_YBL_V310::NumBlocksProgGet() { return m_dev_blocks - m_blk_bad_max; }

void BBMgr_MTK_YBL_V310::NewDevicesNotify() {
    BBMgr_Qualcomm::NewDevicesNotify();
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (m_map[s] == nullptr) continue;
        std::memset(m_map[s], 0xFF, 4ull * m_dev_blocks);
        std::memset(m_pos[s], 0xFF, 4ull * (m_dev_blocks + 1));
        std::memset(m_page[s], 0xFF, m_page_sz_bytes);
        std::memset(m_used[s], 0, m_dev_blocks);
        // A socket whose planned blocks are all good this time hands out the image's disk data.
        std::memset(m_fs_bytes[s], 0, 4ull * m_dev_blocks);
    }
}

bool BBMgr_MTK_YBL_V310::NotEnough(int s) {
    EvtLogPrint("Not enough blocks on SKT %d \n", 4 - s);
    return false;
}

bool BBMgr_MTK_YBL_V310::BadBlocksReadNotify() {
    if (BBMgr_Qualcomm::BadBlocksReadNotify()) return true;
    bool (BBMgr_MTK_YBL_V310::*const tables[])(int) = {
        &BBMgr_MTK_YBL_V310::MakeLastGoodBlockTable, &BBMgr_MTK_YBL_V310::MakeBootRemapTable,
        &BBMgr_MTK_YBL_V310::MakeCodeRemapTable, &BBMgr_MTK_YBL_V310::MakeFSRemapTable};
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) m_failed[s] = false;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        for (u32 i = 0; i < m_bad_listed[s]; ++i)
            if (m_bad_list[s][i].block < m_dev_blocks) m_used[s][m_bad_list[s][i].block] = 1;
        for (auto table : tables) {
            if ((this->*table)(s)) continue;
            m_failed[s] = true;
            if (m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << s), 0, 1) == 0) return true;
        }
    }
    return mtk::MapCheck(m_flashapi_p, m_map, m_dev_blocks, NumBlocksProgGet(), m_failed);
}

bool BBMgr_MTK_YBL_V310::MakeLastGoodBlockTable(int s) {
    for (u32 b = m_dev_blocks; b-- > 0;) {
        if (m_used[s][b]) continue;
        m_used[s][b] = 1;
        m_map[s][0] = b;
        return true;
    }
    return false;
}

bool BBMgr_MTK_YBL_V310::BadBlockOverNum(int s, const V310Record& r) {
    if (r.limit == 0) return true;
    u32 used = 0;
    // The record's logical range counts as physical blocks here.
    for (u32 b = r.start; b < r.start + r.count && b < m_dev_blocks; ++b) used += m_used[s][b];
    return used > r.limit ? NotEnough(s) : true;
}

bool BBMgr_MTK_YBL_V310::MakeBootRemapTable(int s) {
    const u32 p = m_pages_per_blk, dev = m_dev_blocks;
    u32* map = m_map[s];
    u32* pos = m_pos[s];
    const u8* used = m_used[s];
    u32 u = 0;
    for (u32 i = 0; i < m_boot_count; ++i) {
        const V310Record& r = m_boot[i];
        if (!BadBlockOverNum(s, r)) return false;
        for (u32 l = r.start; l < r.start + r.count; ++l) {
            if (i == 0) {
                while (u < dev && used[u]) ++u;
                if (u >= dev) return NotEnough(s);
                map[l] = u;
            } else {
                while (u < m_ctrl_size && used[m_phy_blk_idx[u]]) ++u;
                if (u >= m_ctrl_size) return NotEnough(s);
                map[l] = m_phy_blk_idx[u];
            }
            pos[l] = u++;
        }
        V310Remap& e = m_boot_remap[s][i];
        if (i == 0) {
            e.w0 = r.start * p;
            if (r.count > 0) {
                const u32 last = map[r.start + r.count - 1];
                for (u32 j = 0; j < m_ctrl_size; ++j)
                    if (m_phy_blk_idx[j] == last) {
                        u = j + 1;
                        break;
                    }
            }
        } else {
            e.w0 = (r.count > 0 ? pos[r.start] : u) * p;
        }
        e.w2 = u * p - 1;
        e.w1 = r.limit != 0 ? e.w0 + r.limit * p : u * p;
        u = e.w1 / p;
    }
    m_a[s] = m_boot_remap[s][m_boot_count > 1 ? 1 : 0].w0;
    m_b[s] = m_boot_remap[s][m_boot_count - 1].w1;
    return true;
}

bool BBMgr_MTK_YBL_V310::MakeCodeRemapTable(int s) {
    if (m_code_count == 0) return true;
    const u32 p = m_pages_per_blk;
    u32* map = m_map[s];
    u32* pos = m_pos[s];
    const u8* used = m_used[s];
    const u32* idx = m_phy_blk_idx;
    const u32 p0 = m_b[s] / p;
    m_p0[s] = p0;
    if (m_image[0].limit == 0 || m_image[0].count == 0) Refuse(__LINE__, kErrImage0);
    u32 at = p0;
    for (u32 i = 0; i < m_code_count; ++i) {
        const V310Record& r = m_image[i];
        if (!BadBlockOverNum(s, r)) return false;
        u32 q = at + 2 * m_normal_cbr;  // the CBR image's backup blocks
        for (u32 l = r.start; l < r.start + r.count; ++l) {
            if (i == 0) {
                if (at >= m_ctrl_size) return NotEnough(s);
                if (!used[idx[at]]) {
                    map[l] = idx[at];
                } else {
                    while (q < m_ctrl_size && used[idx[q]]) ++q;
                    if (q >= m_ctrl_size) return NotEnough(s);
                    map[l] = idx[q++];
                }
            } else {
                while (at < m_ctrl_size && used[idx[at]]) ++at;
                if (at >= m_ctrl_size) return NotEnough(s);
                map[l] = idx[at];
            }
            pos[l] = at++;
            // The table block goes behind the image's other blocks.
            if ((r.attributes & mtk::kV310MappingTableLast) && l > r.start) {
                std::swap(map[l], map[r.start]);
                std::swap(pos[l], pos[r.start]);
            }
        }
        V310Remap& e = m_code_remap[s][i];
        if (i == 0) {
            e.w0 = p0 * p;
            at = q;
        } else {
            e.w0 = m_code_remap[s][i - 1].w1 + 1;
        }
        e.w2 = at * p - 1;
        e.w1 = (r.limit != 0 ? e.w0 + r.limit * p : at * p) - 1;
        at = (e.w1 + 1) / p;
    }
    return true;
}

bool BBMgr_MTK_YBL_V310::MakeFSRemapTable(int s) {
    DebugPrint("BBMgr_MTK_YBL_V310::MakeFSRemapTable() dut %d Start...\n", s);
    const u32 main = m_mainarea_sz_bytes, pb = m_page_sz_bytes;
    const u64 block_main = static_cast<u64>(m_pages_per_blk) * main;
    u32* map = m_map[s];
    const u8* used = m_used[s];
    for (u32 k = 0; k < m_disk_count; ++k) {
        const Disk& d = m_disks[k];
        const u32* e = d.table;
        u32 t[kMaxGroups];
        for (u32& v : t) v = d.h5;
        u8* buf = d.buffer[s];
        if (d.pages > 0) GetImageData(static_cast<u64>(d.data) * BlockBytes(), buf, d.pages * pb, false, false);
        bool replaced = false;
        for (u32 j = 0; j < d.h3; ++j) {
            const u32 l = d.data + d.blocks + j, b = e[j] >> 8, g = e[j] & 0xFF;
            if (!used[b]) {
                map[l] = b;
                continue;
            }
            while (t[g] < d.h2 && ((e[t[g]] & 0xFF) != g || used[e[t[g]] >> 8])) ++t[g];
            if (t[g] >= d.h2) return NotEnough(s);
            map[l] = e[t[g]] >> 8;
            const u16 w = static_cast<u16>(t[g] / d.h1);
            mtk::PutV310DiskWord(buf, pb, main, 2 * j, w, Wide());
            mtk::PutV310DiskWord(buf, pb, main, d.h7 - 16 + 2 * g, static_cast<u16>(w + 1), Wide());
            ++t[g];
            replaced = true;
        }
        if (replaced)
            for (u32 i = 0; i < d.blocks; ++i)
                m_fs_bytes[s][d.data + i] =
                    i + 1 < d.blocks ? static_cast<u32>(block_main) : static_cast<u32>(d.h7 - i * block_main);
        s64 at = static_cast<s64>(d.h2) - 1;
        for (u32 i = 0; i < d.blocks; ++i) {
            while (at >= 0 && ((e[at] & 0xFF) != 0 || used[e[at] >> 8])) --at;
            if (at < static_cast<s64>(t[0])) return NotEnough(s);
            map[d.data + i] = e[at--] >> 8;
        }
    }
    return true;
}

int BBMgr_MTK_YBL_V310::BB_MarkQueryPage(int index, int /*blk*/, int& page, u16* expected, u16* mask) {
    page = index / 2;
    const int k = index % 2;
    const u32 words = m_main_words + m_spare_words;
    for (u32 w = 0; w < words; ++w) {
        expected[w] = 0xFFFF;
        mask[w] = 0xFFFF;
    }
    const u16 bi = GoodBi(k);
    if (m_bus_bits == 8) {
        const u32 at = mtk::kV310RemarkBiOffset;
        expected[at] = bi & 0xFF;
        expected[at + 1] = bi >> 8;
        mask[at] = mask[at + 1] = 0xFF00;
    } else if (m_bus_bits == 16) {
        expected[mtk::kV310RemarkBiOffset / 2] = bi;
        mask[mtk::kV310RemarkBiOffset / 2] = 0;
    } else {
        Refuse(__LINE__, kErrWidth);
    }
    return 0;
}

u16 BBMgr_MTK_YBL_V310::BB_MarkAnalyzePageResult(int index, int blk, u16* mismatch) {
    if (blk < 0 || static_cast<u32>(blk) >= m_dev_blocks) Refuse(__LINE__, kErrParament);
    u16 r = 0;
    if (m_bus_bits == 8)
        r = mismatch[mtk::kV310RemarkBiOffset] & mismatch[mtk::kV310RemarkBiOffset + 1];
    else if (m_bus_bits == 16)
        r = mismatch[mtk::kV310RemarkBiOffset / 2];
    else
        Refuse(__LINE__, kErrWidth);
    m_pattern[index % 2][blk] = static_cast<u8>(r);
    return r;
}

bool BBMgr_MTK_YBL_V310::BB_GetBadBlockInfo(u8* perBlock) {
    u8 fresh = 0, before = 0, neither = 0, active = 0;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        const u8 bit = static_cast<u8>(1u << s);
        if (m_flashapi_p->SocketStateGet(static_cast<u16>(4 - s)) != 1) {
            DebugPrint("Socket %d is not active !\n", 4 - s);
            continue;
        }
        active |= bit;
        u32 b = m_dev_blocks;
        while (b-- > 0) {
            if (!(m_pattern[0][b] & bit)) {
                fresh |= bit;
                break;
            }
            if (!(m_pattern[1][b] & bit)) {
                before |= bit;
                m_pattern[0][b] = static_cast<u8>(m_pattern[0][b] & ~bit);  // the remark block is good
                break;
            }
        }
        if (!(fresh & bit) && !(before & bit)) {
            EvtLogPrint("BBMgr_MTK_YBL_V310::BB_GetBadBlockInfo BI != 0xFFFF && BI != 0x1234 on socket %d\n", 4 - s);
            neither |= bit;
        }
    }
    if (fresh == 0 && neither == 0) {
        std::memcpy(perBlock, m_pattern[0], m_dev_blocks);
        return true;
    }
    if (fresh != 0 && before != 0) {
        EvtLogPrint("BYTE %d will to disable re-program ones\n", before);
        if (m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_PROGRAM, before, 0, 1) == 0) DebugPrint("Exception\n ");
    }
    for (int s = 0; s < MAX_SOCKET_NUM; ++s)
        if (neither & (1u << s)) DebugPrint("we are exception here,Exception of disable re-program socket %d\n", s);
    (void)active;
    return false;
}

mtk::V310CodeImages BBMgr_MTK_YBL_V310::CodeImages(int s) const {
    return mtk::V310CodeImages{m_image, m_code_remap[s], m_code_count, m_uimage};
}

void BBMgr_MTK_YBL_V310::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    BBMgr_Qualcomm::PageDataGet(blk, page, mode, data, window);
    const u8* image = data[0];
    const u32 main = m_mainarea_sz_bytes, pb = m_page_sz_bytes;
    const bool wide = Wide();
    mtk::ConvertFormat(m_convert, image, main, pb);
    bool any = false;
    const Disk* disk = nullptr;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        const u8* src = nullptr;  // the socket's page in image layout, when rebuilt
        auto work = [&]() {
            std::memcpy(m_work, image, pb);
            src = m_work;
            return m_work;
        };
        const V310Record& boot0 = m_boot[0];
        const V310Record& cbr = m_image[0];
        if (blk == boot0.start && boot0.count != 0 && page == 1) {
            mtk::MakeBRLYTPage(work(), wide, m_a[s], m_b[s], m_boot_remap[s], m_boot_count);
        } else if (m_code_count > 0 && blk == cbr.start && cbr.count != 0 && (page == 0 || page == 2 || page == 3)) {
            if (page == 0)
                mtk::MakeCBRPage(work(), wide, m_p0[s]);
            else if (page == 2)
                mtk::MakeListPage(work(), wide, m_p0[s], cbr.limit, CodeImages(s));
            else
                mtk::MakeSpacePage(work(), wide, m_pages_per_blk, CodeImages(s));
        } else {
            for (u32 i = 1; i < m_code_count && src == nullptr; ++i) {
                const V310Record& r = m_image[i];
                if (!(r.attributes & (mtk::kV310MappingTable | mtk::kV310MappingTableLast)) || r.start != blk) continue;
                if ((r.attributes & mtk::kV310TableFromPage1) && page == 0) continue;
                std::memcpy(m_work, image, pb);
                if (mtk::MakeMappingTablePage(m_work, main, wide, r, m_pos[s], page) == 0) src = m_work;
            }
            const u32 bytes = blk < m_dev_blocks ? m_fs_bytes[s][blk] : 0;
            if (src == nullptr && page < (static_cast<u64>(bytes) + main - 1) / main) {
                if (disk == nullptr) {
                    for (u32 k = 0; k < m_disk_count && disk == nullptr; ++k)
                        if (blk >= m_disks[k].data && blk < m_disks[k].data + m_disks[k].blocks) disk = &m_disks[k];
                    if (disk == nullptr || disk->buffer[s] == nullptr) Refuse(__LINE__, kErrAlgo);
                    DebugPrint("PageDataGet disk %d region %d\n", static_cast<int>(disk->record),
                               static_cast<int>(disk->index));
                }
                src = disk->buffer[s] + (static_cast<u64>(blk - disk->data) * m_pages_per_blk + page) * pb;
            }
        }
        if (src == nullptr) {
            data[s] = m_convert;
            continue;
        }
        u8* out = m_page[s];
        mtk::ConvertFormat(out, src, main, pb);
        if (wide) SwapPairs(out, pb);
        mtk::SetSectorParity(out, pb);
        if (wide) SwapPairs(out, pb);
        data[s] = out;
        any = true;
    }
    mode = any ? DATA_MODE_SET : DATA_MODE_GANG;
    if (blk == 0) {
        // The remark block: no image data and no sector code.
        if (page == 0)
            mtk::MakeRemarkPage(m_convert, pb, m_remark, m_remark_len, g_remark_bi, wide);
        else
            std::memset(m_convert, 0xFF, pb);
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_convert;
    }
    mtk::DropUnmapped(m_map, blk, m_dev_blocks, mode, data);
}
