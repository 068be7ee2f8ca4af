// "ST Skip Bad Blocks": image blocks skip each socket's bad blocks from block 0; the socket's
// two highest good blocks carry its two-bit table, main in the highest and mirror in the
// next good one below: the bitmap in page 0 and a signature page in the last page, every
// 1024 bytes followed by their 32-byte BCH-18 code. A later job reads the main tables back
// from the last four blocks.
#include <cstdio>
#include <cstring>

#include "LM_Phapi.h"
#include "bbm/BBMgr_Skip.h"
#include "bbm/codes/Bch18Gf14.h"
#include "bbm/table/TopTableBlocks.h"
#include "bbm/table/TwoBitTable.h"

namespace {

const char* const kFile = "..\\BBMgr_ST_SKIP_BBT";
const char* const kMallocText = "Malloc is not successful.";
const u32 kChunk = 1024;
const u32 kCodedChunk = kChunk + kBch18Gf14ParityBytes;
const u32 kMinPageBytes = 2 * kCodedChunk;  // the signature page's two coded chunks
const u32 kMaxBlocks = 4096;                // bitmap bytes 0..1023, the first chunk

// Bitmap and signature both start at byte 0; they do not collide because they go to different
// pages of the table block.
constexpr bbm::TwoBitLayout kSignature = {bbm::TwoBitLayout::kNoGaps, 0, 8};

const u8 kFill10[8] = {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10};
// The code bytes below are constants that cover this text, the fill bytes and the signature.
// Nothing recomputes them, so a change to any of these needs new codes.
const char kBanner[] = "    STMicroelectronics U-Boot (stm24_0120)";
// The code bytes of the signature pages' two chunks (the last byte's high nibble lies
// outside the code and is the boot loader's).
const u8 kMainCode[32] = {0x00, 0x72, 0xDB, 0x19, 0x57, 0xC4, 0x5A, 0xEA, 0x2C, 0x4A, 0x2D,
                          0x64, 0xF0, 0x28, 0xFA, 0xB5, 0x1E, 0x24, 0x90, 0xB6, 0x57, 0x51,
                          0xF8, 0xDF, 0x42, 0x90, 0x1A, 0xBB, 0x5D, 0x55, 0xAB, 0x59};
const u8 kMirrorCode[32] = {0x71, 0xDF, 0x01, 0x22, 0xB0, 0xE5, 0x80, 0x95, 0x65, 0x7B, 0x4A,
                            0x5A, 0xA8, 0x9D, 0x02, 0x53, 0xDD, 0x5A, 0xAF, 0x70, 0xC3, 0xA5,
                            0x35, 0x3D, 0x76, 0x12, 0x17, 0x07, 0x28, 0x04, 0xCD, 0x05};
// One code serves both signature pages because their second chunk stays all FF.
const u8 kSecondCode[32] = {0x4E, 0x58, 0x0C, 0x7D, 0x69, 0x8F, 0x04, 0x46, 0x3C, 0x7C, 0xC2,
                            0x8E, 0x2A, 0x3E, 0xE1, 0xBA, 0xEF, 0x92, 0xDD, 0xEC, 0xE5, 0x65,
                            0x8C, 0xC8, 0x8E, 0xF1, 0x65, 0xC0, 0x03, 0x33, 0xD9, 0x30};

}  // namespace

