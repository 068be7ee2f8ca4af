#include "bbm/reserved/BBMgr_NRTable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "bbm/codes/BootRomBch.h"
#include "bbm/codes/MonahansEcc.h"

namespace {

const char* const kMonReserved = "MON: Number of Reserved blocks";
const char* const kMonForceFill = "MON: Force filling FF to reserved bad block tables";
const char* const kMonNext = "MON: Next Block of Reserved Area";
const char* const kEccByteSwap = "ECC Byte Swap Enable";
const char* const kOmapEccBlockCnt = "OMAP ECC Block Cnt";
const char* const kDirection = "Reserved block direction";
const char* const kErrNoSpace = "No Enough space for the BB table\n";
const char* const kErrNoMemory = "No Enough memory allocated\n";
const char* const kErrWordSize = "Not Supportted A\n";

const u32 kSpareBytes = 64;
const u32 kSectorBytes = 512;
const u32 kTablePages = 24;  // pages at the end of block 0 the table and force fill cover
const u32 kBchBlockBytes = 2080;
const u32 kBchParityBytes = 30;
const u32 kBchSpareAt = 32;
const u32 kCodeSpareAt = 40;
const u32 kBlock4015 = 4015;

// Six code bytes at out; on x16 parts the bytes of each pair exchanged.
void CodeStore(u8* out, const u8* code, bool pairSwapped) {
    for (u32 i = 0; i < 6; ++i) out[i] = code[pairSwapped ? i ^ 1 : i];
}

// Low 16 bits of v at p, in the part's byte order.
void Put16(u8* p, u32 v, u32 wordSize) {
    const u8 lo = static_cast<u8>(v), hi = static_cast<u8>(v >> 8);
    p[0] = wordSize == 2 ? hi : lo;
    p[1] = wordSize == 2 ? lo : hi;
}

}  // namespace

BBMgr_NRTable::BBMgr_NRTable(const Config& config, BBM_SCHEME_CTOR_PARAMS)
    : BadBlockMgr(BBM_SCHEME_CTOR_ARGS),
      m_ReservedNum(config.area == kAreaRba ? 2 * dev_blocks / 100 : 16),
      m_ReservedNext(dev_blocks),
      m_RBAStart(dev_blocks - 2 * dev_blocks / 100),
      m_bUpdateECC(config.area == kAreaRba ? 1 : 0),
      m_config(config) {}

BBMgr_NRTable::~BBMgr_NRTable() {
    BuffersFree();
    DebugPrint("%s: dtor\n", m_config.class_name);
}

void BBMgr_NRTable::Initialize() {
    DebugPrint("%s::Initialize () m_dev_word_size = #%dByte\n", m_config.class_name, static_cast<int>(m_dev_word_size));
    BadBlockMgr::Initialize();
    if (m_config.on_chip == kOnChipFromCount) {
        u32 count = 1;
        m_flashapi_p->SFValueGet(kOmapEccBlockCnt, &count);
        m_OMAPECCBlockCnt = static_cast<s32>(count);
    }
    if (m_spare_words * m_dev_word_size != kSpareBytes)
        ErrorRaise(553, __LINE__, m_config.file.text, bbm::kErrLargePageOnly);
    SettingsRead();
    for (u32 b = m_dev_blocks - m_ReservedNum; b < m_dev_blocks; ++b) m_flashapi_p->SectorSelectSet(1, b, 0);
    m_flashapi_p->SectorSelectApply();
    BuffersAllocate();
}

