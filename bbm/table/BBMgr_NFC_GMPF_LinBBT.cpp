// "Multi-Partition w NFC an BBT" (0xa0): the generic multi-partition placement, and each
// socket's two-bit table in the first NFC sub-page of page 0 of every logical block from the
// last used partition's Start on (when more than the first partition is used). Bad blocks
// come from the mark scan and are filled with zeros.
#include <cstring>

#include "bbm/codes/NfcSpareCode.h"
#include "bbm/partition/BBMgr_GenericMPF.h"
#include "bbm/table/TwoBitTable.h"

namespace {

constexpr PartitionLayout kLayout = [] {
    PartitionLayout l = GenericMPFLayout("..\\BBMgr_NFC_GMPF_LinBBT");
    l.mark_query = PartitionLayout::kMarksAlways;
    l.mark_entries = 64;
    l.fixed_marks[0] = {2, {0, 53, 0}, 54};
    l.fixed_marks[1] = {2, {0, 5, 0}, 6};
    return l;
}();

constexpr bbm::TwoBitLayout kTable{bbm::TwoBitLayout::kNoGaps, 512, 7};

// The bitmap ends where the signature begins.
const u32 kMaxTableBlocks = 2048;
const u32 kCodeAt = 519;

}  // namespace

class BBMgr_NFC_GMPF_LinBBT : public BBMgr_PartitionEngine<BBMgr_Qualcomm> {
public:
    BBMgr_NFC_GMPF_LinBBT(BBM_SCHEME_CTOR_PARAMS) : BBMgr_PartitionEngine(kLayout, BBM_SCHEME_CTOR_ARGS) {}
    ~BBMgr_NFC_GMPF_LinBBT() override {
        for (auto& p : m_bbt_page) {
            if (p != nullptr) m_flashapi_p->MemFree(p);
            p = nullptr;
        }
        DebugPrint("BBMgr_NFC_GMPF_LinBBT: dtor\n");
    }

    void PageDataGet(u32 blk, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override {
        if (blk >= m_dev_blocks || page >= m_pages_per_blk) Raise(40, __LINE__, nullptr);
        BadBlockMgr::PageDataGet(blk, page, mode, data, window);
        mode = DATA_MODE_GANG;
        if (blk < m_bbt_block || page != 0) return;
        mode = DATA_MODE_SET;
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_bbt_page[s];
    }

    bool BadBlocksReadNotify() override {
        if (BadBlockMgr::BadBlocksReadNotify()) return true;
        if (m_bbt_block < m_dev_blocks)
            for (int s = 0; s < MAX_SOCKET_NUM; ++s) BuildTablePage(s);
        MapBlocks();
        return false;
    }

    int FillBadBlocksWithZeros() override { return 1; }

    // First logical block whose page 0 carries the table; N: none.
    u32 m_bbt_block = 0;
    u8* m_bbt_page[4] = {nullptr, nullptr, nullptr, nullptr};

protected:
    void InitializeStep(InitStep step, u32) override {
        if (step != kBlocksSelected) return;
        const u32 n = m_dev_blocks;
        m_bbt_block = n;
        for (u32 i = 0; i < m_num_partitions; ++i)
            if (IsPartitionUsed(i)) m_bbt_block = m_part_start[i];
        // Only the first partition used: no table.
        if (m_bbt_block == m_part_start[0]) m_bbt_block = n;
        if (m_bbt_block < n && n > kMaxTableBlocks)
            RaiseFormat(__LINE__, "BB table holds at most %u blocks.", static_cast<unsigned>(kMaxTableBlocks));
        for (auto& p : m_bbt_page) {
            if (p == nullptr) p = static_cast<u8*>(m_flashapi_p->MemAlloc(m_page_sz_bytes));
            if (p == nullptr) Raise(553, __LINE__, "No Enough memory allocated\n");
        }
    }

private:
    void BuildTablePage(int s) {
        u8* page = m_bbt_page[s];
        const bbm::TwoBitTable table(kTable);
        std::memset(page, 0xFF, m_page_sz_bytes);
        table.WriteSignature(page, true);
        // On a 16-bit bus the signature words go out in the bus's byte order.
        if (m_dev_word_size == 2) BBMgr_SwapEndian(page + kTable.signature_at, 6, nullptr, 16);
        for (u32 k = 0; k < m_bad_listed[s]; ++k)
            if (m_bad_list[s][k].block < m_dev_blocks) table.MarkBad(page, m_bad_list[s][k].block);
        ImxNfcSpareCode(page, page + kCodeAt);
    }
};

BBM_REGISTER_SCHEME(0xa0, "Multi-Partition w NFC an BBT", BBMgr_NFC_GMPF_LinBBT);
