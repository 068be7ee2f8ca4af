/*
 * Turns the numbered partition settings into one block map per socket plus generated boot and
 * control pages, and serves page data from the image or from those pages. Initialize counts the
 * attributes, sizes the arrays by the counts, reads the settings into them and checks the layout.
 * The bad-block scan then fills the maps and pages in BadBlocksReadNotify. BlockNumTranslate and
 * PageDataGet mostly look up what the scan built, so both steps must come first. Partition
 * settings and map indices are logical blocks; the map's values are device blocks.
 */
#include "bbm/partition/BBMgr_Mixed_QT1809.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "LM_Phapi.h"

// "..\BBMgr_Mixed_QT1809", as the registry names the file.
constexpr bbm::SchemeFileNameText kFileName = bbm::SchemeFileName(__FILE__);
static const char* const kFile = kFileName.text;

BBM_REGISTER_SCHEME(0x11f, "BBM Mixed QT1809", BBMgr_Mixed_QT1809);

namespace {

// Both bounds are inclusive and the rows do not overlap, so a kind byte matches at most one row:
// 0x41 falls in 0x40-0x6F and is instance 1.
struct KindInfo {
    u8 first, last;    // kind bytes; instance = kind byte - first
    const char* name;  // in messages
};

// In the order of BBMgr_Mixed_QT1809::Kind.
const KindInfo kKinds[] = {
    {0x20, 0x2F, "Bootloader"}, {0x30, 0x30, "RAW Persistence"}, {0x40, 0x6F, "RSC"},
    {0x70, 0x9F, "RSC information"}, {0xA0, 0xAF, "ARM DSP"}, {0xB0, 0xBF, "ARM DSP companion"},
};

// Its kind byte 0xFF lies in no row of kKinds, so the end marker is not taken for a partition.
const u32 kListEnd = 0xFFFFFFFFu;
const u32 kRequiredSpareBytes = 64;
const char* const kNoMemory = "No Enough memory allocated\n";

// Tests the remainder instead of adding b - 1 first, which could overflow for a large a.
// CeilDiv(2049, 2048) is 2 and CeilDiv(0, b) is 0; b must not be 0.
u32 CeilDiv(u32 a, u32 b) { return a / b + (a % b != 0 ? 1 : 0); }

}  // namespace

BBMgr_Mixed_QT1809::BBMgr_Mixed_QT1809(BBM_SCHEME_CTOR_PARAMS)
    : BadBlockMgr(BBM_SCHEME_CTOR_ARGS), m_dwReservedBlks(16), m_dwNextReservedBlk(dev_blocks) {}

BBMgr_Mixed_QT1809::~BBMgr_Mixed_QT1809() {
    DebugPrint("BBMgr_Mixed_QT1809: dtor\n");
    // These buffers came from the flash API's MemAlloc and go back through MemFree, while the
    // attribute list below came from new[].
    FreeHostBuffers();
    delete[] m_dwAttribute;
    m_dwAttribute = nullptr;
}

// ---- kinds

BBMgr_Mixed_QT1809::Kind BBMgr_Mixed_QT1809::KindOf(u32 attribute) {
    const u32 byte = attribute >> 24;
    for (int k = 0; k < KIND_COUNT; ++k)
        if (byte >= kKinds[k].first && byte <= kKinds[k].last) return static_cast<Kind>(k);
    // Bytes in the gaps between rows, such as 0x31, end up here too; CountPass and ReadPass pass
    // over such entries.
    return KIND_NONE;
}

// Call it only when KindOf gives a real kind, because KIND_NONE would index past the end of
// kKinds. Kind byte 0x72 gives 0x72 - 0x70 = 2.
u32 BBMgr_Mixed_QT1809::InstanceOf(u32 attribute) { return (attribute >> 24) - kKinds[KindOf(attribute)].first; }

u32 BBMgr_Mixed_QT1809::Count(Kind kind) const {
    switch (kind) {
        case KIND_BOOT: return m_nBoot;
        // A fixed value, not a tally: the RAW row holds a single kind byte, so instance 0 is the
        // only one possible. LayoutCheck reports a list without it.
        case KIND_RAW: return 1;
        case KIND_RSC: return m_nRSC;
        case KIND_RSC_INFO: return m_nRSCInfo;
        case KIND_DSP: return m_nDSP;
        case KIND_DSP_EXT: return m_nDSPExt;
        default: return 0;
    }
}

