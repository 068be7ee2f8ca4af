// "ADI With HiFFS System": boot code in the first good blocks of 0..7, every other image
// block at its own number with a bad one replaced from the top of a reserved area of M + K
// blocks, and per socket the HiFFS map (one sector per 120 reserved blocks) in the first
// pages of each of the K map blocks at the reserved area's bottom, with its code in the spare.
#include <cstdio>
#include <cstring>

#include "LM_Phapi.h"
#include "bbm/BBSchemeGlue.h"
#include "bbm/codes/Hamming.h"
#include "bbm/filesystem/HiffsMapSector.h"

namespace {

const char* const kFile = "..\\BBMgr_HiFFS_ADI";
const char* const kMallocText = "Malloc is not successful.";
const u32 kBootBlocks = 8;
const u32 kSpareCodeAt = 8;  // spare bytes 8..10, then FF FF FF 00 FF

}  // namespace

class BBMgr_ADI_HiFFS : public BadBlockMgr {
public:
    BBMgr_ADI_HiFFS(BBM_SCHEME_CTOR_PARAMS) : BadBlockMgr(BBM_SCHEME_CTOR_ARGS) {
        DebugPrint("BBMgr_ADI_HiFFS::ctor\n");
    }
    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32 phys[4]) override;
    u32 NumBlocksProgGet() override { return m_UserBlocks + m_MapBlocks; }
    u32 NumBlocksReadGet() override { return m_UserBlocks + m_MapBlocks; }
    u32 NumWordsProgPerPageGet(u32 blk, u32 page) override;
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    bool BadBlocksReadNotify() override;
    void NewImageDataNotify() override {}
    ~BBMgr_ADI_HiFFS() override;
    // The map blocks, replacement words and sector maps of all sockets; true: stop.
    virtual bool BMPBufferGenerate();

private:
    void BootLoaderBlockMapGenerate();
    u32* Words(u32 n);
    u32 SectorsPerMap() const { return (m_RBABlocks + hiffs::kEntries - 1) / hiffs::kEntries; }
    bool IsMapBlock(int s, u32 blk) const;
    void BuildMapPage(int s, u8* page, u32 sequence, u32 index);

    u32 m_RBAStartBlock = 0;
    u32 m_RBABlocks = 0;
    u32 m_UserBlocks = 0;
    u32 m_PageBytes = 0;
    u32* m_SectorMap[4] = {nullptr, nullptr, nullptr, nullptr};
    u8* m_BlankPage = nullptr;
    u8* m_MapPageBuf[4] = {nullptr, nullptr, nullptr, nullptr};
    u32* m_BootMap[4] = {nullptr, nullptr, nullptr, nullptr};
    u32* m_MapBlock[4] = {nullptr, nullptr, nullptr, nullptr};
    u32 m_BootCodeBlocks = 0;
    u32 m_MapBlocks = 0;  // MAP_TABLE_NUM_BLOCKS
};

BBM_REGISTER_SCHEME(0xa3, "ADI With HiFFS System", BBMgr_ADI_HiFFS);

BBMgr_ADI_HiFFS::~BBMgr_ADI_HiFFS() {
    DebugPrint("BBMgr_ADI_HiFFS: dtor\n");
    auto give_back = [this](auto*& p) {
        if (p != nullptr) m_flashapi_p->MemFree(p);
        p = nullptr;
    };
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        give_back(m_SectorMap[s]);
        give_back(m_MapPageBuf[s]);
        give_back(m_BootMap[s]);
        give_back(m_MapBlock[s]);
    }
    give_back(m_BlankPage);
}

u32* BBMgr_ADI_HiFFS::Words(u32 n) {
    u32* p = static_cast<u32*>(m_flashapi_p->MemAlloc(4 * n));
    if (p == nullptr) ErrorRaise(553, __LINE__, kFile, kMallocText);
    std::memset(p, 0xFF, 4 * n);
    return p;
}

