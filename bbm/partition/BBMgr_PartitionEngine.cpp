/*
 * Carries out a scheme's PartitionLayout. Initialize reads the job settings into per-partition
 * arrays, tells the host which blocks to work on and, unless the layout asks for plain skip,
 * allocates one logical-to-device map per socket. A bad-block scan that ends without a stop
 * refills those maps, and BlockNumTranslate then just looks entries up, so Initialize has to come
 * before scans and translations. Index i means the same partition in all the m_part_ arrays, and a
 * start of all ones marks it unused. Bad settings stop with an error, while a shortage of good
 * blocks fails the socket concerned.
 */
#include "bbm/partition/BBMgr_PartitionEngine.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "LM_Phapi.h"

namespace {

const char* const kMallocText = "Malloc is not successful.";

}  // namespace

// Positions at or beyond n are dropped, the end entry included. The end code 15 goes in last and
// so wins over a mark at the same entry. Any word size other than 2 is treated as an 8-bit bus, so
// callers have to test the width themselves.
void PartitionFixedMarksFill(const PartitionLayout::FixedMarks marks[2], u32 wordSize, u16* array, u32 n) {
    const PartitionLayout::FixedMarks& m = marks[wordSize == 2 ? 1 : 0];
    const u16 code = wordSize == 2 ? 1 : 3;
    for (u32 e = 0; e < n; ++e) array[e] = 0;
    for (u32 j = 0; j < m.count; ++j)
        if (m.at[j] < n) array[m.at[j]] = code;
    if (m.end < n) array[m.end] = 15;
}

template <class Base>
BBMgr_PartitionEngine<Base>::BBMgr_PartitionEngine(const PartitionLayout& layout, BBM_SCHEME_CTOR_PARAMS)
    : Base(BBM_SCHEME_CTOR_ARGS), m_layout(&layout) {}

// Memory goes back the way it came: maps and mark array through the host's MemFree, the partition
// arrays, which come from calloc, through FreePartitionArrays. Null pointers are passed over, so
// an object whose Initialize did not run or stopped halfway can be destroyed too.
template <class Base>
BBMgr_PartitionEngine<Base>::~BBMgr_PartitionEngine() {
    for (auto& map : m_blk_map) {
        if (map != nullptr) this->m_flashapi_p->MemFree(map);
        map = nullptr;
    }
    if (m_special_bbmark != nullptr) this->m_flashapi_p->MemFree(m_special_bbmark);
    m_special_bbmark = nullptr;
    FreePartitionArrays();
}

// ---- errors and host calls

template <class Base>
void BBMgr_PartitionEngine<Base>::Raise(u32 code, u16 line, const char* text) const {
    this->ErrorRaise(code, line, m_layout->file, text);
}

template <class Base>
void BBMgr_PartitionEngine<Base>::RaiseFormat(u16 line, const char* format, ...) const {
    char text[160];
    va_list ap;
    va_start(ap, format);
    // Longer text is cut to 159 characters. va_end has to come before Raise, which does not
    // return.
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    Raise(553, line, text);
}

template <class Base>
u32 BBMgr_PartitionEngine<Base>::RequiredSetting(const char* format, u32 n, u16 line) {
    char name[96];
    std::snprintf(name, sizeof name, format, static_cast<int>(n));
    u32 value = 0;
    this->SFValueGetPrivate(name, &value, line, m_layout->file);
    return value;
}

template <class Base>
u32 BBMgr_PartitionEngine<Base>::OptionalSetting(const char* format, u32 n, u32 absentValue) {
    char name[96];
    std::snprintf(name, sizeof name, format, static_cast<int>(n));
    // The absent value is stored first, so it stands whenever the host call leaves the variable
    // alone.
    u32 value = absentValue;
    this->m_flashapi_p->SFValueGet(name, &value);
    return value;
}

// The socket travels as a bit mask, so s = 2 gives 4. The function returns to its caller, and
// mapping of the failed socket goes on.
template <class Base>
void BBMgr_PartitionEngine<Base>::FailSocket(int s, const char* format, ...) {
    char line[200];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(line, sizeof line, format, ap);
    va_end(ap);
    this->m_flashapi_p->EvtLogPost(line);
    this->m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << s), 0, 1);
}

template <class Base>
void BBMgr_PartitionEngine<Base>::Deselect(u32 blk) {
    this->m_flashapi_p->SectorSelectSet(1, blk, 0);
}

