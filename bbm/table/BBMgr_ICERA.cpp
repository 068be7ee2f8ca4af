#include "bbm/table/BBMgr_ICERA.h"

#include <cstdio>
#include <cstring>

#include "LM_Phapi.h"
#include "bbm/BBSchemeGlue.h"
#include "bbm/codes/Bch4Gf13.h"
#include "bbm/codes/Checksums.h"

namespace {

constexpr IceraLayout kLayout = IceraLayout();
const char* const SPNAMEs_FILESYSTEMPRTs_START_BLK[5] = {
    "ICERA: Filesystem Start Block", "ICERA: Filesystem 2nd Partition Start Block",
    "ICERA: Filesystem 3rd Partition Start Block", "ICERA: Filesystem 4th Partition Start Block",
    "ICERA: Filesystem 5th Partition Start Block"};
const char* const SPNAMEs_FILESYSTEMPRTs_DATABLKs[5] = {
    "ICERA: Filesystem 1st Partition Blocks", "ICERA: Filesystem 2nd Partition Blocks",
    "ICERA: Filesystem 3rd Partition Blocks", "ICERA: Filesystem 4th Partition Blocks",
    "ICERA: Filesystem 5th Partition Blocks"};
const char* const kTooManyInHeader = "Too many BB allowed in header area!";

const u32 kChunkBytes = 528;
const u32 kChecksumFrom = 0x04;
const u32 kChecksumBytes = 0x38;

void PutLE32(u8* p, u32 v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}

struct Hex8 {
    char text[3 * 8 + 1];
};

Hex8 HexText(const u8* p, u32 n) {
    Hex8 h{};
    for (u32 i = 0; i < n && i < 8; ++i) std::snprintf(h.text + 3 * i, 4, i + 1 < n ? "%02X " : "%02X", p[i]);
    return h;
}

}  // namespace

BBM_REGISTER_SCHEME(0x98, "BBM ICERA", BBMgr_ICERA);

BBMgr_ICERA::BBMgr_ICERA(BBM_SCHEME_CTOR_PARAMS) : BBMgr_ICERA(kLayout, BBM_SCHEME_CTOR_ARGS) {}

BBMgr_ICERA::BBMgr_ICERA(const IceraLayout& layout, BBM_SCHEME_CTOR_PARAMS)
    : BadBlockMgr(BBM_SCHEME_CTOR_ARGS), m_layout(&layout) {}

BBMgr_ICERA::~BBMgr_ICERA() {
    DebugPrint("%s: dtor\n", m_layout->class_name);
    for (int s = 0; s < MAX_SOCKET_NUM; ++s)
        for (u8** p : {&m_HeaderPage_p[s], &m_BitmapPage_p[s], &m_CodedPage_p[s]}) {
            if (*p != nullptr) m_flashapi_p->MemFree(*p);
            *p = nullptr;
        }
    if (m_BadBlockInfo_p != nullptr) m_flashapi_p->MemFree(m_BadBlockInfo_p);
    m_BadBlockInfo_p = nullptr;
}

u32 BBMgr_ICERA::ProgBlocks() const {
    const u32 room = m_dev_blocks - m_blk_bad_max;
    return m_img_blocks < room ? m_img_blocks : room;
}

u32 BBMgr_ICERA::NumBlocksProgGet() { return ProgBlocks(); }

bool BBMgr_ICERA::Valid(int j) const {
    return m_dwFSPartStartBlock[j] < ProgBlocks() && m_dwFSPartDataBlocks[j] != 0;
}

int BBMgr_ICERA::FindFSPartition(u32 blk) const {
    for (int j = 0; j < kPartitions; ++j)
        if (Valid(j) && m_dwFSPartStartBlock[j] <= blk &&
            blk - m_dwFSPartStartBlock[j] < m_dwFSPartDataBlocks[j])
            return j;
    return -1;
}

