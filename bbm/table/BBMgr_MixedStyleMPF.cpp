#include "bbm/table/BBMgr_MixedStyleMPF.h"

#include <cstdio>
#include <cstring>

#include "LM_Phapi.h"

BBM_REGISTER_SCHEME(0x9c, "Mixed style Multiple Partition", BBMgr_MixedStyleMPF);

namespace {

constexpr bbm::SchemeFileNameText kFile = bbm::SchemeFileName(__FILE__);

const u32 kChunk = 528;
const u32 kChunkBlocks = 2048;
const u32 kSignatureAt = 514;
const u32 kParityAt = 518;
const u32 kVersionAt = 1040;
const u8 kVersion = 0x01;

}  // namespace

BBMgr_MixedStyleMPF::BBMgr_MixedStyleMPF(BBM_SCHEME_CTOR_PARAMS) : BadBlockMgr(BBM_SCHEME_CTOR_ARGS) {
    DebugPrint("BBMgr_MixedStyleMPF: construct\n");
}

BBMgr_MixedStyleMPF::~BBMgr_MixedStyleMPF() {
    DebugPrint("BBMgr_MixedStyleMPF: dtor\n");
    for (auto& p : m_TablePage_p) {
        if (p != nullptr) m_flashapi_p->MemFree(p);
        p = nullptr;
    }
    if (m_BadBlockInfo_p != nullptr) m_flashapi_p->MemFree(m_BadBlockInfo_p);
    if (m_ImagePage_p != nullptr) m_flashapi_p->MemFree(m_ImagePage_p);
    m_BadBlockInfo_p = m_ImagePage_p = nullptr;
}

void BBMgr_MixedStyleMPF::Raise(u32 code, u16 line, const char* text) const { ErrorRaise(code, line, kFile.text, text); }

u8* BBMgr_MixedStyleMPF::HostBuffer(u32 bytes) {
    u8* p = static_cast<u8*>(m_flashapi_p->MemAlloc(bytes));
    if (p == nullptr) Raise(553, __LINE__, "Malloc is not successful.");
    return p;
}

bool BBMgr_MixedStyleMPF::Setting(const char* format, u32 i, u32* value) {
    char name[64];
    std::snprintf(name, sizeof name, format, static_cast<int>(i));
    return m_flashapi_p->SFValueGet(name, value) != 0;
}

// ---- Initialize

void BBMgr_MixedStyleMPF::Initialize() {
    DebugPrint("BBMgr_MixedStyleMPF was built on %s %s\n", __DATE__, __TIME__);
    BadBlockMgr::Initialize();
    m_BBMapBlock = kNone;
    for (auto& p : m_TablePage_p)
        if (p == nullptr) p = HostBuffer(m_page_sz_bytes);
    if (m_ImagePage_p == nullptr) m_ImagePage_p = HostBuffer(m_page_sz_bytes);
    for (u32 i = 0; i < kParts; ++i) ReadPartition(i);
    ShiftDataStarts();
    PostPartitions();
    m_flashapi_p->EvtLogPost(
        "style: 0x00, None; 0x01, skip bb; 0x02, BB map skip; 0x03, BB map none; other, not supportted!\n");
    SelectBlocks();
    if (m_BadBlockInfo_p == nullptr) m_BadBlockInfo_p = static_cast<u8*>(m_flashapi_p->MemAlloc(m_dev_blocks));
    if (m_BadBlockInfo_p == nullptr) Raise(32, __LINE__, "assert failed: m_BadBlockInfo_p");
    m_bbmarkmask = 0xFF00;
    m_bbmarkLocation = (m_page_sz_bytes / kChunk) * kChunk - 15;
    if (m_dev_word_size == 2)
        m_flashapi_p->EvtLogPost(
            "Warning: Mixed style for 16bit device has not been implemented yet. Only support remapping function under "
            "16bit mode.\n");
    const u32 per_page = 4 * m_mainarea_sz_bytes;
    m_BBTablepagesPerBlock = static_cast<int>((m_dev_blocks + per_page - 1) / per_page);
    const u32 t = TablePartition();
    m_BBTablepages = t == kParts ? 0 : m_BBTablepagesPerBlock * static_cast<int>(m_PartLength[t]);
    DebugPrint("m_BBTablepagesPerBlock = #%d, m_BBTablepages = #%d\n", m_BBTablepagesPerBlock, m_BBTablepages);
    char line[96];
    std::snprintf(line, sizeof line, "BB Mark Location = #%d, m_bbmarkmask = 0x%X\n",
                  static_cast<int>((m_bbmarkLocation - m_main_words) / m_dev_word_size), m_bbmarkmask);
    m_flashapi_p->EvtLogPost(line);
    // Per object: a later job of the same module may have other styles.
    m_disturb_blank_check = false;
    for (u32 i = 0; i < kParts; ++i)
        if (IsPartitionUsed(i) && (m_PartStyle[i] == 0 || m_PartStyle[i] == 3)) m_disturb_blank_check = true;
}

