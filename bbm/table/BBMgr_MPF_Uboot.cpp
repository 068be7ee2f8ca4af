// "Multiple Partition Uboot" (0xb8): the generic multi-partition placement, and each
// socket's two-bit table for the boot loader in page 0 of the device's last block ("Bbt0")
// and of the block below it ("1tbB"), laid out as the i.MX NFC stores a 2048-byte page: four
// 512-byte sub-pages, each followed by its 16 spare bytes with the nine-byte spare code. Bad
// blocks come from a page check of page 0 of every block.
#include <cstdio>
#include <cstring>
#include <new>

#include "bbm/codes/NfcSpareCode.h"
#include "bbm/partition/BBMgr_GenericMPF.h"
#include "bbm/table/TwoBitTable.h"

namespace {

constexpr PartitionLayout kLayout = GenericMPFLayout("..\\BBMgr_MPF_Uboot");

// The table's layout is that of 2048 main and 64 spare bytes.
const u32 kMain = 2048;
const u32 kSpare = 64;
const u32 kSubData = 512;
const u32 kSubSpare = 16;
constexpr bbm::TwoBitLayout kTable{bbm::TwoBitLayout::kNoGaps, kMain, 7};

// The page check compares words 512, 517 and 2048 of page 0 with FFh.
const u32 kCheckedWords[3] = {512, 517, 2048};

}  // namespace

class BBMgr_MPF_Uboot : public BBMgr_GenericMPF {
public:
    BBMgr_MPF_Uboot(BBM_SCHEME_CTOR_PARAMS) : BBMgr_GenericMPF(kLayout, BBM_SCHEME_CTOR_ARGS) {
        const u32 p = m_page_sz_bytes;
        m_blank_page = new (std::nothrow) u8[p];
        for (auto& b : m_bbt_page) b = new (std::nothrow) u8[p];
        m_mark_expect = new (std::nothrow) u16[p];
        m_mark_mask = new (std::nothrow) u16[p];
        m_bb_info = new (std::nothrow) u8[m_dev_blocks];
        bool ok = m_blank_page && m_mark_expect && m_mark_mask && m_bb_info;
        for (u8* b : m_bbt_page) ok = ok && b != nullptr;
        if (!ok) {
            FreeBuffers();
            ErrorRaise(553, __LINE__, kLayout.file, "Not Enough Available memory.");
        }
        std::memset(m_blank_page, 0xFF, p);
        std::memset(m_bb_info, 0, m_dev_blocks);
        for (u32 k = 0; k < p; ++k) {
            m_mark_expect[k] = 0x00FF;
            m_mark_mask[k] = 0x00FF;
        }
        // Only inside the page: other geometries are refused at Initialize.
        for (u32 w : kCheckedWords)
            if (w < p) m_mark_mask[w] = 0;
    }
    ~BBMgr_MPF_Uboot() override {
        FreeBuffers();
        DebugPrint("BBMgr_MPF_Uboot: dtor\n");
    }

    void Initialize() override {
        BBMgr_GenericMPF::Initialize();
        const u32 n = m_dev_blocks;
        // The page check and the table layout need 8-bit pages of 2048 + 64 bytes or more.
        if (m_dev_word_size != 1) Raise(553, __LINE__, "Multiple Partition Uboot supports only 8-bit buses.");
        if (m_mainarea_sz_bytes != kMain) Raise(553, __LINE__, "Page main area must be 2048 bytes.");
        if (m_page_sz_bytes < kMain + kSpare) Raise(553, __LINE__, "Page spare area must be at least 64 bytes.");
        if (n / 4 > m_mainarea_sz_bytes)
            Raise(553, __LINE__, "Bad block manager does not support creating tables larger than 1 page.");
        // Data mapped onto the last two blocks would meet the tables.
        for (u32 i = 0; i < m_num_partitions; ++i)
            if (IsPartitionUsed(i) && m_part_end[i] >= n - 2)
                Raise(553, __LINE__, "Partition End Address reaches the BB table blocks.");
        for (u32 blk : {n - 2, n - 1}) {
            m_flashapi_p->SectorSelectSet(1, blk, 1);
            m_flashapi_p->SectorSelectApply();
        }
    }

    using BBMgr_GenericMPF::BlockNumTranslate;
    void BlockNumTranslate(u32 blk, u32 phys[4]) override {
        if (blk < m_dev_blocks - 2) {
            BBMgr_GenericMPF::BlockNumTranslate(blk, phys);
            return;
        }
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = blk;
    }

    void PageDataGet(u32 blk, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override {
        if (blk < m_dev_blocks - 2) {
            BadBlockMgr::PageDataGet(blk, page, mode, data, window);
            return;
        }
        if (page != 0) {
            GetBlankPage(mode, data);
            return;
        }
        GetBBTable(static_cast<int>(m_dev_blocks - blk), mode, data);
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) InsertECCInPage(data[s]);
    }