// Returns the current buffer pointers, so fetch them after AllocatePartitionBuffers and do not
// keep them across another Initialize. RAW and RSC information are stored elsewhere and get nulls.
BBMgr_Mixed_QT1809::PartitionArrays BBMgr_Mixed_QT1809::ArraysOf(Kind kind) {
    switch (kind) {
        case KIND_BOOT: return {m_dwBootStartBlk, m_dwBootStartPage, m_dwBootSizeByte, m_dwBootPages, nullptr};
        case KIND_RSC: return {m_dwRSCStartBlk, m_dwRSCStartPage, m_dwRSCSizeByte, m_dwRSCPages, m_dwRSCEndBlk};
        case KIND_DSP: return {m_dwDSPStartBlk, m_dwDSPStartPage, m_dwDSPSizeByte, m_dwDSPPages, m_dwDSPEndBlk};
        case KIND_DSP_EXT:
            return {m_dwDSPExtStartBlk, m_dwDSPExtStartPage, m_dwDSPExtSizeByte, m_dwDSPExtPages, m_dwDSPExtEndBlk};
        default: return {nullptr, nullptr, nullptr, nullptr, nullptr};
    }
}

// ---- host buffers

void* BBMgr_Mixed_QT1809::HostAlloc(u32 bytes) {
    void* p = m_flashapi_p->MemAlloc(bytes);
    // ErrorRaise does not return, so the memset below is not reached with a null pointer.
    if (p == nullptr) ErrorRaise(553, __LINE__, kFile, kNoMemory);
    // Nothing uninitialised reaches a record or a device page.
    std::memset(p, 0xFF, bytes);
    return p;
}

// The buffers sized by the attribute counts, with their sizes in bytes.
template <class F>
void BBMgr_Mixed_QT1809::ForEachPartitionBuffer(F&& f) {
    // All 50 records are allocated whatever the count, which covers the 48 instances that kind
    // bytes 0x70-0x9F can name. ReadPartition sets words 0 to 2 and leaves word 3 at HostAlloc's
    // FFh fill.
    for (auto& rec : m_dwRSCInfo) f(rec, 16);
    for (u32** p : {&m_dwBootStartBlk, &m_dwBootStartPage, &m_dwBootSizeByte, &m_dwBootPages}) f(*p, 4 * m_nBoot);
    for (u32** p : {&m_dwRSCStartBlk, &m_dwRSCStartPage, &m_dwRSCSizeByte, &m_dwRSCPages, &m_dwRSCEndBlk, &m_dwRSCAttr})
        f(*p, 4 * m_nRSC);
    for (u32** p : {&m_dwDSPStartBlk, &m_dwDSPStartPage, &m_dwDSPSizeByte, &m_dwDSPPages, &m_dwDSPEndBlk})
        f(*p, 4 * m_nDSP);
    for (u32** p : {&m_dwDSPExtStartBlk, &m_dwDSPExtStartPage, &m_dwDSPExtSizeByte, &m_dwDSPExtPages, &m_dwDSPExtEndBlk})
        f(*p, 4 * m_nDSPExt);
    // Record sizes are in bytes here, while BuildControlPage steps through the same buffers in
    // words (kRscWords, kDspWords, kDspExtWords); change them together.
    for (auto& p : m_pRSCRecord) f(p, 32 * m_nRSC);
    f(m_dwDSPChecksum, 4 * m_nDSP);
    for (auto& p : m_pDSPRecord) f(p, 32 * m_nDSP);
    for (auto& p : m_pControlPage) f(p, m_page_bytes);
    for (auto& p : m_pDSPExtRecord) f(p, 24 * m_nDSPExt);
}

// The buffers of the maps and the generated pages.
template <class F>
void BBMgr_Mixed_QT1809::ForEachMapBuffer(F&& f) {
    for (auto& p : m_dwBlockMap) f(p, 4 * m_dev_blocks);
    for (u32 i = 0; i < kBootCopies; ++i) {
        f(m_dwBootHeader[i], 4 * m_dwBootHeaderWords);
        f(m_pBootPage[i], m_page_sz_bytes);
    }
    for (auto& p : m_pRawInfo) f(p, 4 * mixedboot::kRawWords);
    f(m_blockOwner, 4 * m_dev_blocks);
}

void BBMgr_Mixed_QT1809::AllocatePartitionBuffers() {
    // On the first call the stored counts are all 0 and RAW's 1 differs, so the release pass runs
    // over null pointers and does nothing. With equal counts, a repeated Initialize reuses the
    // buffers and their old contents.
    const u32 counts[KIND_COUNT] = {m_nBoot, 1, m_nRSC, m_nRSCInfo, m_nDSP, m_nDSPExt};
    // A repeated Initialize that counts differently must not keep buffers sized for the old counts.
    if (std::memcmp(counts, m_allocated_counts, sizeof counts) != 0) {
        ForEachPartitionBuffer([&](auto*& p, u32) {
            if (p != nullptr) m_flashapi_p->MemFree(p);
            p = nullptr;
        });
        std::memcpy(m_allocated_counts, counts, sizeof counts);
    }
    ForEachPartitionBuffer([&](auto*& p, u32 bytes) {
        // A kind without partitions asks for 0 bytes and keeps null pointers, so loops over its
        // arrays must be bounded by its count.
        if (p == nullptr && bytes != 0) p = static_cast<std::remove_reference_t<decltype(p)>>(HostAlloc(bytes));
    });
}