// Two logical block numbers, the same for all sockets, stand for the main and the mirror table,
// while each socket has its own physical blocks for them. For writing, BadBlocksReadNotify builds
// the bitmaps and picks the blocks, and BlockNumTranslate and PageDataGet answer from that state.
// For reading, the BB_Table methods decode the bitmaps into one shared array, which
// BB_GetBadBlockInfo hands out only when no active socket lacks a table.
class BBMgr_ST_SKIP_BBT : public BBMgr_Skip {
public:
    BBMgr_ST_SKIP_BBT(BBM_SCHEME_CTOR_PARAMS);
    void Initialize() override;
    u32 NumBlocksProgGet() override;
    u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    bool BadBlocksReadNotify() override;
    u32 GetNumBlocksPreProg() override { return 1; }
    int GetPreProgBlock(u32 index, u32* phys) override;
    int BB_QueryStyle() override { return BBMARK_TABLE; }
    int BB_InitialHandleBBMark() override;
    int BB_TableQueryPage(int index, int& blk, int& page) override;
    int BB_TableAnalyzeResult(int index, u16** pages) override;
    // Four blocks with two pages each, matching BB_TableQueryPage.
    int BB_TableGetNumPages() override { return 8; }
    bool BB_GetBadBlockInfo(u8* perBlockArray) override;
    ~BBMgr_ST_SKIP_BBT() override;
    using BBMgr_Skip::BlockNumTranslate;
    void BlockNumTranslate(u32 logical, u32 phys[4], u32 start) override;

private:
    void BuildSignaturePage(u8* page, bool main);
    void MapBlocks();
    void CalculateECC(u8* page);
    void PlaceTables(int s);
    void SwapEndianBuff(u8* buf, u32 count);
    void Flexmemcpy(u8* dst, u16* src);
    [[noreturn]] void Fail(const char* text) const { ErrorRaise(553, __LINE__, kFile, text); }
    u8* HostBuffer(u32 bytes);

    u8* m_ReadPage_p[4] = {nullptr, nullptr, nullptr, nullptr};
    u8* m_BadBlockInfo_p = nullptr;
    // Becomes 1 once the socket's main signature is found; lower blocks are then ignored for it.
    signed char m_FoundTableInDevice[4] = {0, 0, 0, 0};
    u8* m_bBBT_mirror_sig = nullptr;
    u8* m_bBBT_main_sig = nullptr;
    u8* m_BBTPage_p[4] = {nullptr, nullptr, nullptr, nullptr};
    // Physical blocks per socket, set by MapBlocks, whereas the two numbers after them are logical
    // and shared by the sockets.
    u32 m_location_mirror[4] = {0, 0, 0, 0};
    u32 m_location_main[4] = {0, 0, 0, 0};
    u32 m_MirrorTableBlock = 0;
    u32 m_MainTableBlock = 0;
    char m_MsgBuf[100] = {};
    bbm::TwoBitTable m_table{kSignature};
};

BBM_REGISTER_SCHEME(0x11d, "ST Skip Bad Blocks", BBMgr_ST_SKIP_BBT);

BBMgr_ST_SKIP_BBT::BBMgr_ST_SKIP_BBT(BBM_SCHEME_CTOR_PARAMS) : BBMgr_Skip(BBM_SCHEME_CTOR_ARGS) {
    DebugPrint("BBMgr_ST_SKIP_BBT: ctor\n");
}

BBMgr_ST_SKIP_BBT::~BBMgr_ST_SKIP_BBT() {
    DebugPrint("BBMgr_ST_SKIP_BBT: dtor\n");
    // Two allocators are in use: pages made with new[] are deleted here, and those from the host's
    // MemAlloc go back through MemFree.
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        delete[] m_BBTPage_p[s];
        m_BBTPage_p[s] = nullptr;
        if (m_ReadPage_p[s] != nullptr) m_flashapi_p->MemFree(m_ReadPage_p[s]);
        m_ReadPage_p[s] = nullptr;
    }
    delete[] m_bBBT_main_sig;
    delete[] m_bBBT_mirror_sig;
    m_bBBT_main_sig = m_bBBT_mirror_sig = nullptr;
    if (m_BadBlockInfo_p != nullptr) m_flashapi_p->MemFree(m_BadBlockInfo_p);
    m_BadBlockInfo_p = nullptr;
}

u8* BBMgr_ST_SKIP_BBT::HostBuffer(u32 bytes) {
    u8* p = static_cast<u8*>(m_flashapi_p->MemAlloc(bytes));
    if (p == nullptr) Fail(kMallocText);
    return p;
}