bool BBMgr_ICERA::ListedBad(int s, u32 blk) const {
    for (u32 k = 0; k < m_bad_listed[s]; ++k)
        if (m_bad_list[s][k].block == blk) return true;
    return false;
}

void BBMgr_ICERA::Initialize() {
    if (m_layout->init_line != nullptr) DebugPrint("%s", m_layout->init_line);
    DebugPrint("m_mainarea_sz_bytes = #%d, m_spare_sz_bytes = #%d, m_page_sz_bytes = #%d\n", static_cast<int>(m_mainarea_sz_bytes),
               static_cast<int>(m_spare_sz_bytes), static_cast<int>(m_page_sz_bytes));
    BadBlockMgr::Initialize();
    m_dwNumHeaderCpy = 4;
    m_dwMaxBBallowedWithinHeaderArea = 0;
    m_dwBootCodeBlocks = 1;
    m_dwBootCodeCopies = 4;
    m_dwImageFSStartBlock = 16;
    const char* const tolerance = "ICERA: Max BB in Header Area";
    m_flashapi_p->SFValueGet("ICERA: Header Copies", &m_dwNumHeaderCpy);
    if (!m_layout->tolerance_last) m_flashapi_p->SFValueGet(tolerance, &m_dwMaxBBallowedWithinHeaderArea);
    m_flashapi_p->SFValueGet("ICERA: Boot Code Blocks", &m_dwBootCodeBlocks);
    m_flashapi_p->SFValueGet("ICERA: Boot Code Copies", &m_dwBootCodeCopies);
    m_flashapi_p->SFValueGet(SPNAMEs_FILESYSTEMPRTs_START_BLK[0], &m_dwImageFSStartBlock);
    if (m_layout->tolerance_last) m_flashapi_p->SFValueGet(tolerance, &m_dwMaxBBallowedWithinHeaderArea);
    // No header copy leaves nothing to read back: the mark scan would be skipped for good.
    if (m_dwNumHeaderCpy == 0 || m_dwMaxBBallowedWithinHeaderArea >= m_dwNumHeaderCpy - 1)
        ErrorRaise(553, __LINE__, m_layout->file, kTooManyInHeader);
    ReadPartitions();

    const u64 boot_end = m_dwNumHeaderCpy + static_cast<u64>(m_dwBootCodeBlocks) * m_dwBootCodeCopies;
    if (m_dwImageFSStartBlock < boot_end) ErrorRaise(553, __LINE__, m_layout->file, "Filesystem start block error");
    m_dwBootCodeSpareBlocks = m_dwImageFSStartBlock - static_cast<u32>(boot_end);

    for (int s = 0; s < MAX_SOCKET_NUM; ++s)
        for (u8** p : {&m_HeaderPage_p[s], &m_BitmapPage_p[s], &m_CodedPage_p[s]}) {
            if (*p == nullptr) *p = static_cast<u8*>(m_flashapi_p->MemAlloc(m_page_sz_bytes));
            if (*p == nullptr) ErrorRaise(m_layout->memory_error, __LINE__, m_layout->file, "Not enough memory for the page buffers.");
        }

    const u32 np = ProgBlocks();
    for (u32 b = BootEnd(); b < m_dwImageFSStartBlock; ++b) m_flashapi_p->SectorSelectSet(1, b, 0);
    for (u32 b = m_dwImageFSStartBlock; b < np; ++b)
        if (FindFSPartition(b) < 0) m_flashapi_p->SectorSelectSet(1, b, 0);

    for (u32& n : m_bad_listed) n = 0;
    if (m_img_blocks > m_dev_blocks) ErrorRaise(553, __LINE__, m_layout->file, "Image blks exceed device blks");
    if (m_layout->device_checks && m_dev_blocks == 0) ErrorRaise(553, __LINE__, m_layout->file, "UBA area exceeds device size.");
    if (m_layout->device_checks && m_dev_blocks == m_blk_bad_max)
        ErrorRaise(553, __LINE__, m_layout->file, "UBA start block is in RBA area.");
    m_flashapi_p->SectorSelectApply();
    if (m_BadBlockInfo_p == nullptr) m_BadBlockInfo_p = static_cast<u8*>(m_flashapi_p->MemAlloc(m_dev_blocks));
    if (m_BadBlockInfo_p == nullptr) {
        ExcErrorMsg(32, __LINE__, m_layout->file, "assert failed: m_BadBlockInfo_p");
        ErrorRaise(32, __LINE__, m_layout->file, "assert failed: m_BadBlockInfo_p");  // without a registered host it returns
    }

    DebugPrint("%s:\n", m_layout->class_name);
    DebugPrint("m_dwNumHeaderCpy = #%d, m_dwMaxBBallowedWithinHeaderArea = #%d\n", static_cast<int>(m_dwNumHeaderCpy),
               static_cast<int>(m_dwMaxBBallowedWithinHeaderArea));
    DebugPrint("m_dwBootCodeBlocks = #%d, m_dwBootCodeCopies = #%d, m_dwImageFSStartBlock = #%d\n", static_cast<int>(m_dwBootCodeBlocks),
               static_cast<int>(m_dwBootCodeCopies), static_cast<int>(m_dwImageFSStartBlock));
    for (int j = 0; j < kPartitions; ++j)
        if (Valid(j))
            DebugPrint("FS partition[#%d], start blok = #%d, used data blocks = #%d, bb max = #%d\n", j,
                       static_cast<int>(m_dwFSPartStartBlock[j]), static_cast<int>(m_dwFSPartDataBlocks[j]),
                       static_cast<int>(m_dwFSPartMaxBB[j]));
}