    bool BadBlocksReadNotify() override {
        const bool stop = BBMgr_GenericMPF::BadBlocksReadNotify();
        for (int s = 0; s < MAX_SOCKET_NUM; ++s)
            for (u32 k = 0; k < m_bad_listed[s]; ++k) {
                const u32 b = m_bad_list[s][k].block;
                if (b + 4 < m_dev_blocks) continue;
                char line[96];
                std::snprintf(line, sizeof line, "Device failed due to bad block in table area: skt:%d blkNum:%d", s,
                              static_cast<int>(b));
                m_flashapi_p->EvtLogPost(line);
                m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_BBINFO, static_cast<u8>(1u << s), 0, 0);
                break;
            }
        return stop;
    }

    int BB_QueryStyle() override { return BBMARK_PAGECHECK; }
    int BB_InitialHandleBBMark() override {
        std::memset(m_bb_info, 0, m_dev_blocks);
        return 1;
    }
    int BB_MarkQueryPage(int index, int, int& page, u16* expected, u16* mask) override {
        page = index;
        const u32 words = m_main_words + m_spare_words;
        std::memcpy(expected, m_mark_expect, words * sizeof(u16));
        std::memcpy(mask, m_mark_mask, words * sizeof(u16));
        return 1;
    }
    // Bad on a DUT only where all three words differ.
    u16 BB_MarkAnalyzePageResult(int, int blk, u16* mismatch) override {
        const u16 v = mismatch[kCheckedWords[0]] & mismatch[kCheckedWords[1]] & mismatch[kCheckedWords[2]];
        if (v != 0 && static_cast<u32>(blk) < m_dev_blocks) m_bb_info[blk] = static_cast<u8>(v & 0xFF);
        return 0;
    }
    int BB_MarkGetNumPages(int) override { return 1; }
    bool BB_GetBadBlockInfo(u8* perBlock) override {
        std::memcpy(perBlock, m_bb_info, m_dev_blocks);
        return true;
    }

    virtual void GetBlankPage(BadBlockMgr::DATA_MODE_E& mode, u8** data) {
        mode = DATA_MODE_GANG;
        data[0] = m_blank_page;
    }
    // All four sockets get a page, active or not.
    virtual void GetBBTable(int type, BadBlockMgr::DATA_MODE_E& mode, u8** data) {
        mode = DATA_MODE_SET;
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
            GenerateBBTable(type, m_bbt_page[s], m_bad_list[s], static_cast<int>(m_bad_listed[s]));
            data[s] = m_bbt_page[s];
        }
    }
    // The page in linear order: main bytes, then the spare bytes.
    virtual void GenerateBBTable(int type, u8* page, BadBlockMgr::BadBlkTable* list, int count) {
        const bbm::TwoBitTable table(kTable);
        std::memset(page, 0xFF, m_page_sz_bytes);
        if (type == 1 || type == 2) {
            table.WriteSignature(page, type == 1);
            page[kMain + 7] = 0;
        }
        for (int k = 0; k < count; ++k)
            if (list[k].block < m_dev_blocks) table.MarkBad(page, list[k].block);
    }
    virtual void InsertECCInPage(u8* page) {
        u8 message[kNfcSpareMessageBytes];
        u8 code[kSubSpare];
        for (u32 i = 0; i < kMain / kSubData; ++i) {
            PopulateSubPageBuffer(i, page, message);
            ImxNfcSpareCode(message, code + 7);
            CopyECCToPageBuffer(i, page, code);
        }
        RearrangePageBuffer(page);
    }
    virtual void PopulateSubPageBuffer(u32 i, const u8* page, u8* message) {
        std::memcpy(message, page + kSubData * i, kSubData);
        std::memcpy(message + kSubData, page + kMain + kSubSpare * i, 7);
    }
    virtual void CopyECCToPageBuffer(u32 i, u8* page, const u8* code) {
        std::memcpy(page + kMain + kSubSpare * i + 7, code + 7, 9);
    }
    // Four runs of 512 main bytes, each followed by its 16 spare bytes; from a copy, as in
    // place the first runs would overwrite spare bytes not yet moved.
    virtual void RearrangePageBuffer(u8* page) {
        u8 linear[kMain + kSpare];
        std::memcpy(linear, page, sizeof linear);
        for (u32 k = 0; k < kMain + kSpare; ++k) {
            const u32 j = k / (kSubData + kSubSpare), r = k % (kSubData + kSubSpare);
            page[k] = r < kSubData ? linear[kSubData * j + r] : linear[kMain + kSubSpare * j + (r - kSubData)];
        }
    }

private:
    void FreeBuffers() {
        delete[] m_blank_page;
        for (auto& b : m_bbt_page) {
            delete[] b;
            b = nullptr;
        }
        delete[] m_mark_expect;
        delete[] m_mark_mask;
        delete[] m_bb_info;
        m_blank_page = nullptr;
        m_mark_expect = m_mark_mask = nullptr;
        m_bb_info = nullptr;
    }

    u8* m_blank_page = nullptr;
    u8* m_bbt_page[4] = {nullptr, nullptr, nullptr, nullptr};
    u16* m_mark_expect = nullptr;
    u16* m_mark_mask = nullptr;
    u8* m_bb_info = nullptr;
};

BBM_REGISTER_SCHEME(0xb8, "Multiple Partition Uboot", BBMgr_MPF_Uboot);
