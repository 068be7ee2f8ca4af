#include "bbm/reserved/BBMgr_Fendrake_NAND.h"

#include <algorithm>
#include <cstring>

#include "bbm/codes/AddressParity.h"
#include "bbm/skip/SkipFamily.h"

namespace {

const char* const kFile = "..\\BBMgr_Fendrake_NAND";
const char* const kMarkValid = "Special BB Mark Valid";
const char* const kMarkOffset = "Bad Block Marker Offset";
const char* const kMarkMasks = "Bad Block Mark Masks";

const u32 kChunkBytes = 512;
const u32 kCodeSpareAt = 40;
const u32 kMarkEntries = 64;
const u32 kMaxDevBlocks = 8192;

}  // namespace

const char BBMgr_Fendrake_NAND::BBM1_MARKER[5] = "m1Bb";
const char BBMgr_Fendrake_NAND::BBM0_MARKER[5] = "bB0m";
const char BBMgr_Fendrake_NAND::BBT1_MARKER[5] = "t1Bb";
const char BBMgr_Fendrake_NAND::BBT0_MARKER[5] = "bB0t";
const char BBMgr_Fendrake_NAND::NFI_MARKER[5] = "fN0i";

BBMgr_Fendrake_NAND::BBMgr_Fendrake_NAND(BBM_SCHEME_CTOR_PARAMS)
    : BadBlockMgr(BBM_SCHEME_CTOR_ARGS),
      m_MarkerLen(static_cast<u16>(std::strlen(BBM1_MARKER))),
      m_TableBase(dev_blocks - blk_bad_max - 1) {}

BBMgr_Fendrake_NAND::~BBMgr_Fendrake_NAND() { BuffersFree(); }

void BBMgr_Fendrake_NAND::BuffersFree() {
    auto release = [this](u8*& p) {
        if (p != nullptr) m_flashapi_p->MemFree(p);
        p = nullptr;
    };
    release(m_BlankPage_p);
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        release(m_BBT_p[s]);
        release(m_BBM_p[s]);
    }
}

u32 BBMgr_Fendrake_NAND::BbmPages() const {
    const u32 q = 2 * m_dev_blocks / m_mainarea_sz_bytes;
    return q + (q < 1024 && m_main_words > 512 ? 1 : 0);
}

void BBMgr_Fendrake_NAND::Initialize() {
    BadBlockMgr::Initialize();
    m_BBTPageCount = (m_dev_blocks + 4 * m_mainarea_sz_bytes - 1) / (4 * m_mainarea_sz_bytes);
    if (m_mainarea_sz_bytes >= kChunkBytes) {
        // The codes must lie inside the spare area, and on a 16-bit bus come in whole pairs.
        const u32 chunks = m_mainarea_sz_bytes / kChunkBytes;
        if (m_page_sz_bytes - m_mainarea_sz_bytes < kCodeSpareAt + 3 * chunks)
            ErrorRaise(553, __LINE__, kFile, "Spare area too small for the table page codes");
        if (m_dev_word_size == 2 && chunks % 2 != 0)
            ErrorRaise(553, __LINE__, kFile, "Odd number of 512-byte chunks on a 16-bit bus");
    }
    BuffersFree();
    m_BlankPage_p = static_cast<u8*>(m_flashapi_p->MemAlloc(m_page_sz_bytes));
    if (m_BlankPage_p == nullptr) ErrorRaise(553, __LINE__, kFile, "Unable to allocate Blank Page memory");
    std::memset(m_BlankPage_p, 0xFF, m_page_sz_bytes);
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        m_BBM_p[s] = static_cast<u8*>(m_flashapi_p->MemAlloc(BbmPages() * m_page_sz_bytes));
        if (m_BBM_p[s] == nullptr) ErrorRaise(553, __LINE__, kFile, "Unable to allocate BBM table memory");
        m_BBT_p[s] = static_cast<u8*>(m_flashapi_p->MemAlloc(m_BBTPageCount * m_page_sz_bytes));
        if (m_BBT_p[s] == nullptr) ErrorRaise(553, __LINE__, kFile, "Unable to allocate BBT table memory");
    }
    m_built = false;
    if (m_img_blocks > m_dev_blocks) ErrorRaise(553, __LINE__, kFile, "Image blks exceed device blks");
    // The table window and the reserved area are laid out for a full-size image only.
    if (m_img_blocks < m_dev_blocks) ErrorRaise(553, __LINE__, kFile, "Image blks must equal device blks");
    if (m_SpecialBBmark_p == nullptr) MarkArrayBuild();
}

