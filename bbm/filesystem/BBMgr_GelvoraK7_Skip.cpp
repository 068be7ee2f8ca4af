#include "bbm/filesystem/BBMgr_GelvoraK7_Skip.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "bbm/codes/Ecc520.h"

const char* const BBMgr_GelvoraK7_Skip::m_sBootDMSSSize = "Gelvora_Skip: Boot and DMSS Size (in blocks)";
const char* const BBMgr_GelvoraK7_Skip::m_sData1Size = "Gelvora_Skip: Data 1 Size (in blocks)";
const char* const BBMgr_GelvoraK7_Skip::m_sData2Size = "Gelvora_Skip: Data 2 Size (in blocks)";
const char* const BBMgr_GelvoraK7_Skip::m_OKNFS_SYS_VER = "OKNFS_SYS_FAT_100S";
const char* const BBMgr_GelvoraK7_Skip::m_nand_nfs_id = "OKNFS1S0";

namespace {

const char* const kFile = "..\\BBMgr_GelvoraK7_Skip";
const u32 kArea1End = 384, kArea2End = 1024, kArea3End = 2047;
const u32 kNoBlock = 0xFFFFFFFFu;
const u32 kTableAt = 0x0A00, kTableBytes = 0x800, kTableTrailerAt = 0x7F8;
const u32 kTableEntries = (kTableTrailerAt - 0xC) / 4;
const u32 kPageBytes = 2048;

void PutLe32(u8* p, u32 v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}

}  // namespace

BBMgr_GelvoraK7_Skip::~BBMgr_GelvoraK7_Skip() {
    for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
        for (void* p : {static_cast<void*>(m_BlockMap_p[d]), static_cast<void*>(m_SystemBlock_p[d]),
                        static_cast<void*>(m_PageImage_p[d])})
            if (p != nullptr) m_flashapi_p->MemFree(p);
        m_BlockMap_p[d] = nullptr;
        m_SystemBlock_p[d] = m_PageImage_p[d] = nullptr;
    }
    DebugPrint("BBMgr_GelvoraK7_Skip: dtor\n");
}

void* BBMgr_GelvoraK7_Skip::Alloc(u32 bytes) {
    void* p = m_flashapi_p->MemAlloc(bytes);
    if (p == nullptr) ErrorRaise(545, __LINE__, kFile, "Not enough host memory");
    return p;
}

u32 BBMgr_GelvoraK7_Skip::NumBlocksProgGet() {
    const u32 top = m_dev_blocks - m_blk_bad_max;
    return m_img_blocks < top ? m_img_blocks : top;
}

u32 BBMgr_GelvoraK7_Skip::NumBlocksReadGet() { return NumBlocksProgGet(); }

void BBMgr_GelvoraK7_Skip::Initialize() {
    m_flashapi_p->SFValueGet(m_sBootDMSSSize, &m_BootDMSSSize);
    m_flashapi_p->SFValueGet(m_sData1Size, &m_Data1Size);
    m_flashapi_p->SFValueGet(m_sData2Size, &m_Data2Size);
    if (m_BootDMSSSize > kArea1End) ErrorRaise(553, __LINE__, kFile, "Too many bytes in Boot and DMSS Code");
    if (m_Data1Size > kArea2End - kArea1End) ErrorRaise(553, __LINE__, kFile, "Data 1 Size too large");
    // Blocks of data 2 from NumBlocksProgGet on would never be programmed.
    if (m_Data2Size > kArea3End - kArea2End || static_cast<u64>(kArea2End) + m_Data2Size > NumBlocksProgGet())
        ErrorRaise(553, __LINE__, kFile, "Data 2 Size too large");
    // Logical block 0 carries the system block: it needs a device block.
    if (m_BootDMSSSize == 0) ErrorRaise(553, __LINE__, kFile, "Boot and DMSS Size must not be 0");
    m_Area1End = kArea1End;
    m_Area2End = kArea2End;
    m_Area3End = kArea3End;
    // Until the first scan no logical block has a device block.
    for (auto& map : m_BlockMap_p) {
        if (map != nullptr) continue;
        map = static_cast<u32*>(Alloc(m_dev_blocks * 4));
        for (u32 b = 0; b < m_dev_blocks; ++b) map[b] = kNoBlock;
    }
    for (u32 b = m_BootDMSSSize; b < m_Area1End; ++b) m_flashapi_p->SectorSelectSet(1, b, 0);
    for (u32 b = m_Area1End + m_Data1Size; b < m_Area2End; ++b) m_flashapi_p->SectorSelectSet(1, b, 0);
    for (u32 b = m_Area2End + m_Data2Size; b < m_Area3End; ++b) m_flashapi_p->SectorSelectSet(1, b, 0);
    m_flashapi_p->SectorSelectSet(1, 0, 1);
    m_flashapi_p->SectorSelectApply();
    BadBlockMgr::Initialize();
    DebugPrint("Initialize Function Out\n");
}