void BBMgr_Mixed_QT1809::AllocateMapBuffers() {
    ForEachMapBuffer([&](auto*& p, u32 bytes) {
        // No partition count enters these sizes, so buffers left from an earlier Initialize are
        // kept.
        if (p == nullptr) p = static_cast<std::remove_reference_t<decltype(p)>>(HostAlloc(bytes));
    });
}

void BBMgr_Mixed_QT1809::FreeHostBuffers() {
    // Nulling each pointer makes a second call harmless and lets the allocation functions see the
    // slot as empty.
    auto release = [&](auto*& p, u32) {
        if (p != nullptr) m_flashapi_p->MemFree(p);
        p = nullptr;
    };
    ForEachPartitionBuffer(release);
    ForEachMapBuffer(release);
}

// ---- settings

u32 BBMgr_Mixed_QT1809::ReadSetting(u32 n, const char* what) {
    char name[64];
    // n counts from 1, while m_dwAttribute is indexed from 0.
    std::snprintf(name, sizeof name, "QT1809 Partition %u %s", static_cast<unsigned>(n), what);
    u32 value = 0;
    SFValueGetPrivate(name, &value, __LINE__, kFile);
    return value;
}

void BBMgr_Mixed_QT1809::Refuse(u16 line, const char* format, ...) const {
    char text[160];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    // Must come before ErrorRaise, which does not return. The text is complete by then, cut to 159
    // characters if longer.
    va_end(ap);
    ErrorRaise(553, line, kFile, text);
}

void BBMgr_Mixed_QT1809::Initialize() {
    BadBlockMgr::Initialize();
    // Set before AllocateMapBuffers, which sizes the boot header buffers from it.
    m_dwBootHeaderWords = mixedboot::kHeaderWords;
    // CountPass adds to these, so without the reset a second Initialize would count every
    // partition twice.
    m_nBoot = m_nRSC = m_nRSCInfo = m_nDSP = m_nDSPExt = 0;
    // ReadPass already checks partitions against both windows, so they are set before it.
    m_dwRSCWindow = 25;
    m_dwDSPWindow = 80;
    if (m_dwAttribute == nullptr) m_dwAttribute = new u32[kAttributes];

    CountPass();
    AllocatePartitionBuffers();
    ReadPass();

    // Spare size is words times word size, so 64 words of one byte and 32 words of two bytes both
    // pass.
    if (m_spare_words * m_dev_word_size != kRequiredSpareBytes || m_mainarea_sz_bytes < mixedboot::kPageBytesMin)
        ErrorRaise(553, __LINE__, kFile, "Only Large page devices supportted by this BBM now");

    ReadReservedBlocks();
    ReadOptions();

    for (u32 i = 0; i < m_nDSP; ++i) {
        char name[32];
        // The space at the end of the format is part of the setting's name.
        std::snprintf(name, sizeof name, "ARMDSP Checksum %u ", static_cast<unsigned>(i));
        SFValueGetPrivate(name, &m_dwDSPChecksum[i], __LINE__, kFile);
    }
    // The device's end stands as the default when the setting below is absent.
    m_dwNextReservedBlk = m_dev_blocks;
    m_flashapi_p->SFValueGet("MON: Next Block of Reserved Area", &m_dwNextReservedBlk);

    // Deselects the reserved tail: with 1024 blocks and 16 reserved, blocks 1008 to 1023. It has
    // to follow ReadReservedBlocks, whose range check keeps the subtraction from going below 0.
    for (u32 b = m_dev_blocks - m_dwReservedBlks; b < m_dev_blocks; ++b) m_flashapi_p->SectorSelectSet(1, b, 0);
    m_flashapi_p->SectorSelectApply();

    AllocateMapBuffers();
}

// Goes through all 256 entries and does not stop at kListEnd as ReadPass does. A partition behind
// the end marker is therefore counted but not read, and LayoutCheck then reports it as missing.
void BBMgr_Mixed_QT1809::CountPass() {
    for (u32 n = 1; n <= kAttributes; ++n) {
        const u32 attribute = ReadSetting(n, "Attribute");
        m_dwAttribute[n - 1] = attribute;
        switch (KindOf(attribute)) {
            case KIND_BOOT: ++m_nBoot; break;
            case KIND_RSC: ++m_nRSC; break;
            case KIND_RSC_INFO: ++m_nRSCInfo; break;
            case KIND_DSP: ++m_nDSP; break;
            case KIND_DSP_EXT: ++m_nDSPExt; break;
            default: break;
        }
    }
}