// With a count of 0 nothing is touched, even if top has wrapped: a first partition starting at
// block 0 gives top = 0 - 1 and count 0.
template <class Base>
void BBMgr_PartitionEngine<Base>::DeselectDown(u32 top, u32 count) {
    for (u32 j = 0; j < count; ++j) Deselect(top - j);
}

// ---- Initialize

template <class Base>
void BBMgr_PartitionEngine<Base>::Initialize() {
    InitializeStep(kStarting, 0);
    Base::Initialize();
    InitializeStep(kBaseInitialized, 0);
    // The order matters from here on: the count sizes the arrays, the table fills them, and the
    // block selection works from the table and the data offset.
    ReadPartitionCount();
    AllocPartitionArrays();
    ReadDataOffset();
    ReadPartitionTable();
    SelectDataBlocks();
    InitializeStep(kBlocksSelected, 0);
    // MapBlocks writes to the maps without a null test, so they must exist before the first scan.
    if (m_layout->placement == PartitionLayout::kPartitionMaps) AllocMaps();
    InitializeStep(kMapsAllocated, 0);
    BuildSpecialMarks();
    InitializeStep(kMarksBuilt, 0);
}

template <class Base>
void BBMgr_PartitionEngine<Base>::ReadPartitionCount() {
    // A fixed count skips the kCountRead step and both checks below.
    if (m_layout->count_setting == nullptr) {
        m_num_partitions = m_layout->partitions;
        return;
    }
    this->SFValueGetPrivate(m_layout->count_setting, &m_num_partitions, __LINE__, m_layout->file);
    // The hook runs before the checks, so a count that it changes is still tested.
    InitializeStep(kCountRead, 0);
    if (m_num_partitions == 0 && m_layout->zero_count_text != nullptr) Raise(553, __LINE__, m_layout->zero_count_text);
    // The partitions are read into tables of the scheme's size.
    if (m_layout->max_partitions != 0 && m_num_partitions > m_layout->max_partitions)
        RaiseFormat(__LINE__, "%s exceeds %u.", m_layout->count_setting, m_layout->max_partitions);
}

template <class Base>
void BBMgr_PartitionEngine<Base>::FreePartitionArrays() {
    // m_part_start owns the one allocation and the other pointers lie inside it, so a single free
    // releases them all. Calling this again is harmless, because free accepts null.
    std::free(m_part_start);
    m_part_start = m_part_end = m_part_length = m_part_size = m_part_gap = nullptr;
    for (auto& c : m_part_bad_count) c = nullptr;
}

// One block of nine arrays of N entries: the five partition arrays and the four socket counts.
template <class Base>
void BBMgr_PartitionEngine<Base>::AllocPartitionArrays() {
    // A repeated Initialize comes through here again; the old block is released first, since the
    // count may have changed.
    FreePartitionArrays();
    const u64 n = m_num_partitions;
    // The product is formed in 64 bits, so a huge count cannot wrap into a small allocation. 16
    // partitions take 9 * 16 * 4 = 576 bytes.
    const u64 bytes = 9 * n * sizeof(u32);
    // No partitions still asks for one byte, so that a null pointer means failure and nothing
    // else. calloc also sets the gaps and bad counts to zero.
    void* p = bytes <= 0x7FFFFFFFu ? std::calloc(1, static_cast<std::size_t>(bytes ? bytes : 1)) : nullptr;
    if (p == nullptr) Raise(553, __LINE__, kMallocText);
    u32* a = static_cast<u32*>(p);
    m_part_start = a;
    m_part_end = a + n;
    m_part_length = a + 2 * n;
    m_part_size = a + 3 * n;
    m_part_gap = a + 4 * n;
    // With 16 partitions the socket counts begin at entries 80, 96, 112 and 128, and the last one
    // ends at 144, the end of the block.
    for (u64 s = 0; s < 4; ++s) m_part_bad_count[s] = a + (5 + s) * n;
}