void BBMgr_ST_SKIP_BBT::Initialize() {
    BadBlockMgr::Initialize();
    DebugPrint("BBMgr_ST_SKIP_BBT: Initialize\n");
    // The signature page's second code ends at byte 2111; a bitmap past byte 1023 would
    // run into the first code.
    if (m_page_sz_bytes < kMinPageBytes) Fail("BB table needs pages of at least 2112 bytes.");
    // At two bits per block, 4096 blocks fill exactly 1024 bytes.
    if (m_dev_blocks > kMaxBlocks) Fail("BB table holds at most 4096 blocks.");
    if (m_bBBT_main_sig == nullptr) {
        DebugPrint("BBMgr_ST_SKIP_BBT::Initialize->m_bBBT_main_sig\n");
        m_bBBT_main_sig = new u8[m_page_sz_bytes];
        BuildSignaturePage(m_bBBT_main_sig, true);
    }
    if (m_bBBT_mirror_sig == nullptr) {
        DebugPrint("BBMgr_ST_SKIP_BBT::Initialize->m_bBBT_mirror_sig\n");
        m_bBBT_mirror_sig = new u8[m_page_sz_bytes];
        BuildSignaturePage(m_bBBT_mirror_sig, false);
    }
    if (m_BadBlockInfo_p == nullptr) m_BadBlockInfo_p = HostBuffer(m_dev_blocks);
    std::memset(m_BadBlockInfo_p, 0, m_dev_blocks);
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (m_BBTPage_p[s] == nullptr) {
            m_BBTPage_p[s] = new u8[m_page_sz_bytes];
            std::memset(m_BBTPage_p[s], 0xFF, m_page_sz_bytes);
        }
        if (m_ReadPage_p[s] == nullptr) m_ReadPage_p[s] = HostBuffer(m_page_sz_bytes);
        m_FoundTableInDevice[s] = 0;
    }
    // With 1024 blocks and at most 20 bad ones, the mirror is logical block 1004 and the main
    // table 1005, which leaves 0 to 1003 to the image. Both numbers lie inside the device only
    // when the maximum is at least 2.
    m_MirrorTableBlock = m_dev_blocks - m_blk_bad_max;
    m_MainTableBlock = m_MirrorTableBlock + 1;
    m_flashapi_p->SectorSelectSet(1, m_MirrorTableBlock, 1);
    m_flashapi_p->SectorSelectSet(1, m_MainTableBlock, 1);
    m_flashapi_p->SectorSelectApply();
}

void BBMgr_ST_SKIP_BBT::BuildSignaturePage(u8* page, bool main) {
    std::memset(page, 0xFF, m_page_sz_bytes);
    m_table.WriteSignature(page, main);
    std::memcpy(page + 8, kFill10, sizeof kFill10);
    std::memcpy(page + 16, kBanner, sizeof kBanner);  // with its 00 at 58
    std::memcpy(page + kChunk, main ? kMainCode : kMirrorCode, 32);
    std::memcpy(page + kCodedChunk + kChunk, kSecondCode, 32);
    if (m_dev_word_size == 2) SwapEndianBuff(page, m_page_sz_bytes);
}

u32 BBMgr_ST_SKIP_BBT::NumBlocksProgGet() {
    // The 2 makes room for the table numbers: 1024 - 20 + 2 = 1006 covers logical blocks 0 to
    // 1005. A smaller image lowers the count, and the table numbers may then lie beyond it.
    const u32 room = m_dev_blocks - m_blk_bad_max + 2;
    return m_img_blocks < room ? m_img_blocks : room;
}

// The table blocks go to the socket's own blocks; every other block skips from block 0,
// whatever start says, and past the device it raises nothing (the algorithm leaves such a
// socket out of the block).
void BBMgr_ST_SKIP_BBT::BlockNumTranslate(u32 logical, u32 phys[4], u32) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        // The locations are zero until MapBlocks has run, so translating a table number earlier
        // would give block 0.
        if (logical == m_MainTableBlock)
            phys[s] = m_location_main[s];
        else if (logical == m_MirrorTableBlock)
            phys[s] = m_location_mirror[s];
        else
            phys[s] = SkipTranslateDut(s, logical, 0);
    }
}

