/*
 * Keeps a list of bad blocks in the first good block of each socket and puts the image behind it,
 * skipping bad blocks. Initialize fixes the offset, on which the block counts, the translation and
 * the existence of the table block all depend. Once the bad blocks are known, BadBlocksReadNotify
 * turns each socket's list into the page that PageDataGet later hands out, so it has to run before
 * programming. The table has the highest logical number, yet the lowest good physical block.
 */
#include "bbm/table/BBMgr_ModeTable.h"

#include <cstdio>
#include <cstring>
#include <new>

const char* const BBMgr_ModeTable::m_spec_func_offset = "device blocks offset";

namespace {
const u32 kTextBytes = 13;
}  // namespace

BBMgr_ModeTable::~BBMgr_ModeTable() {
    for (auto& p : m_TablePage_p) {
        delete[] p;
        p = nullptr;
    }
}

void BBMgr_ModeTable::Initialize() {
    BBMgr_Skip::Initialize();
    for (auto& p : m_TablePage_p) {
        if (p != nullptr) continue;
        p = new (std::nothrow) u8[TablePageBytes()];
        if (p == nullptr) ErrorRaise(553, __LINE__, m_config->file, "Malloc is not successful.");
        std::memset(p, 0xFF, TablePageBytes());
    }
    // A job without the setting places the image right after the table block.
    m_BlockOffset = 0;
    m_flashapi_p->SFValueGet(m_spec_func_offset, &m_BlockOffset);
    if (m_config->blocks == Config::kTableInLastImage) {
        // NumBlocksProgGet depends on m_BlockOffset, so the setting has to be fetched before the
        // table block can be selected.
        const u32 last = NumBlocksProgGet() - 1;
        m_flashapi_p->SectorSelectSet(1, last, 1);
        m_flashapi_p->SectorSelectSet(0, last, 1);
        m_flashapi_p->SectorSelectApply();
    }
}

u32 BBMgr_ModeTable::Room() const {
    // The 64-bit sum keeps a huge offset from wrapping. With 1024 blocks, offset 0 and at most 20
    // bad blocks, 1004 remain.
    const u64 used = static_cast<u64>(m_BlockOffset) + m_blk_bad_max;
    return used < m_dev_blocks ? static_cast<u32>(m_dev_blocks - used) : 0;
}

u32 BBMgr_ModeTable::NumBlocksReadGet() { return m_img_blocks < Room() ? m_img_blocks : Room(); }

u32 BBMgr_ModeTable::NumBlocksProgGet() {
    const u32 u = Room();
    const u32 table = HasTable() ? 1 : 0;
    // A smaller image adds no block: with 100 image blocks, logical block 99 carries the table. An
    // image of 1004 blocks in a room of 1004 gets one more, 1005 in all.
    if (m_config->blocks == Config::kTableInLastImage && u > m_img_blocks) return m_img_blocks;
    return (m_img_blocks < u ? m_img_blocks : u) + table;
}

void BBMgr_ModeTable::BlockNumTranslate(u32 logical, u32 phys[4]) {
    if (IsTableBlock(logical))
        BBMgr_Skip::BlockNumTranslate(0, phys);
    else
        BBMgr_Skip::BlockNumTranslate(logical + m_BlockOffset + 1, phys);
}

void BBMgr_ModeTable::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    if (blk >= NumBlocksProgGet() || page >= m_pages_per_blk) ErrorRaise(40, __LINE__, m_config->file, nullptr);
    if (!IsTableBlock(blk)) {
        BadBlockMgr::PageDataGet(blk, page, mode, data, window);
        return;
    }
    mode = DATA_MODE_SET;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_TablePage_p[s];
}

bool BBMgr_ModeTable::BadBlocksReadNotify() {
    bool stop = BadBlockMgr::BadBlocksReadNotify();
    if (stop) return true;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        BuildTablePage(s);
        // The call stands left of the "or", so the remaining sockets are still checked after one
        // has asked to stop. The page is built first because the check may shorten the list.
        stop = CheckLastImageBlock(s) || stop;
    }
    return stop;
}

void BBMgr_ModeTable::BuildTablePage(int s) {
    u8* p = m_TablePage_p[s];
    const u32 bytes = TablePageBytes();
    std::memset(p, 0xFF, bytes);
    std::memcpy(p, m_config->text, kTextBytes);
    p[13] = 0x00;
    // The count is one more than the blocks listed: three bad blocks give 4.
    const u32 count = m_bad_listed[s] + 1;
    p[16] = static_cast<u8>(count);
    p[17] = m_config->count_bytes == 2 ? static_cast<u8>(count >> 8) : 0;
    for (u32 i = 18; i < m_config->entries_at; ++i) p[i] = 0x00;
    // Entries that would run past the page are dropped. Block 300 is stored as 2C 01.
    for (u32 i = 0; i < m_bad_listed[s] && m_config->entries_at + 2 * i + 2 <= bytes; ++i) {
        const u32 b = m_bad_list[s][i].block;
        p[m_config->entries_at + 2 * i] = static_cast<u8>(b);
        p[m_config->entries_at + 2 * i + 1] = static_cast<u8>(b >> 8);
    }
}

// Image block b lies one skip position above b + o: with the image filling the room, a
// socket listing the most bad blocks would carry its last image block past the device.
bool BBMgr_ModeTable::CheckLastImageBlock(int s) {
    const u32 blocks = NumBlocksProgGet();
    const u32 image_blocks = IsTableBlock(blocks - 1) ? blocks - 1 : blocks;
    if (image_blocks == 0) return false;
    // With 1004 image blocks and offset 0 this is position 1004. On 1024 blocks, 19 bad ones move
    // it to 1023, which still fits; 20 move it to 1024.
    const u32 last = image_blocks - 1 + m_BlockOffset + 1;
    if (SkipTranslateDut(s, last, 0) < m_dev_blocks) return false;
    char line[100];
    std::snprintf(line, sizeof line, "To many bad blocks on Skt%d, need:%d blocks", static_cast<int>(SocketNumChange(s + 1)),
                  static_cast<int>(m_bad_listed[s] + 1));
    m_flashapi_p->EvtLogPost(line);
    if (m_blk_bad_max > 0 && m_bad_listed[s] > m_blk_bad_max - 1) m_bad_listed[s] = m_blk_bad_max - 1;
    return m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << s), 0, 1) == 0;
}