// The image's partition data begin d whole blocks into the image; blocks 0 .. d-1 carry none.
template <class Base>
void BBMgr_PartitionEngine<Base>::ReadDataOffset() {
    if (m_layout->data_offset_setting == nullptr) return;
    this->SFValueGetPrivate(m_layout->data_offset_setting, &m_data_offset, __LINE__, m_layout->file);
    InitializeStep(kDataOffsetRead, 0);
    // For example (2048 + 64) * 64 = 135168; an offset of 270336 then gives d = 2, and blocks 0
    // and 1 are deselected. The zero test stands first to keep the modulo from dividing by zero.
    const u32 block = (this->m_main_words + this->m_spare_words) * this->m_pages_per_blk;
    if (block == 0 || m_data_offset % block != 0)
        Raise(553, __LINE__, "This algorithm only supports data beginning at a block offset.");
    m_data_offset_blocks = m_data_offset / block;
    for (u32 b = 0; b < m_data_offset_blocks; ++b) Deselect(b);
}

template <class Base>
void BBMgr_PartitionEngine<Base>::ReadPartitionTable() {
    for (u32 i = 0; i < m_num_partitions; ++i) ReadPartition(i);
}

template <class Base>
void BBMgr_PartitionEngine<Base>::ReadPartition(u32 i) {
    const u32 n = PartitionNumber(i);
    if (m_layout->optional_settings) {
        m_part_start[i] = OptionalSetting(m_layout->start_setting, n, 0xFFFFFFFFu);
        m_part_end[i] = OptionalSetting(m_layout->end_setting, n, 0xFFFFFFFFu);
        m_part_length[i] = OptionalSetting(m_layout->length_setting, n, 0);
    } else {
        m_part_start[i] = RequiredSetting(m_layout->start_setting, n, __LINE__);
        m_part_end[i] = RequiredSetting(m_layout->end_setting, n, __LINE__);
        m_part_length[i] = RequiredSetting(m_layout->length_setting, n, __LINE__);
    }
    // Rounding is outward, so the blocks cover all the pages named. With 64 pages per block, start
    // 128 becomes block 2, end 255 block 3, and length 100 becomes (100 + 63) / 64 = 2 blocks. The
    // 64-bit sum keeps the rounding up from wrapping.
    if (m_layout->unit == PartitionLayout::kPages) {
        const u32 ppb = this->m_pages_per_blk;
        m_part_start[i] /= ppb;
        m_part_end[i] /= ppb;
        m_part_length[i] = static_cast<u32>((static_cast<u64>(m_part_length[i]) + ppb - 1) / ppb);
    }
    // The hook sees values already converted to blocks and may still correct them, because the
    // size is worked out afterwards.
    InitializeStep(kPartitionRead, i);
    // End is inclusive, so start 10 and end 19 make 10 blocks.
    m_part_size[i] = m_part_end[i] - m_part_start[i] + 1;
    // An End of all ones is exempt, as an unused partition carries it. An End equal to the block
    // count passes this test; where maps are built, AssertPartition stops it.
    if (!m_layout->optional_settings && m_part_end[i] != 0xFFFFFFFFu && m_part_end[i] > this->m_dev_blocks)
        Raise(553, __LINE__, m_layout->end_text);
}

template <class Base>
void BBMgr_PartitionEngine<Base>::SelectDataBlocks() {
    switch (m_layout->selection) {
        case PartitionLayout::kGapRule:
            CheckGapTable();
            DeselectByGaps();
            break;
        case PartitionLayout::kDataRanges: SelectDataRanges(); break;
        case PartitionLayout::kDataWindows: DeselectOutsideWindows(); break;
        case PartitionLayout::kReserves: DeselectReserves(); break;
        case PartitionLayout::kOwnSelection: break;
    }
}

// The gap rule only means something for partitions used from the first one upwards, in
// ascending order, each with its data inside it and inside the device; any other table
// would make its counts run below zero.
template <class Base>
void BBMgr_PartitionEngine<Base>::CheckGapTable() {
    const u64 dev = this->m_dev_blocks;
    if (m_num_partitions == 0) return;
    // Together with the test of the predecessor in the loop, this makes the used partitions an
    // unbroken run from index 0. DeselectByGaps relies on that when it reads entry i - 1 of a used
    // partition.
    if (!IsPartitionUsed(0)) RaiseFormat(__LINE__, "Partition %u must be used.", PartitionNumber(0));
    for (u32 i = 0; i < m_num_partitions; ++i) {
        if (!IsPartitionUsed(i)) continue;
        const u32 n = PartitionNumber(i);
        if (i > 0 && !IsPartitionUsed(i - 1))
            RaiseFormat(__LINE__, "Partition %u follows an unused partition.", n);
        CheckPartitionLength(i);
        const u64 data_end = static_cast<u64>(m_part_start[i]) + m_part_length[i];
        if (data_end > dev) RaiseFormat(__LINE__, "Partition %u data exceed device size.", n);
        // The start must lie above the whole previous partition, its reserve included: after an
        // end of 19 the lowest start allowed is 20.
        if (i > 0 && m_part_start[i] <= m_part_end[i - 1])
            RaiseFormat(__LINE__, "Partition %u overlaps partition %u.", n, PartitionNumber(i - 1));
    }
}