void BBMgr_ADI_HiFFS::Initialize() {
    DebugPrint("BBMgr_ADI_HiFFS::Initialize\n");
    BadBlockMgr::Initialize();
    SFValueGetPrivate("HiFFS Version", &m_MapBlocks, __LINE__, kFile);
    if (m_MapBlocks == 0) m_MapBlocks = 2;
    SFValueGetPrivate("BootCode SizeBlock", &m_BootCodeBlocks, __LINE__, kFile);
    // The boot area is blocks 0..7: more boot code would leave no padding to count.
    if (m_BootCodeBlocks > kBootBlocks) ErrorRaise(553, __LINE__, kFile, "BootCode SizeBlock exceeds 8.");
    for (auto& n : m_bad_listed) n = 0;
    m_RBABlocks = m_blk_bad_max + m_MapBlocks;
    m_PageBytes = m_page_sz_bytes;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (m_SectorMap[s] == nullptr) m_SectorMap[s] = Words(m_RBABlocks);
        if (m_BootMap[s] == nullptr) m_BootMap[s] = Words(kBootBlocks);
        if (m_MapPageBuf[s] == nullptr) m_MapPageBuf[s] = reinterpret_cast<u8*>(Words((m_PageBytes + 3) / 4));
        if (m_MapBlock[s] == nullptr) m_MapBlock[s] = Words(m_MapBlocks);
    }
    if (m_BlankPage == nullptr) m_BlankPage = reinterpret_cast<u8*>(Words((m_PageBytes + 3) / 4));
    m_RBAStartBlock = m_dev_blocks - m_RBABlocks;
    if (m_dev_blocks < m_img_blocks) ErrorRaise(553, __LINE__, kFile, "Image blks exceed device blks");
    m_UserBlocks = m_img_blocks - m_RBABlocks;
    for (u32 b = m_BootCodeBlocks; b < kBootBlocks; ++b) m_flashapi_p->SectorSelectSet(1, b, 0);
    m_flashapi_p->SectorSelectApply();
    // The map blocks' logical numbers follow the image's user blocks.
    for (u32 b = m_UserBlocks; b < m_UserBlocks + m_MapBlocks; ++b) {
        m_flashapi_p->SectorSelectSet(1, b, 1);
        m_flashapi_p->SectorSelectSet(0, b, 1);
        DebugPrint("%d block of Map Blocks sets enabled for program\n", static_cast<int>(b));
    }
    m_flashapi_p->SectorSelectApply();
}

void BBMgr_ADI_HiFFS::BlockNumTranslate(u32 logical, u32 phys[4]) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (logical < kBootBlocks) {
            phys[s] = m_BootMap[s][logical];
            continue;
        }
        if (logical >= m_UserBlocks && logical < m_UserBlocks + m_MapBlocks) {
            phys[s] = m_MapBlock[s][logical - m_UserBlocks];
            DebugPrint("map blk = %d, translated_block_nums = %d\n", static_cast<int>(logical), static_cast<int>(phys[s]));
            continue;
        }
        phys[s] = logical;
        for (u32 k = 0; k < m_bad_listed[s]; ++k)
            if (m_bad_list[s][k].block == logical) {
                phys[s] = m_bad_list[s][k].replacement;
                DebugPrint("skt : %d bad blk = %d, translated_block_nums = %d\n", s, static_cast<int>(logical),
                           static_cast<int>(phys[s]));
                break;
            }
    }
}

u32 BBMgr_ADI_HiFFS::NumWordsProgPerPageGet(u32 blk, u32 page) {
    if (blk < m_UserBlocks) return BadBlockMgr::NumWordsProgPerPageGet(blk, page);
    return m_main_words + m_spare_words;
}

bool BBMgr_ADI_HiFFS::BadBlocksReadNotify() {
    if (BadBlockMgr::BadBlocksReadNotify()) return true;
    bool stop = false;
    const u32 padding = kBootBlocks - m_BootCodeBlocks;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        u32 n = 0;
        for (u32 k = 0; k < m_bad_listed[s]; ++k)
            if (m_bad_list[s][k].block >= 1 && m_bad_list[s][k].block < kBootBlocks) ++n;
        if (n <= padding) continue;
        char line[120];
        std::snprintf(line, sizeof line,
                      "There are too many bad blocks in boot partition on the device need:%d blocks of padding on DUT%d \n",
                      static_cast<int>(padding), static_cast<int>(SocketNumChange(s + 1)));
        m_flashapi_p->EvtLogPost(line);
        if (m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << s), 0, 1) == 0) stop = true;
    }
    if (stop) return true;
    BootLoaderBlockMapGenerate();
    return BMPBufferGenerate();
}

// Logical boot block i on the socket's i-th good block from block 0.
void BBMgr_ADI_HiFFS::BootLoaderBlockMapGenerate() {
    DebugPrint("BBMgr_ADI_HiFFS::BootLoaderBlockMapGenerate()\n");
    for (int s = 0; s < MAX_SOCKET_NUM; ++s)
        for (u32 i = 0; i < kBootBlocks; ++i) m_BootMap[s][i] = SkipTranslateDut(s, i, 0);
}

bool BBMgr_ADI_HiFFS::IsMapBlock(int s, u32 blk) const {
    for (u32 m = 0; m < m_MapBlocks; ++m)
        if (m_MapBlock[s][m] == blk) return true;
    return false;
}

