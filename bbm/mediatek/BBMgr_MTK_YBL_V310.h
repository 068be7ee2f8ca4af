// "MTK YBL/RV4/DN7 Style V310": programs a MediaTek IM file, whose first block names the
// geometry it was built for and where its boot table, image table and control information
// lie. Per socket the boot, code and file-system images are placed from those tables and the
// socket's bad blocks, the control pages that hold positions are rebuilt, the file-system
// remap data is patched where a planned block is bad, and a remark page goes to the last good
// block. Every page is handed out in the device's 528-byte sector format (MtkV310Sectors.h).
// The remark tells a device programmed before from a fresh one at the page-check scan.
#pragma once
#include "bbm/BBMgr_Qualcomm.h"
#include "bbm/mediatek/MtkV310Pages.h"

class BBMgr_MTK_YBL_V310 : public BBMgr_Qualcomm {
public:
    BBMgr_MTK_YBL_V310(BBM_SCHEME_CTOR_PARAMS);
    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32 phys[4]) override;
    u32 NumBlocksProgGet() override;
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    void NewDevicesNotify() override;
    bool BadBlocksReadNotify() override;
    int BB_QueryStyle() override { return BBMARK_PAGECHECK; }
    int BB_MarkQueryPage(int index, int blk, int& page, u16* expected, u16* mask) override;
    u16 BB_MarkAnalyzePageResult(int index, int blk, u16* mismatch) override;
    int BB_MarkGetNumPages(int /*blk*/) override { return 2; }
    bool BB_GetBadBlockInfo(u8* perBlock) override;
    ~BBMgr_MTK_YBL_V310() override;

private:
    // One disk of a file-system record.
    struct Disk {
        u32 record;  // index into the image table
        u32 index;   // disk number within its record
        u32 start;   // d: its first (header) block
        u32 h0, h1, h2, h3, h5, h7;
        u32 data;    // D = d + h0
        u32 blocks;  // nb data blocks
        u32 pages;   // pages of disk data
        u32* table;  // h2 entries: block << 8 | group
        u8* buffer[4];
    };

    bool MakeLastGoodBlockTable(int s);
    bool MakeBootRemapTable(int s);
    bool MakeCodeRemapTable(int s);
    bool MakeFSRemapTable(int s);
    bool BadBlockOverNum(int s, const mtk::V310Record& r);
    void InitCodeData();
    void InitFSData();
    void DisableBlocks(u32 from, u32 to);
    void EnableBlocks(u32 from, u32 to);
    // size bytes from raw image offset imageOffset; mainOnly skips the spare areas; swap16
    // exchanges byte pairs on a 16-bit bus. Values are decoded little-endian by the callers.
    void GetImageData(u64 imageOffset, u8* dst, u32 size, bool mainOnly, bool swap16);
    void ReadRecords(u32 offset, u32 count, mtk::V310Record* out);
    u32 ReadU32(u64 offset, bool mainOnly);
    void ReadRemark();
    // "Not enough blocks on SKT %d \n" to the event log; the socket's table fails.
    bool NotEnough(int s);
    mtk::V310CodeImages CodeImages(int s) const;
    bool Wide() const { return m_bus_bits == 16; }
    u64 BlockBytes() const { return static_cast<u64>(m_pages_per_blk) * m_page_sz_bytes; }
    void* HostAlloc(u64 bytes, u8 fill);
    void HostFree(void* p);
    [[noreturn]] void Refuse(u16 line, const char* text) const;

    mtk::V310Record* m_boot = nullptr;
    u32 m_boot_count = 0;
    mtk::V310Record* m_image = nullptr;  // mImage
    u32 m_image_count = 0;
    u32 m_code_count = 0, m_fs_count = 0;
    u32* m_phy_blk_idx = nullptr;
    u32 m_ctrl_size = 0;
    u32 m_normal_cbr = 0;
    int m_uimage = -1;
    Disk* m_disks = nullptr;
    u32 m_disk_count = 0;

    u32* m_map[4] = {nullptr, nullptr, nullptr, nullptr};
    u32* m_pos[4] = {nullptr, nullptr, nullptr, nullptr};
    u8* m_used[4] = {nullptr, nullptr, nullptr, nullptr};
    mtk::V310Remap* m_boot_remap[4] = {nullptr, nullptr, nullptr, nullptr};
    mtk::V310Remap* m_code_remap[4] = {nullptr, nullptr, nullptr, nullptr};
    u32* m_fs_bytes[4] = {nullptr, nullptr, nullptr, nullptr};
    u8* m_page[4] = {nullptr, nullptr, nullptr, nullptr};
    u32 m_a[4] = {0, 0, 0, 0}, m_b[4] = {0, 0, 0, 0}, m_p0[4] = {0, 0, 0, 0};
    bool m_failed[4] = {false, false, false, false};
    u8* m_pattern[2] = {nullptr, nullptr};
    u8* m_work = nullptr;     // image layout, patched per socket
    u8* m_convert = nullptr;  // the converted image page all sockets share
    char* m_remark = nullptr;
    u32 m_remark_len = 0;
};