void BBMgr_Mixed_QT1809::ReadPass() {
    // Instances seen per kind, bit i = instance i (at most 48 per kind).
    u64 seen[KIND_COUNT] = {0, 0, 0, 0, 0, 0};
    for (u32 n = 1; n <= kAttributes; ++n) {
        const u32 attribute = ReadSetting(n, "Attribute");
        m_dwAttribute[n - 1] = attribute;
        const Kind kind = KindOf(attribute);
        if (kind != KIND_NONE) {
            const u32 i = InstanceOf(attribute);
            // Together the two tests force instances 0 to count - 1, each once. With two DSP
            // entries, instances 0 and 2 fail since 2 is not below 2, and 0 and 0 fail on the seen
            // bit.
            if (i >= Count(kind) || (seen[kind] >> i & 1u))
                Refuse(__LINE__, "QT1809 Partition %u: %s instance %u repeats or leaves a gap\n", static_cast<unsigned>(n),
                       kKinds[kind].name, static_cast<unsigned>(i));
            seen[kind] |= u64{1} << i;
            ReadPartition(n, kind, i, attribute);
        }
        if (attribute == kListEnd) break;
    }
    LayoutCheck(seen);
}

// n is the entry's number in the settings and i its slot in the kind's arrays. The caller has
// already checked i against the count; it is not checked again here.
void BBMgr_Mixed_QT1809::ReadPartition(u32 n, Kind kind, u32 i, u32 attribute) {
    if (kind == KIND_RAW) {
        const u32 start = ReadSetting(n, "StartBlk");
        // Also keeps start + 2 below from wrapping for a start such as FFFFFFFFh. With 1024 blocks
        // the last start to pass both tests is 1021.
        if (start > m_dev_blocks) ErrorRaise(553, __LINE__, kFile, "Partition RAW start block over the device size\n");
        m_dwRawStartBlk = start;
        // Its three blocks are mapped one by one.
        if (start + 2 >= m_dev_blocks)
            Refuse(__LINE__, "QT1809 Partition %u: RAW Persistence Partition past the device end\n", static_cast<unsigned>(n));
        // Position without bad blocks; MapBlocks works it out again for each socket.
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
            m_startRaw[s] = start;
            m_endRaw[s] = start + 2;
        }
        return;
    }
    if (kind == KIND_RSC_INFO) {
        m_dwRSCInfo[i][0] = ReadSetting(n, "StartBlk");
        m_dwRSCInfo[i][1] = ReadSetting(n, "StartPage");
        m_dwRSCInfo[i][2] = ReadSetting(n, "SizeByte");
        return;
    }
    const PartitionArrays a = ArraysOf(kind);
    a.start_blk[i] = ReadSetting(n, "StartBlk");
    // A start equal to the device size must pass, because WindowCheck, MapBlocks and PhysStart
    // take it to mean not placed.
    if (a.start_blk[i] > m_dev_blocks)
        ErrorRaise(553, __LINE__, kFile,
                   kind == KIND_RSC ? "Partition RSC start block over the device size\n"
                                    : "Partition start block over the device size\n");
    a.start_page[i] = ReadSetting(n, "StartPage");
    a.size_byte[i] = ReadSetting(n, "SizeByte");
    // With 2048-byte pages and 64 pages per block, 300000 bytes make 147 pages and so 3 blocks; a
    // start of 100 gives end_blk 103, the first block after the data.
    a.pages[i] = CeilDiv(a.size_byte[i], m_mainarea_sz_bytes);
    if (a.end_blk != nullptr) a.end_blk[i] = a.start_blk[i] + CeilDiv(a.pages[i], m_pages_per_blk);

    switch (kind) {
        case KIND_BOOT:
            // Page 0 of a boot block is the header; the copy follows one page later.
            if (a.pages[i] > m_pages_per_blk - 1)
                Refuse(__LINE__, "QT1809 Partition %u: Bootloader over %u pages does not fit its block\n",
                       static_cast<unsigned>(n), static_cast<unsigned>(m_pages_per_blk - 1));
            break;
        case KIND_RSC:
            // Drops the kind byte; the low 24 bits go into the RSC record of the control page.
            m_dwRSCAttr[i] = attribute & 0x00FFFFFFu;
            WindowCheck(n, kind, i, m_dwRSCWindow);
            break;
        case KIND_DSP: WindowCheck(n, kind, i, m_dwDSPWindow); break;
        default: break;
    }
}

// A placed window lies inside the device and holds its data and the block after it.
void BBMgr_Mixed_QT1809::WindowCheck(u32 n, Kind kind, u32 i, u32 window) {
    const PartitionArrays a = ArraysOf(kind);
    const u32 start = a.start_blk[i];
    if (start >= m_dev_blocks) return;  // not placed
    if (static_cast<u64>(start) + window > m_dev_blocks)
        Refuse(__LINE__, "QT1809 Partition %u: %s window of %u blocks past the device end\n", static_cast<unsigned>(n),
               kKinds[kind].name, static_cast<unsigned>(window));
    // The block after the data must be in the window too, since MapBlocks looks up map[end] to
    // detect overflow. A window of 25 takes 24 data blocks and refuses 25.
    if (a.end_blk[i] - start >= window)
        Refuse(__LINE__, "QT1809 Partition %u: %s data over %u blocks does not fit its window\n", static_cast<unsigned>(n),
               kKinds[kind].name, static_cast<unsigned>(window - 1));
}

