// The partition engine: one scheme class for every scheme that divides the device into
// partitions given by job settings and places each partition's image blocks on the good
// blocks inside it, per socket, through a map rebuilt after every bad-block scan. The blocks
// of a partition beyond its data are its reserve; blocks that carry no data are deselected.
//
// ---------------------------------------------------------------------------------------
// Configuring the engine for a scheme
//
// A scheme is BBMgr_PartitionEngine<Base> (Base = BBMgr_Qualcomm, or BBMgr_Skip for the
// schemes that derive from the skip scheme directly; both are instantiated in the .cpp)
// given a constant PartitionLayout: how the scheme differs from the 16-partition reference
// (id 0x1a). Every field holds the reference's value, so a layout names only its
// differences. Start from QualcommMPFLayout(file), GenericMPFLayout(file) or
// QualcommMPF21Layout(file) (in the families' headers) where a family is closer. Keep the layout a constexpr object of
// static storage: the engine keeps a pointer to it.
//
//   file                 error file name, "..\BBMgr_X" (required)
//   partitions           number of partitions (16, 256, 2, ...) when count_setting is null
//   count_setting        setting that holds the number ("QMP Max Partitions"); a 0 stops
//                        with zero_count_text when that is set
//   max_partitions       with count_setting: a larger number stops with 553 (0: no bound)
//   data_offset_setting  bytes of image before the partition data ("QMP Data Offset"), whole
//                        blocks of (main + spare words) x pages: d; blocks 0..d-1 are
//                        deselected and partition i's walk starts at start - d
//   start_setting, end_setting, length_setting, first_number
//                        setting-name formats (one %d) and the number of partition index 0 in
//                        them; read per partition in the order Start, End, Length, required
//   optional_settings    the three settings may be absent (Start and End read -1, Length 0),
//                        and Initialize does not check the end against the device
//   end_text             the 553 text of an End above the device
//   unit                 kBlocks, or kPages (start and end rounded down, length up, to blocks)
//   selection            kGapRule (blocks before each used partition down to the previous
//                        one's data, from the last index, one SectorSelectApply per index, the
//                        tail after the last index; the table is checked first), kDataRanges
//                        (deselect all, select each used partition's data, one apply),
//                        kDataWindows (deselect blocks below d and outside every window
//                        start+d .. start+length+d-1, one apply), kReserves (every
//                        partition in use; each one's data must fit it; the reserve of
//                        each partition from the last down to index reserves_from, then,
//                        with deselect_outside, the blocks before, between and after the
//                        partitions, one apply), kOwnSelection
//   always_write_block0  kDataRanges: block 0 is selected right after the deselection
//   top_blocks_selected  kDataRanges: the device's top n blocks are selected before the apply
//   fill                 map entries outside the partitions: kUnmapped (all ones) or kIdentity
//   shortage, shortage_text
//                        a socket fails a partition with more bad blocks than size - length
//                        (kUnsignedShortage; kSignedShortage: count - spare > 0 as signed);
//                        the line gets the 0-based index and the socket number, then
//                        MisCompare(6, 1 << s, 0, 1) whose answer is not used
//   search               the walk's look-up of bad blocks: kAscendingList (in list order) or
//                        kWholeList (any order)
//   walk_inside          a logical block whose candidate has passed its partition's end
//                        stays unmapped (BlockUnplaced tells) instead of mapping beyond it
//   unmapped_gets_no_data
//                        PageDataGet leaves out each socket whose map entry is all ones
//   end_assert, start_assert
//                        the error-32 texts of the map-time checks
//   mark_query           HasSpecialBBmark: kMarksAlways, kMarksSmallPages (<= 512 main words),
//                        kMarksLargePages (> 512), kMarksNever
//   mark_codes           kNoMarks (no array); kMarkSettings ("Special BB Mark Valid", "Bad Block
//                        Marker Offset", "Bad Block Mark Masks"); kFixedMarks (fixed_marks[0]
//                        on an 8-bit bus with code 3, [1] on a 16-bit bus with code 1, each
//                        with the entry that ends the array); kMarkPosition ("BB Mark
//                        position"; halved on a 16-bit bus unless mark_position_in_bytes is
//                        false)
//   mark_entries         array length (0: one entry per spare byte)
//   small_page_mark_alone
//                        kMarkSettings, 8-bit bus, 512-byte pages: the mark at entry 5 stands
//                        instead of the one at entry 0, not beside it
//   page_sizes           main-area bytes the mark array accepts, 0-terminated (null: any);
//                        others stop with 553 "Page Size is not supported", or, with
//                        other_pages_unmarked, get no array (HasSpecialBBmark answers 0)
//   page_entries         array length per entry of page_sizes (null: mark_entries)
//   width_text           the text of the bus-width error
//   placement            kPartitionMaps (the socket maps), or kPlainSkip: no maps, the base
//                        scheme's skip translation and block count, BadBlocksReadNotify only
//                        the base checks (the partitions then only select the blocks)
//
// Initialize runs: InitializeStep(kStarting), the base Initialize, InitializeStep(kBaseInitialized), the count
// (InitializeStep(kCountRead)), the data offset (kDataOffsetRead), the partitions
// (kPartitionRead after each one's three settings, before its size and end check),
// SelectDataBlocks, InitializeStep(kBlocksSelected), the four socket maps (host memory, kept;
// kMapsAllocated), BuildSpecialMarks (built once; kMarksBuilt). No array: HasSpecialBBmark
// answers 0.
// BadBlocksReadNotify runs the base checks, then MapBlocks: per socket the map is filled,
// the counts cleared, and MapPartition(s, i) runs for each used partition.
//
// Hooks (virtual; override only what the layout cannot say):
//   InitializeStep(step, index)  own settings, event-log lines, fix-ups of values just read
//   ReadPartitionTable()         all partitions (default: ReadPartition(i) for each)
//   SelectDataBlocks()           the host selection (default: by selection)
//   BuildSpecialMarks()          the mark array (default: by the mark fields)
//   MapPartition(s, i)           default: m_part_bad_count[s][i] = CountListed(...),
//                                CheckPartition, AssertPartition(end, start),
//                                WalkPartition(s, i, start, start - d); compose another
//                                order or first block from the same pieces
//   CheckPartition(s, i)         the socket's rules for a counted partition (default: the
//                                shortage); call the engine's to keep it
//   PairedRange(i, first, last)  true: the walk of partition i maps logical blocks
//                                first .. last two at a time onto pairs of good blocks
//   GapDeselected(i)             kGapRule: index i's gap is deselected (before its apply)
//   BlockUnplaced(s, L, c)       walk_inside: logical block L found no block inside
//   WalkPartition(s, i, first, candidate)
//                                the placement of a partition's logical blocks (default: the
//                                next good block)
//   ListedBlock(s, k)            socket s's k-th listed bad block in the numbering the count
//                                and the walk use (default: the list's device block)
//   DeviceBlock(candidate)       the device block of a walk's candidate (default: itself)
// Helpers: Raise / RaiseFormat (553 with text), RequiredSetting, OptionalSetting, CountListed,
// Listed, FailSocket (line + MisCompare), Deselect / DeselectDown, DropUnmapped, kNotMapped,
// PartitionFixedMarksFill (for an array of a scheme's own). Fields keep the names m_part_start,
// m_part_end, m_part_length, m_part_size, m_part_gap, m_part_bad_count[4] (N entries each),
// m_blk_map[4], m_special_bbmark, m_num_partitions, m_data_offset, m_data_offset_blocks.
// A scheme's own virtual operations (PageDataGet, QueryExpOnChipECCState, ...) call the
// engine's where they add to it. The engine's destructor frees what it allocated; a scheme's
// destructor writes its own "BBMgr_X: dtor\n" line and frees only its own buffers.
//
// Example: "XYZ Partition %d ..." names, the shortage line on "DUT", 64 mark entries, and an
// attribute setting read after each partition:
//
//   constexpr PartitionLayout kLayout = [] {
//       PartitionLayout l = QualcommMPFLayout("..\\BBMgr_Xyz");
//       l.start_setting = "XYZ Partition %d Start";
//       l.end_setting = "XYZ Partition %d End";
//       l.length_setting = "XYZ Partition %d Length";
//       l.shortage_text = "Not enough blocks in partition %d on DUT%d \n";
//       l.mark_entries = 64;
//       l.page_sizes = nullptr;
//       return l;
//   }();
//
//   class BBMgr_Xyz : public BBMgr_PartitionEngine<BBMgr_Qualcomm> {
//   public:
//       BBMgr_Xyz(BBM_SCHEME_CTOR_PARAMS) : BBMgr_PartitionEngine(kLayout, BBM_SCHEME_CTOR_ARGS) {}
//       ~BBMgr_Xyz() override { DebugPrint("BBMgr_Xyz: dtor\n"); }
//       u32 m_attr[16] = {};
//   protected:
//       void InitializeStep(InitStep step, u32 i) override {
//           if (step == kPartitionRead) m_attr[i] = RequiredSetting("XYZ Partition %d Attribute", i + 1, __LINE__);
//       }
//   };
//   BBM_REGISTER_SCHEME(0x1234, "Xyz Multiple Partition", BBMgr_Xyz);
//
// Per-partition arrays are allocated by Initialize; a refused allocation (arrays, maps,
// mark array) stops with 553 "Malloc is not successful." (the maps: map_alloc_code and
// map_alloc_text), so no null table is ever used.
// ---------------------------------------------------------------------------------------
#pragma once
#include "bbm/BBMgr_Qualcomm.h"
#include "bbm/BBMgr_Skip.h"