void BBMgr_ICERA::ReadPartitions() {
    const u32 np = ProgBlocks();
    for (int j = 0; j < kPartitions; ++j) {
        u32& start = m_dwFSPartStartBlock[j];
        if (j == 0) {
            start = m_dwImageFSStartBlock;
        } else {
            start = np;
            u32 v = 0;
            if (m_flashapi_p->SFValueGet(SPNAMEs_FILESYSTEMPRTs_START_BLK[j], &v) && v > m_dwFSPartStartBlock[j - 1] && v < np)
                start = v;
        }
        u32& data = m_dwFSPartDataBlocks[j];
        data = np - start;
        u32 v = 0;
        if (m_flashapi_p->SFValueGet(SPNAMEs_FILESYSTEMPRTs_DATABLKs[j], &v) && v != 0 && v < data) data = v;
    }
    for (int j = 0; j < kPartitions; ++j) {
        m_dwFSPartMaxBB[j] = m_blk_bad_max;
        if (!Valid(j)) continue;
        for (int k = 0; k < kPartitions; ++k) {
            const u32 next = m_dwFSPartStartBlock[k];
            if (next >= np || next <= m_dwFSPartStartBlock[j]) continue;
            const s64 room = static_cast<s64>(next) - (static_cast<s64>(m_dwFSPartStartBlock[j]) + m_dwFSPartDataBlocks[j]);
            if (room < 0) {
                m_dwFSPartMaxBB[j] = 0;
                DebugPrint("ERROR, current FS partition[#%d], start blok = #%d, used data blocks = #%d, bb max = #%d\n", j,
                           static_cast<int>(m_dwFSPartStartBlock[j]), static_cast<int>(m_dwFSPartDataBlocks[j]), static_cast<int>(room));
                DebugPrint("ERROR, next FS partition[#%d], start blok = #%d\n", k, static_cast<int>(next));
                ErrorRaise(553, __LINE__, m_layout->file, "FS partition settings overlapped!");
            }
            m_dwFSPartMaxBB[j] = static_cast<u32>(room);
            break;
        }
    }
}

void BBMgr_ICERA::BlockNumTranslate(u32 logical, u32 phys[4]) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = logical;
    if (logical < m_dwNumHeaderCpy) return;  // header copies never move
    if (logical < m_dwImageFSStartBlock) {
        BlockNumTranslate_Skip(logical, phys, m_dwNumHeaderCpy);
        return;
    }
    const int j = FindFSPartition(logical);
    BlockNumTranslate_Skip(logical, phys, j < 0 ? m_dwImageFSStartBlock : m_dwFSPartStartBlock[j]);
}