bool BBMgr_GelvoraK7_Skip::BadBlocksReadNotify() {
    if (BadBlockMgr::BadBlocksReadNotify()) return true;
    BMPBufferGenerate();
    return false;
}

void BBMgr_GelvoraK7_Skip::BMPBufferGenerate() {
    for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
        init_system_block(d);
        fill_k7_system_parameters(d);
        MapBlocks(d);
        gen_nand_system_block_image(d);
    }
}

void BBMgr_GelvoraK7_Skip::init_system_block(int dut) {
    if (m_SystemBlock_p[dut] == nullptr) m_SystemBlock_p[dut] = static_cast<u8*>(Alloc(kSystemBlockBytes));
    if (m_PageImage_p[dut] == nullptr) m_PageImage_p[dut] = static_cast<u8*>(Alloc(kSystemPages * m_page_sz_bytes));
    std::memset(m_SystemBlock_p[dut], 0xFF, kSystemBlockBytes);
}

void BBMgr_GelvoraK7_Skip::fill_k7_system_parameters(int dut) {
    u8* sys = m_Current_p = m_SystemBlock_p[dut];
    const u32 ver = static_cast<u32>(std::strlen(m_OKNFS_SYS_VER)) + 1;
    std::memcpy(sys, m_OKNFS_SYS_VER, ver);
    std::memcpy(sys + 0x3E00, m_OKNFS_SYS_VER, ver);
    PutLe32(sys + 0x200, 3);
    PutLe32(sys + 0x204, 13);
    PutLe32(sys + 0x208, 11);
    const u32 parts[3][3] = {{0x210, 1, 383}, {0x2B4, 384, 640}, {0x358, 1024, 1024}};
    for (const auto& p : parts) {
        PutLe32(sys + p[0], 0x00010001);
        PutLe32(sys + p[0] + 4, p[1] * 16);
        PutLe32(sys + p[0] + 8, p[2] * 16);
    }
    for (u32 t = 0; t < 3; ++t) {
        u8* table = sys + kTableAt + kTableBytes * t;
        std::memcpy(table, m_nand_nfs_id, 8);
        std::memcpy(table + kTableTrailerAt, m_nand_nfs_id, 8);
        std::memset(table + 8, 0, 4);  // the count, native while the entries are added
    }
}

u32 BBMgr_GelvoraK7_Skip::getLogicalPartion(u32 b) { return b < kArea1End ? 0 : b < kArea2End ? 1 : 2; }

void BBMgr_GelvoraK7_Skip::add_bad_block(u32 partition, u32 blk) {
    DebugPrint("add_bad_block drive = %d, bad_block = %d\n", static_cast<int>(partition), static_cast<int>(blk));
    u8* table = m_Current_p + kTableAt + kTableBytes * partition;
    u32 n = 0;
    std::memcpy(&n, table + 8, 4);
    if (n >= kTableEntries) return;  // the trailer follows the last entry
    PutLe32(table + 0xC + 4 * n, blk * 16);
    ++n;
    std::memcpy(table + 8, &n, 4);
}

u32 BBMgr_GelvoraK7_Skip::MapArea(int dut, u32 first, u32 last, u32 start) {
    u32 p = start;
    for (u32 i = first; i < last; ++i) {
        while (BlockListed(dut, p)) {
            add_bad_block(getLogicalPartion(p), p);
            ++p;
        }
        m_BlockMap_p[dut][i] = p++;
    }
    return p;
}

