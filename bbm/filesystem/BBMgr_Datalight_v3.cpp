#include "bbm/filesystem/BBMgr_Datalight_v3.h"

#include <cstdio>
#include <cstring>

#include "LM_Phapi.h"
#include "bbm/skip/SkipFamily.h"

BBM_REGISTER_SCHEME(0x4c, "Datalight FlashFX Pro 3.0", BBMgrDatalight_v3);

namespace {

constexpr bbm::SchemeFileNameText kFile = bbm::SchemeFileName(__FILE__);

const u8 kSignature[8] = {0xDB, 0xC0, 0x95, 0x77, 0x7A, 0x5C, 0xF7, 0x2C};

void Put16(u8* p, u16 v) {
    p[0] = static_cast<u8>(v);
    p[1] = static_cast<u8>(v >> 8);
}

void Put32(u8* p, u32 v) {
    for (int k = 0; k < 4; ++k) p[k] = static_cast<u8>(v >> (8 * k));
}

}  // namespace

BBMgrDatalight_v3::BBMgrDatalight_v3(BBM_SCHEME_CTOR_PARAMS) : BadBlockMgr(BBM_SCHEME_CTOR_ARGS) {}

BBMgrDatalight_v3::~BBMgrDatalight_v3() {
    DebugPrint("BBMgrDatalight_v3: dtor\n");
    for (auto& copies : m_bmp_page)
        for (u8*& p : copies) {
            if (p != nullptr) m_flashapi_p->MemFree(p);
            p = nullptr;
        }
    bbm::SpecialMarkArrayFree(m_flashapi_p, m_special_mark);
    if (m_ff_page != nullptr) m_flashapi_p->MemFree(m_ff_page);
    m_ff_page = nullptr;
}

const char* BBMgrDatalight_v3::FileName() const { return kFile.text; }

void BBMgrDatalight_v3::Raise(u32 code, u16 line, const char* text) const { ErrorRaise(code, line, FileName(), text); }

u8* BBMgrDatalight_v3::HostBuffer(u32 bytes) {
    u8* p = static_cast<u8*>(m_flashapi_p->MemAlloc(bytes));
    if (p == nullptr) Raise(553, __LINE__, "Malloc is not successful.");
    return p;
}

bool BBMgrDatalight_v3::FailSocket(int s, const char* line) {
    m_flashapi_p->EvtLogPost(line);
    return m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << s), 0, 1) == 0;
}

// ---- Initialize

void BBMgrDatalight_v3::Initialize() {
    m_blk_bad_max = m_dev_blocks * 24 / 1024;
    if (m_inner_of_composite)
        InitializeWithoutGoodArea();
    else
        BadBlockMgr::Initialize();
    InitializeAreas();
    if (m_special_mark == nullptr && HasSpecialBBmark()) {
        // Spare words 0 and 2 by their high byte, 4 to 6 not, then the end.
        m_special_mark = bbm::SpecialMarkArrayAlloc(m_flashapi_p, 9);
        if (m_special_mark != nullptr) {
            const u16 codes[7] = {3, 0, 3, 0, 0, 0, 15};
            std::memcpy(m_special_mark, codes, sizeof codes);
        }
    }
    const u32 words = m_spare_prog ? m_main_words + m_spare_words : m_main_words;
    char line[64];
    std::snprintf(line, sizeof line, "Max user data size = %d bytes",
                  static_cast<int>(words * m_dev_word_size * m_bmp_start * m_pages_per_blk));
    m_flashapi_p->EvtLogPost(line);
}