bool BBMgr_ADI_HiFFS::BMPBufferGenerate() {
    DebugPrint("BBMgr_ADI_HiFFS::BMPBufferGenerate()\n");
    const u32 d = m_dev_blocks, top = d - m_blk_bad_max;
    bool stop = false;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        u32* map = m_SectorMap[s];
        const BadBlkTable* list = m_bad_list[s];
        const u32 n = m_bad_listed[s];
        auto listed = [&](u32 b) {
            for (u32 k = 0; k < n; ++k)
                if (list[k].block == b) return true;
            return false;
        };
        for (u32 k = 0; k < m_RBABlocks; ++k) map[k] = hiffs::kFree;
        // A listed block the replacements do not reach keeps its own number.
        for (u32 k = 0; k < n; ++k) m_bad_list[s][k].replacement = list[k].block;
        // Every bad block of the reserved area shows as one, met by a walk or not.
        for (u32 k = 0; k < n; ++k)
            if (list[k].block >= m_RBAStartBlock && list[k].block < d) map[list[k].block - m_RBAStartBlock] = hiffs::kBad;
        u32 found = 0;
        for (u32 b = m_RBAStartBlock; b < d && found < m_MapBlocks; ++b) {
            if (listed(b)) continue;
            m_MapBlock[s][found++] = b;
            map[b - m_RBAStartBlock] = hiffs::kMapBlock;
        }
        u32 boot = 0, skipped = 0;
        for (u32 i = 0; i < n && m_bad_list[s][i].block <= top; ++i) {
            const u32 b = list[i].block;
            if (b < kBootBlocks) {
                ++boot;
                continue;
            }
            u32 c = d - 1 - (i - boot) - skipped;
            for (u32 k = n; k-- > 0;)
                if (list[k].block == c) {
                    ++skipped;
                    map[c - m_RBAStartBlock] = hiffs::kBad;
                    --c;
                }
            if (IsMapBlock(s, c) || c < m_RBAStartBlock) {
                char line[80];
                std::snprintf(line, sizeof line, "There are too many bad blocks in reserved area on DUT%d \n",
                              static_cast<int>(SocketNumChange(s + 1)));
                m_flashapi_p->EvtLogPost(line);
                if (m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << s), 0, 1) == 0)
                    stop = true;
                break;
            }
            m_bad_list[s][i].replacement = c;
            if (b < top) map[c - m_RBAStartBlock] = b;
        }
    }
    return stop;
}

// Page index, sequence = index + map block x sectors per map; the code of the sector in
// spare bytes 8..10, FF FF FF 00 FF behind it.
void BBMgr_ADI_HiFFS::BuildMapPage(int s, u8* page, u32 sequence, u32 index) {
    std::memset(page, 0xFF, m_PageBytes);
    const u32 first = hiffs::kEntries * index;
    const u32 count = m_RBABlocks - first < hiffs::kEntries ? m_RBABlocks - first : hiffs::kEntries;
    hiffs::WriteMapSector(page, sequence, index, m_SectorMap[s] + first, count);
    u8* spare = page + m_mainarea_sz_bytes;
    codes::MakeECC(page, spare + kSpareCodeAt, m_dev_word_size == 2);
    spare[14] = 0x00;
    if (m_dev_word_size == 2 && m_flashapi_p->OptionFlagGet(8) == 0) BBMgr_SwapEndian(page, m_PageBytes, nullptr, 16);
}

void BBMgr_ADI_HiFFS::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    if (blk < m_UserBlocks) {
        BadBlockMgr::PageDataGet(blk, page, mode, data, window);
        return;
    }
    const u32 m = blk - m_UserBlocks;
    if (m >= m_MapBlocks) {
        const char* text = "assert failed: bmp_copy < MAP_TABLE_NUM_BLOCKS && bmp_copy >= 0";
        ExcErrorMsg(32, __LINE__, kFile, text);
        ErrorRaise(32, __LINE__, kFile, text);  // without a registered host ExcErrorMsg returns
    }
    const u32 sequence = page + m * SectorsPerMap();
    if (page * hiffs::kEntries < m_RBABlocks) {
        DebugPrint("map blk = %d, dwSequence = %d\n", static_cast<int>(blk), static_cast<int>(sequence));
        mode = DATA_MODE_SET;
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
            BuildMapPage(s, m_MapPageBuf[s], sequence, page);
            data[s] = m_MapPageBuf[s];
        }
        return;
    }
    mode = DATA_MODE_GANG;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_BlankPage;
}
