// "MTK YBL/RV4/DN7 Style": a MediaTek handset image of code partitions and an optional
// file-system area. Each socket gets its own block map (code partitions by skipping or at
// fixed "Max Blks" distances; file-system blocks in 256-block regions with a pattern block
// each under FMD 4, or from the image's block tables under FMD 0x500), and the FOTA control
// pages (MtkFotaPages.h) are rebuilt per socket with that socket's block numbers.
#pragma once
#include <vector>

#include "bbm/BBMgr_Qualcomm.h"
#include "bbm/mediatek/MtkFotaPages.h"
#include "bbm/mediatek/MtkMapCheck.h"

class BBMgr_MTK_YBL : public BBMgr_Qualcomm {
public:
    static const u32 kMaxPartitions = 16;
    static const u32 kMaxRegions = 255;
    static const u32 kMaxGroups = 8;

    BBMgr_MTK_YBL(BBM_SCHEME_CTOR_PARAMS);
    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32 phys[4]) override;
    u32 NumBlocksProgGet() override;
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    bool BadBlocksReadNotify() override;
    ~BBMgr_MTK_YBL() override;

protected:
    // A revision under its own file name; v306 selects the V306 rules and no trace lines.
    BBMgr_MTK_YBL(BBM_SCHEME_CTOR_PARAMS, const char* file, bool v306);
    void Trace(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    // The socket's ex-header (format 1) into dst, as the boot page's XOR takes it.
    void ExHeaderOf(int s, u8* dst);

    // Skip placement: the i-th good block (from 0) at or after physical block base.
    u32 Skip(int s, u32 i, u32 base) const;
    bool IsBad(int s, u32 block) const;
    u32 BadBetween(int s, u32 lo, u32 hi) const;  // listed bad blocks in lo .. hi

    // Posts text, fails socket s; true when the host said stop.
    bool FailSocket(int s, const char* text);
    // count bytes of the image at offset into dst; a short read raises 553.
    void ImageRead(u64 offset, u8* dst, u32 count, u16 line);
    u32 ImageLE32(u64 offset, u16 line);
    [[noreturn]] void Refuse(u16 line, const char* text) const { ErrorRaise(553, line, m_file, text); }
    void* HostAlloc(u32 bytes, u8 fill);

    u32 GetBlkDataInFile(u32 t);
    u32 GetPhyBlkForFS(u32 offset, u32 j) { return ImageLE32(static_cast<u64>(offset) + 4ull * j, __LINE__); }
    void GetExtBlkData(u8* dst);

    bool FMD4MapBlocks();
    bool FMD5MapBlocks();
    void MakeFSData();
    mtk::FotaInputs Inputs(int s) const;

    // One file-system region under FMD 0x500, as its record gives it.
    struct Region {
        u32 first;   // its first image block b0
        u32 head;    // h
        u32 groups;  // G
        u32 entries; // P
        u32 data;    // d
        u32 rvd_start;
        u32 rvd_log;  // printed only
        u32 table_size;  // T
    };
    Region ReadRegion(u32 b0);
    struct Disk {
        u32 start, blocks;
    };
    std::vector<Disk> Disks() const;
    bool Fmd5() const { return m_fmd == mtk::kFmd5; }
    u32 Format() const { return m_Feature & 3; }

    const char* m_file = "BBMgr_MTK_YBL";

    u32 m_fmd = 0, m_ecc = 0, m_Feature = 0, m_map_offset = 0;
    u32 m_ex_header0 = 0, m_ex_header1 = 0, m_ex_addr = 0;
    u32 m_FS_Start_L = 0, m_FS_Start_P = 0, m_fs_phys_blocks = 0;
    u16 m_region_num = 0;
    u32 m_max_partitions = 0;
    mtk::Partition m_parts[kMaxPartitions] = {};
    u32 m_num_code_partitions = 0, m_num_fs_partitions = 0;
    bool m_fs = false;
    u32 m_fsl = 0;  // first file-system logical block
    u32 m_logical_blk_num = 0;  // X
    u32 m_head = 0;             // H

    u32* m_dwBlockMap[4] = {nullptr, nullptr, nullptr, nullptr};
    u32* m_table_index[4] = {nullptr, nullptr, nullptr, nullptr};
    mtk::RemapRecord* m_remap[4] = {nullptr, nullptr, nullptr, nullptr};
    u32 m_remap_count[4] = {0, 0, 0, 0};
    u32* m_BadBlksInRegion[4] = {nullptr, nullptr, nullptr, nullptr};
    u8* m_page[4] = {nullptr, nullptr, nullptr, nullptr};
    u8* m_ex_header[4] = {nullptr, nullptr, nullptr, nullptr};
    u8* m_pattern_data = nullptr;
    struct RemapBlk {
        u32 log_blk_num, mapping_table_size;
    };
    RemapBlk* m_logical_remap_blk = nullptr;
    bool m_failed[4] = {false, false, false, false};
    bool m_v306 = false;
    int m_uimage = -1;            // V306, format 1: the U-Image before the B-Image
    u8* m_ex_shared = nullptr;    // V306: the one ex-header work buffer
};