template <class Base>
void BBMgr_PartitionEngine<Base>::CheckPartitionLength(u32 i) const {
    // Start 10 and end 19 allow a length of 10, since 20 > 20 is false, but not 11. In 64 bits
    // neither sum can wrap.
    if (static_cast<u64>(m_part_start[i]) + m_part_length[i] > static_cast<u64>(m_part_end[i]) + 1)
        RaiseFormat(__LINE__, "Partition %u Length exceeds partition size.", PartitionNumber(i));
}

// Index by index from the last: the blocks before each used partition down to the previous
// partition's data, the blocks after the last partition's data, one apply per index.
template <class Base>
void BBMgr_PartitionEngine<Base>::DeselectByGaps() {
    const u32 dev = this->m_dev_blocks;
    const u32* S = m_part_start;
    const u32* L = m_part_length;
    // Take 100 blocks, data at 2..11 and 20..49, and an unused third partition. Index 2 deselects
    // 99..50, index 1 deselects 19..12 and index 0 deselects 1..0, which leaves just the two data
    // ranges.
    for (u32 i = m_num_partitions; i-- > 0;) {
        u32 gap = 0;
        if (!IsPartitionUsed(i)) {
            // The first unused index after the used ones takes the tail of the device as its gap;
            // later unused indexes keep a gap of 0.
            if (i > 0 && IsPartitionUsed(i - 1)) {
                gap = dev - (S[i - 1] + L[i - 1]);
                DeselectDown(dev - 1, gap);
            }
        } else {
            // When the last index is in use, no unused index is there to take the tail. It is
            // deselected here and is not counted in m_part_gap.
            if (i == m_num_partitions - 1 && S[i] + L[i] != dev) DeselectDown(dev - 1, dev - (S[i] + L[i]));
            gap = i == 0 ? S[0] : S[i] - (S[i - 1] + L[i - 1]);
            DeselectDown(S[i] - 1, gap);
        }
        // Stored before the hook, so that GapDeselected can read the gap of its own index.
        m_part_gap[i] = gap;
        GapDeselected(i);
        this->m_flashapi_p->SectorSelectApply();
    }
}

template <class Base>
void BBMgr_PartitionEngine<Base>::SelectDataRanges() {
    const u32 dev = this->m_dev_blocks;
    // The blanket deselection must come first, as the later calls for the same block override it.
    // The host is told to apply once, after all of them.
    for (u32 b = 0; b < dev; ++b) Deselect(b);
    if (m_layout->always_write_block0) this->m_flashapi_p->SectorSelectSet(1, 0, 1);
    for (u32 i = 0; i < m_num_partitions; ++i) {
        if (!IsPartitionUsed(i)) continue;
        const u32 start = m_part_start[i];
        const u32 end = start + m_part_length[i];
        // The signed tests catch values of 0x80000000 and above. A start equal to the device size
        // is accepted here, but any length then fails the next test unless it is 0.
        if (static_cast<s32>(start) < 0 || start > dev) Raise(553, __LINE__, "Partition Start Address is invalid value.");
        if (static_cast<s32>(end) < 0 || end > dev) Raise(553, __LINE__, "Partition Length is invalid value.");
        for (u32 b = start; b < end; ++b) this->m_flashapi_p->SectorSelectSet(1, b, 1);
    }
    // With 1024 blocks and n = 2 these are 1023 and 1022. The bound on dev keeps dev - j from
    // wrapping on a device with fewer than n blocks.
    for (u32 j = 1; j <= m_layout->top_blocks_selected && j <= dev; ++j) this->m_flashapi_p->SectorSelectSet(1, dev - j, 1);
    this->m_flashapi_p->SectorSelectApply();
}

