// The i.MX two-bit table schemes that always write the table (no "BBT Enabled"):
//
//   kImx25   the last used partition holds four table blocks at the device's top, placed on
//            its highest good blocks; main and mirror in page 0 of the top two with the NFC
//            spare code of sub-page 0 (and of sub-page 1 past 2048 blocks); their other
//            pages FFh; trace lines on the debug console.
//   kImxEcc  the main table only, on the last used partition's highest good block, filled
//            into the image's own page; the 24- and 10-bit Hamming codes behind the
//            signature at main words / 4.
//   kImx27   main and mirror on the two highest good blocks among the device's last four,
//            which no partition may use; the same codes; the mirror is read back too.
//
// kImxEcc and kImx27 keep "Debug Messages in Eventlog" in a file-level value of their own
// (debug), which an absent setting leaves as the last job had it.
#pragma once
#include "bbm/table/BBMgr_TwoBitTableMPF.h"

class BBMgr_ImxTableMPF : public BBMgr_TwoBitTableMPF {
public:
    struct Config {
        enum Kind : u8 { kImx25, kImxEcc, kImx27 };
        BBMgr_TwoBitTableMPF::Config core;
        Kind kind = kImx25;
        u32* debug = nullptr;
    };

    BBMgr_ImxTableMPF(const Config& config, BBM_SCHEME_CTOR_PARAMS);

    using BBMgr_TwoBitTableMPF::BlockNumTranslate;
    void PageDataGet(u32 blk, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    void NewDevicesNotify() override;
    bool BadBlocksReadNotify() override;
    int GetPreProgBlock(u32 index, u32* phys) override;
    int BB_TableAnalyzeResult(int index, u16** pages) override;

protected:
    void InitializeStep(InitStep step, u32 index) override;
    void SelectDataBlocks() override;
    void BuildSpecialMarks() override;
    void MapPartition(int s, u32 i) override;

private:
    bool Imx25() const { return m_kind == Config::kImx25; }
    void ReadDebug();
    void MapImx25Tables(int s, u32 i);
    void MapImx27Tables(int s);
    void Imx25TablePages(u32 blk, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8* data[4]);
    void HammingTablePages(u32 blk, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8* data[4]);
    void MarkTable(int s, u8* page, u32 blk);
    // Sockets whose device block for table block blk is unplaced, bad or the main table's
    // get no data.
    void DropUnusableTableBlocks(u32 blk, BadBlockMgr::DATA_MODE_E& mode, u8* data[4]);

    const Config* m_imx;
    Config::Kind m_kind;
    bbm::TwoBitLayout m_hamming_layout;
    // kImx25: table blocks N-1 .. N-4 (index N-1-blk) that found no block inside the partition.
    bool m_unplaced[4][4] = {};
};

// kImxEcc and kImx27: the table behind the bitmap at main words / 4 (signature, 01, FFh),
// the self-marked table lines, preProg table blocks pre-programmed.
constexpr BBMgr_ImxTableMPF::Config ImxHammingConfig(BBMgr_ImxTableMPF::Config::Kind kind, const char* file,
                                                     const char* buildLine, u32* debug, u32 preProg) {
    BBMgr_ImxTableMPF::Config c;
    c.kind = kind;
    c.debug = debug;
    c.core = TwoBitTableConfig(file, buildLine);
    c.core.table = {bbm::TwoBitLayout::kNoGaps, 512, 6};
    c.core.preprog_blocks = preProg;
    c.core.self_mark_disable_line = "BBmark found: s:%d b:%d i:%d, Disabling Erase & Program for BBTABLE block.";
    c.core.self_mark_enable_line = "BBmark found: s:%d b:%d i:%d, Enabling Erase & Program for BBTABLE block.";
    return c;
}