// Later code leans on these rules without testing again. MapBlocks reads the first RSC and the
// last DSP start, BuildControlPage uses RSC and DSP indices for the information and companion
// arrays, and there are just three boot pages to fill.
void BBMgr_Mixed_QT1809::LayoutCheck(const u64 seen[KIND_COUNT]) {
    if (seen[KIND_RAW] == 0) ErrorRaise(553, __LINE__, kFile, "One RAW Persistence Partition required\n");
    if (m_nRSC == 0) ErrorRaise(553, __LINE__, kFile, "At least one RSC Partition required\n");
    if (m_nDSP == 0) ErrorRaise(553, __LINE__, kFile, "At least one ARM DSP Partition required\n");
    if (m_nBoot > kBootCopies) ErrorRaise(553, __LINE__, kFile, "At most 3 Bootloader copies supported\n");
    if (m_nDSP > mixedboot::kDspMax) ErrorRaise(553, __LINE__, kFile, "At most 2 ARM DSP instances supported\n");
    if (m_nDSPExt < m_nDSP) ErrorRaise(553, __LINE__, kFile, "Every ARM DSP instance needs its companion\n");
    if (m_nRSCInfo < m_nRSC) ErrorRaise(553, __LINE__, kFile, "Every RSC Partition needs its RSC information entry\n");
    // Counted over all attributes, but not listed before the list's end.
    for (int k = 0; k < KIND_COUNT; ++k)
        for (u32 i = 0; i < Count(static_cast<Kind>(k)); ++i)
            if (!(seen[k] >> i & 1u))
                Refuse(__LINE__, "%s instance %u missing from the partition list\n", kKinds[k].name, static_cast<unsigned>(i));
}

void BBMgr_Mixed_QT1809::ReadReservedBlocks() {
    // This setting is mandatory; the constructor's 16 does not serve as a default.
    if (!m_flashapi_p->SFValueGet("MON: Number of Reserved blocks", &m_dwReservedBlks))
        ErrorRaise(553, __LINE__, kFile, "Missed Special Feature 'MON: Number of Reserved blocks'");
    if (m_dwReservedBlks > m_dev_blocks)
        ErrorRaise(553, __LINE__, kFile, "the value of 'MON: Number of Reserved blocks' is over range!");
    // Four bytes per reserved block plus four must stay below the main area of a page. At 2048
    // bytes, 510 blocks need 2044 and pass, while 511 need 2048 and are refused. The 64-bit
    // product cannot wrap.
    if (static_cast<u64>(m_dwReservedBlks) * 4 + 4 >= static_cast<u64>(m_main_words) * m_dev_word_size)
        ErrorRaise(553, __LINE__, kFile, "No Enough space for the BB table\n");
    DebugPrint("Number of Reserved blocks=#%d\n", static_cast<int>(m_dwReservedBlks));
}

void BBMgr_Mixed_QT1809::ReadOptions() {
    u32 v = 0;
    m_bSpareEcc = m_flashapi_p->SFValueGet(m_spec_func_spare_area_type, &v) && v != 0;
    if (m_bSpareEcc) DebugPrint("Need to Update ECC field\n");
    v = 0;
    m_bEccByteSwap = m_flashapi_p->SFValueGet("ECC Byte Swap Enable", &v) && v != 0;
    v = 0;
    // Takes effect only for exactly 1, while the two flags above accept any nonzero value.
    m_bForceFillFF = m_flashapi_p->SFValueGet("MON: Force filling FF to reserved bad block tables", &v) && v == 1;
    // Put back to the default first, so that a repeated Initialize without the setting does not
    // keep the earlier value.
    m_dwBootHeaderVersion = kDefaultBootHeaderVersion;
    m_flashapi_p->SFValueGet("bootHeaderVersion", &m_dwBootHeaderVersion);
    m_dwStartBootAddr = kDefaultStartBootAddr;
    m_flashapi_p->SFValueGet("StartBootAddr", &m_dwStartBootAddr);
}

// ---- placement

u32 BBMgr_Mixed_QT1809::NumBlocksProgGet() {
    // With 1024 blocks and 16 reserved, a 1024-block image is cut to 1008 and a 200-block image
    // stays at 200.
    const u32 below_reserve = m_dev_blocks - m_dwReservedBlks;
    return m_img_blocks < below_reserve ? m_img_blocks : below_reserve;
}