// Blocks inside some partition's data window stay as the host had them.
template <class Base>
void BBMgr_PartitionEngine<Base>::DeselectOutsideWindows() {
    const s64 d = m_data_offset_blocks;
    for (u32 b = 0; b < this->m_dev_blocks; ++b) {
        bool inside = false;
        for (u32 i = 0; i < m_num_partitions && !inside; ++i) {
            // With d = 2, start 4 and length 3 the window is 6..8. An absent partition reads as
            // start -1 and length 0, which puts hi below lo, so the window is empty and no
            // separate test for use is needed.
            const s64 lo = static_cast<s32>(m_part_start[i]) + d;
            const s64 hi = lo + static_cast<s32>(m_part_length[i]) - 1;
            inside = lo <= b && b <= hi;
        }
        if (b < d || !inside) Deselect(b);
    }
    this->m_flashapi_p->SectorSelectApply();
}

// Every partition is in use. Its reserve follows its data; the blocks outside the partitions
// are found by walking the table in ascending order.
template <class Base>
void BBMgr_PartitionEngine<Base>::DeselectReserves() {
    // All lengths are checked before any subtraction, as a length above the partition size would
    // make the reserve wrap to a huge count.
    for (u32 i = 0; i < m_num_partitions; ++i) CheckPartitionLength(i);
    for (u32 i = m_num_partitions; i-- > m_layout->reserves_from;) {
        // Start 10, end 19 and length 8 leave 19 - 17 = 2 reserve blocks, 19 and 18. Partitions
        // below reserves_from keep their reserve selected and their gap at 0.
        m_part_gap[i] = m_part_end[i] - (m_part_start[i] + m_part_length[i] - 1);
        DeselectDown(m_part_end[i], m_part_gap[i]);
    }
    if (m_layout->deselect_outside) {
        u32 p = 0;
        for (u32 b = 0; b < this->m_dev_blocks; ++b) {
            // The test for the end of the table has to stand first, since m_part_start[p] is no
            // valid entry once p equals the count.
            if (p == m_num_partitions || b < m_part_start[p]) {
                Deselect(b);
            } else {
                // Jumps to the partition's last block, and the loop increment then steps out of
                // it. Partitions 2..9 and 12..19 thus deselect 0, 1, 10, 11 and everything from 20
                // on.
                b = m_part_end[p];
                ++p;
            }
        }
    }
    this->m_flashapi_p->SectorSelectApply();
}

// Until the first scan every logical block translates as one outside the partitions.
template <class Base>
void BBMgr_PartitionEngine<Base>::AllocMaps() {
    for (auto& map : m_blk_map) {
        // A map kept from an earlier Initialize holds its contents until the next completed scan.
        if (map != nullptr) continue;
        map = static_cast<u32*>(this->m_flashapi_p->MemAlloc(this->m_dev_blocks * 4));
        if (map == nullptr) Raise(m_layout->map_alloc_code, __LINE__, m_layout->map_alloc_text);
        FillMap(map);
    }
}

template <class Base>
void BBMgr_PartitionEngine<Base>::FillMap(u32* map) const {
    const bool identity = m_layout->fill == PartitionLayout::kIdentity;
    for (u32 b = 0; b < this->m_dev_blocks; ++b) map[b] = identity ? b : kNotMapped;
}

// ---- special bad-block marks

template <class Base>
void BBMgr_PartitionEngine<Base>::BuildSpecialMarks() {
    const PartitionLayout& l = *m_layout;
    if (l.mark_codes == PartitionLayout::kNoMarks) return;
    if (m_special_bbmark != nullptr) return;  // built once per object
    // One entry per spare byte by default: 64 spare words on an 8-bit bus or 32 on a 16-bit bus
    // both give 64.
    u32 n = l.mark_entries != 0 ? l.mark_entries : this->m_dev_word_size * this->m_spare_words;
    if (l.page_sizes != nullptr) {
        // The list is in bytes, so 1024 main words on a 16-bit bus match 2048.
        const u32 bytes = this->m_dev_word_size * this->m_main_words;
        u32 k = 0;
        while (l.page_sizes[k] != 0 && l.page_sizes[k] != bytes) ++k;
        if (l.page_sizes[k] == 0) {
            if (l.other_pages_unmarked) return;
            Raise(553, __LINE__, "Page Size is not supported");
        }
        if (l.page_entries != nullptr) n = l.page_entries[k];
    }
    u16* a = static_cast<u16*>(this->m_flashapi_p->MemAlloc(n * 2));
    if (a == nullptr) Raise(553, __LINE__, kMallocText);
    // The object takes ownership before the fills below, whose checks can raise, so the destructor
    // still finds the array.
    m_special_bbmark = a;
    m_special_entries = n;
    for (u32 e = 0; e < n; ++e) a[e] = 0;
    switch (l.mark_codes) {
        case PartitionLayout::kMarkSettings: MarksFromSettings(a, n); break;
        case PartitionLayout::kMarkPosition: MarksFromPosition(a, n); break;
        case PartitionLayout::kFixedMarks:
            if (this->m_dev_word_size != 1 && this->m_dev_word_size != 2) Raise(553, __LINE__, l.width_text);
            PartitionFixedMarksFill(l.fixed_marks, this->m_dev_word_size, a, n);
            break;
        case PartitionLayout::kNoMarks: break;
    }
}

