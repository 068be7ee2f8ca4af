// The GBBM engine: one scheme class for the GBBM replacement layouts. The device ends in a
// reserved block area (RBA); the user block area (UBA) holds the image block for block from
// its start, and every bad block below the RBA is replaced by a good RBA block, separately
// per socket: blocks of the locked part (below "Unlocked area: Start block") from the top
// down, blocks of the unlocked part from the bottom up. The control blocks (PCBs) are the
// lowest good RBA blocks and the highest good device block; they carry the "ULOCKPCH" and
// "LOCKPCHD" headers and the two replacement maps, and the device algorithm programs them as
// logical blocks behind the image. Every control page carries the family's spare marker.
//
// A scheme is the engine with a constant GbbmLayout (texts, class and file name, the spare
// rules, the numbers of control blocks and structures, where the structures live and, for
// the six-block layouts, the table of what each control page carries); the settings a scheme
// reads beyond the areas come through two hooks.
#pragma once
#include "bbm/BBSchemeGlue.h"
#include "bbm/BadBlockMgr.h"

struct GbbmLayout {
    // What a 512-word page on a 16-bit bus gets in its spare area.
    enum SmallWideSpare : u8 { kSpareErased, kSpareSmallPage, kSparePattern };

    // What one control page carries. Large pages: halves A (main bytes 0-1023) and B (1024-
    // 2047), each a structure's sector written twice with its spare chunk twice. Small pages:
    // the structure in a; on a 16-bit bus its first 512 bytes twice, then its spare.
    struct Page {
        static const u8 kFFGang = 0xF0, kFFSet = 0xF1, kFFHalf = 0xF2;
        // As a sector: FFh with the structure's first four bytes, and its first spare chunk.
        static const u8 kHeadOnly = 0xF3;
        u8 a, a_sector, b, b_sector;
    };
    // Columns by page: column c from page first[c] on; rows by control block.
    struct PageTable {
        u8 first[4];
        Page cell[6][4];
    };
    struct PageTables {
        PageTable large, small8, small16;
    };

    const char* class_name;          // debug-console lines
    bbm::SchemeFileNameText file;    // error source
    u8 large_max_type;               // SetSpareAreaValuesLargeDW accepts types 0 .. this
    SmallWideSpare small_wide_spare;
    u8 bottom_pcbs = 2;              // the lowest good RBA blocks, PCB 0 on
    u8 top_pcbs = 1;                 // the highest good device blocks, after them
    u8 structures = 5;               // structure types 0 .. structures - 1
    bool os_settings = true;         // "OS: Start block" and "OS: Number of blocks" are read
    bool work_space_structures = false;  // structures in the host's work space, four per type
    bool sector_codes = false;       // large pages: each sector's spare chunk carries its code
    bool parity_codes = false;       // that code with a fourth byte for the sector's bit parity
    bool rotated_codes = false;      // that code rotated right by 4 bits (6 on a 16-bit bus)
    u8 map_sectors = 1;              // large pages: sectors of a map built
    u8 map_sectors_programmed = 1;   // large pages: of them, sectors that reach the device
    bool erase_device_blocks = false;  // erase selection by device block, program by logical
    bool rebuild_at_first_page = false;  // control pages built again at block 0 page 0
    const PageTables* pages = nullptr;   // null: three control blocks with fixed pages
    bool large_from_table = true;    // false: large pages as with null pages, small ones by the table
    bool pcb_debug_line = false;
    bool block511_debug_line = false;  // a line per control page asked for logical block 511
    u8 locked_map_version = 1;       // byte 2 of the locked map's header
    u8 locked_header_pcb = 0;        // the control block LOCKPCHD names; 0: the last
    // 1024-word pages: the partition page beside LOCKPCHD, the marked sectors beside ULOCKPCH,
    // and each chunk's code of its sector as handed out.
    bool large_partition_page = false;
    bool read_covers_pcbs = false;   // a read-back covers the control blocks too
    // Listed blocks below the UBA start get no replacement and are in neither map.
    bool below_uba_unmapped = false;
    bool head_only_map = false;      // structure 5 is a map of its header alone
};

