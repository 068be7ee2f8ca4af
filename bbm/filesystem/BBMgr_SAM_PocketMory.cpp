#include "bbm/filesystem/BBMgr_SAM_PocketMory.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "bbm/codes/Bch4Gf13.h"

namespace {

const char* const kFile = "..\\BBMgr_SAM_PocketMory";
const char* const kMallocText = "Malloc is not successful.";
const u32 kAllOnes = 0xFFFFFFFFu;
// Context offsets.
const u32 kCxtS7 = 4, kCxtFill = 24, kCxtSlot = 140, kCxtCount = 144, kCxtCountPerPlane = 150;
const u32 kCxtList = 152, kCxtBitmap = 1752, kCxtBitmapBytes = 256, kCxtFlags = 2008, kFlags = 4;

void Put16(u8* p, u32 v) {
    p[0] = static_cast<u8>(v);
    p[1] = static_cast<u8>(v >> 8);
}

void Put32(u8* p, u32 v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}

u32 Get16(const u8* p) { return static_cast<u32>(p[0] | p[1] << 8); }

}  // namespace

BBM_REGISTER_SCHEME(0x6f, "Samsung PocketMory Filesystem", BBMgr_SAMSUNG_Pocketmory);

BBMgr_SAMSUNG_Pocketmory::BBMgr_SAMSUNG_Pocketmory(BBM_SCHEME_CTOR_PARAMS) : BadBlockMgr(BBM_SCHEME_CTOR_ARGS) {
    DebugPrint("BBMgr_SAMSUNG_Pocketmory: ctor\n");
}

BBMgr_SAMSUNG_Pocketmory::~BBMgr_SAMSUNG_Pocketmory() {
    DebugPrint("BBMgr_SAMSUNG_Pocketmory: dtor\n");
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (m_BlockMap[s] != nullptr) m_flashapi_p->MemFree(m_BlockMap[s]);
        m_BlockMap[s] = nullptr;
        delete[] m_PageBuf[s];
        m_PageBuf[s] = nullptr;
        for (u8*& c : m_VFLCxt[s]) {
            if (c != nullptr) m_flashapi_p->MemFree(c);
            c = nullptr;
        }
    }
    delete[] m_BlankPage;
    m_BlankPage = nullptr;
}

int BBMgr_SAMSUNG_Pocketmory::CheckInitialBad(u32 blk, int socket) const {
    for (u32 i = 0; i < m_bad_listed[socket]; ++i)
        if (m_bad_list[socket][i].block == blk) return 0;
    return 1;
}

void BBMgr_SAMSUNG_Pocketmory::BlockNumTranslate(u32 logical, u32 phys[4]) {
    if (logical >= m_dev_blocks) return;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = m_BlockMap[s][logical];
}

// ---- Initialize