// Main-area bytes per page that the reference mark array accepts.
inline constexpr u32 kMarkPageSizes[] = {512, 2048, 4096, 8192, 0};

struct PartitionLayout {
    enum Unit : u8 { kBlocks, kPages };
    enum Selection : u8 { kGapRule, kDataRanges, kDataWindows, kOwnSelection, kReserves };
    enum Fill : u8 { kUnmapped, kIdentity };
    enum Shortage : u8 { kUnsignedShortage, kSignedShortage };
    enum Search : u8 { kAscendingList, kWholeList };
    enum MarkQuery : u8 { kMarksAlways, kMarksSmallPages, kMarksLargePages, kMarksNever };
    enum MarkCodes : u8 { kNoMarks, kMarkSettings, kFixedMarks, kMarkPosition };
    enum Placement : u8 { kPartitionMaps, kPlainSkip };

    // Fixed mark positions of one bus width, and the entry that ends the array.
    struct FixedMarks {
        u8 count;
        u16 at[3];
        u16 end;
    };

    const char* file = nullptr;
    u32 partitions = 16;
    const char* count_setting = nullptr;
    const char* zero_count_text = nullptr;
    u32 max_partitions = 0;
    const char* data_offset_setting = nullptr;
    const char* start_setting = "QMP Partition %d Start";
    const char* end_setting = "QMP Partition %d End";
    const char* length_setting = "QMP Partition %d Length";
    u32 first_number = 1;
    Unit unit = kBlocks;
    Selection selection = kGapRule;
    u32 reserves_from = 0;
    bool deselect_outside = true;
    Fill fill = kUnmapped;
    Shortage shortage = kUnsignedShortage;
    const char* shortage_text = "Not enough blocks in partition %d on SKT %d \n";
    Search search = kAscendingList;
    bool walk_inside = false;
    bool unmapped_gets_no_data = false;
    const char* end_assert = "assert failed: endPart<m_dev_blocks";
    const char* start_assert = "assert failed: logBlock>=0";
    MarkQuery mark_query = kMarksAlways;
    MarkCodes mark_codes = kMarkSettings;
    u16 mark_entries = 0;
    const u32* page_sizes = kMarkPageSizes;
    const u16* page_entries = nullptr;
    bool other_pages_unmarked = false;
    FixedMarks fixed_marks[2] = {};
    bool mark_position_in_bytes = true;
    bool small_page_mark_alone = false;
    const char* width_text = "device data width specified niether 16 nor 8!?";
    bool optional_settings = false;
    const char* end_text = "Partition End Address exceeds device size.";
    bool always_write_block0 = false;
    u32 top_blocks_selected = 0;
    Placement placement = kPartitionMaps;
    u32 map_alloc_code = 553;
    const char* map_alloc_text = "Malloc is not successful.";
};

