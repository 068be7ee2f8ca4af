#include "bbm/filesystem/BBMgr_UbiEngine.h"

#include <cstdio>
#include <cstring>

#include "LM_Phapi.h"
#include "bbm/codes/Bch4Gf14.h"
#include "bbm/codes/Bch8Gf13.h"
#include "bbm/codes/Crc32.h"

namespace {

u32 LittleEndianAt(const u8* p) {
    return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
           static_cast<u32>(p[3]) << 24;
}

const u32 kCountAt = 4;
const u32 kTableAt = 512;
const u32 kTableBytes = 16 * BBMgr_UbiEngine::kMaxPartitions;
const u32 kFlagsAt = 752;

// The erase-counter header: "UBI#", version 1, erase counter 0, VID header at 2048, data at
// 4096, the image sequence number at 24, the CRC of bytes 0-59 at 60.
const u32 kSeqAt = 24;
const u32 kHeaderCrcAt = 60;
const u32 kHeaderBytes = 64;
const u8 kHeaderHead[24] = {0x55, 0x42, 0x49, 0x23, 0x01, 0, 0, 0, 0, 0, 0, 0,
                            0,    0,    0,    0,    0,    0, 8, 0, 0, 0, 0x10, 0};

}  // namespace

BBMgr_UbiEngine::BBMgr_UbiEngine(const Config& config, BBM_SCHEME_CTOR_PARAMS)
    : BBMgr_Qualcomm(BBM_SCHEME_CTOR_ARGS), m_config(&config) {}

BBMgr_UbiEngine::~BBMgr_UbiEngine() {
    DebugPrint("%s: dtor\n", m_config->class_name);
    for (auto& m : m_block_map) {
        if (m != nullptr) m_flashapi_p->MemFree(m);
        m = nullptr;
    }
    for (auto& t : m_template) {
        if (t != nullptr) m_flashapi_p->MemFree(t);
        t = nullptr;
    }
    if (m_blank_page != nullptr) m_flashapi_p->MemFree(m_blank_page);
    m_blank_page = nullptr;
    for (auto& r : m_record_page) {
        if (r != nullptr) m_flashapi_p->MemFree(r);
        r = nullptr;
    }
}

void BBMgr_UbiEngine::ResetBlankState() {
    if (!m_config->blank_blocks) return;
    m_blank_data = 0;
    m_blank_current = 0;
    DebugPrint("blankdatacheck == %d, currentblocknum == %d\n", static_cast<int>(m_blank_data),
               static_cast<int>(m_blank_current));
}

void BBMgr_UbiEngine::Raise(u32 code, u16 line, const char* text) const {
    ErrorRaise(code, line, m_config->file, text);
}

void BBMgr_UbiEngine::Assert(u16 line, const char* text) const {
    ExcErrorMsg(32, line, m_config->file, text);
    ErrorRaise(32, line, m_config->file, text);  // without a registered host ExcErrorMsg returns
}

// ---- Initialize

void BBMgr_UbiEngine::Initialize() {
    DebugPrint("%s::Initialize\n", m_config->class_name);
    BBMgr_Qualcomm::Initialize();
    for (auto& f : m_fill) f = FillRange{0, 0};
    m_fill_cut = false;
    ResetBlankState();
    ReadHeader();
    SelectBlocks();
    LoadBuffers();
}