// Style and maximum come from their own settings, else from the Attribute (bits 0-6 style,
// bit 7 no padding, bits 16-31 maximum), else by default.
void BBMgr_MixedStyleMPF::ReadPartition(u32 i) {
    const u32 n = i + 1;
    m_PartStart[i] = kNone;
    Setting("QMP Partition %d Start", n, &m_PartStart[i]);
    m_PartDataStart[i] = m_PartStart[i];
    m_PartEnd[i] = kNone;
    Setting("QMP Partition %d End", n, &m_PartEnd[i]);
    m_PartLength[i] = 0;
    Setting("QMP Partition %d Length", n, &m_PartLength[i]);
    m_PartNoPadding[i] = false;
    u32 style = kNone, attr = 0, max = kNone;
    const bool has_style = Setting("QMP Partition %d Style", n, &style) && style != kNone;
    const bool has_attr = Setting("QMP Partition %d Attribute", n, &attr);
    if (has_style) {
        m_PartStyle[i] = style;
    } else if (has_attr && (attr & 0xFFu) != 0xFFu) {
        m_PartStyle[i] = attr & 0x7Fu;
        m_PartNoPadding[i] = (attr & 0x80u) != 0;
    } else {
        m_PartStyle[i] = 1;
    }
    const u32 start = m_PartStart[i], end = m_PartEnd[i];
    if (Setting("QMP Partition %d maxBB", n, &max) && max != kNone)
        m_PartMaxBB[i] = max;
    else if (has_attr && (attr >> 16) != 0xFFFFu)
        m_PartMaxBB[i] = attr >> 16;
    else if (m_PartStyle[i] == 0)
        m_PartMaxBB[i] = end - start;
    else if (m_PartStyle[i] == 3)
        m_PartMaxBB[i] = end == start ? 0 : end - start - 1;
    else
        m_PartMaxBB[i] = end - start - m_PartLength[i] + 1;
}

// A no-padding partition holds only its Length blocks in the image: the data of every later
// partition move down by the blocks it leaves out.
void BBMgr_MixedStyleMPF::ShiftDataStarts() {
    for (u32 j = 0; j < kParts; ++j) {
        if (!IsPartitionUsed(j) || !m_PartNoPadding[j]) continue;
        const u32 removed = m_PartEnd[j] - m_PartStart[j] - m_PartLength[j] + 1;
        for (u32 i = 0; i < kParts; ++i)
            if (IsPartitionUsed(i) && m_PartStart[i] > m_PartStart[j]) m_PartDataStart[i] -= removed;
    }
}