// Writes the fixed marks of the bus width (1 or 2 bytes per word) into n entries (the rest 0).
void PartitionFixedMarksFill(const PartitionLayout::FixedMarks marks[2], u32 wordSize, u16* array, u32 n);

template <class Base>
class BBMgr_PartitionEngine : public Base {
public:
    BBMgr_PartitionEngine(const PartitionLayout& layout, BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_PartitionEngine() override;

    void Initialize() override;
    using Base::BlockNumTranslate;
    void BlockNumTranslate(u32 logical, u32 phys[4]) override;
    u32 NumBlocksProgGet() override;
    void PageDataGet(u32 blk, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    // The base checks; the maps are rebuilt when they end without a stop request.
    bool BadBlocksReadNotify() override;
    int HasSpecialBBmark() override;
    u16* GetSpecialBBmark() override;

    bool IsPartitionUsed(u32 i) const { return m_part_start[i] != 0xFFFFFFFFu; }
    // Rebuilds the four socket maps from the bad-block lists.
    void MapBlocks();

    static constexpr u32 kNotMapped = 0xFFFFFFFFu;

    const PartitionLayout* m_layout;
    u32 m_num_partitions = 0;
    u32 m_data_offset = 0;
    u32 m_data_offset_blocks = 0;
    u32* m_part_start = nullptr;
    u32* m_part_end = nullptr;
    u32* m_part_length = nullptr;
    u32* m_part_size = nullptr;
    u32* m_part_gap = nullptr;
    u32* m_part_bad_count[4] = {nullptr, nullptr, nullptr, nullptr};
    u16* m_special_bbmark = nullptr;
    u32 m_special_entries = 0;
    u32* m_blk_map[4] = {nullptr, nullptr, nullptr, nullptr};

protected:
    enum InitStep {
        kBaseInitialized,
        kCountRead,
        kDataOffsetRead,
        kPartitionRead,
        kBlocksSelected,
        kMapsAllocated,
        kMarksBuilt,
        kStarting
    };

    virtual void InitializeStep(InitStep /*step*/, u32 /*index*/) {}
    virtual void ReadPartitionTable();
    virtual void SelectDataBlocks();
    virtual void BuildSpecialMarks();
    virtual void MapPartition(int s, u32 i);
    virtual void CheckPartition(int s, u32 i);
    // Logical blocks firstLogical .. end of partition i take the good blocks from firstCandidate on.
    virtual void WalkPartition(int s, u32 i, u32 firstLogical, u32 firstCandidate);
    virtual u32 ListedBlock(int s, u32 k) const { return this->m_bad_list[s][k].block; }
    virtual u32 DeviceBlock(u32 candidate) const { return candidate; }
    virtual bool PairedRange(u32 /*i*/, u32& /*first*/, u32& /*last*/) const { return false; }
    virtual void GapDeselected(u32 /*i*/) {}
    virtual void BlockUnplaced(int /*s*/, u32 /*logical*/, u32 /*candidate*/) {}

    // Reads partition index i's three settings, converts and checks them.
    void ReadPartition(u32 i);
    // Partition index i's number in the setting names and messages.
    u32 PartitionNumber(u32 i) const { return m_layout->first_number + i; }
    // A required setting named by format with the number n.
    u32 RequiredSetting(const char* format, u32 n, u16 line);
    // The same setting where it may be absent: absent gives absentValue.
    u32 OptionalSetting(const char* format, u32 n, u32 absentValue);
    // Bad blocks of socket s listed in [lo, hi].
    u32 CountListed(int s, u32 lo, u32 hi) const;
    bool Listed(int s, u32 blk) const;
    // Event-log line (format and arguments) and a read failure of socket s; the answer is not used.
    void FailSocket(int s, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // The map-time checks of a partition whose logical blocks run from firstLogical to end.
    void AssertPartition(u32 end, u32 firstLogical);
    void Deselect(u32 blk);
    // Sockets without a device block for logical block blk get no data.
    void DropUnmapped(u32 blk, BadBlockMgr::DATA_MODE_E& mode, u8* data[4]) const;
    // A partition whose data run past its end.
    void CheckPartitionLength(u32 i) const;
    // Blocks top, top - 1, ... (count of them).
    void DeselectDown(u32 top, u32 count);
    [[noreturn]] void Raise(u32 code, u16 line, const char* text) const;
    [[noreturn]] void RaiseFormat(u16 line, const char* format, ...) const __attribute__((format(printf, 3, 4)));

private:
    void ReadPartitionCount();
    void ReadDataOffset();
    void AllocPartitionArrays();
    void AllocMaps();
    void FillMap(u32* map) const;
    void CheckGapTable();
    void DeselectByGaps();
    void SelectDataRanges();
    void DeselectOutsideWindows();
    void DeselectReserves();
    void MarksFromSettings(u16* a, u32 n);
    void MarksFromPosition(u16* a, u32 n);
    void FreePartitionArrays();
};

extern template class BBMgr_PartitionEngine<BBMgr_Qualcomm>;
extern template class BBMgr_PartitionEngine<BBMgr_Skip>;