void BBMgr_SAMSUNG_Pocketmory::Initialize() {
    DebugPrint("BBMgr_SAMSUNG_Pocketmory: Initialize\n");
    BadBlockMgr::Initialize();
    // The system page is page 126; the spare layout needs 64 bytes (2048) or 104 (4096).
    const u32 main = m_mainarea_sz_bytes;
    if (m_pages_per_blk <= kSystemPage || (main != 2048 && main != 4096) || m_spare_sz_bytes < (main == 2048 ? 64u : 104u))
        ErrorRaise(552, __LINE__, kFile, "PocketMory needs 127 or more pages per block and a 2048- or 4096-byte main area.");
    ReadSettings();
    const u32 option = m_PartOption[0];
    m_planes = (option >> 16) & 0xF ? 2 : 1;
    m_dwTotBankNum = 1;
    if ((option >> 24) & 0xF) m_dwTotBankNum *= 2;
    if ((option >> 28) & 0xF) m_dwTotBankNum *= 2;
    DebugPrint("m_dwTotBankNum = %d\n", static_cast<int>(m_dwTotBankNum));
    for (u32 k = 0; k < m_dwTotBankNum; ++k) {
        m_BankImgStart[k] = k * (E(7) + 1);
        m_BankDevStart[k] = k * BankBlocks();
    }
    CheckLimits();
    SelectBlocks();
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (m_BlockMap[s] == nullptr) {
            m_BlockMap[s] = static_cast<u32*>(m_flashapi_p->MemAlloc(m_dev_blocks * 4));
            if (m_BlockMap[s] == nullptr) ErrorRaise(553, __LINE__, kFile, kMallocText);
            std::memset(m_BlockMap[s], 0xFF, m_dev_blocks * 4);
        }
        if (m_PageBuf[s] == nullptr) m_PageBuf[s] = new (std::nothrow) u8[m_page_sz_bytes];
        if (m_PageBuf[s] == nullptr) ErrorRaise(553, __LINE__, kFile, kMallocText);
        std::memset(m_PageBuf[s], 0xFF, m_page_sz_bytes);
        for (u32 k = 0; k < m_dwTotBankNum; ++k) {
            u8*& c = m_VFLCxt[s][k];
            if (c == nullptr) {
                c = static_cast<u8*>(m_flashapi_p->MemAlloc(kContextBytes));
                if (c == nullptr) ErrorRaise(553, __LINE__, kFile, kMallocText);
            }
            std::memset(c, 0xFF, kContextBytes);
        }
    }
    if (m_BlankPage == nullptr) m_BlankPage = new (std::nothrow) u8[m_page_sz_bytes];
    if (m_BlankPage == nullptr) ErrorRaise(553, __LINE__, kFile, kMallocText);
    std::memset(m_BlankPage, 0xFF, m_page_sz_bytes);
}

void BBMgr_SAMSUNG_Pocketmory::ReadSettings() {
    const char* const fields[4] = {"Start", "End", "Length", "Option"};
    for (int n = 1; n <= kPartitions; ++n) {
        u32* values[4] = {&m_PartStart[n - 1], &m_PartEnd[n - 1], &m_PartLength[n - 1], &m_PartOption[n - 1]};
        for (int f = 0; f < 4; ++f) {
            char name[48];
            std::snprintf(name, sizeof name, "PocketMory %d %s", n, fields[f]);
            SFValueGetPrivate(name, values[f], __LINE__, kFile);
        }
        if (E(n) != kAllOnes && E(n) > m_dev_blocks) ErrorRaise(553, __LINE__, kFile, "Partition End Address exceeds device size.");
    }
}

// The context holds 800 list entries and four slot flags of two blocks each; every bank's
// image part must fit the map.
void BBMgr_SAMSUNG_Pocketmory::CheckLimits() {
    if (S(7) < S(6) || S(7) - S(6) > kListEntries)
        ErrorRaise(553, __LINE__, kFile, "PocketMory partition 6 must hold 800 blocks at most.");
    if (S(6) < S(5) || S(6) - S(5) > 2 * kFlags) ErrorRaise(553, __LINE__, kFile, "PocketMory partition 5 must hold 8 blocks at most.");
    const u64 need = static_cast<u64>(m_dwTotBankNum - 1) * (static_cast<u64>(E(7)) + 1) + BankBlocks();
    if (need > m_dev_blocks || static_cast<u64>(E(7)) >= BankBlocks())
        ErrorRaise(553, __LINE__, kFile, "PocketMory banks do not fit the device.");
}