template <class Base>
void BBMgr_PartitionEngine<Base>::MarksFromSettings(u16* a, u32 n) {
    a[n - 1] = 15;
    u32 valid = 0, offset = 0, masks = 0;
    this->m_flashapi_p->SFValueGet("Special BB Mark Valid", &valid);
    this->m_flashapi_p->SFValueGet("Bad Block Marker Offset", &offset);
    this->m_flashapi_p->SFValueGet("Bad Block Mark Masks", &masks);
    const u32 ws = this->m_dev_word_size;
    // Tested after the host calls but before any mark code is chosen, because the code and the
    // small-page test treat every width except 1 as 16-bit.
    if (ws != 1 && ws != 2) Raise(553, __LINE__, m_layout->width_text);
    // The last entry ends the array: a mark there or beyond it would be lost or overrun it.
    if (valid != 0 && offset > n - 2) Raise(553, __LINE__, "Bad Block Marker Offset exceeds the special mark array.");
    // Both cases describe a page of 512 main bytes, whose mark goes to entry 5.
    const bool fifth = ws == 1 ? this->m_main_words == 512 : this->m_main_words == 256;
    const u16 code = ws == 1 ? 3 : 1;
    if (!(ws == 1 && fifth && m_layout->small_page_mark_alone)) a[0] = code;
    // With just 6 entries, entry 5 is the one that ends the array and must keep its 15.
    if (fifth && n > 6) a[5] = code;
    if (valid == 0) return;
    a[offset] = code;
    // Masks count on a 16-bit bus only. With offset 3 and masks 2, entries 0 and 3 both change
    // from 1 to 5; other mask values leave the code at 1.
    if (ws == 2 && (masks == 1 || masks == 2)) {
        const u16 masked = masks == 1 ? 3 : 5;
        a[offset] = a[0] = masked;
        if (fifth && n > 6) a[5] = masked;
    }
}

template <class Base>
void BBMgr_PartitionEngine<Base>::MarksFromPosition(u16* a, u32 n) {
    a[n - 1] = 15;
    const u32 ws = this->m_dev_word_size;
    const u32 p0 = this->m_main_words == 512 && ws == 1 ? 5 : 0;
    // Preset to the standard position, so without the setting both writes below hit the same
    // entry.
    u32 p = p0;
    this->m_flashapi_p->SFValueGet("BB Mark position", &p);
    if (ws != 1 && ws != 2) Raise(553, __LINE__, m_layout->width_text);
    // A byte position of 10 on a 16-bit bus falls in word 5, and so in entry 5.
    const u32 entry = ws == 2 && m_layout->mark_position_in_bytes ? p / 2 : p;
    // The standard position is checked too, since it is marked whatever the setting says. With 64
    // entries the highest one allowed is 62, because 63 holds the 15.
    if (p0 > n - 2 || entry > n - 2) Raise(553, __LINE__, "BB Mark position exceeds the special mark array.");
    const u16 code = ws == 1 ? 3 : 1;
    a[p0] = code;
    a[entry] = code;
}

template <class Base>
int BBMgr_PartitionEngine<Base>::HasSpecialBBmark() {
    if (m_special_bbmark == nullptr) return 0;  // the scan must not look for codes in no array
    // The limits below are in words, so a 2048-byte page on a 16-bit bus counts as large with its
    // 1024 words.
    switch (m_layout->mark_query) {
        case PartitionLayout::kMarksAlways: return 1;
        case PartitionLayout::kMarksSmallPages: return this->m_main_words <= 512;
        case PartitionLayout::kMarksLargePages: return this->m_main_words > 512;
        case PartitionLayout::kMarksNever: break;
    }
    return 0;
}

template <class Base>
u16* BBMgr_PartitionEngine<Base>::GetSpecialBBmark() {
    return m_special_bbmark;
}