void BBMgr_UbiEngine::ReadHeader() {
    u8 count[4] = {0, 0, 0, 0};
    u8 table[kTableBytes] = {};
    void* dst = count;
    m_flashapi_p->ImageBufGet(kCountAt, &dst, 4);
    m_num_partitions = LittleEndianAt(count);
    DebugPrint("m_num_partitions = %d\n", static_cast<int>(m_num_partitions));
    dst = table;
    m_flashapi_p->ImageBufGet(kTableAt, &dst, kTableBytes);
    std::memset(m_is_ubifs, 0, sizeof m_is_ubifs);
    dst = m_is_ubifs;
    m_flashapi_p->ImageBufGet(kFlagsAt, &dst, kMaxPartitions);
    // The per-partition tables hold 15 entries.
    if (m_num_partitions > kMaxPartitions) Raise(552, __LINE__, "Image Error: Number of Partitions exceeds 15.");
    DebugPrint("IsUBIFS = ");
    for (u32 i = 0; i < m_num_partitions; ++i) DebugPrint("Part[%d] : 0x%X ", static_cast<int>(i), m_is_ubifs[i]);
    DebugPrint("\n");
    if (m_dev_word_size == 2) BBMgr_SwapEndian(table, kTableBytes, nullptr, 16);
    m_header_blocks = 1;
    m_tot_img_blks = 1;
    m_used_partitions = m_num_partitions;
    // All 15, so that the record's entries 1 and 2 are defined for any count.
    for (u32 i = 0; i < kMaxPartitions; ++i) {
        const u8* e = table + 16 * i;
        m_part[i] = Partition{LittleEndianAt(e), LittleEndianAt(e + 4), LittleEndianAt(e + 8), LittleEndianAt(e + 12)};
    }
    for (u32 i = 0; i < m_num_partitions; ++i) {
        const Partition& p = m_part[i];
        DebugPrint("ubi: %d, LStart = %d, LSize = %d, PStart = %d, PSize = %d\n", static_cast<int>(i),
                   static_cast<int>(p.lstart), static_cast<int>(p.lsize), static_cast<int>(p.pstart),
                   static_cast<int>(p.psize));
        // A partition without data ends the table.
        if (p.lsize == 0) {
            m_used_partitions = i;
            break;
        }
        // The fill blocks follow the data of all partitions: data must lie in table order.
        if (p.lstart + 1 != m_tot_img_blks) Raise(552, __LINE__, "Image Error: Partition data are not in table order.");
        if (static_cast<u64>(p.lstart) + p.lsize + 1 > m_img_blocks)
            Raise(552, __LINE__, "Image Error: Partition data exceed the image.");
        // Its spare count PSize - LSize would wrap.
        if (p.psize < p.lsize) Raise(552, __LINE__, "Image Error: Partition data exceed the partition size.");
        m_tot_img_blks += p.lsize;
    }
    if (m_num_partitions == 0) Raise(553, __LINE__, "Image Error: Number of Partitions set to 0.");
    m_tot_real_img_blks = m_tot_img_blks;
    DebugPrint("m_tot_real_img_blks = %d\n", static_cast<int>(m_tot_real_img_blks));
}

void BBMgr_UbiEngine::SelectBlocks() {
    FlashProgAPI* api = m_flashapi_p;
    for (u32 b = 0; b <= (m_config->record_block ? m_header_blocks : 0); ++b) api->SectorSelectSet(1, b, 0);
    api->SectorSelectApply();
    for (u32 i = 0; i < m_used_partitions; ++i) {
        if (!Ubi(i)) continue;
        const Partition& p = m_part[i];
        for (u32 b = p.lstart + 1; b <= p.lstart + p.lsize; ++b) api->SectorSelectSet(1, b, 1);
        api->SectorSelectApply();
        const u32 st = m_tot_img_blks;
        u64 end = static_cast<u64>(st) + p.psize - p.lsize;
        if (m_config->strict_end) {
            if (st >= m_img_blocks) Assert(__LINE__, "assert failed: dwSt < m_img_blocks");
            if (end >= m_img_blocks) Assert(__LINE__, "assert failed: dwEnd < m_img_blocks");
        }
        // A fill range past the image end is cut there; block 0 then carries its last block.
        if (end > m_img_blocks) {
            m_fill_cut = true;
            api->SectorSelectSet(1, 0, 1);
            api->SectorSelectApply();
            end = m_img_blocks;
        }
        if (st >= m_img_blocks) Assert(__LINE__, "assert failed: dwSt < m_img_blocks");
        m_fill[i] = FillRange{st, static_cast<u32>(end)};
        DebugPrint("ubi: %d, dwSt = %d, PSize = %d, LSize = %d, dwEnd = %d\n", static_cast<int>(i), static_cast<int>(st),
                   static_cast<int>(p.psize), static_cast<int>(p.lsize), static_cast<int>(end));
        for (u32 b = st; b < end; ++b) api->SectorSelectSet(1, b, 1);
        api->SectorSelectApply();
        m_tot_img_blks += p.psize - p.lsize;
    }
    for (u32 i = 0; i < m_num_partitions; ++i)
        DebugPrint("ubi: [%d], dwinfo -> start = %d, end = %d\n", static_cast<int>(i), static_cast<int>(m_fill[i].start),
                   static_cast<int>(m_fill[i].end));
    DebugPrint("m_tot_img_blks = %d\n", static_cast<int>(m_tot_img_blks));
    DebugPrint("m_tot_real_img_blks = %d\n", static_cast<int>(m_tot_real_img_blks));
    if (m_config->record_block) {
        api->SectorSelectSet(1, 0, 1);
        api->SectorSelectApply();
        return;
    }
    for (u32 b = m_tot_img_blks; b < m_img_blocks; ++b) api->SectorSelectSet(1, b, 0);
    api->SectorSelectApply();
}