void BBMgr_MixedStyleMPF::PostPartitions() {
    for (u32 i = 0; i < kParts; ++i) {
        if (!IsPartitionUsed(i)) continue;
        if (m_PartEnd[i] != kNone && m_PartEnd[i] > m_dev_blocks)
            Raise(553, __LINE__, "Partition End Address exceeds device size.");
        // Its blocks are numbered from End: moved data would leave its top blocks untranslated.
        if (m_PartStyle[i] == 2 && m_PartDataStart[i] != m_PartStart[i]) {
            char text[96];
            std::snprintf(text, sizeof text, "Partition#%d: style 0x2 cannot follow a NO PADDING partition.",
                          static_cast<int>(i));
            Raise(553, __LINE__, text);
        }
        char line[200];
        std::snprintf(line, sizeof line,
                      "Partition#%d: start = 0x%X, end = 0x%X, length = 0x%X, (datafile start = #%d) %sstyle = 0x%X, "
                      "maxBB = #%d [IN BLOCK]\n",
                      static_cast<int>(i), m_PartStart[i], m_PartEnd[i], m_PartLength[i],
                      static_cast<int>(m_PartDataStart[i]), m_PartNoPadding[i] ? "NO PADDING " : "", m_PartStyle[i],
                      static_cast<int>(m_PartMaxBB[i]));
        m_flashapi_p->EvtLogPost(line);
    }
}

void BBMgr_MixedStyleMPF::SelectBlocks() {
    const u32 n = NumBlocksProgGet();
    for (u32 b = 0; b < n; ++b) {
        const u32 i = FindPartition(b);
        if (i == kParts) {
            m_flashapi_p->SectorSelectSet(1, b, 0);
            m_flashapi_p->SectorSelectApply();
            continue;
        }
        if (m_PartStyle[i] != 2 && m_PartStyle[i] != 3) continue;
        m_BBMapBlock = b;
        DebugPrint("Found BBMAP block, setting program flag for block #%d\n", static_cast<int>(b));
        m_flashapi_p->SectorSelectSet(1, b, 1);
        m_flashapi_p->SectorSelectApply();
    }
}

// ---- placement

u32 BBMgr_MixedStyleMPF::FindPartition(u32 b) const {
    for (u32 i = 0; i < kParts; ++i) {
        if (!IsPartitionUsed(i)) continue;
        if (m_PartStyle[i] == 2) {
            if (m_PartEnd[i] - m_PartLength[i] < b && b <= m_PartEnd[i]) return i;
        } else if (m_PartDataStart[i] <= b && b < m_PartDataStart[i] + m_PartLength[i]) {
            return i;
        }
    }
    return kParts;
}

u32 BBMgr_MixedStyleMPF::TablePartition() const {
    for (u32 i = 0; i < kParts; ++i)
        if (IsPartitionUsed(i) && (m_PartStyle[i] == 2 || m_PartStyle[i] == 3)) return i;
    return kParts;
}

// Block 0 outside every partition has no device block to give the table block.
u32 BBMgr_MixedStyleMPF::Exchanged(u32 b) const {
    if (m_BBMapBlock == kNone || (b != 0 && b != m_BBMapBlock)) return b;
    const u32* op = m_flashapi_p->OpInfoGet();
    if (op == nullptr || (op[0] != 3 && op[0] != 10) || FindPartition(0) == kParts) return b;
    return b == 0 ? m_BBMapBlock : 0;
}

// A block in no partition answers all ones: the algorithm leaves such a block out.
void BBMgr_MixedStyleMPF::BlockNumTranslate(u32 logical, u32 phys[4]) {
    const u32 b = Exchanged(logical);
    const u32 i = FindPartition(b);
    if (i == kParts) {
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = kNone;
        return;
    }
    const u32 e = b + m_PartStart[i] - m_PartDataStart[i];
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = e;
    switch (m_PartStyle[i]) {
        case 0:
        case 3: return;
        case 1: BlockNumTranslate_Skip(e, phys, m_PartStart[i]); return;
        case 2: Skip_Rev(e, phys, m_PartEnd[i]); return;
        default: Raise(40, __LINE__, nullptr);
    }
}

void BBMgr_MixedStyleMPF::Skip_Rev(u32 e, u32 phys[4], u32 end) {
    const u16 active = ActiveDUTMaskGet();
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        u32 c = e, top = end;
        for (;;) {
            u32 j = 0;
            for (u32 k = 0; k < m_bad_listed[s]; ++k)
                if (c <= m_bad_list[s][k].block && m_bad_list[s][k].block <= top) ++j;
            top = c - 1;
            c -= j;
            if (j == 0) break;
        }
        phys[s] = c;
        if (c >= m_dev_blocks && (active & (1u << s))) Raise(40, __LINE__, nullptr);
    }
}