// ---- placement

template <class Base>
void BBMgr_PartitionEngine<Base>::BlockNumTranslate(u32 logical, u32 phys[4]) {
    if (m_layout->placement == PartitionLayout::kPlainSkip) {
        Base::BlockNumTranslate(logical, phys);
        return;
    }
    // The block number is not checked: it must be below m_dev_blocks. An entry can be kNotMapped,
    // and callers have to expect that.
    for (int s = 0; s < BadBlockMgr::MAX_SOCKET_NUM; ++s) phys[s] = m_blk_map[s][logical];
}

template <class Base>
u32 BBMgr_PartitionEngine<Base>::NumBlocksProgGet() {
    if (m_layout->placement == PartitionLayout::kPlainSkip) return Base::NumBlocksProgGet();
    // Logical blocks keep their place in the device's range, gaps between partitions included, so
    // the whole range has to be offered and not just the number of data blocks.
    return this->m_dev_blocks;
}

template <class Base>
void BBMgr_PartitionEngine<Base>::PageDataGet(u32 blk, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8* data[4],
                                              ImagePageInfo& window) {
    Base::PageDataGet(blk, page, mode, data, window);
    if (m_layout->unmapped_gets_no_data) DropUnmapped(blk, mode, data);
}

template <class Base>
void BBMgr_PartitionEngine<Base>::DropUnmapped(u32 blk, BadBlockMgr::DATA_MODE_E& mode, u8* data[4]) const {
    // The maps have no entry for such a block, so the data are left as they are.
    if (blk >= this->m_dev_blocks) return;
    // In gang mode data[0] serves all the sockets. It is copied to the others before the loop
    // below can clear it, or a missing block on socket 0 would take the data from the rest.
    if (mode == BadBlockMgr::DATA_MODE_GANG)
        for (int s = 1; s < BadBlockMgr::MAX_SOCKET_NUM; ++s) data[s] = data[0];
    for (int s = 0; s < BadBlockMgr::MAX_SOCKET_NUM; ++s)
        if (m_blk_map[s] != nullptr && m_blk_map[s][blk] == kNotMapped) {
            // The sockets now differ, so they can no longer share one pointer.
            mode = BadBlockMgr::DATA_MODE_SET;
            data[s] = nullptr;
        }
}

template <class Base>
bool BBMgr_PartitionEngine<Base>::BadBlocksReadNotify() {
    // This calls BadBlockMgr's version directly and passes over any override in Base. On a stop
    // request the maps stay as they were.
    const bool stop = BadBlockMgr::BadBlocksReadNotify();
    if (!stop && m_layout->placement == PartitionLayout::kPartitionMaps) MapBlocks();
    return stop;
}

template <class Base>
void BBMgr_PartitionEngine<Base>::MapBlocks() {
    for (int s = 0; s < BadBlockMgr::MAX_SOCKET_NUM; ++s) {
        // Refilling first clears what the previous device left behind. The counts of all
        // partitions are then zeroed before the first one is mapped, so a MapPartition override
        // finds no stale count for a later partition.
        FillMap(m_blk_map[s]);
        for (u32 i = 0; i < m_num_partitions; ++i) m_part_bad_count[s][i] = 0;
        for (u32 i = 0; i < m_num_partitions; ++i)
            if (IsPartitionUsed(i)) MapPartition(s, i);
    }
}

template <class Base>
void BBMgr_PartitionEngine<Base>::MapPartition(int s, u32 i) {
    // The count covers the reserve as well as the data, both ends included, and CheckPartition
    // needs it in place.
    m_part_bad_count[s][i] = CountListed(s, m_part_start[i], m_part_end[i]);
    CheckPartition(s, i);
    AssertPartition(m_part_end[i], m_part_start[i]);
    // With d = 2, start 10 and no bad blocks, logical block 10 begins at candidate 8, so logical
    // block 12, the first one of the data window, lands on device block 10.
    WalkPartition(s, i, m_part_start[i], m_part_start[i] - m_data_offset_blocks);
}