void BBMgrDatalight_v3::InitializeAreas() {
    const u32 r = m_blk_bad_max;
    for (u32& n : m_bad_listed) n = 0;
    for (auto& copies : m_bmp_page)
        for (u8*& p : copies)
            if (p == nullptr) p = HostBuffer(m_page_sz_bytes);
    if (m_ff_page == nullptr) m_ff_page = HostBuffer(m_page_sz_bytes);
    std::memset(m_ff_page, 0xFF, m_page_sz_bytes);
    m_rba_start = m_dev_blocks - r;
    m_rba_size = r;
    if (m_img_blocks > m_dev_blocks) Raise(553, __LINE__, "Image blks exceed device blks");
    // n = I - R image blocks are placed: fewer image blocks than R would wrap.
    if (m_img_blocks < r) Raise(553, __LINE__, "Image blks fewer than reserved blks");
    // The map page must hold an entry for every RBA block.
    if (m_mainarea_sz_bytes < 32 || MapEntries() < r) Raise(553, __LINE__, "Reserved blks exceed the map table");
    m_bmp_start = m_img_blocks - r;
    m_flashapi_p->SectorSelectSet(1, m_select_offset + m_bmp_start, 1);
    m_flashapi_p->SectorSelectSet(1, m_select_offset + m_bmp_start + 1, 1);
    m_flashapi_p->SectorSelectApply();
}

// ---- maps

bool BBMgrDatalight_v3::BadBlocksReadNotify() {
    if (m_inner_of_composite ? BadBlockRulesCheck(m_blk_bad_max, true) : BadBlockMgr::BadBlocksReadNotify()) return true;
    return BMPBufferGenerate();
}

bool BBMgrDatalight_v3::BMPBufferGenerate() { return GenerateBmpPages(true); }

bool BBMgrDatalight_v3::MapSocket(int s, u32* map) {
    BlockMapGenerate(s, map, true);
    return true;
}

bool BBMgrDatalight_v3::GenerateBmpPages(bool checksFirst) {
    u32* map = reinterpret_cast<u32*>(HostBuffer(MapEntries() * 4));
    bool stop = false;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        const bool in_rba = checksFirst || MapSocket(s, map);
        stop = CheckSocket(s, in_rba) || stop;
        if (checksFirst) MapSocket(s, map);
        for (int copy = 0; copy < 2; ++copy) {
            BuildBmpPage(m_bmp_page[s][copy], map, copy);
            FinishBmpPage(m_bmp_page[s][copy]);
        }
    }
    m_flashapi_p->MemFree(map);
    return stop;
}

// A socket that passes the count can still need blocks below the RBA (inRba false).
bool BBMgrDatalight_v3::CheckSocket(int s, bool inRba) {
    const u32 k = m_bad_listed[s];
    bool stop = false;
    char line[96];
    if (k > m_blk_bad_max || k + 2 > m_rba_size || !inRba) {
        std::snprintf(line, sizeof line, "Reserved block array too small, need:%d blocks on DUT%d \n",
                      static_cast<int>(k), s + 1);
        stop = FailSocket(s, line);
    }
    const u32 m = m_mainarea_sz_bytes;
    if ((k > 118 && m == 512) || (k > 502 && m == 2048) || (k > 1014 && m == 4096)) {
        std::snprintf(line, sizeof line, "Map table is too small for %d blocks on DUT%d \n", static_cast<int>(k), s + 1);
        stop = FailSocket(s, line) || stop;
    }
    return stop;
}

