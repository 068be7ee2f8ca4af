#include "bbm/reserved/BBMgr_FS.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

const char* const kFile = "..\\BBMgr_FS";
const u32 kPairsAt = 8;

}  // namespace

BBMgrFS::~BBMgrFS() {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        for (u8** p : {&m_FSMap_p[s], &m_FSMapPage0_p[s]}) {
            if (*p != nullptr) m_flashapi_p->MemFree(*p);
            *p = nullptr;
        }
    }
    DebugPrint("BBMgrFS: dtor\n");
}

void BBMgrFS::Initialize() {
    m_flashapi_p->EvtLogPost("No image page get.\n");
    m_usRBABlkAmount = m_blk_bad_max;
    BadBlockMgr::Initialize();
    m_MapPageBytes = m_page_sz_bytes;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (m_FSMap_p[s] == nullptr) {
            m_FSMap_p[s] = static_cast<u8*>(m_flashapi_p->MemAlloc(m_MapPageBytes));
            if (m_FSMap_p[s] == nullptr) ErrorRaise(553, __LINE__, kFile, "Allocation of FS map Failed.");
            std::memset(m_FSMap_p[s], 0xFF, m_MapPageBytes);
        }
        if (m_FSMapPage0_p[s] == nullptr) {
            m_FSMapPage0_p[s] = static_cast<u8*>(m_flashapi_p->MemAlloc(m_MapPageBytes));
            if (m_FSMapPage0_p[s] == nullptr) ErrorRaise(553, __LINE__, kFile, "Allocation of FS map page 0 Failed.");
        }
    }
    m_req_good_start = 0;
    m_req_good_num = 1;
    for (u32& n : m_bad_listed) n = 0;
    m_usRBAStartNo = m_dev_blocks - m_usRBABlkAmount;
    EvtLogPrint("m_usRBAStartNo=%d, m_usRBABlkAmount=%d", static_cast<int>(m_usRBAStartNo), static_cast<int>(m_usRBABlkAmount));
    EvtLogPrint("m_usUBAStartNo=%d", 0);
    if (m_img_blocks > m_dev_blocks) ErrorRaise(553, __LINE__, kFile, "Image blks exceed device blks");
    if (m_dev_blocks == 0) ErrorRaise(553, __LINE__, kFile, "UBA area exceeds device size.");
    if (static_cast<u64>(m_usRBAStartNo) + m_usRBABlkAmount > m_dev_blocks)
        ErrorRaise(553, __LINE__, kFile, "RBA area exceeds device size.");
    if (m_usRBAStartNo == 0) ErrorRaise(553, __LINE__, kFile, "UBA start block is in RBA area.");
    // Every pair a socket may need must fit the page behind the image's eight bytes.
    if (kPairsAt + 4 * static_cast<u64>(m_usRBABlkAmount) > m_MapPageBytes)
        ErrorRaise(553, __LINE__, kFile, "FS map exceeds page size.");
    const u64 max_bytes = static_cast<u64>(m_page_sz_bytes) * (m_dev_blocks - m_usRBABlkAmount) * m_pages_per_blk;
    EvtLogPrint("Max user data size = %d bytes", static_cast<int>(max_bytes));
    UserDataSizeCheck(max_bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(max_bytes));
}

u32 BBMgrFS::NumBlocksProgGet() {
    const u32 top = m_dev_blocks - m_usRBABlkAmount;
    return m_img_blocks < top ? m_img_blocks : top;
}

u32 BBMgrFS::NumBlocksReadGet() { return NumBlocksProgGet(); }

void BBMgrFS::BlockNumTranslate(u32 logical, u32 phys[4]) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        phys[s] = logical < m_usRBAStartNo ? logical : logical + m_usRBABlkAmount;
        for (u32 k = 0; k < m_bad_listed[s]; ++k)
            if (m_bad_list[s][k].block == logical) {
                phys[s] = m_bad_list[s][k].replacement;
                break;
            }
    }
}

bool BBMgrFS::BadBlocksReadNotify() {
    if (BadBlockMgr::BadBlocksReadNotify()) return true;
    return BMPBufferGenerate();
}

bool BBMgrFS::FailSocket(int s, u16 value) {
    return m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << s), 0, value) == 0;
}

bool BBMgrFS::BMPBufferGenerate() {
    bool stop = false;
    // Bytes per 16-bit value: high byte first on a 16-bit bus unless the host keeps the order.
    const bool high_first = m_bus_bits == 16 && m_flashapi_p->OptionFlagGet(8) == 0;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        const u32 L = m_bad_listed[s];
        BadBlkTable* list = m_bad_list[s];
        u8* map = m_FSMap_p[s];
        std::memset(map + kPairsAt, 0xFF, m_MapPageBytes - kPairsAt);
        if (L > m_usRBABlkAmount) {
            EvtLogPrint("Reserved block array too small, too many bad blocks, need:%d blocks on DUT%d \n", static_cast<int>(L), s + 1);
            if (FailSocket(s, 1)) stop = true;
            // No replacements: every listed block keeps its number.
            for (u32 k = 0; k < L; ++k) list[k].replacement = list[k].block;
            continue;
        }
        for (u32 k = 0; k < L; ++k)
            if (list[k].block == 0) {
                EvtLogPrint("Block 0 for map table is bad on DUT%d.", s + 1);
                if (FailSocket(s, 0)) stop = true;
                break;
            }
        u32 c = 0;
        for (u32 k = 0; k < L; ++k) {
            const u32 e = m_usRBAStartNo + k;
            for (u32 i = 0; i < L; ++i)
                if (list[i].block == e + c) ++c;
            list[k].replacement = e + c;
        }
        for (u32 k = 0; k < L; ++k) {
            u8* p = map + kPairsAt + 4 * k;
            for (u32 v : {list[k].block, list[k].replacement}) {
                p[0] = static_cast<u8>(high_first ? v >> 8 : v);
                p[1] = static_cast<u8>(high_first ? v : v >> 8);
                p += 2;
            }
        }
    }
    return stop;
}

void BBMgrFS::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    BadBlockMgr::PageDataGet(blk, page, mode, data, window);
    if (blk != 0 || page != 0) return;
    mode = DATA_MODE_SET;
    const u8* image = data[0];
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        std::memcpy(m_FSMapPage0_p[s], image, m_MapPageBytes);
        std::memcpy(m_FSMapPage0_p[s] + kPairsAt, m_FSMap_p[s] + kPairsAt, m_MapPageBytes - kPairsAt);
        data[s] = m_FSMapPage0_p[s];
    }
}

BBM_REGISTER_SCHEME(0xb, "File System style", BBMgrFS);