template <class Base>
void BBMgr_PartitionEngine<Base>::CheckPartition(int s, u32 i) {
    const u32 count = m_part_bad_count[s][i];
    const u32 spare = m_part_size[i] - m_part_length[i];
    // Size 10 and length 8 leave 2 spare blocks, so a third bad one fails the socket. The two
    // modes part when the length exceeds the size: with length 12 and no bad block the signed test
    // sees 2 too many, while the unsigned one compares with a wrapped spare and passes.
    const bool shortage = m_layout->shortage == PartitionLayout::kSignedShortage ? static_cast<s32>(count - spare) > 0
                                                                                  : count > spare;
    if (shortage) FailSocket(s, m_layout->shortage_text, static_cast<int>(i), static_cast<int>(BadBlockMgr::SocketNumChange(s + 1)));
}

template <class Base>
void BBMgr_PartitionEngine<Base>::AssertPartition(u32 end, u32 firstLogical) {
    const char* text = nullptr;
    // WalkPartition writes map entries up to end, so end must lie inside the device. A null text
    // in the layout switches its check off.
    if (end >= this->m_dev_blocks)
        text = m_layout->end_assert;
    else if (static_cast<s32>(firstLogical) < 0)
        text = m_layout->start_assert;
    if (text == nullptr) return;
    ExcErrorMsg(32, __LINE__, m_layout->file, text);
    Raise(32, __LINE__, text);  // without a registered host ExcErrorMsg returns
}

template <class Base>
u32 BBMgr_PartitionEngine<Base>::CountListed(int s, u32 lo, u32 hi) const {
    u32 n = 0;
    for (u32 k = 0; k < this->m_bad_listed[s]; ++k) {
        // Going through ListedBlock keeps the count in the same numbering as the walk when a
        // scheme overrides it.
        const u32 b = ListedBlock(s, k);
        if (lo <= b && b <= hi) ++n;
    }
    return n;
}

template <class Base>
bool BBMgr_PartitionEngine<Base>::Listed(int s, u32 blk) const {
    for (u32 k = 0; k < this->m_bad_listed[s]; ++k)
        if (ListedBlock(s, k) == blk) return true;
    return false;
}

// Each listed bad block met is stepped over. With a shortage the last logical blocks map
// beyond the partition (the socket has been failed then), unless walk_inside leaves them
// unmapped. In a paired range two logical blocks take two neighbouring good blocks: a pair
// with a listed bad block in it is passed over whole.
template <class Base>
void BBMgr_PartitionEngine<Base>::WalkPartition(int s, u32 i, u32 firstLogical, u32 firstCandidate) {
    const u32 n = this->m_bad_listed[s];
    const u32 start = m_part_start[i];
    const u32 end = m_part_end[i];
    const bool whole = m_layout->search == PartitionLayout::kWholeList;
    u32 pair_first = 0, pair_last = 0;
    const bool paired = PairedRange(i, pair_first, pair_last);
    u32 k = 0, c = firstCandidate;
    // Candidates are compared in ListedBlock's numbering, so overrides of ListedBlock and
    // DeviceBlock must agree. For an ascending list k points at the next bad block expected; for
    // kWholeList it tells how many entries are used up, and the search ends at n.
    auto bad = [&](u32 blk) { return k < n && (whole ? Listed(s, blk) : ListedBlock(s, k) == blk); };
    // Start 10, end 14 and bad blocks 11 and 13 place logical 10, 11 and 12 on 10, 12 and 14.
    // Logical 13 and 14 reach 15 and 16, which walk_inside leaves unplaced.
    for (u32 L = firstLogical; L <= end;) {
        while (k < n && ListedBlock(s, k) < start) ++k;
        const u32 width = paired && L >= pair_first && L < pair_last ? 2 : 1;
        if (width == 2) {
            // In an ascending list both blocks of a pair may be listed, so k has to pass both
            // entries before the candidate moves on. An entry left behind would never match again
            // and would hide the bad blocks after it.
            while (bad(c) || bad(c + 1)) {
                while (bad(c) || bad(c + 1)) ++k;
                c += 2;
            }
        } else {
            while (bad(c)) {
                ++c;
                ++k;
            }
        }
        for (u32 j = 0; j < width; ++j, ++L, ++c) {
            if (m_layout->walk_inside && static_cast<s32>(c) > static_cast<s32>(end))
                BlockUnplaced(s, L, c);
            else
                m_blk_map[s][L] = DeviceBlock(c);
        }
    }
}

// The member bodies are visible in this file alone and the header declares these instantiations
// extern, so a scheme on another base needs its own line here.
template class BBMgr_PartitionEngine<BBMgr_Qualcomm>;
template class BBMgr_PartitionEngine<BBMgr_Skip>;