void BBMgr_Mixed_QT1809::BlockNumTranslate(u32 blk, u32 phys[4]) {
    if (blk >= m_dev_blocks) ErrorRaise(40, __LINE__, kFile, nullptr);
    // An entry can be kUnmapped for a boot block left out on that socket. Before the first scan
    // every entry reads so, because of the FFh fill.
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = m_dwBlockMap[s][blk];
}

// Window blocks start .. start + window - 1 skip socket s's bad blocks from start on.
void BBMgr_Mixed_QT1809::WindowMap(int s, u32 start, u32 window) {
    for (u32 l = start; l < start + window; ++l) {
        u32 phys[MAX_SOCKET_NUM];
        // The call fills in every socket but only s is kept, as MapBlocks works socket by socket.
        // With start 100, window 25 and block 101 bad, 100 stays, 101 goes to 102, and 124 goes to
        // 125, outside the window.
        BlockNumTranslate_Skip(l, phys, start);
        m_dwBlockMap[s][l] = phys[s];
    }
}

void BBMgr_Mixed_QT1809::MapBlocks() {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        u32* map = m_dwBlockMap[s];
        const BadBlkTable* list = m_bad_list[s];
        // Each scan starts again from one to one; the RAW and window steps below then overwrite
        // their own entries.
        for (u32 b = 0; b < m_dev_blocks; ++b) map[b] = b;
        // Bad blocks 0 to 3 are left out rather than moved, so a socket with a bad block 0 gets no
        // control page there and has just the one in the RAW partition.
        for (u32 i = 0; i < m_bad_listed[s]; ++i)
            if (list[i].block <= kBootCopies) map[list[i].block] = kUnmapped;
        m_flashapi_p->SectorSelectSet(1, 0, 1);  // block 0 carries the control page
        // First block after the window of the last DSP instance, the same on every socket: a start
        // of 500 gives 580.
        m_dwDSPLimit[s] = m_dwDSPStartBlk[m_nDSP - 1] + m_dwDSPWindow;
        m_dwLastBlk[s] = m_dev_blocks - 1;

        m_startRaw[s] = m_dwRawStartBlk;
        m_endRaw[s] = m_dwRawStartBlk + 2;
        // Each bad block inside the window restarts it right behind that block. From start 10, bad
        // blocks 11 and 14 move it from 10-12 to 12-14 and then to 15-17. A single pass is enough
        // only if the list is in ascending order.
        for (u32 i = 0; i < m_bad_listed[s]; ++i) {
            const u32 b = list[i].block;
            if (b >= m_startRaw[s] && b <= m_endRaw[s]) {
                m_startRaw[s] = b + 1;
                m_endRaw[s] = b + 3;
            }
        }
        // The moved RAW window must end below RSC instance 0, so RAW has to be placed before it.
        // If that instance is not placed, its start is the device size and this becomes the test
        // against the device's end.
        if (m_endRaw[s] >= m_dwRSCStartBlk[0]) {
            DebugPrint("m_endRaw[socket]=%d,m_dwRSCStartBlk[0]=%d", static_cast<int>(m_endRaw[s]),
                       static_cast<int>(m_dwRSCStartBlk[0]));
            ErrorRaise(553, __LINE__, kFile, "Too many bad blocks in RAW Persitence Partition\n");
        }
        for (u32 k = 0; k < 3; ++k) map[m_dwRawStartBlk + k] = m_startRaw[s] + k;
        m_flashapi_p->SectorSelectSet(1, m_startRaw[s], 1);

        for (u32 k = 0; k < m_nRSC; ++k) {
            const u32 start = m_dwRSCStartBlk[k];
            if (start >= m_dev_blocks) {
                DebugPrint("Not Flash RSC data!!!!\n");
                continue;
            }
            WindowMap(s, start, m_dwRSCWindow);
            const u32 end = m_dwRSCEndBlk[k];
            // end is the block after the data, and it must still land in the window. With start
            // 100, window 25 and 3 data blocks, end is 103: skipping 21 bad blocks puts it at 124,
            // which passes, and 22 put it at 125, which stops the job.
            if (map[end] >= start + m_dwRSCWindow) {
                DebugPrint("m_dwRSCEndBlk[%d] = %d, m_dwBlockMap[socket] = %d\n", static_cast<int>(k), static_cast<int>(end),
                           static_cast<int>(map[end]));
                ErrorRaise(553, __LINE__, kFile, "Too many bad blocks in RSC Partition\n");
            }
        }
        for (u32 k = 0; k < m_nDSP; ++k) {
            const u32 start = m_dwDSPStartBlk[k];
            if (start >= m_dev_blocks) continue;
            WindowMap(s, start, m_dwDSPWindow);
            if (map[m_dwDSPEndBlk[k]] >= start + m_dwDSPWindow)
                Refuse(__LINE__, "Too many bad blocks in ARM DSP instance %d Partition\n", static_cast<int>(k));
        }
    }
    m_flashapi_p->SectorSelectApply();
}

