// "Orlasquin2": the fixed block map a target product's firmware expects. The device is cut
// into fixed areas in which logical blocks skip the socket's bad blocks without leaving the
// area; runs of consecutive good blocks are placed per socket; 398-block language regions
// lie near the top. Per socket a management page on page 0 of logical blocks 0 and 65 names
// where the areas and runs landed, and the image's block-address tables (4-byte big-endian
// addresses in main-area bytes, each with a check word in a parallel block) are rewritten to
// point where this socket holds the addressed block. Table blocks are copied into the host's
// work space, in slots of one image block: pristine copies, then one copy per DUT.
//
// One engine, each revision's layout as a constant Config.
#pragma once
#include "bbm/BBMgr_Skip.h"
#include "bbm/BBSchemeGlue.h"

class BBMgr_Orlasquin2Engine : public BBMgr_Skip {
public:
    // A block number: below kTop as is, kTop + n means D - n.
    static constexpr u32 kTop = 0x80000000u;
    static constexpr u32 Top(u32 n) { return kTop + n; }
    // A row's last block: the block before the language regions.
    static constexpr u32 kBeforeRegions = 0x7FFFFFFFu;
    static const u32 kRegionBlocks = 398;
    static const u32 kMaxRuns = 10;
    static const u32 kMaxRegions = 5;
    static const u32 kMaxRows = 16;
    static const u32 kMaxEntries = 28;
    static const u32 kMaxTables = 2;

    enum RowKind : u8 {
        kRowSkipUncapped,  // skip from first; past the device raises 40
        kRowSkip,          // skip from first; a result past last becomes last
        kRowRun,           // run start + (logical - first)
        kRowShared,        // all on block `last`
    };
    struct Row {
        RowKind kind;
        u32 first, last;  // block numbers as above
        u32 run;          // kRowRun
    };
    // A run of `count` good blocks, placed from the previous run's start + step (the first
    // from block `from`).
    struct Run {
        u32 step_or_from;
        u32 count;
    };
    enum EntryKind : u8 {
        kEntryEnd,
        kEntryFixed,      // value (block number as above); written when the page is reset
        kEntryFirstGood,  // first good block at or after value
        kEntryRun,        // start of run `value` + plus
    };
    struct Entry {
        EntryKind kind;
        u8 index;
        u32 value;
        u32 plus;
    };
    // An address table at a fixed block with its check words in the next block; its
    // addresses move into block run start + plus, at the same offset.
    struct FixedTable {
        u32 block;
        u32 run, plus;
        u32 slot;  // pristine slots slot, slot + 1; DUT d's copies slot + 2 + 2d + j
    };

    struct Config {
        const char* class_name;        // debug-console lines
        bbm::SchemeFileNameText file;  // error source
        Row rows[kMaxRows];
        u32 num_rows;
        Run runs[kMaxRuns];
        u32 num_runs;
        Entry entries[kMaxEntries];    // up to a kEntryEnd
        FixedTable tables[kMaxTables];
        u32 num_tables;
        u32 shared_first, shared_block;  // logical shared_first .. shared_block on one block
        // Language regions: a fixed count, or a required setting with its range.
        u32 regions;
        const char* region_setting;
        u32 regions_min, regions_max;
        u32 regions_top_gap;           // blocks between the regions' end and D
        u32 regions_lowest_start;      // a count whose regions start lower is refused
        u32 region_slot;               // region u's pristine slots region_slot + 30u ..
    };

    BBMgr_Orlasquin2Engine(const Config& config, BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_Orlasquin2Engine() override;

    void Initialize() override;
    using BBMgr_Skip::BlockNumTranslate;
    void BlockNumTranslate(u32 logical, u32 phys[4]) override;
    u32 NumBlocksProgGet() override { return m_dev_blocks; }
    u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    void NewDevicesNotify() override;
    bool BadBlocksReadNotify() override;

    // Work-space slots the layout needs.
    u32 SlotsNeeded() const;
    u32 RegionStart(u32 u) const { return m_region_first + kRegionBlocks * u; }

protected:
    const Config& m_config;
    u8* m_page[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};
    u8* m_work = nullptr;
    u32 m_main_page_bytes = 0, m_spare_page_bytes = 0, m_full_page_bytes = 0;
    u32 m_regions = 0;
    u32 m_region_first = 0;
    u32 m_run[MAX_SOCKET_NUM][kMaxRuns] = {};
    u32 m_region_a[MAX_SOCKET_NUM][kMaxRegions] = {};
    u32 m_region_b[MAX_SOCKET_NUM][kMaxRegions] = {};

private:
    u32 Resolve(u32 v) const;
    u32 U() const { return m_main_page_bytes * m_pages_per_blk; }
    u32 BB() const { return m_full_page_bytes * m_pages_per_blk; }
    u8* Slot(u32 n) const { return m_work + static_cast<size_t>(n) * BB(); }
    u32 FirstGood(int dut, u32 blk) const;
    u32 AssignRun(int dut, u32 start, u32 count) const;
    void StoreEntry(int dut, u32 index, u32 blk);
    void ReadImageBlock(u32 blk, u32 slot);
    void SharedBlocksCheck();
    // Region u's block for slot j (0..5), and the slot of a region block (-1: none).
    u32 RegionBlock(u32 u, u32 j) const { return RegionStart(u) + (j < 4 ? j : 64 + j); }
    int CopySlot(int dut, u32 blk) const;
    // Rewrites the addresses of the table in pristine slot tslot, check words in cslot; DUT
    // d's copies lie width (d + 1) slots on. DUT 0's copy is scanned; target(V, p) gives
    // each DUT's block for address V.
    template <class Target>
    void PatchTable(u32 tslot, u32 cslot, u32 width, Target target);
};

class BBMgr_Orlasquin2 : public BBMgr_Orlasquin2Engine {
public:
    BBMgr_Orlasquin2(BBM_SCHEME_CTOR_PARAMS);
};

class BBMgr_Orlasquin2_1 : public BBMgr_Orlasquin2Engine {
public:
    BBMgr_Orlasquin2_1(BBM_SCHEME_CTOR_PARAMS);
};
