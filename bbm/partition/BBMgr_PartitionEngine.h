// The partition engine: one scheme class for every scheme that divides the device into
// partitions given by job settings and places each partition's image blocks on the good
// blocks inside it, per socket, through a map rebuilt after every bad-block scan. The blocks
// of a partition beyond its data are its reserve; blocks that carry no data are deselected.
//
// ---------------------------------------------------------------------------------------
// Configuring the engine for a scheme
//
// A scheme is BBMgr_PartitionEngine<Base> (Base = BBMgr_Qualcomm, or BBMgr_Skip for the
// schemes that derive from the skip scheme directly) given a constant PartitionLayout: the
// description of how the scheme differs from the 16-partition reference (id 0x1a). Every
// field has the reference's value, so a layout names only its differences. Keep the layout
// a constexpr object of static storage (the engine keeps a pointer to it).
//
//   file                 error file name, "..\BBMgr_X" (required)
//   partitions           fixed number of partitions (16; 256; ...); ignored with count_setting
//   count_setting        setting that holds the number ("QMP Max Partitions"); 0 -> zero_count_text
//   data_offset_setting  bytes of image before the partition data ("QMP Data Offset"): d blocks;
//                        blocks 0..d-1 are deselected, and partition i's image block x goes to
//                        its (x - start - d)-th good block
//   start/end/length_setting, first_number
//                        setting-name formats (one %d) and the number of partition index 0 in
//                        them; read in the order Start, End, Length per partition, required
//   unit                 kBlocks, or kPages (start/end rounded down, length up, to blocks)
//   selection            kGapRule (deselect gaps and reserves, one SectorSelectApply per index,
//                        tail after the last index; the table is checked first), kDataRanges
//                        (deselect all, select each partition's data, one apply), kDataWindows
//                        (deselect outside every data window start+d .. start+length+d-1, one
//                        apply), kOwnSelection (override SelectDataBlocks)
//   fill                 map entries outside the partitions: kUnmapped (all ones) or kIdentity
//   shortage, shortage_text
//                        a socket fails a partition when its bad blocks there exceed size - length
//                        (kUnsignedShortage, or kSignedShortage: count - spare > 0); the line is
//                        formatted with the 0-based index and the socket number, then
//                        MisCompare(6, 1 << s, 0, 1); the answer is not used, mapping goes on
//   search               kAscendingList (the walk steps over the list in order) or kWholeList
//                        (each candidate looked up in the whole list)
//   unmapped_gets_no_data
//                        PageDataGet leaves out each socket whose map entry is all ones
//   end_assert, start_assert
//                        the error-32 texts of MapBlocks
//   mark_query           HasSpecialBBmark: always, pages of <= 512 main words, > 512, never
//   mark_codes           kNoMarks; kMarkSettings ("Special BB Mark Valid", "Bad Block Marker
//                        Offset", "Bad Block Mark Masks"); kFixedMarks (fixed_marks[0] for an
//                        8-bit bus with code 3, [1] for 16-bit with code 1); kMarkPosition
//                        ("BB Mark position", a byte on 16-bit buses unless
//                        mark_position_in_bytes is false)
//   mark_entries         array length (0: one entry per spare byte)
//   page_sizes           main-area bytes the mark array accepts (0-terminated; null: any);
//                        others stop with 553 "Page Size is not supported"
//   width_text           the bus-width error text
//
// Hooks (virtual; override only where the layout cannot say it):
//   InitializeStep(step, index)  called after the base Initialize (kBaseInitialized), after
//                        the partition count and the data offset are read, and after each
//                        partition's three settings (before its size and checks): own settings,
//                        event-log lines, value fix-ups
//   ReadPartitionTable()         reads all partitions (default: ReadPartition(i) for each)
//   SelectDataBlocks()           the host selection (default: by layout.selection)
//   BuildSpecialMarks()          the mark array (default: by the mark fields)
//   MapPartition(s, i)           one used partition of socket s: CountListed, CheckPartition,
//                                AssertPartition, WalkPartition (compose your own from these)
//   CheckPartition(s, i)         the socket's rules for a counted partition (default: shortage)
// Overrides of the scheme's virtual operations (PageDataGet, QueryExpOnChipECCState, ...)
// call the engine's where they add to it.
//
// Example: a scheme with "XYZ Partition %d ..." names, the shortage line on "DUT", 64 mark
// entries and valid page counts read after each partition:
//
//   constexpr PartitionLayout kLayout = [] {
//       PartitionLayout l;
//       l.file = "..\\BBMgr_Xyz";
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
//       ~BBMgr_Xyz() override { DebugPrint("BBMgr_Xyz: dtor\n"); }   // the engine frees
//   protected:
//       void InitializeStep(InitStep step, u32 i) override {
//           if (step == kPartitionRead) ...   // e.g. read "XYZ Partition %d Pages"
//       }
//   };
//   BBM_REGISTER_SCHEME(0x1234, "Xyz Multiple Partition", BBMgr_Xyz);
//
// Per-partition arrays are allocated by Initialize (N entries each), the socket maps and the
// mark array from the host; a refused allocation stops with 553 "Malloc is not successful.".
// ---------------------------------------------------------------------------------------
#pragma once
#include "bbm/BBMgr_Qualcomm.h"
#include "bbm/BBMgr_Skip.h"