// ---- pages

void BBMgr_MixedStyleMPF::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    const u32 x = Exchanged(blk);
    if (x == blk) {
        BadBlockMgr::PageDataGet(blk, page, mode, data, window);
    } else {
        mode = DATA_MODE_GANG;
        void* dst = m_ImagePage_p;
        const u32 at = (page + x * m_pages_per_blk) * m_page_sz_bytes;
        if (m_flashapi_p->ImageBufGet(at, &dst, m_page_sz_bytes) != m_page_sz_bytes)
            Raise(552, __LINE__, "ImageBufGet Failed");
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_ImagePage_p;
        blk = x;
    }
    const u32 i = FindPartition(blk);
    if (i == kParts) return;
    const u32 e = blk + m_PartStart[i] - m_PartDataStart[i];
    const u32 style = m_PartStyle[i];
    if (style == 0 || style == 3)
        for (int s = 0; s < MAX_SOCKET_NUM; ++s)
            for (u32 k = 0; k < m_bad_listed[s]; ++k)
                if (m_bad_list[s][k].block == e) {
                    mode = DATA_MODE_SET;
                    data[s] = nullptr;
                }
    if ((style != 2 && style != 3) || static_cast<u64>(page) * m_mainarea_sz_bytes * 4 > m_dev_blocks) return;
    mode = DATA_MODE_SET;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (data[s] == nullptr) continue;
        std::memcpy(m_TablePage_p[s], data[s], m_page_sz_bytes);
        BuildTablePage(s, e, page);
        data[s] = m_TablePage_p[s];
    }
}

// The socket's table over the image page already in its buffer.
void BBMgr_MixedStyleMPF::BuildTablePage(int s, u32 e, u32 page) {
    u8* t = m_TablePage_p[s];
    const bool swap = m_dev_word_size == 2;
    if (swap) BBMgr_SwapEndian(t, m_page_sz_bytes, nullptr, static_cast<u8>(m_bus_bits));
    bbm::TwoBitTable::PutSignature(t + kSignatureAt, e == m_dev_blocks - 1);
    const u32 first = page * m_mainarea_sz_bytes * 4;
    for (u32 c = 0; c < m_page_sz_bytes / kChunk; ++c) {
        u8* chunk = t + kChunk * c;
        std::memset(chunk, 0xFF, 512);
        if (c == 1) t[kVersionAt] = kVersion;
        const u64 f = static_cast<u64>(kChunkBlocks) * c + first;
        if (m_dev_blocks >= f)
            for (u32 k = 0; k < m_bad_listed[s]; ++k) {
                const u32 b = m_bad_list[s][k].block;
                if (f <= b && b < f + kChunkBlocks) m_bitmap.MarkBad(t, b - first);
            }
        m_RSCode.Encode(chunk, chunk + kParityAt);
    }
    if (swap) BBMgr_SwapEndian(t, m_page_sz_bytes, nullptr, static_cast<u8>(m_bus_bits));
}

// ---- bad blocks

bool BBMgr_MixedStyleMPF::BadBlocksReadNotify() {
    if (BadBlockMgr::BadBlocksReadNotify()) return true;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        u32 count[kParts] = {};
        for (u32 k = 0; k < m_bad_listed[s]; ++k) {
            const u32 b = m_bad_list[s][k].block;
            for (u32 i = 0; i < kParts; ++i)
                if (IsPartitionUsed(i) && m_PartStart[i] <= b && b <= m_PartEnd[i]) {
                    ++count[i];
                    break;
                }
        }
        for (u32 i = 0; i < kParts; ++i) {
            if (!IsPartitionUsed(i) || count[i] <= m_PartMaxBB[i]) continue;
            char line[128];
            std::snprintf(line, sizeof line,
                          "There are too many bad blocks(%d) in partition#%d on DUT%d, only #%d BB allowed\n",
                          static_cast<int>(count[i]), static_cast<int>(i), s, static_cast<int>(m_PartMaxBB[i]));
            m_flashapi_p->EvtLogPost(line);
            if (m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_BBINFO, static_cast<u8>(1u << s), 0, 1) == 0) return true;
        }
    }
    return false;
}