u32 BBMgrDatalight_v3::BlockMapGenerate(int s, u32* map, bool fromTop) {
    const u32 top = m_dev_blocks - 1;
    std::memset(map, 0xFF, MapEntries() * 4);
    for (u32 k = m_bad_listed[s]; k-- > 0 && m_bad_list[s][k].block >= m_rba_start;) {
        const u32 entry = top - m_bad_list[s][k].block;
        map[entry] = kBadRba;
        char line[64];
        std::snprintf(line, sizeof line, "RBA area bad blocks - Skt:%X Index:%X", static_cast<unsigned>(s),
                      static_cast<unsigned>(entry));
        m_flashapi_p->EvtLogPost(line);
    }
    // Two neighbouring free entries; without them the two lowest free ones, copy 1 on the
    // higher block.
    u32 pair[2] = {kFree, kFree};
    for (u32 i = 0; i + 2 < m_rba_size && pair[0] == kFree; ++i)
        if (map[i] == kFree && map[i + 1] == kFree) {
            pair[0] = i;
            pair[1] = i + 1;
        }
    const bool neighbours = pair[0] != kFree;
    for (u32 i = 0, n = 0; i < m_rba_size && !neighbours && n < 2; ++i)
        if (map[i] == kFree) pair[n++] = i;
    if (pair[1] == kFree) Raise(553, __LINE__, "BlockMapGenerate found too many blocks!\n");
    map[pair[0]] = map[pair[1]] = kBmp;
    m_bmp_block[s][1] = top - pair[0];
    m_bmp_block[s][0] = top - pair[1];
    s64 c = fromTop ? top : static_cast<s64>(top - pair[0]) - 2;
    for (u32 k = 0; k < m_bad_listed[s]; ++k) {
        const u32 b = m_bad_list[s][k].block;
        if (b >= m_rba_start) continue;
        while (c >= m_rba_start && map[top - c] != kFree) --c;
        if (c < m_rba_start) Raise(553, __LINE__, "BlockMapGenerate found too many blocks!\n");
        m_bad_list[s][k].replacement = static_cast<u32>(c);
        map[top - c] = b | kReplaces;
        --c;
    }
    return top - pair[0];
}

bool BBMgrDatalight_v3::MapTopStage(int s, u32* map, u32& x, u32& u) {
    const u32 top = m_dev_blocks - 1;
    const u32 k = m_bad_listed[s];
    std::memset(map, 0xFF, MapEntries() * 4);
    x = 0;
    u = 2;
    u32 c = top;
    for (u32 j = k; j-- > 0;) {
        const u32 b = m_bad_list[s][j].block;
        if (b == c) {
            PutEntry(map, x++, kBadRba);
            c -= 1;
            u += 1;
        } else if (b == c - 1) {
            PutEntry(map, x++, kBadRba);
            PutEntry(map, x++, kBadRba);
            c -= 2;
            u += 2;
        } else {
            PutEntry(map, x, kBmp);
            PutEntry(map, x + 1, kBmp);
            x += 2;
            break;
        }
        PutEntry(map, x, kBmp);  // tentative: the next block may push the pair down
        PutEntry(map, x + 1, kBmp);
    }
    if (k == 0) {
        PutEntry(map, 0, kBmp);
        PutEntry(map, 1, kBmp);
        x = 2;
    }
    m_bmp_block[s][0] = c - 1;
    m_bmp_block[s][1] = c;
    return c - 1 >= m_rba_start;
}

bool BBMgrDatalight_v3::MapReplacements(int s, u32* map, u32 x, u32 u, u32 first) {
    const u32 top = m_dev_blocks - 1;
    BadBlkTable* list = m_bad_list[s];
    const u32 k = m_bad_listed[s];
    bool in_rba = true;
    u32 e = 0, below = 0;
    // The lowest RBA block takes part.
    for (u32 m = 0; m < k && list[m].block <= m_rba_start; ++m) {
        const u32 b = list[m].block;
        if (b < first) {
            ++below;
            continue;
        }
        u32 candidate = top - u - (m - below) - e;
        for (u32 j = k; j-- > 0;)
            if (list[j].block == candidate) {
                PutEntry(map, x++, kBadRba);
                ++e;
                --candidate;
            }
        list[m].replacement = candidate;
        in_rba = in_rba && candidate >= m_rba_start;
        if (b >= m_rba_start) continue;
        u32 entry = b | kReplaces;
        if (first != 0) {
            entry = b - first;
            InsertParityBit(entry, 1, 31);
        }
        PutEntry(map, x++, entry);
    }
    return in_rba;
}

// ---- BMP pages

void BBMgrDatalight_v3::InsertParityBit(u32& value, int parityType, int bit) const {
    if (bit < 0 || bit > 31) Raise(553, __LINE__, "parity bit location invalid");
    value &= ~(1u << bit);
    const bool even = __builtin_popcount(value) % 2 == 0;
    if (even == (parityType == 1)) value |= 1u << bit;
}