class BBMgr_GbbmEngine : public BadBlockMgr {
public:
    // Structure types, also the spare functions' type argument.
    enum Structure : u8 {
        kUnlockedHeader = 0, kNoStructure = 1, kPartitionTable = 1, kLockedHeader = 2, kUnlockedMap = 3, kLockedMap = 4,
        kSecondUnlockedHeader = 5, kHeadOnlyMap = 5, kEpia = 6
    };
    static constexpr u32 kStructuresMax = 7;
    static constexpr u32 kPcbsMax = 6;
    static constexpr u32 kMapEntriesPerSector = 127;

    BBMgr_GbbmEngine(const GbbmLayout& layout, BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_GbbmEngine() override;

    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32 phys[4]) override;
    u32 NumBlocksProgGet() override { return m_UBAImgBlocks + Pcbs(); }
    u32 NumBlocksReadGet() override { return m_UBAImgBlocks + (m_layout.read_covers_pcbs ? Pcbs() : 0); }
    u32 NumWordsProgPerPageGet(u32 blk, u32 page) override;
    u32 NumWordsReadPerPageGet(u32 blk, u32 page) override;
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    bool BadBlocksReadNotify() override;
    void NewImageDataNotify() override {}
    virtual bool PCBBufferGenerate();
    virtual bool CalculateReplacementBlks();

    // Small page of 8-bit words: spare[0..15] of a structure of the given type.
    void SetSpareAreaValues(const u8* structure, u8* spare, u8 type) const;
    // Large page: spare[0..7]; a type past the layout's last raises 552 "Not a special block.".
    void SetSpareAreaValuesLargeDW(u8* spare, u8 type) const;

    u32 m_usRBAStartNo = 0;
    u32 m_usRBABlkAmount = 0;
    u32 m_usUBAStartNo = 0;
    u32 m_UBAImgBlocks = 0;
    u32 m_UnlockedAreaStartBlk = 0;
    u32 m_pcb[MAX_SOCKET_NUM][kPcbsMax] = {};
    u8* m_struct[MAX_SOCKET_NUM][kStructuresMax] = {};
    u8* m_assembly[MAX_SOCKET_NUM] = {};
    u8* m_ff_page = nullptr;

protected:
    [[noreturn]] void Raise(u32 code, u16 line, const char* text) const;
    u32 Setting(const char* name, u16 line);
    u32 Pcbs() const { return m_layout.bottom_pcbs + m_layout.top_pcbs; }
    // The bad-block maximum from the RBA size, the base's lists and the page buffers.
    void ListsAndBuffersInit(u32 rbaBlocks);
    // The page sizes whose control pages the layouts cannot assemble.
    void PageGeometryCheck() const;
    // Device block p on every DUT, or its replacement where it is listed.
    void ReplacedTranslate(u32 p, u32 phys[4]) const;
    // Settings read before the areas, and after the area lines.
    virtual void LeadingSettingsRead() {}
    virtual void TrailingSettingsRead() {}
    // The scheme's structures beyond headers and maps, into the cleared buffers of DUT s.
    virtual void ExtraStructuresWrite(int) {}

private:
    void BuffersAllocate();
    void BuffersFree();
    void CheckAreas() const;
    void SocketStructuresBuild(int s);
    void StructureFinish(u8* buf, u8 type);
    // False when the socket failed and the host answered stop.
    bool SocketFail(int s, const char* format, u32 count);
    u8* PageOfStructure(int s, u32 pcb, u32 page);
    void AssembleLargePage(int s, u32 pcb, u32 page, u32 blk, ImagePageInfo& window);
    void TablePageGet(u32 pcb, u32 page, DATA_MODE_E& mode, u8* data[4]);
    void PartitionLargePageFinish(int s, u32 pcb, u32 page);
    u32 MapSectors() const { return m_main_words == 512 ? 1 : m_layout.map_sectors; }
    u32 MapCapacity() const { return kMapEntriesPerSector * (m_main_words == 512 ? 1 : m_layout.map_sectors_programmed); }
    [[noreturn]] void UnsupportedPage() const;

    const GbbmLayout& m_layout;
};