void BBMgr_NRTable::SettingsRead() {
    const char* file = m_config.file.text;
    const char* reservedName = m_config.area == kAreaRba ? m_spec_func_RBA_size : kMonReserved;
    m_ReservedNum = 16;
    if (!m_flashapi_p->SFValueGet(reservedName, &m_ReservedNum))
        ErrorRaise(553, __LINE__, file, (std::string("Missed Special Feature '") + reservedName + "'").c_str());
    if (m_ReservedNum > m_dev_blocks)
        ErrorRaise(553, __LINE__, file, (std::string("the value of '") + reservedName + "' is over range!").c_str());
    if (static_cast<u64>(m_ReservedNum) * 4 + 4 >= m_mainarea_sz_bytes) ErrorRaise(553, __LINE__, file, kErrNoSpace);
    DebugPrint("Number of Reserved blocks=#%d\n", static_cast<int>(m_ReservedNum));

    u32 v = 0;
    if (m_config.area == kAreaRba) {
        if (m_flashapi_p->SFValueGet(kDirection, &v)) m_bDownward = v == 1 ? 1 : 0;
        if (m_flashapi_p->SFValueGet(m_spec_func_RBA_start, &v)) {
            m_RBAStart = v;
            if (static_cast<u64>(v) + m_ReservedNum < m_dev_blocks) m_ReservedNext = v + m_ReservedNum;
        }
        return;
    }
    // Absent switches count as 0.
    m_bUpdateECC = 0;
    v = 0;
    if (m_flashapi_p->SFValueGet(m_spec_func_spare_area_type, &v) && v != 0) {
        m_bUpdateECC = 1;
        DebugPrint("Need to Update ECC field\n");
    }
    if (m_config.code == kCodePaired) {
        v = 0;
        m_flashapi_p->SFValueGet(kEccByteSwap, &v);
        m_bECCByteSwap = v != 0 ? 1 : 0;
    }
    v = 0;
    m_bForceFillFF = m_flashapi_p->SFValueGet(kMonForceFill, &v) && v == 1 ? 1 : 0;
    if (m_flashapi_p->SFValueGet(kMonNext, &v)) m_ReservedNext = v;
}

void BBMgr_NRTable::BuffersAllocate() {
    BuffersFree();
    // The boot-ROM parity reads 2080 bytes whatever the page holds.
    m_page_buf_bytes = m_config.code == kCodeBootRomBch ? std::max(m_page_sz_bytes, kBchBlockBytes) : m_page_sz_bytes;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        // At least one entry, so R = 0 has a buffer.
        m_pReplBlk[s] = static_cast<u32*>(m_flashapi_p->MemAlloc(4 * std::max(m_ReservedNum, 1u)));
        m_pNRPage[s] = static_cast<u8*>(m_flashapi_p->MemAlloc(m_page_buf_bytes));
        if (m_pReplBlk[s] == nullptr || m_pNRPage[s] == nullptr) ErrorRaise(553, __LINE__, m_config.file.text, kErrNoMemory);
        std::memset(m_pNRPage[s], 0xFF, m_page_buf_bytes);
        m_ReplValid[s] = 0;
    }
}

void BBMgr_NRTable::BuffersFree() {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (m_pReplBlk[s] != nullptr) m_flashapi_p->MemFree(m_pReplBlk[s]);
        if (m_pNRPage[s] != nullptr) m_flashapi_p->MemFree(m_pNRPage[s]);
        m_pReplBlk[s] = nullptr;
        m_pNRPage[s] = nullptr;
        m_ReplValid[s] = 0;
    }
}

u32 BBMgr_NRTable::NumBlocksProgGet() { return std::min(m_img_blocks, m_dev_blocks - m_ReservedNum); }

u32 BBMgr_NRTable::NumBlocksReadGet() { return NumBlocksProgGet(); }

u16 BBMgr_NRTable::QueryExpOnChipECCState(int blk) {
    switch (m_config.on_chip) {
    case kOnChipNone: return 0;
    case kOnChipAll: return 0xF;
    case kOnChipFromCount: return blk < m_OMAPECCBlockCnt ? 0 : 0xF;
    }
    return 0;
}

bool BBMgr_NRTable::BadBlocksReadNotify() {
    if (BadBlockMgr::BadBlocksReadNotify()) return true;
    bool stop = false;
    if (m_config.block_4015_good) {
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
            bool listed = false;
            for (u32 j = 0; j < m_bad_listed[s]; ++j) listed = listed || m_bad_list[s][j].block == kBlock4015;
            if (!listed) continue;
            char text[64];
            std::snprintf(text, sizeof text, "Block 4015 is bad on Skt%d \n", MAX_SOCKET_NUM - s);
            m_flashapi_p->EvtLogPost(text);
            if (m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << s), 0, 1) == 0) stop = true;
        }
    }
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (SocketFits(s, stop)) {
            SocketBuild(s);
            continue;
        }
        // No valid replacements: the socket translates to itself and its table is erased.
        m_ReplValid[s] = 0;
        std::memset(m_pNRPage[s], 0xFF, m_page_buf_bytes);
    }
    return stop;
}

