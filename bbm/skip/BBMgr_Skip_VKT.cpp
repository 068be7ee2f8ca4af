#include "bbm/skip/BBMgr_Skip_VKT.h"

#include <cstring>

#include "bbm/codes/Bch12Gf14.h"

static const char* const kFile = "BBMgr_Skip_VKT";

BBM_REGISTER_SCHEME(0x10d, "Skip VKT", BBMgr_Skip_VKT);

const char* const BBMgr_Skip_VKT::kStartNames[kAreas] = {
    "VKT Partition 1 Start", "VKT Partition 2 Start", "VKT Partition 3 Start", "VKT Partition 4 Start",
    "VKT Partition 5 Start", "VKT Partition 6 Start", "VKT Partition 7 Start", "VKT Partition 8 Start"};
const char* const BBMgr_Skip_VKT::kSizeNames[kAreas] = {
    "VKT Partition 1 Size", "VKT Partition 2 Size", "VKT Partition 3 Size", "VKT Partition 4 Size",
    "VKT Partition 5 Size", "VKT Partition 6 Size", "VKT Partition 7 Size", "VKT Partition 8 Size"};

BBMgr_Skip_VKT::~BBMgr_Skip_VKT() {
    DebugPrint("BBMgr_Skip_VKT: dtor\n");
    if (m_page_buf != nullptr) m_flashapi_p->MemFree(m_page_buf);
    m_page_buf = nullptr;
}

void BBMgr_Skip_VKT::Initialize() {
    BadBlockMgr::Initialize();
    const u32 words = m_main_words;
    const u64 block_words = static_cast<u64>(words) * m_pages_per_blk;
    bool any = false;
    for (int p = 0; p < kAreas; ++p) {
        SFValueGetPrivate(kStartNames[p], &m_start[p], __LINE__, kFile);
        SFValueGetPrivate(kSizeNames[p], &m_size[p], __LINE__, kFile);
        SnArea& a = SnUpdateinfo[p];
        if (m_start[p] == 0xFFFFFFFFu || m_size[p] > words) {
            a = SnArea{~0u, ~0u, ~0u, ~0u};
        } else {
            // From the page holding the first word to the page holding the word after the last.
            const u64 end = static_cast<u64>(m_start[p]) + m_size[p];
            a.StartBlock = static_cast<u32>(m_start[p] / block_words);
            a.StartPage = static_cast<u32>(m_start[p] % block_words / words);
            a.EndBlock = static_cast<u32>(end / block_words);
            a.EndPage = static_cast<u32>(end % block_words / words);
            any = true;
        }
        DebugPrint("SnUpdateinfo[%d].StartBlock = %X\n", p, a.StartBlock);
        DebugPrint("SnUpdateinfo[%d].EndBlock = %X\n", p, a.EndBlock);
        DebugPrint("SnUpdateinfo[%d].StartPage = %X\n", p, a.StartPage);
        DebugPrint("SnUpdateinfo[%d].EndPage = %X\n", p, a.EndPage);
    }
    m_flashapi_p->SectorSelectApply();
    if (any && Chunks() * kChunkBytes > m_page_sz_bytes)
        ErrorRaise(553, __LINE__, kFile, "Page too small for 1056-byte ECC chunks");
    if (m_page_buf == nullptr) {
        m_page_buf = static_cast<u8*>(m_flashapi_p->MemAlloc(m_page_sz_bytes));
        if (m_page_buf == nullptr) ErrorRaise(553, __LINE__, kFile, "Not Enough Available Memory.");
        std::memset(m_page_buf, 0xFF, m_page_sz_bytes);
    }
}

bool BBMgr_Skip_VKT::Holds(const SnArea& a, u32 blk, u32 page) {
    if (blk < a.StartBlock || blk > a.EndBlock) return false;
    if (blk == a.StartBlock && page < a.StartPage) return false;
    if (blk == a.EndBlock && page > a.EndPage) return false;
    return true;
}

bool BBMgr_Skip_VKT::Blank(const u8* page) const {
    for (u32 i = 0; i < m_page_sz_bytes; ++i)
        if (page[i] != 0xFF) return false;
    return true;
}

void BBMgr_Skip_VKT::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    mode = DATA_MODE_GANG;
    BadBlockMgr::PageDataGet(blk, page, mode, data, window);
    for (const SnArea& a : SnUpdateinfo) {
        if (!Used(a) || !Holds(a, blk, page)) continue;
        if (Blank(data[0])) {
            if (a.StartBlock == a.EndBlock)
                DebugPrint("SN Data is blank : block = %d, page = %d\n", static_cast<int>(blk), static_cast<int>(page));
            return;
        }
        DebugPrint("update ECC : block = %d, page = %d\n", static_cast<int>(blk), static_cast<int>(page));
        if (data[0] != m_page_buf) std::memcpy(m_page_buf, data[0], m_page_sz_bytes);
        SetSpareAreaValues(m_page_buf);
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_page_buf;
    }
}

void BBMgr_Skip_VKT::SetSpareAreaValues(u8* page) {
    for (u32 c = 0; c < Chunks(); ++c) {
        u8* chunk = page + c * kChunkBytes;
        std::memset(chunk + kChunkData, 0xFF, kChunkBytes - kChunkData);
        iGenBch(chunk, chunk + kChunkData);
    }
}

// The code covers the data and spare bytes 0..8; its parity goes to spare bytes 9..29.
void BBMgr_Skip_VKT::iGenBch(const u8* data, u8* spare) {
    CalBch12Gf14Ecc(data, spare, spare + kBch12Gf14SpareBytes);
    spare[30] = spare[31] = 0xFF;
}