void BBMgr_UbiEngine::LoadBuffers() {
    for (auto& m : m_block_map) {
        if (m == nullptr) m = static_cast<u32*>(m_flashapi_p->MemAlloc(4 * m_img_blocks));
        if (m == nullptr) Raise(545, __LINE__, "Not enough memory for the block maps.");
        for (u32 b = 0; b < m_img_blocks; ++b) m[b] = kUnmapped;
    }
    if (m_config->record_block)
        for (auto& r : m_record_page) {
            if (r == nullptr) r = static_cast<u8*>(m_flashapi_p->MemAlloc(m_page_sz_bytes));
            if (r == nullptr) Raise(545, __LINE__, "Not enough memory for the record pages.");
        }
    for (u32 i = 0; i < m_used_partitions; ++i) {
        if (!Ubi(i)) {
            if (m_config->templates != Config::kImageTemplates) DebugPrint("UBIFSNONE[%d]\n", static_cast<int>(i));
            continue;
        }
        u8*& t = m_template[i];
        if (t == nullptr) t = static_cast<u8*>(m_flashapi_p->MemAlloc(m_page_sz_bytes));
        if (t == nullptr) Raise(545, __LINE__, "Not enough memory for the template pages.");
        if (m_config->templates == Config::kImageTemplates) {
            void* dst = t;
            m_flashapi_p->ImageBufGet(m_page_sz_bytes * (i + 1), &dst, m_page_sz_bytes);
        } else {
            BuildHeader(i, t);
        }
    }
    if (m_config->blank_blocks) {
        if (m_blank_page == nullptr) m_blank_page = static_cast<u8*>(m_flashapi_p->MemAlloc(m_page_sz_bytes));
        if (m_blank_page == nullptr) Raise(545, __LINE__, "Not enough memory for the template pages.");
        std::memset(m_blank_page, 0xFF, m_page_sz_bytes);
    }
    DebugPrint("%s", m_config->loading_line);
}

// ---- maps

bool BBMgr_UbiEngine::BadBlocksReadNotify() {
    DebugPrint("%s::BadBlocksReadNotify\n", m_config->class_name);
    const bool stop = BadBlockMgr::BadBlocksReadNotify();
    if (!stop) MapBlocks();
    ResetBlankState();
    return stop;
}