bool BBMgr_ST_SKIP_BBT::BadBlocksReadNotify() {
    DebugPrint("BBMgr_ST_SKIP_BBT: BadBlocksReadNotify\n");
    bool stop = BadBlockMgr::BadBlocksReadNotify();
    if (stop) return stop;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        u32 top = 0;
        // Counts the bad blocks among the last four, with 1024 blocks those from 1020 up. Three of
        // them leave a single good block, too few for main and mirror.
        for (u32 k = 0; k < m_bad_listed[s]; ++k)
            if (m_bad_list[s][k].block + 4 >= m_dev_blocks && m_bad_list[s][k].block < m_dev_blocks) ++top;
        if (top < 3) continue;
        char line[100];
        std::snprintf(line, sizeof line, "Can't find the block for bad block table in the last 4 blocks on SKT %d. \n",
                      static_cast<int>(SocketNumChange(s + 1)));
        m_flashapi_p->EvtLogPost(line);
        if (m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << s), 0, 1) == 0) stop = true;
    }
    if (stop) return stop;
    DebugPrint("BBMgr_ST_SKIP_BBT: BadBlocksReadNotify::MapBlocks\n");
    MapBlocks();
    bbm::TopTableBlocks t = {{m_MainTableBlock, m_MirrorTableBlock}, {}};
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        t.phys[s][0] = m_location_main[s];
        t.phys[s][1] = m_location_mirror[s];
    }
    // The lambda applies the skip rule that BlockNumTranslate uses for image blocks. In a full
    // device of 1024 blocks, 1004 image blocks and two tables need 1006 good ones, so 18 bad
    // blocks still fit and a 19th makes them meet.
    return bbm::FailTableClashes(m_flashapi_p, NumBlocksProgGet(), t,
                                 [this](int s, u32 l) { return SkipTranslateDut(s, l, 0); });
}

void BBMgr_ST_SKIP_BBT::MapBlocks() {
    DebugPrint("BBMgr_ST_SKIP_BBT::MapBlocks\n");
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        u8* page = m_BBTPage_p[s];
        std::memset(page, 0xFF, m_page_sz_bytes);
        for (u32 k = 0; k < m_bad_listed[s]; ++k) {
            const u32 b = m_bad_list[s][k].block;
            DebugPrint("MapBlocks::Make BBT::Find bad block #%d on socket %d***\n", static_cast<int>(b), 4 - s);
            m_table.MarkBad(page, b);
        }
        DebugPrint("BBMgr_ST_SKIP_BBT::MakeSpare\n");
        // The order matters: the bits are set at their plain positions, then the codes are
        // inserted, then the whole page is swapped. BB_TableAnalyzeResult undoes the swap before
        // it decodes.
        CalculateECC(page);
        if (m_dev_word_size == 2) SwapEndianBuff(page, m_page_sz_bytes);
        PlaceTables(s);
    }
}

// Each 1024-byte chunk of the main area is followed by its code.
void BBMgr_ST_SKIP_BBT::CalculateECC(u8* page) {
    DebugPrint("BBMgr_ST_SKIP_BBT::CalculateECC\n");
    // A second buffer is needed because the output overlaps the input: the first code takes bytes
    // 1024 to 1055, where the second chunk still has to be read.
    u8* result = new u8[m_page_sz_bytes];
    std::memset(result, 0xFF, m_page_sz_bytes);
    // 2048 main words give two chunks; the second is read at 1024 and stored at 1056, and its code
    // ends at 2111. The page needs 32 spare bytes for each chunk.
    const u32 chunks = m_main_words / kChunk;
    for (u32 c = 0; c < chunks; ++c) {
        u8* out = result + kCodedChunk * c;
        std::memcpy(out, page + kChunk * c, kChunk);
        Ecc_bch_1kIn_Out32Byte(page + kChunk * c, out + kChunk);
    }
    std::memcpy(page, result, m_page_sz_bytes);
    delete[] result;
}

