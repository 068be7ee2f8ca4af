// The "BBT\0" table schemes: every socket gets two copies of a bad-block table in its two
// topmost good blocks (BBT0 in the highest, BBT1 below it), each a header page ("BBT\0",
// copy number, bitmap size, bad-block count) and a bitmap page with two bits per device
// block (11 good, 00 bad). The image goes by plain skipping below N - max, or partition by
// partition (the partition engine); logical N - 1 and N - 2 are the table blocks. The pages
// carry the 16-bit check values per 256 bytes in the spare area, or the 1 KB BCH parity,
// and the V2 schemes read a table back from the device's last two blocks.
//
// The page images (16 pages of P bytes, four per socket: BBT0 header, BBT0 bitmap, BBT1
// header, BBT1 bitmap) live in the host's work space, which must stay put until the end of
// programming. The bad-block mark is read at spare byte 48 (column 2048 + 48).
//
// One engine; each registered id is the engine with a constant Config.
#pragma once
#include "bbm/partition/BBMgr_PartitionEngine.h"
#include "bbm/skip/SkipFamily.h"

// The partition part of a scheme: none (partitions 0: plain skipping) or the 16 "QMP
// Partition %d" entries selected by data ranges or by the gap rule.
constexpr PartitionLayout WqBbtLayout(const char* file, u32 partitions, PartitionLayout::Selection selection) {
    PartitionLayout l;
    l.file = file;
    l.partitions = partitions;
    l.selection = partitions == 0 ? PartitionLayout::kOwnSelection : selection;
    l.top_blocks_selected = selection == PartitionLayout::kDataRanges ? 2 : 0;
    l.shortage_text = "Not enough blocks in partition %d on DUT%d \n";
    l.mark_query = PartitionLayout::kMarksNever;
    l.mark_codes = PartitionLayout::kNoMarks;
    l.map_alloc_code = 545;
    l.map_alloc_text = "No engoht memory for m_dwBlockMap\n";
    return l;
}

class BBMgr_WqBbtTable : public BBMgr_PartitionEngine<BBMgr_Skip> {
public:
    enum BitmapSize : u8 {
        kBitmap512,       // the header says 512 bytes whatever N is
        kBitmapQuarterN,  // N / 4
    };
    enum PageCode : u8 {
        kCheckUnlessHwEcc,  // "Hardware ECC" 0: eight check values at the spare area's start
        kBchAlways,         // two 1 KB BCH sectors in the first 2112 bytes, no setting
    };

    struct Config {
        const char* class_name;          // debug-console lines
        const PartitionLayout* layout;   // partitions = 0: plain skipping, no partition settings
        BitmapSize bitmap_size;
        u32 zero_bytes;                  // zero bytes at the head of each header page
        PageCode code;
        u32 table_pages;                 // 2: pages 0-1 of a table block; 4: pages 2-3 repeat them
        bool read_back;                  // table style: the last two blocks are read back
    };

    BBMgr_WqBbtTable(const Config& config, BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_WqBbtTable() override;

    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    void NewDevicesNotify() override;
    bool BadBlocksReadNotify() override;
    int BB_QueryStyle() override;
    int BB_InitialHandleBBMark() override;
    int BB_TableQueryPage(int index, int& blk, int& page) override;
    int BB_TableAnalyzeResult(int index, u16** pages) override;
    int BB_TableGetNumPages() override;
    bool BB_GetBadBlockInfo(u8* perBlock) override;

    // Page q (0-3) of socket s's images: BBT0 header, BBT0 bitmap, BBT1 header, BBT1 bitmap.
    u8* TablePage(int s, u32 q) const { return m_work + (4u * static_cast<u32>(s) + q) * m_page_sz_bytes; }

    u32 m_hardware_ecc = 0;
    u8* m_work = nullptr;
    u32 m_attribute[16] = {};
    // Read-back: per DUT the BBT0 and BBT1 headers found, the block the table came from
    // (0: none yet), bit s of byte b = block b bad on DUT s, the page last decoded (-1: none).
    u8 m_bbt0_found[MAX_SOCKET_NUM] = {};
    u8 m_bbt1_found[MAX_SOCKET_NUM] = {};
    u32 m_taken_from[MAX_SOCKET_NUM] = {};
    u8* m_read_back = nullptr;
    int m_source = -1;

protected:
    void InitializeStep(InitStep step, u32 index) override;
    void SelectDataBlocks() override;

private:
    void SelectPlainSkip();
    void CheckDataRanges() const;
    void WorkSpaceCheck();
    void SkipAreaMap();
    u32 TopGoodBlock(int s, u32 logical) const;
    // False when the socket was failed and the host answered stop.
    bool TableBlocksFree(int s);
    void SocketTablesBuild(int s);
    void CheckValuesWrite(u8* page) const;
    void BchWrite(u8* page) const;
    u16 PageUnit(const u16* units, u32 j);
    void DecodeBitmap(int s, int index, const u16* units);
    bool TableBlock(u32 blk) const { return blk + 2 >= m_dev_blocks && blk < m_dev_blocks; }

    const Config& m_config;
    char m_msg[100] = {};
};