void BBMgr_UbiEngine::MapBlocks() {
    DebugPrint("%s::MapBlocks \n", m_config->class_name);
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        u32* map = m_block_map[s];
        for (u32 b = 0; b < m_img_blocks; ++b) map[b] = kUnmapped;
        for (u32 i = 0; i < m_used_partitions; ++i) MapData(s, i);
        const u32 n = m_bad_listed[s];
        const auto listed_in = [&](u32 lo, u32 hi) {
            u32 c = 0;
            for (u32 k = 0; k < n; ++k)
                if (lo <= m_bad_list[s][k].block && m_bad_list[s][k].block <= hi) ++c;
            return c;
        };
        u32 st = m_tot_real_img_blks;
        for (u32 i = 0; i < m_used_partitions; ++i) {
            if (!Ubi(i)) continue;
            const Partition& p = m_part[i];
            const u32 next = st + p.psize - p.lsize;
            DebugPrint("ubi: %d, dwSt = %d, dwNextSt = %d\n", static_cast<int>(i), static_cast<int>(st),
                       static_cast<int>(next));
            for (u32 j = 0; j < p.psize - p.lsize; ++j) {
                const u32 logical = st + j;
                u32 v = p.pstart + p.lsize + j, lo = p.pstart;
                for (u32 c = listed_in(lo, v); c != 0; c = listed_in(lo, v)) {
                    lo = v + 1;
                    v += c;
                }
                if (v >= p.pstart + p.psize) {
                    DebugPrint("m_dwBlockMap[%d][%d] = %d --> ", s, static_cast<int>(logical), static_cast<int>(v));
                    DebugPrint("m_dwBlockMap[%d][%d] = %d\n", s, static_cast<int>(logical), static_cast<int>(kUnmapped));
                    v = kUnmapped;
                }
                // The part of a range cut at the image end has no entries.
                if (logical < m_img_blocks) map[logical] = v;
            }
            st = next;
        }
        if (m_fill_cut) map[0] = n == 0 ? m_dev_blocks - 1 : kUnmapped;
        if (m_config->record_block) {
            BuildRecord(s);
            map[0] = 0;  // whatever its bad blocks
        }
    }
}

// S453: fixed fields, then where entries 1 and 2 begin on this socket, in pages.
void BBMgr_UbiEngine::BuildRecord(int s) {
    static const u8 kHead[24] = {0x53, 0x34, 0x35, 0x33, 0x1F, 0x0B, 0x0E, 0x0E, 0x0F, 0x0E, 0x00, 0x00,
                                 0x33, 0x00, 0x00, 0x00, 0x05, 0x03, 0x03, 0x01, 0x40, 0x40, 0x01, 0x01};
    u8* page = m_record_page[s];
    std::memset(page, 0xFF, m_page_sz_bytes);
    std::memcpy(page, kHead, sizeof kHead);
    for (u32 f = 0; f < 2; ++f) {
        const u32 start = m_part[1 + f].pstart;
        u32 below = 0;
        for (u32 k = 0; k < m_bad_listed[s]; ++k)
            if (m_bad_list[s][k].block < start) ++below;
        const u32 v = 64 * (start + below);
        for (u32 k = 0; k < 4; ++k) page[24 + 4 * f + k] = static_cast<u8>(v >> (8 * k));
    }
    const u8 tail[4] = {0x00, 0x04, 0x00, 0x00};
    std::memcpy(page + 48, tail, 4);
    SpareCodes(page);
}