// From the top of the list down: main goes below a run of bad blocks at the device's top,
// the mirror below main's block and any bad run under it.
void BBMgr_ST_SKIP_BBT::PlaceTables(int s) {
    // Needs the list in ascending order. With 1024 blocks and 500, 1021 and 1023 bad, entry 1023
    // moves the pair to 1022 and 1021; entry 1021 settles main at 1022 and moves the mirror to
    // 1020; entry 500 settles the mirror. An empty list leaves 1023 and 1022.
    u32 main = m_dev_blocks - 1, mirror = m_dev_blocks - 2;
    bool main_set = false, mirror_set = false;
    for (u32 k = m_bad_listed[s]; k-- > 0 && !(main_set && mirror_set);) {
        const u32 b = m_bad_list[s][k].block;
        if (!main_set) {
            if (b == main) {
                --main;
                --mirror;
                continue;
            }
            // The same entry goes on to the mirror test, because a bad block just below main has
            // to move the mirror.
            main_set = true;
            DebugPrint("Find mainBBT == true,m_location_main:%d\n", static_cast<int>(main));
        }
        if (b == mirror) {
            --mirror;
            continue;
        }
        mirror_set = true;
        DebugPrint("Find mirrorBBT == true,m_location_mirror:%d\n", static_cast<int>(mirror));
    }
    m_location_main[s] = main;
    m_location_mirror[s] = mirror;
}

void BBMgr_ST_SKIP_BBT::SwapEndianBuff(u8* buf, u32 count) {
    // An odd last byte stays in place. Swapping twice restores the buffer, so one routine serves
    // writing and reading.
    for (u32 k = 0; k + 1 < count; k += 2) {
        const u8 t = buf[k];
        buf[k] = buf[k + 1];
        buf[k + 1] = t;
    }
}

int BBMgr_ST_SKIP_BBT::GetPreProgBlock(u32, u32* phys) {
    // phys receives each socket's own main block, while the return value is the logical number
    // that PageDataGet recognises. The index is ignored, as only one block is announced.
    BlockNumTranslate(m_MainTableBlock, phys, 0);
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) DebugPrint("AFTER chipblocks[%d]=%d \t", s, static_cast<int>(phys[s]));
    DebugPrint("\n");
    std::snprintf(m_MsgBuf, sizeof m_MsgBuf, "PreProgram (BB-table) Block # %d ", static_cast<int>(m_dev_blocks - 1));
    m_flashapi_p->EvtLogPost(m_MsgBuf);
    return static_cast<int>(m_MainTableBlock);
}

void BBMgr_ST_SKIP_BBT::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    mode = DATA_MODE_GANG;
    BadBlockMgr::PageDataGet(blk, page, mode, data, window);
    if (blk != m_MirrorTableBlock && blk != m_MainTableBlock) return;
    u8* sig = blk == m_MainTableBlock ? m_bBBT_main_sig : m_bBBT_mirror_sig;
    // Main and mirror share the socket's bitmap page and differ only in the signature page.
    if (page == 0) {
        mode = DATA_MODE_SET;
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_BBTPage_p[s];
    } else if (page == m_pages_per_blk - 1) {
        mode = DATA_MODE_SET;
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = sig;
    } else {
        mode = DATA_MODE_GANG;
        data[0] = nullptr;  // not programmed
    }
}

// ---- read-back

int BBMgr_ST_SKIP_BBT::BB_InitialHandleBBMark() {
    // Starts a read-back pass: no socket counts as found, and the table decoder gets the array
    // that BB_GetBadBlockInfo copies from.
    for (auto& f : m_FoundTableInDevice) f = 0;
    m_table.Begin(m_BadBlockInfo_p, m_dev_blocks);
    return 1;
}

