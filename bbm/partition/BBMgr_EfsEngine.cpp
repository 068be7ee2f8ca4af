#include "bbm/partition/BBMgr_EfsEngine.h"

#include <cstdio>

BBMgr_EfsEngine::BBMgr_EfsEngine(const EfsLayout& layout, BBM_SCHEME_CTOR_PARAMS)
    : BBMgr_Qualcomm(BBM_SCHEME_CTOR_ARGS), m_layout(&layout) {}

BBMgr_EfsEngine::~BBMgr_EfsEngine() {
    for (auto& map : m_blk_map) {
        if (map != nullptr) m_flashapi_p->MemFree(map);
        map = nullptr;
    }
}

void BBMgr_EfsEngine::Initialize() {
    BadBlockMgr::Initialize();
    m_flashapi_p->SFValueGet(m_dev_fs_start_name, &m_dev_fs_start);
    m_flashapi_p->SFValueGet(m_img_fs_start_name, &m_img_fs_start);
    m_flashapi_p->SFValueGet(m_boot_size_name, &m_boot_size);
    const char* file = m_layout->file;
    if (m_dev_fs_start < m_img_fs_start) ErrorRaise(553, __LINE__, file, "Device FS start is less than the Image FS start.");
    // The file system needs a block on the device, and the padding may not run below zero
    // (it would wrap and let the boot/code partition grow into the file system).
    if (m_dev_fs_start >= m_dev_blocks) ErrorRaise(553, __LINE__, file, "Device FS start is beyond the device.");
    if (m_boot_size > m_dev_fs_start)
        ErrorRaise(553, __LINE__, file, "Boot/Code Partition Size is greater than the Device FS start.");
    m_fs_padding = m_dev_fs_start - m_boot_size;

    for (auto& map : m_blk_map) {
        if (map != nullptr) continue;
        map = static_cast<u32*>(m_flashapi_p->MemAlloc(4 * m_dev_blocks));
        if (map == nullptr) ErrorRaise(553, __LINE__, file, "Malloc is not successful.");
    }
    // The gap's image blocks are neither programmed nor verified.
    for (u32 b = m_boot_size; b < m_img_fs_start; ++b) m_flashapi_p->SectorSelectSet(1, b, 0);
    m_flashapi_p->SectorSelectApply();
}

void BBMgr_EfsEngine::BlockNumTranslate(u32 logical, u32 phys[4]) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = m_blk_map[s][logical];
}

bool BBMgr_EfsEngine::SocketFault(int s, char* text, u32 size) const {
    const int socket = static_cast<int>(SocketNumChange(s + 1));
    const BadBlkTable* list = m_bad_list[s];
    const u32 n = m_bad_listed[s];
    if (m_layout->fs_start_must_be_good)
        for (u32 k = 0; k < n; ++k)
            if (list[k].block == m_dev_fs_start) {
                std::snprintf(text, size, "Device FS Start block is bad on DUT %d.", socket);
                return true;
            }
    if (m_layout->limit == EfsLayout::kAllListed) {
        if (n <= m_fs_padding) return false;
        std::snprintf(text, size, "Reserved block array too small, need:%d blocks on DUT%d \n", static_cast<int>(n), socket);
        return true;
    }
    u32 before = 0;
    for (u32 k = 0; k < n; ++k)
        if (list[k].block <= m_dev_fs_start) ++before;
    if (before <= m_fs_padding) return false;
    std::snprintf(text, size, "There are too many bad blocks before the FS start on the device need:%d blocks of padding on DUT%d \n",
                  static_cast<int>(m_fs_padding), socket);
    return true;
}

bool BBMgr_EfsEngine::BadBlocksReadNotify() {
    if (BadBlockMgr::BadBlocksReadNotify()) return true;
    bool stop = false;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        char text[160];
        if (!SocketFault(s, text, sizeof text)) continue;
        m_flashapi_p->EvtLogPost(text);
        if (m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << s), 0, 1) == 0) stop = true;
    }
    if (!stop) stop = MapBlocks();
    return stop;
}

bool BBMgr_EfsEngine::MapBlocks() {
    bool stop = false, deselected = false;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (MapSocket(s, deselected)) continue;
        char text[100];
        std::snprintf(text, sizeof text, "Not enough blocks for the file system on DUT%d \n", static_cast<int>(SocketNumChange(s + 1)));
        m_flashapi_p->EvtLogPost(text);
        if (m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << s), 0, 1) == 0) stop = true;
    }
    if (deselected) m_flashapi_p->SectorSelectApply();
    return stop;
}

bool BBMgr_EfsEngine::MapSocket(int s, bool& deselected) {
    const BadBlkTable* list = m_bad_list[s];
    const u32 n = m_bad_listed[s];
    u32* map = m_blk_map[s];
    u32 k = 0, c = 0, L = 0;

    // Boot/code: the good blocks from block 0 on, stepping over each run of bad blocks.
    for (; L < m_boot_size; ++L) {
        for (; k < n && list[k].block == c; ++k) ++c;
        map[L] = c++;
    }
    // Gap.
    for (; L < m_img_fs_start; ++L) {
        if (!m_layout->gap_takes_blocks) {
            map[L] = kNotMapped;
            continue;
        }
        // From the device FS start on the bad blocks are stepped over without being taken,
        // so the file system's walk still finds them.
        while (k < n && list[k].block == c) {
            if (c < m_dev_fs_start) ++k;
            ++c;
        }
        map[L] = c;
        if (c >= m_dev_fs_start) {
            m_flashapi_p->SectorSelectSet(0, L, 0);
            deselected = true;
            map[L] = kNotMapped;
        }
        ++c;
    }
    // File system: bad blocks of the padding are passed over unread.
    c = m_dev_fs_start;
    const u32 end = NumBlocksReadGet();
    for (L = m_boot_size > m_img_fs_start ? m_boot_size : m_img_fs_start; L < end; ++L) {
        for (u32 j = k; j < n; ++j) {
            if (list[j].block != c) continue;
            for (; j < n && list[j].block == c; ++j) ++c;
            k = j;
            break;
        }
        if (c >= m_dev_blocks) {
            for (; L < end; ++L) map[L] = kNotMapped;
            return false;
        }
        map[L] = c++;
    }
    return true;
}