void BBMgr_ICERA::ToTargetOrder(u8* page) {
    if (m_dev_word_size == 2) BBMgr_SwapEndian(page, m_page_sz_bytes, nullptr, 16);
}

void BBMgr_ICERA::BuildHeader(int s, u32 copy, const u8* image) {
    u8* h = m_HeaderPage_p[s];
    std::memcpy(h, image, m_page_sz_bytes);
    ToTargetOrder(h);
    PutLE32(h + 0x10, m_dev_blocks);
    PutLE32(h + 0x14, copy & 0xFF);
    // Copies 0 to 3 at 18h, the last block of copy 3 at 38h.
    for (u32 k = 0; k < 5; ++k) {
        if (k == 4 && !m_layout->last_boot_block) break;
        const u64 logical = m_dwNumHeaderCpy + static_cast<u64>(k) * m_dwBootCodeBlocks - (k == 4 ? 1 : 0);
        u32 phys[4];
        BlockNumTranslate_Skip(logical < m_dev_blocks ? static_cast<u32>(logical) : m_dev_blocks, phys, m_dwNumHeaderCpy);
        PutLE32(h + (k < 4 ? 0x18 + 4 * k : 0x38), phys[s]);
    }
    PutLE32(h, CalculateChecksumI4(h + kChecksumFrom, static_cast<int>(kChecksumBytes)));
}

void BBMgr_ICERA::BuildBitmap(int s) {
    u8* b = m_BitmapPage_p[s];
    std::memset(b, 0x00, m_mainarea_sz_bytes);
    std::memset(b + m_mainarea_sz_bytes, 0xFF, m_page_sz_bytes - m_mainarea_sz_bytes);
    for (u32 k = 0; k < m_bad_listed[s]; ++k) {
        const u32 blk = m_bad_list[s][k].block;
        if (blk / 8 < m_mainarea_sz_bytes) b[blk / 8] = static_cast<u8>(b[blk / 8] | (1u << (blk % 8)));
    }
}

u32 BBMgr_ICERA::Chunks() const {
    const u32 n = m_page_sz_bytes / kChunkBytes;
    const u32 code_bytes = m_layout->code == IceraLayout::kBch4 ? 8 : 2;
    u32 k = 0;
    while (k < n && m_mainarea_sz_bytes + 8 + 16 * k + code_bytes <= m_page_sz_bytes) ++k;
    return k;
}

// Chunk i's code lies at main + 8 + 16i, so a later chunk covers the final codes of earlier ones.
BBMgr_ICERA::Chunk BBMgr_ICERA::ChunkAt(u8* page, u32 i) const {
    const bool bch = m_layout->code == IceraLayout::kBch4;
    Chunk c;
    c.data = page + kChunkBytes * i;
    c.length = bch && i + 1 == Chunks() ? kChunkBytes - 8 : kChunkBytes;
    c.code = page + m_mainarea_sz_bytes + 8 + 16 * i;
    c.code_bytes = bch ? 8 : 2;
    return c;
}

void BBMgr_ICERA::ChunkCode(const Chunk& c, u8* code) const {
    if (m_layout->code == IceraLayout::kLineParity) {
        // The chunk is coded with its own code bytes 0.
        u8 own[2] = {c.code[0], c.code[1]};
        c.code[0] = c.code[1] = 0;
        const u32 v = mphalnand_ECCCalculate(c.data, c.length);
        c.code[0] = own[0];
        c.code[1] = own[1];
        code[0] = static_cast<u8>(v);
        code[1] = static_cast<u8>(v >> 8);
        return;
    }
    u32 words[kChunkBytes / 4];
    for (u32 w = 0; w < c.length / 4; ++w)
        words[w] = c.data[4 * w] | c.data[4 * w + 1] << 8 | c.data[4 * w + 2] << 16 | static_cast<u32>(c.data[4 * w + 3]) << 24;
    u32 parity[2];
    CalculateParity(words, static_cast<int>(c.length), parity);
    PutLE32(code, parity[0]);
    PutLE32(code + 4, parity[1]);
}