// The last four device blocks from the top, each block's bitmap page first.
int BBMgr_ST_SKIP_BBT::BB_TableQueryPage(int index, int& blk, int& page) {
    // With 1024 blocks of 64 pages, index 0 asks for block 1023 page 0, index 1 for its page 63,
    // and index 7 for block 1020 page 63.
    blk = static_cast<int>(m_dev_blocks) - index / 2 - 1;
    page = index % 2 == 0 ? 0 : static_cast<int>(m_pages_per_blk) - 1;
    return 1;
}

void BBMgr_ST_SKIP_BBT::Flexmemcpy(u8* dst, u16* src) {
    if (m_dev_word_size != 1 && m_dev_word_size != 2) Fail("Flexmemcpy Error\n");
    BBTable_Flexmemcpy(dst, reinterpret_cast<u8*>(src), 0, 0);
}

// A socket's table is the bitmap of the highest block whose last page carries the main
// signature; a bitmap without it is taken back. The codes are not looked at.
int BBMgr_ST_SKIP_BBT::BB_TableAnalyzeResult(int index, u16** pages) {
    if (index == 0) BB_InitialHandleBBMark();
    const u16 active = ActiveDUTMaskGet();
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        // A socket whose table is found is left alone; otherwise the next lower block would be
        // decoded over it.
        if (!(active & (1u << s)) || m_FoundTableInDevice[s] != 0) continue;
        u8* page = m_ReadPage_p[s];
        std::memset(page, 0xFF, m_page_sz_bytes);
        Flexmemcpy(page, pages[s]);
        // The pages went out swapped on a 16-bit bus; undone, the read matches their layout.
        if (m_dev_word_size == 2) SwapEndianBuff(page, m_page_sz_bytes);
        // An even index brings a bitmap before it is known whether the block holds a table; the
        // odd index after it settles that. The results therefore have to arrive in index order.
        if (index % 2 == 0)
            m_table.DecodeBitmap(s, page, m_mainarea_sz_bytes);
        else if (m_table.HasMainSignature(page))
            m_FoundTableInDevice[s] = 1;
        else
            m_table.Drop(s);
    }
    return 1;
}

bool BBMgr_ST_SKIP_BBT::BB_GetBadBlockInfo(u8* perBlockArray) {
    DebugPrint("BBMgr_ST_SKIP_BBT::BB_GetBadBlockInfo\n");
    const u16 active = ActiveDUTMaskGet();
    u32 reprogram = 0;
    bool fresh = false;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (!(active & (1u << s))) {
            DebugPrint("Socket %d is not active !\n", 4 - s);
        } else if (m_FoundTableInDevice[s] == 0) {
            DebugPrint("m_FoundTableInDevice[%d] == false -- Dut#%d doesn't have the signature, it's NEW.\n", s, 4 - s);
            fresh = true;
        } else {
            DebugPrint("m_FoundTableInDevice[%d] == true -- Dut#%d has the signature, it's Re-PROGRAM.\n", s, 4 - s);
            // Bit s stands for socket s: tables on sockets 0 and 2 give 5, which is both the
            // number logged below and the mask passed to the host.
            reprogram |= 1u << s;
        }
    }
    // No active socket lacks a table, so the shared array covers them all and can be handed out,
    // provided the caller gave a target of m_dev_blocks bytes.
    if (!fresh) {
        if (perBlockArray == nullptr) return false;
        std::memcpy(perBlockArray, m_BadBlockInfo_p, m_dev_blocks);
        return true;
    }
    if (reprogram == 0) return false;
    DebugPrint("The devices are mixed.\n");
    char line[64];
    std::snprintf(line, sizeof line, "BYTE %d will to disable re-program ones\n", static_cast<int>(reprogram));
    m_flashapi_p->EvtLogPost(line);
    // In a mixed set the host is asked about the sockets that already carry a table; whatever it
    // answers, no table is handed out.
    if (m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_PROGRAM, static_cast<u8>(reprogram), 0, 1) == 0)
        DebugPrint("Exception\n ");
    return false;
}