void BBMgr_SAMSUNG_Pocketmory::SelectBlocks() {
    auto deselect = [this](u64 from, u64 to, u32 base) {
        for (u64 b = from; b < to; ++b) m_flashapi_p->SectorSelectSet(1, static_cast<u32>(base + b), 0);
    };
    for (int n = kPartitions; n >= 1; --n) {
        for (u32 k = 0; k < m_dwTotBankNum; ++k) {
            const u32 start = m_BankImgStart[k];
            s64 pad = 0;
            u64 from = 0;
            if (n == 7) {
                from = static_cast<u64>(S(7)) + L(7);
                pad = static_cast<s64>(E(7)) - static_cast<s64>(from) + 1;
            } else if (n >= 2) {
                from = static_cast<u64>(S(n - 1)) + L(n - 1);
                pad = static_cast<s64>(S(n)) - static_cast<s64>(from);
            } else {
                pad = S(1);
            }
            m_dwPad[n - 1] = pad > 0 ? static_cast<u32>(pad) : 0;
            DebugPrint("dwBankCnt = %d, dwStart = %d, m_dwPad[%d] = %d\n", static_cast<int>(k), static_cast<int>(start), n - 1,
                       static_cast<int>(pad));
            if (pad > 0) deselect(from, from + static_cast<u64>(pad), start);
            m_flashapi_p->SectorSelectSet(1, start + S(5), 1);
        }
        // Each bank's first block carries its system page.
        for (u32 k = 0; k < m_dwTotBankNum; ++k) m_flashapi_p->SectorSelectSet(1, m_BankImgStart[k], 1);
    }
    m_flashapi_p->SectorSelectApply();
}

// ---- the scan

bool BBMgr_SAMSUNG_Pocketmory::BadBlocksReadNotify() {
    if (BadBlockMgr::BadBlocksReadNotify()) return true;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s)
        for (u32 k = 0; k < m_dwTotBankNum; ++k) {
            if (CheckInitialBad(m_BankDevStart[k], s) != 0) continue;
            char line[80];
            std::snprintf(line, sizeof line, "System block is bad, %d bad block in socket %d \n", static_cast<int>(m_BankDevStart[k]),
                          static_cast<int>(SocketNumChange(s + 1)));
            m_flashapi_p->EvtLogPost(line);
            if (m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << s), 0, 1) == 0) return true;
        }
    MapBlocks();
    return false;
}

void BBMgr_SAMSUNG_Pocketmory::FailSocket(int s, const char* format, int value) {
    char line[96];
    std::snprintf(line, sizeof line, format, value);
    m_flashapi_p->EvtLogPost(line);
    m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << s), 0, 1);
}

bool BBMgr_SAMSUNG_Pocketmory::MakeVFLCxtLs(int s, int k) {
    u8* c = m_VFLCxt[s][k];
    std::memset(c, 0xFF, kContextBytes);
    Put32(c, static_cast<u32>(k));
    for (u32 i = 0; i < 10; ++i) Put16(c + kCxtS7 + 2 * i, S(7) / m_planes + i);
    (void)kCxtFill;  // 55 words of FFFFh
    Put16(c + 134, 0);
    Put32(c + 136, kAllOnes);
    Put32(c + kCxtSlot, 3);
    const u32 top = BankBlocks();
    u32 count = 0;
    for (u32 b = S(4); b < S(5); ++b) count += Bad(s, k, b);
    for (u32 b = S(5); b < S(6); b += m_planes) count += Bad(s, k, b);
    for (u32 b = S(6); b < top; ++b) count += Bad(s, k, b);
    Put16(c + kCxtCount, count);
    Put16(c + 146, 0);
    Put16(c + 148, 0);
    Put16(c + kCxtCountPerPlane, m_planes == 2 ? count - count / 2 : count);
    const u32 reserve = S(7) - S(6);
    for (u32 j = 0; j < reserve; ++j) Put16(c + kCxtList + 2 * j, Bad(s, k, S(6) + j) ? 0xFFFF : 0);
    // Bad blocks of partition 4 and from partition 7 on take the good reserve blocks in order.
    u32 next = 0;
    bool enough = true;
    auto enter = [&](u32 b) {
        while (next < reserve && Get16(c + kCxtList + 2 * next) != 0) ++next;
        if (next == reserve) {
            enough = false;
            return;
        }
        Put16(c + kCxtList + 2 * next++, b);
        if ((b >> 6) < kCxtBitmapBytes) c[kCxtBitmap + (b >> 6)] = static_cast<u8>(c[kCxtBitmap + (b >> 6)] & ~(1u << (7 - ((b >> 3) & 7))));
    };
    for (u32 b = S(4); b < S(5); ++b)
        if (Bad(s, k, b)) enter(b);
    for (u32 b = S(7); b < top; ++b)
        if (Bad(s, k, b)) enter(b);
    for (u32 b = S(5); b < S(6); b += m_planes) c[kCxtFlags + ((b - S(5)) >> 1)] = Bad(s, k, b) ? 1 : 0;
    return enough;
}