void BBMgr_Fendrake_NAND::MarkArrayBuild() {
    u16* marks = bbm::SpecialMarkArrayAlloc(m_flashapi_p, kMarkEntries);
    if (marks == nullptr) ErrorRaise(553, __LINE__, kFile, "Unable to allocate Special BB Mark memory");
    u32 valid = 0, offset = 0, masks = 0;
    m_flashapi_p->SFValueGet(kMarkValid, &valid);
    m_flashapi_p->SFValueGet(kMarkOffset, &offset);
    m_flashapi_p->SFValueGet(kMarkMasks, &masks);
    auto refuse = [this, &marks](u16 line, const char* text) {
        bbm::SpecialMarkArrayFree(m_flashapi_p, marks);
        ErrorRaise(553, line, kFile, text);
    };
    // Entry 63 is the end code.
    if (valid != 0 && offset > kMarkEntries - 2) refuse(__LINE__, "'Bad Block Marker Offset' is over range!");
    if (m_dev_word_size == 1) {
        marks[0] = 3;
        if (m_main_words == 512) marks[5] = 3;
        if (valid != 0) marks[offset] = 3;
    } else if (m_dev_word_size == 2) {
        marks[0] = 1;
        if (m_main_words == 256) marks[5] = 1;
        if (valid != 0) {
            marks[offset] = 1;
            if (masks == 1 || masks == 2) {
                const u16 code = masks == 1 ? 3 : 5;
                marks[offset] = code;
                marks[0] = code;
                if (m_main_words == 256) marks[5] = code;
            }
        }
    } else {
        refuse(__LINE__, "device data width specified niether 16 nor 8!?");
    }
    m_SpecialBBmark_p = marks;
}

u32 BBMgr_Fendrake_NAND::NumBlocksProgGet() { return std::min(m_img_blocks, m_dev_blocks - m_blk_bad_max); }

u32 BBMgr_Fendrake_NAND::NumBlocksReadGet() { return NumBlocksProgGet(); }

bool BBMgr_Fendrake_NAND::BadBlocksReadNotify() {
    m_built = false;
    const bool stop = BadBlockMgr::BadBlocksReadNotify();
    if (!stop) {
        const u32 t = TableWindow();
        for (u32 b = t - 5; b < t; ++b) m_flashapi_p->SectorSelectSet(1, b, 1);
        for (u32 b = m_dev_blocks - m_blk_bad_max; b < m_dev_blocks; ++b) {
            m_flashapi_p->SectorSelectSet(0, b, 1);
            m_flashapi_p->SectorSelectSet(1, b, 0);
        }
        MapTableGenerate();
    }
    m_flashapi_p->SectorSelectApply();
    return stop;
}

bool BBMgr_Fendrake_NAND::Listed(int s, u32 blk) const {
    for (u32 j = 0; j < m_bad_listed[s]; ++j)
        if (m_bad_list[s][j].block == blk) return true;
    return false;
}

void BBMgr_Fendrake_NAND::MapTableGenerate() {
    if (m_dev_blocks > kMaxDevBlocks) ErrorRaise(553, __LINE__, kFile, "BBM table is larger than one block");
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        std::memset(m_BBM_p[s], 0xFF, BbmPages() * m_page_sz_bytes);
        std::memset(m_BBT_p[s], 0xFF, m_BBTPageCount * m_page_sz_bytes);
        for (u32 j = 0; j < m_bad_listed[s]; ++j) {
            const u32 a = m_bad_list[s][j].block;
            UPDATE_BBT(a, m_BBT_p[s]);
            if (a + 5 > m_TableBase) continue;
            const u32 r = FindReplacement(a, static_cast<u16>(j), s);
            m_bad_list[s][j].replacement = r;
            UPDATE_BBM(a, m_BBM_p[s], r);
        }
    }
    m_built = true;
}

u32 BBMgr_Fendrake_NAND::FindReplacement(u32 /*bad*/, u16 index, int socket) {
    // The list is ascending, so the user-area blocks come first and the area always holds
    // enough good blocks; the walk stops at the device's end all the same.
    u32 good = 0;
    for (u32 c = ReservedStart(); c < m_dev_blocks; ++c) {
        if (Listed(socket, c)) continue;
        if (++good == static_cast<u32>(index) + 1) return c;
    }
    ErrorRaise(553, __LINE__, kFile, "Bad BBM table");
}