void BBMgr_GelvoraK7_Skip::MapBlocks(int dut) {
    DebugPrint("MapBlocks Function In Socket Count = %d\n", dut);
    u32* map = m_BlockMap_p[dut];
    for (u32 b = 0; b < m_dev_blocks; ++b) map[b] = kNoBlock;
    const char* over = "Device Block in block map exceeds device FS start.";
    if (MapArea(dut, 0, m_BootDMSSSize, 0) > m_Area1End) ErrorRaise(553, __LINE__, kFile, over);
    if (MapArea(dut, m_Area1End, m_Area1End + m_Data1Size, m_Area1End) > m_Area2End) ErrorRaise(553, __LINE__, kFile, over);
    MapArea(dut, m_Area2End, NumBlocksProgGet(), m_Area2End);
    for (u32 t = 0; t < 3; ++t) {
        u8* count = m_Current_p + kTableAt + kTableBytes * t + 8;
        u32 n = 0;
        std::memcpy(&n, count, 4);
        PutLe32(count, n);
    }
}

// Each 528-byte sector: 512 bytes of the system block and 8 FF bytes (pages 0 and 1 move the
// bytes at page offset 2000 into sector 0's 512-515), stored with every 4-byte group reversed,
// then the code of those 520 bytes. The rest of the page is FF.
void BBMgr_GelvoraK7_Skip::gen_nand_system_block_image(int dut) {
    const u8* sys = m_SystemBlock_p[dut];
    for (u32 i = 0; i < kSystemPages; ++i) {
        u8* page = m_PageImage_p[dut] + i * m_page_sz_bytes;
        std::memset(page, 0xFF, m_page_sz_bytes);
        for (u32 s = 0; s < 4; ++s) {
            u8 work[kSectorBytes];
            std::memset(work, 0xFF, sizeof work);
            std::memcpy(work, sys + i * kPageBytes + s * 512, 512);
            if (i < 2 && s == 0) std::memcpy(work + 512, sys + i * kPageBytes + 2000, 4);
            if (i < 2 && s == 3) std::memset(work + 464, 0xFF, 4);
            u8* out = page + s * kSectorBytes;
            for (u32 j = 0; j < kEcc520DataBytes; ++j) out[j] = work[j ^ 3];
            shm_gen_ecc520(out, out + kEcc520DataBytes);
        }
    }
}

void BBMgr_GelvoraK7_Skip::BlockNumTranslate(u32 logical, u32 phys[4]) {
    for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
        const u32 p = logical < m_dev_blocks ? m_BlockMap_p[d][logical] : kNoBlock;
        if (p == kNoBlock) ErrorRaise(553, __LINE__, kFile, "A bad block (unused) padding sector is being translated.");
        phys[d] = p;
    }
}

void BBMgr_GelvoraK7_Skip::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    const u64 offset = (static_cast<u64>(blk) * m_pages_per_blk + page) * m_page_sz_bytes;
    if (offset >= static_cast<u64>(m_img_blocks) * m_pages_per_blk * m_page_sz_bytes || blk > NumBlocksProgGet() ||
        page > m_pages_per_blk)
        ErrorRaise(40, __LINE__, kFile, nullptr);
    DebugPrint("PageDataGet Function Out BlockNum = %d, PageNum = %d\n", static_cast<int>(blk), static_cast<int>(page));
    BadBlockMgr::PageDataGet(blk, page, mode, data, window);
    if (blk != 0 || page >= kSystemPages) return;
    mode = DATA_MODE_SET;
    for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
        data[d] = m_PageImage_p[d] != nullptr ? m_PageImage_p[d] + page * m_page_sz_bytes : nullptr;
        if (data[d] == nullptr) continue;
        DebugPrint("\n\n\n SKT num = %d\n\n", static_cast<int>(SocketNumChange(d + 1)));
        // The sectors' bytes, 16 to a line behind their index.
        const u32 bytes = 4 * kSectorBytes;
        for (u32 j = 0; j < bytes; j += 16) {
            std::string line;
            char hex[16];
            std::snprintf(hex, sizeof hex, "\n%08X :", static_cast<unsigned>(j));
            line += hex;
            for (u32 k = j; k < j + 16 && k < bytes; ++k) {
                std::snprintf(hex, sizeof hex, "%02X ", data[d][k]);
                line += hex;
            }
            DebugPrint("%s", line.c_str());
        }
        DebugPrint("\n");
    }
}

BBM_REGISTER_SCHEME(0x76, "Gelvora Bad Block Management", BBMgr_GelvoraK7_Skip);
