// "Skip HCC EFFS": the skip placement, and for the EFFS file system each socket's list of
// bad blocks in the last page of logical block 0, under a CRC and a spare-area code.
#include <cstring>

#include "bbm/BBMgr_Skip.h"
#include "bbm/codes/EffsCodes.h"

namespace {

const char* const kFile = "..\\BBMgr_Skip_HCC_EFFS";
const u32 kMainBytes = 2048;
const u32 kSpareBytes = 12;  // the code at 4..7, the mark at 8..11
const u32 kListAt = 10;
const u32 kMaxListed = (kMainBytes - kListAt) / 2;
const u8 kSignature[4] = {0x42, 0x23, 0x1A, 0xBB};
const u8 kSpareMark[4] = {0x53, 0x74, 0x98, 0x78};

void Put(u8* p, u32 v, u32 bytes) {
    for (u32 k = 0; k < bytes; ++k) p[k] = static_cast<u8>(v >> (8 * k));
}

}  // namespace

class BBMgr_Skip_HCC_EFFS : public BBMgr_Skip {
public:
    BBMgr_Skip_HCC_EFFS(BBM_SCHEME_CTOR_PARAMS)
        : BBMgr_Skip(BBM_SCHEME_CTOR_ARGS), m_page_bytes_all((m_main_words + m_spare_words) * m_dev_word_size) {}
    void Initialize() override;
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    bool BadBlocksReadNotify() override;
    // The page buffers stay with the host.
    ~BBMgr_Skip_HCC_EFFS() override { DebugPrint("BBMgr_Skip_HCC_EFFS: dtor\n"); }

private:
    void BuildPage(int s);

    u32 m_page_bytes_all;
    u8* m_EffsPage[4] = {nullptr, nullptr, nullptr, nullptr};
};

BBM_REGISTER_SCHEME(0xa6, "Skip HCC EFFS", BBMgr_Skip_HCC_EFFS);

void BBMgr_Skip_HCC_EFFS::Initialize() {
    BadBlockMgr::Initialize();
    // The page's fields lie at fixed main and spare offsets, and its list must fit the main area.
    if (m_mainarea_sz_bytes != kMainBytes || m_spare_sz_bytes < kSpareBytes)
        ErrorRaise(552, __LINE__, kFile, "EFFS page needs 2048 main and 12 spare bytes.");
    if (m_blk_bad_max + 1 > kMaxListed) ErrorRaise(552, __LINE__, kFile, "EFFS page holds at most 1019 bad blocks.");
    for (u8*& p : m_EffsPage) {
        if (p == nullptr) p = static_cast<u8*>(m_flashapi_p->MemAlloc(m_page_bytes_all));
        if (p == nullptr) ErrorRaise(545, __LINE__, kFile, "Not enough memory for the EFFS page.");
    }
}

bool BBMgr_Skip_HCC_EFFS::BadBlocksReadNotify() {
    const bool stop = BadBlockMgr::BadBlocksReadNotify();
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) BuildPage(s);
    return stop;
}

// 42 23 1A BB, the CRC of bytes 8..2047, the count and the 16-bit list; in the spare the
// code of the main bytes and 53 74 98 78.
void BBMgr_Skip_HCC_EFFS::BuildPage(int s) {
    u8* p = m_EffsPage[s];
    std::memset(p, 0xFF, m_page_bytes_all);
    std::memcpy(p, kSignature, 4);
    std::memcpy(p + kMainBytes + 8, kSpareMark, 4);
    const u32 n = m_bad_listed[s];
    Put(p + 8, n, 2);
    for (u32 k = 0; k < n; ++k) Put(p + kListAt + 2 * k, m_bad_list[s][k].block, 2);
    Put(p + 4, EffsCrc(p + 8, kMainBytes - 8), 4);
    Put(p + kMainBytes + 4, EffsSpareCode(p, kMainBytes), 4);
}

void BBMgr_Skip_HCC_EFFS::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    if (blk != 0 || page != m_pages_per_blk - 1) {
        BadBlockMgr::PageDataGet(blk, page, mode, data, window);
        return;
    }
    mode = DATA_MODE_SET;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_EffsPage[s];
}