// Logical blocks of partition i take the good blocks from its first device block on; with
// too many bad blocks they run past its end (the socket has been failed then).
void BBMgr_UbiEngine::MapData(int s, u32 i) {
    const Partition& p = m_part[i];
    const u32 n = m_bad_listed[s];
    u32 count = 0;
    for (u32 k = 0; k < n; ++k) {
        const u32 b = m_bad_list[s][k].block;
        if (p.pstart <= b && b < p.pstart + p.psize) ++count;
    }
    if (count > p.psize - p.lsize) {
        char line[80];
        std::snprintf(line, sizeof line, "Not enough blocks in partition %d on SKT %d \n", static_cast<int>(i),
                      static_cast<int>(SocketNumChange(s + 1)));
        m_flashapi_p->EvtLogPost(line);
        m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << s), 0, 1);
    }
    const u32 first = p.lstart + 1, end = p.lstart + p.lsize + 1;
    u32 phys = p.pstart;
    DebugPrint("part: %d, logBlock = %d, logEnd = %d, PhyBlock = %d, phyEnd = %d\n", static_cast<int>(i),
               static_cast<int>(first), static_cast<int>(end), static_cast<int>(phys),
               static_cast<int>(p.pstart + p.psize));
    if (end >= m_dev_blocks) Assert(__LINE__, "assert failed: endPart<m_dev_blocks");
    u32 k = 0;
    for (u32 logical = first; logical < end; ++logical) {
        while (k < n && m_bad_list[s][k].block < p.pstart) ++k;
        while (k < n && m_bad_list[s][k].block == phys) {
            ++phys;
            ++k;
        }
        m_block_map[s][logical] = phys++;
    }
}

void BBMgr_UbiEngine::BlockNumTranslate(u32 logical, u32 phys[4]) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        phys[s] = m_block_map[s][logical];
        if (m_config->blank_blocks && logical + 10 > m_tot_img_blks && logical < m_tot_img_blks)
            DebugPrint("skt = %d, blk = %d, actual blk = %d\n", s, static_cast<int>(logical), static_cast<int>(phys[s]));
    }
}

// ---- page data

void BBMgr_UbiEngine::PageDataGet(u32 blk, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8* data[4],
                                  ImagePageInfo& window) {
    mode = DATA_MODE_GANG;
    BadBlockMgr::PageDataGet(blk, page, mode, data, window);
    if (m_config->record_block && blk == 0) {
        if (page == 0) {
            mode = DATA_MODE_SET;
            for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
                data[s] = m_record_page[s];
                DebugPrint("zero block : block_num == %d && page_num == %d on Skt = %d\n", static_cast<int>(blk),
                           static_cast<int>(page), s);
            }
        } else {
            data[0] = nullptr;
        }
    } else if (m_config->blank_blocks) {
        BlankBlockPage(blk, page, mode, data);
    } else {
        for (u32 i = 0; i < m_num_partitions; ++i) {
            const FillRange& f = m_fill[i];
            const bool cut_block = blk == 0 && f.start <= m_img_blocks - 1 && m_img_blocks - 1 < f.end;
            const bool fill_block =
                m_tot_real_img_blks <= blk && blk <= m_tot_img_blks && f.start <= blk && blk < f.end;
            if (cut_block || fill_block) FillBlockPage(i, blk, page, mode, data);
        }
    }
    // A socket without a device block for blk gets nothing.
    if (blk >= m_img_blocks) return;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (m_block_map[s][blk] != kUnmapped) continue;
        if (mode == DATA_MODE_GANG)
            for (int k = 1; k < MAX_SOCKET_NUM; ++k) data[k] = data[0];
        mode = DATA_MODE_SET;
        data[s] = nullptr;
    }
}

void BBMgr_UbiEngine::FillBlockPage(u32 i, u32 blk, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8* data[4]) {
    if (page != 0) {
        mode = DATA_MODE_GANG;
        data[0] = nullptr;
        return;
    }
    mode = DATA_MODE_SET;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (m_block_map[s][blk] == kUnmapped) {
            data[s] = nullptr;
            DebugPrint("Skip to program on skt %d: block_num == %d && page_num == %d\n", s, static_cast<int>(blk),
                       static_cast<int>(page));
        } else {
            data[s] = m_template[i];
        }
    }
}

bool BBMgr_UbiEngine::Erased(const u8* page) const {
    return page != nullptr && std::memcmp(page, m_blank_page, m_page_sz_bytes) == 0;
}