void BBMgr_ICERA::CodePage(const u8* src, u8* dst) {
    std::memcpy(dst, src, m_page_sz_bytes);
    for (u32 i = 0; i < Chunks(); ++i) {
        const Chunk c = ChunkAt(dst, i);
        u8 code[8];
        ChunkCode(c, code);
        std::memcpy(c.code, code, c.code_bytes);
    }
    ToTargetOrder(dst);
}

void BBMgr_ICERA::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    BadBlockMgr::PageDataGet(blk, page, mode, data, window);
    if (blk >= m_dwNumHeaderCpy) return;
    if (page <= 1) {
        const u8* image = data[0];
        mode = DATA_MODE_SET;
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
            if (page == 0) {
                BuildHeader(s, blk, image);
            } else {
                BuildBitmap(s);
            }
            // The header was brought into target order, the bitmap is built in it.
            CodePage(page == 0 ? m_HeaderPage_p[s] : m_BitmapPage_p[s], m_CodedPage_p[s]);
            data[s] = m_CodedPage_p[s];
        }
    }
    if (m_dwMaxBBallowedWithinHeaderArea == 0) return;
    if (mode == DATA_MODE_GANG)
        for (int s = 1; s < MAX_SOCKET_NUM; ++s) data[s] = data[0];
    for (int s = 0; s < MAX_SOCKET_NUM; ++s)
        if (ListedBad(s, blk)) {
            mode = DATA_MODE_SET;
            data[s] = nullptr;
        }
}

bool BBMgr_ICERA::FailSocket(int s, const char* line) {
    m_flashapi_p->EvtLogPost(line);
    return m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << s), 0, 1) == 0;
}

bool BBMgr_ICERA::BadBlocksReadNotify() {
    if (BadBlockMgr::BadBlocksReadNotify()) return true;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        const int skt = static_cast<int>(SocketNumChange(s + 1));
        u32 header = 0, boot = 0, part[kPartitions] = {};
        for (u32 k = 0; k < m_bad_listed[s]; ++k) {
            const u32 b = m_bad_list[s][k].block;
            if (b < m_dwNumHeaderCpy)
                ++header;
            else if (b < m_dwImageFSStartBlock)
                ++boot;
            for (int j = 0; j < kPartitions; ++j) {
                const u64 end = static_cast<u64>(m_dwFSPartStartBlock[j]) + m_dwFSPartDataBlocks[j] + m_dwFSPartMaxBB[j];
                if (Valid(j) && b >= m_dwFSPartStartBlock[j] && b < end) ++part[j];
            }
        }
        char line[160];
        if (header > m_dwMaxBBallowedWithinHeaderArea) {
            std::snprintf(line, sizeof line,
                          "There are too many bad blocks(%d) within header copy area on DUT%d, only #%d BB allowed\n",
                          static_cast<int>(header), skt, static_cast<int>(m_dwMaxBBallowedWithinHeaderArea));
            if (FailSocket(s, line)) return true;
            continue;
        }
        if (boot > m_dwBootCodeSpareBlocks) {
            std::snprintf(line, sizeof line,
                          "There are too many bad blocks(%d) within boot code copy area on DUT%d, only #%d BB allowed\n",
                          static_cast<int>(boot), skt, static_cast<int>(m_dwBootCodeSpareBlocks));
            if (FailSocket(s, line)) return true;
            continue;
        }
        for (int j = 0; j < kPartitions; ++j) {
            if (!Valid(j) || static_cast<s32>(part[j]) <= static_cast<s32>(m_dwFSPartMaxBB[j])) continue;
            std::snprintf(line, sizeof line,
                          "There are too many bad blocks(%d) within FS partition(%d) on DUT%d, only #%d BB allowed\n",
                          static_cast<int>(part[j]), j, skt, static_cast<int>(m_dwFSPartMaxBB[j]));
            if (FailSocket(s, line)) return true;
        }
    }
    return false;
}

