#include "bbm/reserved/BBMgr_SamMS.h"

#include <cstring>

#include "bbm/codes/EccGen.h"

namespace {

const char* const kFile = "..\\BBMgr_SamMS";
const u32 kNotListed = 0xFFFF;
const u32 kEccAt = 8;
const u32 kEccBytes = 512;

}  // namespace

BBMgr_SamMS::~BBMgr_SamMS() {
    for (Socket& k : m_sockets) Free(k.m_pBBFI);
    Free(m_FirstPage_p);
    Free(m_NextPage_p);
    Free(m_SpareTemplate_p);
    DebugPrint("BBMgr_SamMS: dtor\n");
}

void* BBMgr_SamMS::Alloc(u32 bytes) {
    void* p = m_flashapi_p->MemAlloc(bytes);
    if (p == nullptr) ErrorRaise(553, __LINE__, kFile, "Malloc is not successful.");
    return p;
}

void BBMgr_SamMS::Free(u8*& p) {
    if (p != nullptr) m_flashapi_p->MemFree(p);
    p = nullptr;
}

void BBMgr_SamMS::ImagePageFetch(u32 offset, u8* page) {
    // A short answer leaves the rest of the page erased.
    std::memset(page, 0xFF, m_page_sz_bytes);
    void* dst = page;
    m_flashapi_p->ImageBufGet(offset, &dst, m_page_sz_bytes);
}

void BBMgr_SamMS::Initialize() {
    m_SpareBytes = m_spare_sz_bytes;
    if (m_FirstPage_p == nullptr) m_FirstPage_p = static_cast<u8*>(Alloc(m_page_sz_bytes));
    if (m_NextPage_p == nullptr) m_NextPage_p = static_cast<u8*>(Alloc(m_page_sz_bytes));
    if (m_SpareTemplate_p == nullptr) m_SpareTemplate_p = static_cast<u8*>(Alloc(m_SpareBytes ? m_SpareBytes : 1));
    ImagePageFetch(0, m_FirstPage_p);
    std::memcpy(m_SpareTemplate_p, m_FirstPage_p + m_mainarea_sz_bytes, m_SpareBytes);
    m_BBFISize = (m_pages_per_blk - 1) * m_page_sz_bytes;
    // The count and every block's word must fit the table pages, each page the 512 bytes
    // its code covers.
    const u32 W = TableMainWords();
    if (m_pages_per_blk < 2 || W == 0 || m_page_sz_bytes < kEccBytes ||
        static_cast<u64>(m_dev_blocks) + 1 > static_cast<u64>(m_pages_per_blk - 1) * W)
        ErrorRaise(553, __LINE__, kFile, "Bad pBFFI");
    for (Socket& k : m_sockets)
        if (k.m_pBBFI == nullptr) k.m_pBBFI = static_cast<u8*>(Alloc(m_BBFISize));
    BadBlockMgr::Initialize();
}

u32 BBMgr_SamMS::NumBlocksProgGet() {
    const u32 top = m_dev_blocks - m_blk_bad_max;
    return m_img_blocks < top ? m_img_blocks : top;
}

u32 BBMgr_SamMS::NumBlocksReadGet() { return NumBlocksProgGet(); }

u8* BBMgr_SamMS::GetPointerToBlockInBBFI(u8* table, u32 blk) const {
    const u64 word = 1 + static_cast<u64>(blk) + static_cast<u64>(TableSpareWords()) * ((blk + 1) / TableMainWords());
    return table + 2 * word;
}

void BBMgr_SamMS::BlockNumTranslate(u32 logical, u32 phys[4]) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (logical == TableBlock()) {
            phys[s] = m_sockets[s].m_BBFIBlock;
            continue;
        }
        const u8* w = GetPointerToBlockInBBFI(m_sockets[s].m_pBBFI, logical);
        const u32 v = w[0] | static_cast<u32>(w[1]) << 8;
        phys[s] = v == kNotListed ? logical : v;
    }
}

bool BBMgr_SamMS::FailSocket(int s) {
    EvtLogPrint("Number of bad blocks exceeds maximum on dut%d", static_cast<int>(SocketNumChange(s + 1)));
    return m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << s), 0, 1) == 0;
}