void BBMgr_Fendrake_NAND::UPDATE_BBT(u32 blk, u8* table) {
    const u32 m = m_mainarea_sz_bytes;
    const u32 page = blk / (4 * m);
    if (page >= m_BBTPageCount) ErrorRaise(553, __LINE__, kFile, "Bad BBT table");
    u8* p = table + page * m_page_sz_bytes;
    if (m_dev_word_size == 2) {
        // A word of eight blocks, high byte first: blocks 8k + 4 .. 8k + 7 in its first byte.
        const u32 i = blk % 8;
        p[2 * ((blk / 8) % (m / 2)) + (i < 4 ? 1 : 0)] &= static_cast<u8>(~(3u << (2 * (i % 4))));
    } else {
        p[(blk / 4) % m] &= static_cast<u8>(~(3u << (2 * (blk % 4))));
    }
}

void BBMgr_Fendrake_NAND::UPDATE_BBM(u32 blk, u8* table, u32 replacement) {
    const u32 m = m_mainarea_sz_bytes;
    const u32 page = blk / (m / 2);
    // Small pages can hold fewer entries than user blocks.
    if (page >= BbmPages()) ErrorRaise(553, __LINE__, kFile, "Bad BBM table");
    const u32 v = replacement - m_TableBase + 4;
    u8* p = table + page * m_page_sz_bytes + (2 * blk) % m;
    const u8 lo = static_cast<u8>(v), hi = static_cast<u8>(v >> 8);
    p[0] = m_dev_word_size == 2 ? hi : lo;
    p[1] = m_dev_word_size == 2 ? lo : hi;
}

void BBMgr_Fendrake_NAND::BlockNumTranslate(u32 logical, u32 phys[4]) {
    const u32 t = TableWindow();
    if (logical >= t) return;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (logical < t - 5) {
            phys[s] = logical;
            if (!m_built) continue;
            for (u32 j = 0; j < m_bad_listed[s]; ++j)
                if (m_bad_list[s][j].block == logical) {
                    phys[s] = m_bad_list[s][j].replacement;
                    break;
                }
            continue;
        }
        // The (n + 1)-th good block down from the top.
        const u32 n = logical - (t - 5);
        u32 seen = 0;
        for (u32 b = m_dev_blocks; b-- > 0;) {
            if (Listed(s, b)) continue;
            if (seen++ == n) {
                phys[s] = b;
                break;
            }
        }
    }
}

void BBMgr_Fendrake_NAND::ECC_Hamming_3BYTE(const u8* data, u8* ecc, u8 bytesPerWord) {
    codes::Hamming3ByteWordCode(data, ecc, bytesPerWord);
}

void BBMgr_Fendrake_NAND::CodesWrite(u8* page) const {
    if (m_mainarea_sz_bytes < kChunkBytes) return;
    u8* spare = page + m_mainarea_sz_bytes + kCodeSpareAt;
    const u32 chunks = m_mainarea_sz_bytes / kChunkBytes;
    if (m_dev_word_size != 2) {
        for (u32 c = 0; c < chunks; ++c) ECC_Hamming_3BYTE(page + c * kChunkBytes, spare + 3 * c, 1);
        return;
    }
    for (u32 c = 0; c + 1 < chunks; c += 2) {
        u8 t[3], u[3];
        ECC_Hamming_3BYTE(page + c * kChunkBytes, t, 2);
        ECC_Hamming_3BYTE(page + (c + 1) * kChunkBytes, u, 2);
        u8* out = spare + 3 * c;
        const u8 stored[6] = {t[1], t[0], u[0], t[2], u[2], u[1]};
        std::memcpy(out, stored, sizeof stored);
    }
}

void BBMgr_Fendrake_NAND::InsertTableMarker(u32 logical, u8* page) {
    const u32 t = TableWindow();
    const char* const markers[5] = {NFI_MARKER, BBT0_MARKER, BBT1_MARKER, BBM0_MARKER, BBM1_MARKER};
    page[m_mainarea_sz_bytes + 1] = 0x00;
    std::memcpy(page + m_page_sz_bytes - m_MarkerLen, markers[logical - (t - 5)], m_MarkerLen);
}

void BBMgr_Fendrake_NAND::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    const u32 t = TableWindow();
    if (blk + 5 < t || blk >= t) {
        BadBlockMgr::PageDataGet(blk, page, mode, data, window);
        return;
    }
    const bool bbm = blk >= t - 2;
    const u32 pages = bbm ? BbmPages() : m_BBTPageCount;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (page >= pages) {
            data[s] = m_BlankPage_p;
            continue;
        }
        u8* p = (bbm ? m_BBM_p[s] : m_BBT_p[s]) + page * m_page_sz_bytes;
        CodesWrite(p);
        if (page == 0) InsertTableMarker(blk, p);
        data[s] = p;
    }
    mode = DATA_MODE_SET;
}
BBM_REGISTER_SCHEME(0xae, "Fendrake NAND", BBMgr_Fendrake_NAND);