// ---- read-back

int BBMgr_MixedStyleMPF::BB_InitialHandleBBMark() {
    for (int& p : m_TableLastPage) p = -1;
    if (m_BadBlockInfo_p != nullptr) std::memset(m_BadBlockInfo_p, 0, m_dev_blocks);
    return 1;
}

int BBMgr_MixedStyleMPF::BB_TableQueryPage(int index, int& blk, int& page) {
    const u32 i = TablePartition();
    if (index < 0 || index >= m_BBTablepages || i == kParts) return 0;
    page = index % m_BBTablepagesPerBlock;
    const u32 copy = static_cast<u32>(index / m_BBTablepagesPerBlock);
    if (m_PartStyle[i] == 3)
        blk = static_cast<int>(m_PartStart[i] + copy);
    else
        blk = static_cast<int>(m_PartEnd[i] - static_cast<u32>(m_BBTablepages / m_BBTablepagesPerBlock) + 1 + copy);
    DebugPrint("BBMgr_MixedStyleMPF::BB_TableQueryPage check blk#%d, page#%d(0 based)\n", blk, page);
    return 1;
}

// The writer puts the signature in chunk 0 only; each chunk carries its own parity.
int BBMgr_MixedStyleMPF::BB_TableAnalyzeResult(int index, u16** pages) {
    if (index < 0 || index >= m_BBTablepages) return 0;
    const u32 p = static_cast<u32>(index % m_BBTablepagesPerBlock);
    const u64 first = static_cast<u64>(p) * m_mainarea_sz_bytes * 4;
    const u16 active = ActiveDUTMaskGet();
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (!(active & (1u << s))) continue;
        u8* t = m_TablePage_p[s];
        std::memset(t, 0xFF, m_page_sz_bytes);
        BBTable_Flexmemcpy(t, reinterpret_cast<u8*>(pages[s]), 0, 0);
        if (m_dev_word_size == 2) BBMgr_SwapEndian(t, m_page_sz_bytes, nullptr, static_cast<u8>(m_bus_bits));
        for (u32 c = 0; c < m_page_sz_bytes / kChunk && m_dev_blocks >= kChunkBlocks * c + first; ++c) {
            const u8* chunk = t + kChunk * c;
            if (c == 0 && bbm::TwoBitTable::SignatureKind(chunk + kSignatureAt) == 0) {
                DebugPrint("BBMgr_MixedStyleMPF::BB_TableAnalyzeResult signature check error\n");
                break;
            }
            u8 parity[ReedSolomonCode::kParityBytes];
            m_RSCode.Encode(chunk, parity);
            if (std::memcmp(parity, chunk + kParityAt, sizeof parity) != 0) {
                DebugPrint("BBMgr_MixedStyleMPF::BB_TableAnalyzeResult ECC check error\n");
                break;
            }
            for (u32 j = 0; j < 512; ++j) {
                if (chunk[j] == 0xFF) continue;
                for (u32 k = 0; k < 4; ++k) {
                    const u64 b = kChunkBlocks * c + first + 4 * j + k;
                    if (((chunk[j] >> (2 * k)) & 3u) != 3u && b < m_dev_blocks)
                        m_BadBlockInfo_p[b] = static_cast<u8>(m_BadBlockInfo_p[b] | (1u << s));
                }
            }
            if (m_TableLastPage[s] < static_cast<int>(p)) m_TableLastPage[s] = static_cast<int>(p);
        }
    }
    return 1;
}

bool BBMgr_MixedStyleMPF::BB_GetBadBlockInfo(u8* perBlockArray) {
    if (perBlockArray == nullptr) return false;
    const u16 active = ActiveDUTMaskGet();
    for (int s = 0; s < MAX_SOCKET_NUM; ++s)
        if ((active & (1u << s)) && m_TableLastPage[s] < m_BBTablepagesPerBlock - 1) return false;
    std::memcpy(perBlockArray, m_BadBlockInfo_p, m_dev_blocks);
    return true;
}