bool BBMgr_NRTable::SocketFits(int s, bool& stop) {
    const u32 n = m_bad_listed[s];
    bool fits = n <= m_ReservedNum;
    if (fits && m_bDownward) {
        // A downward count needs n good blocks below X.
        u32 below = 0;
        for (u32 j = 0; j < n; ++j) below += m_bad_list[s][j].block < m_ReservedNext ? 1 : 0;
        fits = static_cast<u64>(m_ReservedNext) >= static_cast<u64>(below) + n;
    }
    if (fits) return true;
    char text[100];
    std::snprintf(text, sizeof text, "Found too many bad blocks: %d, on DUT%d, max allowed is %d \n", static_cast<int>(n),
                  MAX_SOCKET_NUM - s, static_cast<int>(m_ReservedNum));
    m_flashapi_p->EvtLogPost(text);
    if (m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << s), 0, 1) == 0) stop = true;
    return false;
}

u32 BBMgr_NRTable::ReplacementOf(int s, u32 blk) const {
    const BadBlkTable* list = m_bad_list[s];
    const u32 n = m_bad_listed[s];
    u32 k = 0;
    for (u32 j = 0; j < n; ++j) k += list[j].block <= blk ? 1 : 0;
    if (m_bDownward) {
        // The k-th good block down from X - 1; SocketFits made sure it exists.
        const u32 x = m_ReservedNext;
        u32 r = x - k;
        for (;;) {
            u32 listedAbove = 0;
            for (u32 j = 0; j < n; ++j) listedAbove += list[j].block >= r && list[j].block < x ? 1 : 0;
            const u32 next = x - k - listedAbove;
            if (next == r) return r;
            r = next;
        }
    }
    // The k-th good block up from the area's start. Past the device (even past 2^32) it
    // stays past the device, so translation refuses it.
    const u64 start = m_RBAStart;
    u64 r = start + k - 1;
    for (;;) {
        u64 listedBelow = 0;
        for (u32 j = 0; j < n; ++j) listedBelow += list[j].block >= start && list[j].block <= r ? 1 : 0;
        const u64 next = start + k - 1 + listedBelow;
        if (next == r) return static_cast<u32>(std::min<u64>(r, 0xFFFFFFFFu));
        r = next;
    }
}

void BBMgr_NRTable::SocketBuild(int s) {
    const u32 n = m_bad_listed[s];
    for (u32 j = 0; j < n; ++j) m_pReplBlk[s][j] = ReplacementOf(s, m_bad_list[s][j].block);
    m_ReplValid[s] = n;
    u8* page = m_pNRPage[s];
    std::memset(page, 0xFF, m_page_buf_bytes);
    const u32 ws = m_dev_word_size;
    if (ws != 1 && ws != 2) {
        if (m_config.area == kAreaRba) ErrorRaise(553, __LINE__, m_config.file.text, kErrWordSize);
        DebugPrint("%s", kErrWordSize);
        return;
    }
    page[0] = ws == 2 ? 0x52 : 0x4E;
    page[1] = ws == 2 ? 0x4E : 0x52;
    Put16(page + 2, n, ws);
    // Bad blocks of the reserved area have no replacement in the table.
    const u32 reservedFrom = m_ReservedNext - m_ReservedNum;
    for (u32 j = 0; j < n; ++j) {
        const u32 blk = m_bad_list[s][j].block;
        Put16(page + 4 + 4 * j, blk, ws);
        Put16(page + 6 + 4 * j, blk >= reservedFrom ? 0xFFFF : m_pReplBlk[s][j], ws);
    }
}

