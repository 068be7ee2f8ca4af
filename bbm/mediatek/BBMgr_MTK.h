// "MTK File Trans format": a MediaTek handset image of up to 16 partitions, code partitions
// placed by skipping from block 0, then one file-system partition in 256-block regions, each
// with a pattern block and at most 244 data blocks. Each socket gets its own block map and the
// pages that record block numbers (boot page, partition table, block lists, pattern pages) are
// rebuilt per socket.
#pragma once
#include "bbm/BBMgr_Qualcomm.h"
#include "bbm/mediatek/MtkFotaPages.h"
#include "bbm/mediatek/MtkMapCheck.h"

class BBMgr_MTK : public BBMgr_Qualcomm {
public:
    static const u32 kPartitions = 16;

    BBMgr_MTK(BBM_SCHEME_CTOR_PARAMS);
    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32 phys[4]) override;
    u32 NumBlocksProgGet() override;
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    bool BadBlocksReadNotify() override;
    ~BBMgr_MTK() override;

    static u32 SwapEndian(u32 v) { return v >> 24 | (v >> 8 & 0xFF00) | (v << 8 & 0xFF0000) | v << 24; }
    static u16 SwapEndian(u16 v) { return static_cast<u16>(v >> 8 | v << 8); }
    bool IsPartitionUsed(u32 i) const { return i < kPartitions && m_part[i].start != mtk::kNotMapped; }

protected:
    struct Part {
        u32 start, size, code_flag, flag;  // flag: MFlag, or MRFlag under FDM 4.5
        u32 max_blocks;                    // FDM 4.5
    };
    // FDM 4.5: five settings per partition, "Version" and "Feature set".
    BBMgr_MTK(BBM_SCHEME_CTOR_PARAMS, const char* file, bool fdm45);

    void Trace(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    void MapBlocks();
    void SetSpareAreaValues(const u8* main, u8* spare, bool fsPage, int value) const;
    void SetSpareAreaValues_Ver2(const u8* main, u8* spare, bool fsPage, int value) const;
    u32 Skip(int s, u32 i, u32 base) const;
    u32 BadBetween(int s, u32 lo, u32 hi) const;
    bool FailSocket(int s, const char* text);
    [[noreturn]] void Refuse(u16 line, const char* text) const { ErrorRaise(553, line, m_file, text); }
    bool Used(u32 i) const { return m_part[i].start != mtk::kNotMapped; }
    bool Listed(u32 i) const;
    bool FileTrans() const { return !m_fdm45 || (m_feature & 1) != 0; }
    u32 Phys(int s, u32 logical) const;
    // FOTA layout: partitions 2 .. n - 1 have CodeFlag 1; from m on they follow each other at
    // "Max blocks" distances.
    void FotaChain(u32& m, u32& n) const;
    void MapFota(int s, u32* map) const;
    mtk::FotaInputs Inputs(int s, mtk::Partition* parts) const;
    void BuildFotaPage(int s, const u8* image, u32 page);
    void Rebuild(int s, const u8* image);
    void Finish(int s, bool fsPage, int value);

    const char* m_file = "BBMgr_MTK";
    bool m_fdm45 = false;
    u32 m_version = 0, m_feature = 1;
    Part m_part[kPartitions] = {};
    bool m_fs = false;
    u32 m_Codepart_num = 0, m_FS_Start = 0, m_region_num = 0, m_logical_blk_num = 0;
    u32 m_pattern_fail = 0;  // the socket that failed on a pattern value, for one line each

    u32* m_dwBlockMap[4] = {nullptr, nullptr, nullptr, nullptr};
    u8* m_page[4] = {nullptr, nullptr, nullptr, nullptr};
    u32* m_BadBlksInRegion[4] = {nullptr, nullptr, nullptr, nullptr};
    bool m_failed[4] = {false, false, false, false};
    bool m_stop = false;
};
