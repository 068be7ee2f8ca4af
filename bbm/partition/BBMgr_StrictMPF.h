// The partition engine with a checked partition table, used by the on-die ECC zone scheme
// and the DaVinci scheme: the partitions in use are entries 1 to N without gaps, in
// ascending order and each inside the device; blocks outside the partitions map to
// themselves (and are deselected); the partition tables go to the event log after each
// scan; the device's own marks are read ("bad block detection" finds no table pages here).
#pragma once
#include "bbm/partition/BBMgr_PartitionEngine.h"

constexpr PartitionLayout StrictMPFLayout(const char* file) {
    PartitionLayout l;
    l.file = file;
    l.selection = PartitionLayout::kDataRanges;
    l.fill = PartitionLayout::kIdentity;
    l.shortage_text = "Not enough blocks in partition %d on DUT%d \n";
    l.mark_entries = 64;
    l.page_sizes = nullptr;
    l.small_page_mark_alone = true;
    l.width_text = "device data width specified nither 16 nor 8!?";
    return l;
}

class BBMgr_StrictMPF : public BBMgr_PartitionEngine<BBMgr_Qualcomm> {
public:
    ~BBMgr_StrictMPF() override;

    using BBMgr_PartitionEngine::BlockNumTranslate;
    // Raises 552 for a block beyond the device.
    void BlockNumTranslate(u32 logical, u32 phys[4]) override;
    // The maps, then the partition table of each active socket and the moved bad blocks.
    bool BadBlocksReadNotify() override;
    int BB_QueryStyle() override { return BBMARK_TABLE; }

    // Page buffers and a block buffer kept for the job; no operation uses them.
    u8* m_page_buf[4] = {nullptr, nullptr, nullptr, nullptr};
    u8* m_blk_buf = nullptr;
    // Entries up to and including the last one in use.
    u32 m_part_count = 0;
    u32 m_debug_msgs = 1;

protected:
    // The text of a Length above the partition's size (schemes word it their own way).
    const char* m_length_text = "Partition length exceeds partition size.";

    BBMgr_StrictMPF(const PartitionLayout& layout, BBM_SCHEME_CTOR_PARAMS)
        : BBMgr_PartitionEngine(layout, BBM_SCHEME_CTOR_ARGS) {}

    enum TableRefusal { kStartAfterEnd, kLengthPastSize, kOverlap };

    void InitializeStep(InitStep step, u32 index) override;
    void ReadPartitionTable() override;
    // Called just before the table check stops with 553 for entry i.
    virtual void PartitionSettingRefused(TableRefusal /*why*/, u32 /*i*/) {}
    // The build line: format with the build date and time, value and m_debug_msgs.
    void PostBuildLine(const char* format, u32 value);
    void PrintPartitionTable(int dut, u32 j);
    // The partition table of each active socket (from DUT 3 down), then the moved bad blocks.
    void PrintListings();
    virtual void PrintMappedBlocks(int dut);
    // BB_TableQueryPage over page 0 of the four last blocks.
    int LastFourBlocksQuery(int index, int& blk, int& page) const;
    void Post(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    void CheckPartitionSettings(u32 i);
};