// ---- read-back of the bitmap pages

int BBMgr_ICERA::BB_InitialHandleBBMark() {
    m_iLastTablePage = -1;
    m_tabled_duts = 0;
    if (m_BadBlockInfo_p != nullptr) std::memset(m_BadBlockInfo_p, 0, m_dev_blocks);
    return 1;
}

int BBMgr_ICERA::BB_TableQueryPage(int index, int& blk, int& page) {
    if (index < 0 || static_cast<u32>(index) >= m_dwNumHeaderCpy) return 0;
    blk = index;
    page = 1;
    return 1;
}

bool BBMgr_ICERA::ChunksMatch(u8* page, int index, int dut) {
    for (u32 i = 0; i < Chunks(); ++i) {
        const Chunk c = ChunkAt(page, i);
        u8 code[8];
        ChunkCode(c, code);
        if (std::memcmp(code, c.code, c.code_bytes) == 0) continue;
        DebugPrint("page #%d, DUT%d, chunk #%d: stored %s, computed %s\n", index, dut, static_cast<int>(i),
                   HexText(c.code, c.code_bytes).text, HexText(code, c.code_bytes).text);
        m_flashapi_p->EvtLogPost("BB_TableAnalyzeResult ECC mismatch!\n");
        return false;
    }
    return true;
}

// A page read as all FFh was never programmed (a fresh device, or a header block left out as
// bad): it is passed over rather than failing its codes for every socket.
int BBMgr_ICERA::BB_TableAnalyzeResult(int index, u16** socketPages) {
    if (index < 0 || static_cast<u32>(index) >= m_dwNumHeaderCpy) return 0;
    const u16 active = ActiveDUTMaskGet();
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (!(active & (1u << s))) continue;
        u8* page = m_CodedPage_p[s];
        std::memset(page, 0xFF, m_page_sz_bytes);
        BBTable_Flexmemcpy(page, reinterpret_cast<u8*>(socketPages[s]), m_main_words + m_spare_words, static_cast<u8>(m_bus_bits));
        ToTargetOrder(page);
        bool blank = true;
        for (u32 i = 0; i < m_page_sz_bytes && blank; ++i) blank = page[i] == 0xFF;
        if (blank) continue;
        if (!ChunksMatch(page, index, s)) return 0;
        for (u32 k = 0; k < m_mainarea_sz_bytes && 8 * k < m_dev_blocks; ++k)
            for (u32 t = 0; t < 8; ++t)
                if ((page[k] >> t) & 1u && 8 * k + t < m_dev_blocks)
                    m_BadBlockInfo_p[8 * k + t] = static_cast<u8>(m_BadBlockInfo_p[8 * k + t] | (1u << s));
        m_tabled_duts = static_cast<u8>(m_tabled_duts | (1u << s));
    }
    m_iLastTablePage = index;
    return 1;
}

bool BBMgr_ICERA::BB_GetBadBlockInfo(u8* perBlock) {
    if (perBlock == nullptr || m_BadBlockInfo_p == nullptr || m_iLastTablePage != static_cast<int>(m_dwNumHeaderCpy) - 1) return false;
    if (m_tabled_duts == 0) return false;  // fresh devices only: the marks tell
    const u16 active = ActiveDUTMaskGet();
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (!(active & (1u << s)) || (m_tabled_duts & (1u << s))) continue;
        char line[64];
        std::snprintf(line, sizeof line, "Fresh and Reprogram devices are mixed %x", static_cast<unsigned>(m_iLastTablePage));
        m_flashapi_p->EvtLogPost(line);
        m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << s), 0x4242, 1);
    }
    std::memcpy(perBlock, m_BadBlockInfo_p, m_dev_blocks);
    return true;
}
