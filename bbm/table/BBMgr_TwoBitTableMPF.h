// The partitioned schemes with a two-bit bad-block table: the checked partitions of
// BBMgr_StrictMPF, with the last used partition holding the table blocks when "BBT Enabled"
// reads 0. Page 0 of the last logical block carries each socket's main table, page 0 of the
// block below it the mirror; both go to the partition's two highest good blocks. A later job
// reads the main tables back from page 0 of the four last device blocks.
//
// One engine for every id: a constant Config says the table layout, the code of the table
// page, the byte swap, the debug-level rule, the texts and what the layout can hold.
//
//   constexpr BBMgr_TwoBitTableMPF::Config kConfig = [] {
//       BBMgr_TwoBitTableMPF::Config c = TwoBitTableConfig("..\\BBMgr_Xyz", "BBMgr_Xyz was built on %s %s    Bbt-P?:%d
//       dbg:%d");
//       ...
//       return c;
//   }();
//   constexpr char kClassName[] = "BBMgr_Xyz";
//   using BBMgr_Xyz = bbm::Named<bbm::Configured<BBMgr_TwoBitTableMPF, kConfig>, kClassName>;
//   BBM_REGISTER_SCHEME(0x1234, "Xyz", BBMgr_Xyz);
#pragma once
#include "bbm/partition/BBMgr_StrictMPF.h"
#include "bbm/table/TwoBitTable.h"

class BBMgr_TwoBitTableMPF : public BBMgr_StrictMPF {
public:
    struct Config {
        enum Code : u8 {
            kNfcSpare,  // the NFC spare code of each 528-byte sub-page, at 519 + 528k
            kEccV1,     // four bytes over bytes 0-511 at 519 and over 528-1039 at 1047
            kXil,       // three bytes per 512-byte chunk k at code_at + 3k
            kMpc8313,   // the same with the other packing
            kNoCode
        };
        enum Swap : u8 {
            kSwapAfterCodesByOption,  // 16-bit bus, host option 8 reads 0, after the codes
            kSwapBeforeCodes,         // 16-bit bus, always, before the codes
            kSwapByOption             // 16-bit bus, host option 8 reads 0
        };
        enum PageLine : u8 { kNoPageLine, kPageLineWithTable, kPageLineAlways };

        PartitionLayout partition;
        const char* build_line = nullptr;
        bool debug_level_at_least_1 = false;
        bbm::TwoBitLayout table;
        Code code = kNoCode;
        u32 code_at = 0;
        Swap swap = kSwapBeforeCodes;
        PageLine page_line = kPageLineAlways;
        u32 preprog_blocks = 0;
        const char* preprog_line = "PreProgram (BB-table) Block # %d ";
        bool read_back = false;
        const char* search_line = nullptr;
        const char* hello_line = nullptr;
        // Self-marked table block: at level 1 (null: the enabling line from level 1 on).
        const char* self_mark_disable_line = nullptr;
        const char* self_mark_enable_line = nullptr;
        bool not_used_line = true;  // PrintMappedBlocks: "--> Not used" for a block kept
        // What the layout can hold with the table on.
        u32 min_page_bytes = 0;
        u32 max_blocks = 0;
        u32 main_bytes = 0;  // 0: any
        // Table copies the table partition's highest good blocks take (main, then mirror).
        u32 table_copies = 2;
    };

    BBMgr_TwoBitTableMPF(const Config& config, BBM_SCHEME_CTOR_PARAMS);

    using BBMgr_StrictMPF::BlockNumTranslate;
    void PageDataGet(u32 blk, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    u32 GetNumBlocksPreProg() override { return m_config->preprog_blocks; }
    int GetPreProgBlock(u32 index, u32* phys) override;
    int BB_InitialHandleBBMark() override;
    int BB_TableQueryPage(int index, int& blk, int& page) override;
    int BB_TableAnalyzeResult(int index, u16** pages) override;
    int BB_TableGetNumPages() override { return 4; }
    bool BB_GetBadBlockInfo(u8* perBlockArray) override;

    // 0: the last used partition holds the tables; 1: no table.
    u32 m_bbt_enabled = 1;
    bbm::TwoBitTable m_table;

protected:
    void InitializeStep(InitStep step, u32 index) override;
    void SelectDataBlocks() override;
    void MapPartition(int s, u32 i) override;
    void PrintMappedBlocks(int dut) override;

    bool TableOn() const { return m_bbt_enabled == 0; }
    u32 TablePartition() const { return m_part_count - 1; }
    void CheckLayoutFits();
    void CheckBlocksFit(u32 maxBlocks);
    void MapTablePartition(int s, u32 i);
    void SwapForBus(u8* page, bool byOption);
    // Writes the signature area and the code of an erased sub-page 0 at 512 and checks that
    // code against the coder (552 on a difference); resetCode: the compared bytes go FFh.
    void CheckSubPageCode(u8* page, u32 blk, bool main, bool sanityLine, bool resetCode);
    // Sockets whose device block for logical blk (of the table partition) is bad, or holds a
    // table that is not blk's, get no data.
    void DropTableClashes(u32 blk, BadBlockMgr::DATA_MODE_E& mode, u8* data[4]);
    void SelfMarked(int dut, u32 blk, int index, u32 byte);
    // Socket s's listed bad blocks the table marks (one over the limit is kept).
    u32 TableListed(int s) const { return m_bad_listed[s] < m_blk_bad_max + 1 ? m_bad_listed[s] : m_blk_bad_max + 1; }
    // DUT d's page of a table read, as bytes in device order in its page buffer.
    u8* DutPage(int d, u16** pages);

private:
    void CheckTablePartition();
    void BuildTablePage(int s, u32 blk);
    void WriteCodes(u8* page, u32 blk);

    const Config* m_config;
};

// A description with the checked partitions (own selection) and the build line; the rest as
// the Config defaults.
constexpr BBMgr_TwoBitTableMPF::Config TwoBitTableConfig(const char* file, const char* buildLine) {
    BBMgr_TwoBitTableMPF::Config c;
    c.partition = StrictMPFLayout(file);
    c.partition.selection = PartitionLayout::kOwnSelection;
    c.build_line = buildLine;
    return c;
}