// The device algorithm asks page 0 of a block first and ends a block before the next.
void BBMgr_UbiEngine::BlankBlockPage(u32 blk, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8* data[4]) {
    for (u32 i = 0; i < m_used_partitions; ++i) {
        if (!Ubi(i)) continue;
        const Partition& p = m_part[i];
        if (blk < m_tot_real_img_blks && p.lstart + 1 <= blk && blk < p.lstart + 1 + p.lsize) {
            if (m_blank_current != blk) m_blank_data = m_blank_current = 0;
            if (page == 0 && Erased(data[0])) {
                data[0] = m_template[i];
                m_blank_data = 1;
                m_blank_current = blk;
            }
            if (m_blank_data == 1 && m_blank_current == blk && page != 0) data[0] = nullptr;
        }
        const FillRange& f = m_fill[i];
        if (m_tot_real_img_blks <= blk && blk <= m_tot_img_blks && f.start <= blk && blk < f.end) {
            if (page == 0 && Erased(data[0])) {
                FillBlockPage(i, blk, page, mode, data);
            } else {
                mode = DATA_MODE_GANG;
                data[0] = nullptr;
            }
        }
    }
}

// The erase-counter header of partition i with the image's sequence number and the CRC of
// bytes 0-59, then the sector codes. kReversedHeaders stores every 32-bit word byte-reversed
// (the sequence number as the image holds it), the CRC over the standard order.
void BBMgr_UbiEngine::BuildHeader(u32 i, u8* page) {
    const u32 at = (m_part[i].lstart + 1) * m_page_sz_bytes * m_pages_per_blk + kSeqAt;
    u8 seq[4] = {0, 0, 0, 0};
    void* dst = seq;
    m_flashapi_p->ImageBufGet(at, &dst, 4);
    const bool reversed = m_config->templates == Config::kReversedHeaders;
    if (reversed) DebugPrint("UBI[%d]'s PartitionStart = %0X\n", static_cast<int>(i), static_cast<unsigned>(at));
    DebugPrint("UBI[%d]'s img_seq = %02X%02X%02X%02X\n", static_cast<int>(i), seq[0], seq[1], seq[2], seq[3]);
    std::memset(page, 0xFF, m_page_sz_bytes);
    u8 standard[kHeaderBytes] = {};
    std::memcpy(standard, kHeaderHead, sizeof kHeaderHead);
    for (u32 k = 0; k < 4; ++k) standard[kSeqAt + k] = reversed ? seq[3 - k] : seq[k];
    const u32 crc = Crc32Reflected(standard, kHeaderCrcAt, 0xFFFFFFFFu, false);
    for (u32 k = 0; k < 4; ++k) standard[kHeaderCrcAt + k] = static_cast<u8>(crc >> (24 - 8 * k));
    if (reversed)
        BBMgr_SwapEndian(standard, kHeaderBytes, page, 32);
    else
        std::memcpy(page, standard, kHeaderBytes);
    SpareCodes(page);
    if (m_dev_word_size == 2) BBMgr_SwapEndian(page, m_page_sz_bytes, nullptr, 16);
}

// BCH-4 of each sector and nine FFh at spare 16 j + 9, or BCH-8 of each sector at 12 + 13 j.
void BBMgr_UbiEngine::SpareCodes(u8* page) const {
    u8* spare = page + m_mainarea_sz_bytes;
    for (u32 j = 0; j * kBch4Gf14SectorBytes < m_mainarea_sz_bytes; ++j) {
        const u8* sector = page + kBch4Gf14SectorBytes * j;
        if (m_config->templates == Config::kStandardHeaders) {
            BCH_8bits_m13(sector, 0, spare + 12 + kBch8Gf13ParityBytes * j, 1);
            continue;
        }
        u8 message[kBch4Gf14MessageBytes];
        std::memcpy(message, sector, kBch4Gf14SectorBytes);
        std::memset(message + kBch4Gf14SectorBytes, 0xFF, kBch4Gf14CoveredSpareBytes);
        nand_calculate_ecc_BRCM(message, spare + kBch4Gf14ChunkBytes * j + kBch4Gf14CoveredSpareBytes);
    }
}