// ---- bad blocks and the generated pages

bool BBMgr_Mixed_QT1809::FailSocket(int s, const char* text) {
    m_flashapi_p->EvtLogPost(text);
    // The mask has one bit per socket, so s = 2 gives 4. A MisCompare result of 0 becomes true
    // here, which the callers turn into a stop.
    return m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << s), 0, 1) == 0;
}

// The first three listed blocks are 1, 2 and 3: no boot copy can be written.
bool BBMgr_Mixed_QT1809::ThreeBootBlocksBad(int s) const {
    const BadBlkTable* list = m_bad_list[s];
    return m_bad_listed[s] >= kBootCopies && list[0].block == 1 && list[1].block == 2 && list[2].block == 3;
}

// The first logical block with data on a device block wins it; a second one would overwrite
// it on the device. Blocks not programmed (beyond the image, deselected) take no part.
bool BBMgr_Mixed_QT1809::SharedBlockCheck(int s) {
    const u32* map = m_dwBlockMap[s];
    // The scratch array is shared by the sockets, so owners from the previous one must be cleared.
    for (u32 b = 0; b < m_dev_blocks; ++b) m_blockOwner[b] = kUnmapped;
    const u32 blocks = NumBlocksProgGet();
    // If RAW starts at 10 and block 10 is bad, logical 10-12 land on 11-13. Logical 13 maps to
    // itself, so when it is selected and within the image, blocks 12 and 13 clash on device block
    // 13.
    for (u32 l = 0; l < blocks; ++l) {
        const u32 phys = map[l];
        // kUnmapped is above every block number, so boot copies left out on this socket drop out
        // here.
        if (phys >= m_dev_blocks || m_flashapi_p->SectorSelectGet(1, l) == 0) continue;
        if (m_blockOwner[phys] == kUnmapped) {
            m_blockOwner[phys] = l;
            continue;
        }
        char text[100];
        // DUT numbers run against the socket index: with four sockets, socket 0 is DUT4.
        std::snprintf(text, sizeof text, "Logical blocks %d and %d both map to block %d, on DUT%d \n",
                      static_cast<int>(m_blockOwner[phys]), static_cast<int>(l), static_cast<int>(phys), MAX_SOCKET_NUM - s);
        return FailSocket(s, text);
    }
    return false;
}

bool BBMgr_Mixed_QT1809::BadBlocksReadNotify() {
    if (BadBlockMgr::BadBlocksReadNotify()) return true;
    bool stop = false;
    bool failed[MAX_SOCKET_NUM] = {false, false, false, false};
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (m_bad_listed[s] > m_dwReservedBlks) {
            char text[100];
            std::snprintf(text, sizeof text, "Found too many bad blocks: %d, on DUT%d, max allowed is %d \n",
                          static_cast<int>(m_bad_listed[s]), MAX_SOCKET_NUM - s, static_cast<int>(m_dwReservedBlks));
            failed[s] = true;
            if (FailSocket(s, text)) stop = true;
            continue;  // keeps its control page
        }
        if (ThreeBootBlocksBad(s)) {
            failed[s] = true;
            if (FailSocket(s, "All three bootloader block are bad. Bad device \n")) stop = true;
        }
        std::memset(m_pControlPage[s], 0xFF, m_page_bytes);
    }
    // A stop leaves the maps as they were. Otherwise all sockets are mapped, but those already
    // failed are not checked for shared blocks.
    if (!stop) {
        MapBlocks();
        for (int s = 0; s < MAX_SOCKET_NUM; ++s)
            if (!failed[s] && SharedBlockCheck(s)) stop = true;
    }
    BuildBootPages();
    // Has to follow MapBlocks, since the records take their start blocks from the map and the RAW
    // range it just worked out.
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) BuildControlPage(s);
    return stop;
}

void BBMgr_Mixed_QT1809::BuildBootPages() {
    for (u8* page : m_pBootPage) std::memset(page, 0xFF, m_page_sz_bytes);
    if (m_dwBootHeaderVersion >= mixedboot::kHeaderVersions)
        ErrorRaise(553, __LINE__, kFile, "Not valid bootloader header version \n");
    for (u32 i = 0; i < m_nBoot; ++i) {
        // PageDataGet serves page i at block i + 1; the configured start block is used here only
        // as input to the header.
        const mixedboot::BootCopy copy = {m_dwStartBootAddr, m_dwBootPages[i], m_dwBootStartBlk[i]};
        mixedboot::BootHeaderBuild(m_dwBootHeaderVersion, copy, m_dwBootHeader[i]);
        mixedboot::WordsStore(m_pBootPage[i], m_dwBootHeader[i], m_dwBootHeaderWords);
    }
}