bool BBMgr_SamMS::BadBlocksReadNotify() {
    if (BadBlockMgr::BadBlocksReadNotify()) return true;
    bool stop = false;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) SocketTableBuild(s, stop);
    return stop;
}

// The spare bytes of the image's first page, with the code of the page's first 512 bytes.
void BBMgr_SamMS::PageSpareWrite(u8* page) {
    u8* spare = page + m_mainarea_sz_bytes;
    std::memcpy(spare, m_SpareTemplate_p, m_SpareBytes);
    make_ecc_512(page);
    for (u32 i = 0; i < 3 && kEccAt + i < m_SpareBytes; ++i) spare[kEccAt + i] = ecc_gen[i];
}

void BBMgr_SamMS::SocketTableBuild(int s, bool& stop) {
    Socket& k = m_sockets[s];
    const u32 D = m_dev_blocks, X = m_blk_bad_max;
    k.m_BBFICount = 0;
    std::memset(k.m_pBBFI, 0xFF, m_BBFISize);
    k.m_BBFIBlock = D - 1;
    while (BlockListed(s, k.m_BBFIBlock)) {
        ++k.m_BBFICount;
        --k.m_BBFIBlock;
        if (k.m_BBFIBlock == D - X - 2) break;
    }
    if (k.m_BBFICount >= X) {
        if (FailSocket(s)) stop = true;
        return;
    }
    k.m_NextRepl = (k.m_BBFIBlock - 1) & 0xFFFF;
    for (u32 j = 0; j < D; ++j) {
        u8* w = GetPointerToBlockInBBFI(k.m_pBBFI, j);
        u32 v = kNotListed;
        if (BlockListed(s, j)) {
            ++k.m_BBFICount;
            u32 c = k.m_NextRepl;
            while (BlockListed(s, c) && k.m_BBFICount <= X) {
                c = (c - 1) & 0xFFFF;
                ++k.m_BBFICount;
            }
            v = c;
            k.m_NextRepl = (c - 1) & 0xFFFF;
        }
        w[0] = static_cast<u8>(v);
        w[1] = static_cast<u8>(v >> 8);
    }
    if (k.m_BBFICount >= X && FailSocket(s)) stop = true;
    k.m_pBBFI[0] = static_cast<u8>(k.m_BBFICount);
    k.m_pBBFI[1] = static_cast<u8>(k.m_BBFICount >> 8);
    // Pages whose main area the words fill wholly get the spare bytes; the code of the
    // first one covers the count.
    const u32 W = TableMainWords();
    for (u32 q = 0; static_cast<u64>(q + 1) * W <= static_cast<u64>(D) + 1; ++q)
        PageSpareWrite(k.m_pBBFI + static_cast<u64>(q) * m_page_sz_bytes);
}

void BBMgr_SamMS::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    mode = DATA_MODE_GANG;
    if (blk == TableBlock()) {
        mode = DATA_MODE_SET;
        for (int s = 0; s < MAX_SOCKET_NUM; ++s)
            data[s] = page == 0 ? m_FirstPage_p : m_sockets[s].m_pBBFI + static_cast<u64>(page - 1) * m_page_sz_bytes;
        return;
    }
    if (page + 1 < m_pages_per_blk) {
        BadBlockMgr::PageDataGet(blk, page + 1, mode, data, window);
        return;
    }
    // The last page gets the next block's first page, from the host when the window ends here.
    const u64 next = static_cast<u64>(blk + 1) * m_pages_per_blk * m_page_sz_bytes;
    const s64 rel = static_cast<s64>(next & 0xFFFFFFFFu) - static_cast<s64>(window.beg_data_offset);
    const bool inside = window.beg_data_p != nullptr && window.end_data_p != nullptr && rel >= 0 &&
                        rel + static_cast<s64>(m_page_sz_bytes) - 1 <= window.end_data_p - window.beg_data_p;
    if (inside) {
        BadBlockMgr::PageDataGet(blk + 1, 0, mode, data, window);
        return;
    }
    ImagePageFetch(static_cast<u32>(next), m_NextPage_p);
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_NextPage_p;
}

BBM_REGISTER_SCHEME(0x10, "Samsung Windows CE style", BBMgr_SamMS);