void BBMgrDatalight_v3::InsertParityBit(u16& value, int parityType, int bit) const {
    if (bit < 0 || bit > 15) Raise(553, __LINE__, "parity bit location invalid");
    u32 v = value;
    InsertParityBit(v, parityType, bit);
    value = static_cast<u16>(v);
}

// log2 of the block's main bytes from 32 KB to 2 MB, else the byte count.
u32 BBMgrDatalight_v3::BlockSizeCode() const {
    const u32 bytes = m_mainarea_sz_bytes * m_pages_per_blk;
    for (u32 k = 15; k <= 21; ++k)
        if (bytes == 1u << k) return k;
    return bytes;
}

void BBMgrDatalight_v3::HeaderValues(u32& uba, u32& sizeCode, u32& reserved) const {
    uba = m_rba_start;
    sizeCode = BlockSizeCode();
    reserved = m_rba_size;
}

void BBMgrDatalight_v3::BuildBmpPage(u8* page, const u32* map, int copy) {
    std::memset(page, 0xFF, m_page_sz_bytes);
    std::memcpy(page, kSignature, 8);
    u32 uba = 0, size = 0, reserved = 0;
    HeaderValues(uba, size, reserved);
    InsertParityBit(uba, 1, 31);
    InsertParityBit(size, 1, 15);
    u16 r = static_cast<u16>(reserved);
    InsertParityBit(r, 1, 15);
    for (u32 at : {8u, 16u}) {
        Put32(page + at, uba);
        Put16(page + at + 4, static_cast<u16>(size));
    }
    Put16(page + 14, copy == 0 ? 0x0000 : 0xFFFF);
    Put16(page + 22, m_mainarea_sz_bytes <= 512 ? 512 : 2048);
    Put16(page + 26, r);
    Put16(page + 28, r);
    for (u32 i = 0; i < MapEntries(); ++i) Put32(page + 32 + 4 * i, map[i]);
    if (m_dev_word_size == 2) BBMgr_SwapEndian(page, m_page_sz_bytes, nullptr, 16);
}

// ---- translation and pages

void BBMgrDatalight_v3::BlockNumTranslate(u32 logical, u32 phys[4]) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        phys[s] = logical;
        if (logical == m_bmp_start || logical == m_bmp_start + 1) {
            phys[s] = m_bmp_block[s][logical - m_bmp_start];
            continue;
        }
        for (u32 k = 0; k < m_bad_listed[s]; ++k)
            if (m_bad_list[s][k].block == logical) phys[s] = m_bad_list[s][k].replacement;
    }
}

u32 BBMgrDatalight_v3::NumWordsProgPerPageGet(u32 blk, u32) {
    return m_spare_prog || blk >= m_bmp_start ? m_main_words + m_spare_words : m_main_words;
}

u32 BBMgrDatalight_v3::NumWordsReadPerPageGet(u32, u32) {
    return m_spare_prog ? m_main_words + m_spare_words : m_main_words;
}

u32 BBMgrDatalight_v3::BmpCopy(u32 blk) const {
    const u32 copy = blk - m_bmp_start;
    if (copy >= 2) {
        ExcErrorMsg(32, __LINE__, FileName(), "assert failed: bmp_copy<2 && bmp_copy>=0");
        Raise(32, __LINE__, "assert failed: bmp_copy<2 && bmp_copy>=0");  // without a host ExcErrorMsg returns
    }
    return copy;
}

void BBMgrDatalight_v3::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    if (blk < m_bmp_start) {
        BadBlockMgr::PageDataGet(blk, page, mode, data, window);
        return;
    }
    if (page != 0) {
        mode = DATA_MODE_GANG;
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_ff_page;
        return;
    }
    const u32 copy = BmpCopy(blk);
    mode = DATA_MODE_SET;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_bmp_page[s][copy];
}