void BBMgr_SAMSUNG_Pocketmory::MapBlocks() {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        bool enough[kMaxBanks] = {true, true, true, true};
        for (u32 k = 0; k < m_dwTotBankNum; ++k) enough[k] = MakeVFLCxtLs(s, static_cast<int>(k));
        u32* map = m_BlockMap[s];
        std::memset(map, 0xFF, m_dev_blocks * 4);
        for (u32 k = 0; k < m_dwTotBankNum; ++k)
            for (u32 i = 0; i < BankBlocks(); ++i) map[m_BankImgStart[k] + i] = m_BankDevStart[k] + i;
        const int skt = static_cast<int>(SocketNumChange(s + 1));
        u32 toc_bad = 0;
        for (u32 b = S(2); b <= E(2); ++b) toc_bad += CheckInitialBad(b, s) == 0;
        if (static_cast<s64>(toc_bad) > static_cast<s64>(E(2)) - S(2) - L(2) + 1) FailSocket(s, "Not enough blocks in TOC on DUT%d \n", skt);
        for (u32 k = 0; k < m_dwTotBankNum; ++k) {
            u32 n = 0;
            for (u32 b = S(4); b <= E(4); ++b) n += Bad(s, static_cast<int>(k), b);
            for (u32 b = S(7); b <= E(7); ++b) n += Bad(s, static_cast<int>(k), b);
            if (n > E(6) - S(6) || !enough[k]) FailSocket(s, "Not enough blocks in VFS reserved area on DUT%d \n", skt);
        }
        for (u32 k = 0; k < m_dwTotBankNum; ++k) {
            u32 b = S(2);
            while (b < E(2) && Bad(s, static_cast<int>(k), b)) ++b;
            map[m_BankImgStart[k] + S(2)] = b + m_BankDevStart[k];
        }
        for (u32 k = 0; k < m_dwTotBankNum; ++k) PackPartition3(s, static_cast<int>(k));
        for (u32 k = 0; k < m_dwTotBankNum; ++k) ReplaceFromReserve(s, static_cast<int>(k), S(4), S(4) + L(4));
        for (u32 k = 0; k < m_dwTotBankNum; ++k) PlaceContext(s, static_cast<int>(k));
        for (u32 k = 0; k < m_dwTotBankNum; ++k) ReplaceFromReserve(s, static_cast<int>(k), S(7), S(7) + L(7));
    }
}

// The L3 data blocks go onto good pairs searched through the whole partition.
void BBMgr_SAMSUNG_Pocketmory::PackPartition3(int s, int k) {
    u32* map = m_BlockMap[s];
    u32 t = S(3);
    for (u32 b = S(3); t < S(3) + L(3) && b + 1 <= E(3); b += 2) {
        if (Bad(s, k, b) || Bad(s, k, b + 1)) continue;
        map[m_BankImgStart[k] + t] = m_BankDevStart[k] + b;
        map[m_BankImgStart[k] + t + 1] = m_BankDevStart[k] + b + 1;
        t += 2;
    }
    if (t < S(3) + L(3)) FailSocket(s, "Not enough blocks in partition 3 on DUT%d \n", static_cast<int>(SocketNumChange(s + 1)));
}

// Bad blocks of first .. last (and the block after an even last) take the reserve block of
// their list entry; one missing from the list keeps its own block.
void BBMgr_SAMSUNG_Pocketmory::ReplaceFromReserve(int s, int k, u32 first, u32 last) {
    u32* map = m_BlockMap[s];
    const u8* cxt = m_VFLCxt[s][k];
    for (u32 b = first; b <= last; b += 2)
        for (u32 c = b; c <= b + 1; ++c) {
            const u64 logical = static_cast<u64>(m_BankImgStart[k]) + c;
            if (logical >= m_dev_blocks || c >= BankBlocks()) continue;
            map[logical] = m_BankDevStart[k] + c;
            if (!Bad(s, k, c)) continue;
            for (u32 j = 0; j < kListEntries; ++j)
                if (Get16(cxt + kCxtList + 2 * j) == c) {
                    map[logical] = S(6) + m_BankDevStart[k] + j;
                    break;
                }
        }
}