void BBMgr_NRTable::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    if (blk >= NumBlocksProgGet() || page >= m_pages_per_blk) ErrorRaise(40, __LINE__, m_config.file.text, nullptr);
    mode = DATA_MODE_GANG;
    BadBlockMgr::PageDataGet(blk, page, mode, data, window);
    if (blk != 0 || page < m_pages_per_blk - kTablePages) return;
    if (page == m_pages_per_blk - 1) {
        // Assembled anew per request: the table bytes, then the image's page from 4R + 4 on.
        mode = DATA_MODE_SET;
        const u8* image = data[0];
        const u32 from = TableBytes();
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
            std::memcpy(m_pNRPage[s] + from, image + from, m_page_sz_bytes - from);
            SpareCodeWrite(m_pNRPage[s]);
            data[s] = m_pNRPage[s];
        }
        return;
    }
    if (m_bForceFillFF)
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = nullptr;
}

void BBMgr_NRTable::SpareCodeWrite(u8* page) {
    if (!m_bUpdateECC) return;
    u8* spare = page + m_mainarea_sz_bytes;
    const u32 sectors = m_mainarea_sz_bytes / kSectorBytes;
    const bool x16 = m_dev_word_size == 2;
    SpareCode code = m_config.code;
    if (code == kCodeSixByteOrFF) code = m_OMAPECCBlockCnt > 0 ? kCodeSixByte : kCodeInternalFF;
    if (code == kCodeBootRomBch) {
        BchWrite(page);
        return;
    }
    // Only the sectors whose bytes lie inside the 64-byte spare area.
    for (u32 i = 0; i < sectors; ++i) {
        u8 c[6];
        const u8* sector = page + i * kSectorBytes;
        if (code == kCodeInternalFF) {
            if (16 * i + 16 > kSpareBytes) break;
            std::memset(spare + 16 * i + 8, 0xFF, 8);
            continue;
        }
        if (kCodeSpareAt + 6 * i + 6 > kSpareBytes) break;
        if (code == kCodePaired) {
            ECC_Monahans_2_3BByte(sector, c);
            CodeStore(spare + kCodeSpareAt + 6 * i, c, x16 && !m_bECCByteSwap);
        } else {
            ECC_Monahans_6BYTE(sector, c, static_cast<u8>(m_dev_word_size));
            CodeStore(spare + kCodeSpareAt + 6 * i, c, x16);
        }
    }
}

void BBMgr_NRTable::BchWrite(u8* page) {
    u8 p[kBchParityBytes];
    const bool x16 = m_dev_word_size == 2;
    if (x16 && m_config.x16_bch_pair_swapped) {
        u8* scratch = static_cast<u8*>(m_flashapi_p->MemAlloc(m_page_buf_bytes));
        if (scratch == nullptr) ErrorRaise(553, __LINE__, m_config.file.text, kErrNoMemory);
        BBMgr_SwapEndian(page, m_page_buf_bytes, scratch, 16);
        CalBootRomEcc(scratch, p);
        m_flashapi_p->MemFree(scratch);
    } else {
        CalBootRomEcc(page, p);
    }
    // Last parity byte first; on x16 parts by pairs.
    u8* out = page + m_mainarea_sz_bytes + kBchSpareAt;
    for (u32 t = 0; t < kBchParityBytes; ++t) out[t] = p[kBchParityBytes - 1 - (x16 ? t ^ 1 : t)];
}

void BBMgr_NRTable::BlockNumTranslate(u32 logical, u32 phys[4]) { BlockNumTranslate(logical, phys, 0); }

void BBMgr_NRTable::BlockNumTranslate(u32 logical, u32 phys[4], u32 /*start*/) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        phys[s] = logical;
        const u32 n = std::min(m_bad_listed[s], m_ReplValid[s]);
        for (u32 j = 0; j < n; ++j)
            if (m_bad_list[s][j].block == logical) {
                phys[s] = m_pReplBlk[s][j];
                break;
            }
    }
    for (int s = 0; s < MAX_SOCKET_NUM; ++s)
        if (phys[s] >= m_dev_blocks) ErrorRaise(40, __LINE__, m_config.file.text, nullptr);
}