// A partition starting at the device's end has no block on the socket.
u32 BBMgr_Mixed_QT1809::PhysStart(int s, u32 blk) const { return blk < m_dev_blocks ? m_dwBlockMap[s][blk] : kUnmapped; }

void BBMgr_Mixed_QT1809::BuildControlPage(int s) {
    u32* raw = m_pRawInfo[s];
    raw[0] = m_startRaw[s];
    raw[1] = m_endRaw[s];
    raw[2] = m_dwDSPLimit[s];
    raw[3] = m_dwLastBlk[s];
    for (u32 k = 0; k < m_nRSC; ++k) {
        // The start is the device block on this socket, so control pages can differ between
        // sockets with different bad blocks.
        const mixedboot::Extent e = {PhysStart(s, m_dwRSCStartBlk[k]), m_dwRSCStartPage[k], m_dwRSCPages[k], m_dwRSCSizeByte[k]};
        mixedboot::RscRecordSet(m_pRSCRecord[s] + mixedboot::kRscWords * k, m_dwRSCAttr[k], m_dwRSCInfo[k], e);
    }
    for (u32 j = 0; j < m_nDSP; ++j) {
        const mixedboot::Extent dsp = {PhysStart(s, m_dwDSPStartBlk[j]), m_dwDSPStartPage[j], m_dwDSPPages[j], m_dwDSPSizeByte[j]};
        mixedboot::DspRecordSet(m_pDSPRecord[s] + mixedboot::kDspWords * j, dsp, m_dwDSPChecksum[j]);
        // Companion j belongs to DSP instance j. MapBlocks sets up no window for companions, so
        // their start is whatever the map holds at that block.
        const mixedboot::Extent ext = {PhysStart(s, m_dwDSPExtStartBlk[j]), m_dwDSPExtStartPage[j], m_dwDSPExtPages[j],
                                       m_dwDSPExtSizeByte[j]};
        mixedboot::DspExtRecordSet(m_pDSPExtRecord[s] + mixedboot::kDspExtWords * j, ext);
    }
    const mixedboot::ControlRecords r = {raw, m_pRSCRecord[s], m_nRSC, m_pDSPRecord[s], m_pDSPExtRecord[s], m_nDSP};
    mixedboot::ControlPageWrite(m_pControlPage[s], r);
}

// ---- page data

// The first RSC window and every DSP window, both bounds included, carry the plain image.
bool BBMgr_Mixed_QT1809::InPlainWindow(u32 blk) const {
    // With start 100 and window 25 this covers blocks 100 to 125. Comparing with the start first
    // keeps the unsigned subtraction from wrapping.
    if (blk >= m_dwRSCStartBlk[0] && blk - m_dwRSCStartBlk[0] <= m_dwRSCWindow) return true;
    for (u32 k = 0; k < m_nDSP; ++k)
        if (blk >= m_dwDSPStartBlk[k] && blk - m_dwDSPStartBlk[k] <= m_dwDSPWindow) return true;
    return false;
}

void BBMgr_Mixed_QT1809::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    if (blk >= NumBlocksProgGet() || page >= m_pages_per_blk) ErrorRaise(40, __LINE__, kFile, nullptr);
    // The base class fills mode, data and window for every page; the cases below replace them only
    // where a generated page, a shifted page or no data is due.
    BadBlockMgr::PageDataGet(blk, page, mode, data, window);
    if (InPlainWindow(blk)) return;

    auto none = [&] {
        mode = DATA_MODE_GANG;
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = nullptr;
    };
    auto control_page = [&] {
        mode = DATA_MODE_SET;
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_pControlPage[s];
    };
    if (blk == 0) {
        // With 64 pages per block, page 63 carries the control page and pages 0 to 62 get no data,
        // so the image's own block 0 is not used.
        if (page == m_pages_per_blk - 1)
            control_page();
        else
            none();
    }
    if (blk >= 1 && blk <= kBootCopies) {
        u8* own = m_pBootPage[blk - 1];
        if (page > 0) {
            // Device page 1 takes image page 0, and so on up the block. The image's last page of
            // the block finds no place, which is why ReadPartition limits a copy to one page less
            // than a block. The call also sets window to match the earlier page.
            DATA_MODE_E m;
            u8* before[MAX_SOCKET_NUM];
            BadBlockMgr::PageDataGet(blk, page - 1, m, before, window);
            own = before[0];
        }
        mode = DATA_MODE_SET;
        // Separate pointers per socket let a socket with this boot block bad get null while the
        // others receive the page.
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_dwBlockMap[s][blk] == kUnmapped ? nullptr : own;
    }
    // Compares the logical block; the map takes care of a moved window. The other two RAW blocks
    // keep the image data from the base class.
    if (blk == m_dwRawStartBlk) {
        if (page == 0)
            control_page();
        else
            none();
    }
}
