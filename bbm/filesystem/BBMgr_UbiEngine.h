// The UBI-family schemes: the image opens with one header block holding a table of up to 15
// partitions (where each one's data lie in the image, where it lies on the device, and
// whether it is a UBI partition) and each UBI partition's template page. Data blocks go to
// each socket's good blocks from the partition's first device block; a UBI partition's
// remaining blocks are fill blocks whose page 0 gets its template, their other pages erased.
//
// Image header block (little-endian):
//   4    count of partitions (1 to 15)
//   512  15 entries {LStart, LSize, PStart, PSize}: data at image blocks LStart + 1 ..
//        LStart + LSize, on device blocks from PStart, PSize of them (pair-swapped on a
//        16-bit bus)
//   752  15 bytes: 1 = UBI partition
//   P x (i + 1)  partition i's template page (P = main + spare bytes)
// Logical blocks: 0 the header block, then the partitions' data in table order, then the
// fill blocks of the UBI partitions in table order.
#pragma once
#include "bbm/BBMgr_Qualcomm.h"

class BBMgr_UbiEngine : public BBMgr_Qualcomm {
public:
    struct Config {
        const char* file = nullptr;        // error file name
        const char* class_name = nullptr;  // in the trace lines
        // A fill range must end below the image end (no cut at the image end).
        bool strict_end = false;
        // Erased page 0 of a UBI data block: the template there, the block's other pages
        // dropped; a fill block is programmed only where its image page 0 is erased.
        bool blank_blocks = false;
        const char* loading_line = "UBI Loading complete\n";
        enum Templates : u8 {
            kImageTemplates,    // the header block's pages
            kReversedHeaders,   // erase-counter headers built here, each word byte-reversed,
                                // the BCH-4 parity of each sector in the spare area
            kStandardHeaders    // the same headers in their own byte order, BCH-8 parity
        };
        Templates templates = kImageTemplates;
        // Logical block 0 on device block 0 carries each socket's S453 record page (where
        // partitions 1 and 2 begin on it); blocks past the fill keep the host's selection.
        bool record_block = false;
    };

    static const u32 kMaxPartitions = 15;
    static constexpr u32 kUnmapped = 0xFFFFFFFFu;

    struct Partition {
        u32 lstart, lsize, pstart, psize;
    };
    struct FillRange {
        u32 start, end;  // logical blocks start .. end - 1
    };

    BBMgr_UbiEngine(const Config& config, BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_UbiEngine() override;

    void Initialize() override;
    using BBMgr_Qualcomm::BlockNumTranslate;
    void BlockNumTranslate(u32 logical, u32 phys[4]) override;
    u32 NumBlocksProgGet() override { return m_img_blocks; }
    void PageDataGet(u32 blk, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    bool BadBlocksReadNotify() override;

    void MapBlocks();

    u32* m_block_map[4] = {nullptr, nullptr, nullptr, nullptr};
    u8* m_template[kMaxPartitions] = {};
    Partition m_part[kMaxPartitions] = {};
    FillRange m_fill[kMaxPartitions] = {};
    u32 m_num_partitions = 0;
    // Entries in use: up to the first without data.
    u32 m_used_partitions = 0;
    u32 m_tot_img_blks = 0;
    u32 m_tot_real_img_blks = 0;
    u8 m_is_ubifs[kMaxPartitions] = {};
    u32 m_header_blocks = 0;
    bool m_fill_cut = false;
    // All FFh: tells an erased image page.
    u8* m_blank_page = nullptr;
    // The data block blk_current had an erased page 0 (blank_blocks).
    u32 m_blank_data = 0;
    u32 m_blank_current = 0;
    u8* m_record_page[4] = {nullptr, nullptr, nullptr, nullptr};

private:
    [[noreturn]] void Raise(u32 code, u16 line, const char* text) const;
    [[noreturn]] void Assert(u16 line, const char* text) const;
    void ReadHeader();
    void SelectBlocks();
    void LoadBuffers();
    void BuildHeader(u32 i, u8* page);
    // The sector codes of the main area into the spare area.
    void SpareCodes(u8* page) const;
    void BuildRecord(int s);
    void MapData(int s, u32 i);
    void FillBlockPage(u32 i, u32 blk, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8* data[4]);
    void BlankBlockPage(u32 blk, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8* data[4]);
    bool Erased(const u8* page) const;
    void ResetBlankState();
    bool Ubi(u32 i) const { return m_is_ubifs[i] == 1; }

    const Config* m_config;
};

// The M6XX behaviour the later UBI schemes share: fill ranges below the image end, the
// blank-block rule.
constexpr BBMgr_UbiEngine::Config BlankBlockUbiConfig(const char* file, const char* className) {
    BBMgr_UbiEngine::Config c{file, className};
    c.strict_end = true;
    c.blank_blocks = true;
    c.loading_line = "UBI Loading complite\n";
    return c;
}