// Main-area bytes per page that the reference mark array accepts.
inline constexpr u32 kMarkPageSizes[] = {512, 2048, 4096, 8192, 0};

struct PartitionLayout {
    enum Unit : u8 { kBlocks, kPages };
    enum Selection : u8 { kGapRule, kDataRanges, kDataWindows, kOwnSelection };
    enum Fill : u8 { kUnmapped, kIdentity };
    enum Shortage : u8 { kUnsignedShortage, kSignedShortage };
    enum Search : u8 { kAscendingList, kWholeList };
    enum MarkQuery : u8 { kMarksAlways, kMarksSmallPages, kMarksLargePages, kMarksNever };
    enum MarkCodes : u8 { kNoMarks, kMarkSettings, kFixedMarks, kMarkPosition };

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
    const char* data_offset_setting = nullptr;
    const char* start_setting = "QMP Partition %d Start";
    const char* end_setting = "QMP Partition %d End";
    const char* length_setting = "QMP Partition %d Length";
    u32 first_number = 1;
    Unit unit = kBlocks;
    Selection selection = kGapRule;
    Fill fill = kUnmapped;
    Shortage shortage = kUnsignedShortage;
    const char* shortage_text = "Not enough blocks in partition %d on SKT %d \n";
    Search search = kAscendingList;
    bool unmapped_gets_no_data = false;
    const char* end_assert = "assert failed: endPart<m_dev_blocks";
    const char* start_assert = "assert failed: logBlock>=0";
    MarkQuery mark_query = kMarksAlways;
    MarkCodes mark_codes = kMarkSettings;
    u16 mark_entries = 0;
    const u32* page_sizes = kMarkPageSizes;
    FixedMarks fixed_marks[2] = {};
    bool mark_position_in_bytes = true;
    const char* width_text = "device data width specified niether 16 nor 8!?";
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
    enum InitStep { kBaseInitialized, kCountRead, kDataOffsetRead, kPartitionRead };

    virtual void InitializeStep(InitStep /*step*/, u32 /*index*/) {}
    virtual void ReadPartitionTable();
    virtual void SelectDataBlocks();
    virtual void BuildSpecialMarks();
    virtual void MapPartition(int s, u32 i);
    virtual void CheckPartition(int s, u32 i);

    // Reads partition index i's three settings, converts and checks them.
    void ReadPartition(u32 i);
    // Partition index i's number in the setting names and messages.
    u32 PartitionNumber(u32 i) const { return m_layout->first_number + i; }
    // A required setting named by format with the number n.
    u32 RequiredSetting(const char* format, u32 n, u16 line);
    // Bad blocks of socket s listed in [lo, hi].
    u32 CountListed(int s, u32 lo, u32 hi) const;
    bool Listed(int s, u32 blk) const;
    // Event-log line (format and arguments) and a read failure of socket s; the answer is not used.
    void FailSocket(int s, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // The map-time checks of a partition whose logical blocks run from firstLogical to end.
    void AssertPartition(u32 end, u32 firstLogical);
    // Logical blocks firstLogical .. end of partition i take the good blocks from firstCandidate on.
    void WalkPartition(int s, u32 i, u32 firstLogical, u32 firstCandidate);
    void Deselect(u32 blk);
    // Blocks top, top - 1, ... (count of them).
    void DeselectDown(u32 top, u32 count);
    [[noreturn]] void Raise(u32 code, u16 line, const char* text) const;
    [[noreturn]] void RaiseFormat(u16 line, const char* format, ...) const __attribute__((format(printf, 3, 4)));

private:
    void ReadPartitionCount();
    void ReadDataOffset();
    void AllocPartitionArrays();
    void AllocMaps();
    void CheckGapTable();
    void DeselectByGaps();
    void SelectDataRanges();
    void DeselectOutsideWindows();
    void MarksFromSettings(u16* a, u32 n);
    void MarksFromPosition(u16* a, u32 n);
    void FreePartitionArrays();
};

extern template class BBMgr_PartitionEngine<BBMgr_Qualcomm>;
extern template class BBMgr_PartitionEngine<BBMgr_Skip>;