// Slot j (the first flag 0) is block S5 + j; a socket without a good one fails.
void BBMgr_SAMSUNG_Pocketmory::PlaceContext(int s, int k) {
    u8* cxt = m_VFLCxt[s][k];
    u32 j = 0;
    while (j < kFlags && cxt[kCxtFlags + j] != 0) ++j;
    if (j == kFlags || Bad(s, k, S(5) + j)) {
        FailSocket(s, "No good block for the VFL context on DUT%d \n", static_cast<int>(SocketNumChange(s + 1)));
        return;
    }
    Put32(cxt + kCxtSlot, (j + 3) & 3);
    m_BlockMap[s][m_BankImgStart[k] + S(5)] = m_BankDevStart[k] + S(5) + j;
}

// ---- pages

void BBMgr_SAMSUNG_Pocketmory::MakeSpareData(const u8* page, u8* spare, int flag) const {
    const bool large = m_mainarea_sz_bytes == 4096;
    const u32 sectors = m_mainarea_sz_bytes / 512;
    const u32 parity_at = large ? 24 : 16;
    const u32 meta_parity_at = parity_at + 8 * sectors;
    spare[0] = 0xFF;
    spare[1] = 0x00;
    spare[2] = spare[3] = 0xFF;
    std::memset(spare + 4, 0xFF, 12);
    spare[8] = flag == 1 ? 0x00 : 0xFF;
    for (u32 j = 0; j < sectors; ++j) {
        enc_reg(512, page + 512 * j, spare + parity_at + 8 * j);
        spare[parity_at + 8 * j + 7] = 0x00;
    }
    u8 block[512];
    std::memset(block, 0xFF, sizeof block);
    std::memcpy(block, spare + 4, meta_parity_at - 4);
    enc_reg(512, block, spare + meta_parity_at);
    spare[meta_parity_at + 7] = 0x00;
    std::memcpy(spare + meta_parity_at + 8, spare + meta_parity_at, 8);
}

void BBMgr_SAMSUNG_Pocketmory::BuildContextPage(int s, int k) {
    u8* p = m_PageBuf[s];
    std::memset(p, 0xFF, m_page_sz_bytes);
    std::memcpy(p, m_VFLCxt[s][k], kContextBytes);
    std::memset(p + kContextBytes, 0x00, m_mainarea_sz_bytes - kContextBytes);
    MakeSpareData(p, p + m_mainarea_sz_bytes, 1);
}

void BBMgr_SAMSUNG_Pocketmory::BuildSystemPage(int s, int k) {
    u8* p = m_PageBuf[s];
    std::memset(p, 0xFF, m_page_sz_bytes);
    std::memcpy(p, m_VFLCxt[s][k] + kCxtFlags, kFlags);
    MakeSpareData(p, p + m_mainarea_sz_bytes, 0);
}

void BBMgr_SAMSUNG_Pocketmory::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    mode = DATA_MODE_GANG;
    BadBlockMgr::PageDataGet(blk, page, mode, data, window);
    for (u32 k = 0; k < m_dwTotBankNum; ++k) {
        const bool system = blk == m_BankImgStart[k] && page == kSystemPage;
        const bool context = blk == m_BankImgStart[k] + S(5) && page == 0;
        if (!system && !context) continue;
        mode = DATA_MODE_SET;
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
            if (system)
                BuildSystemPage(s, static_cast<int>(k));
            else
                BuildContextPage(s, static_cast<int>(k));
            data[s] = m_PageBuf[s];
        }
        return;
    }
    if (data[0] != nullptr && std::memcmp(data[0], m_BlankPage, m_page_sz_bytes) == 0) data[0] = nullptr;
}
