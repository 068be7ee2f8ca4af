#include "bbm/skip/BBMgr_Skip_KWF.h"

#include <cstring>

#include "bbm/skip/KwfRecord.h"

static const char* const kFile = "BBMgr_Skip_KWF";

BBM_REGISTER_SCHEME(0x54, "Skip with KWF", BBMgr_Skip_KWF);

namespace {

// The record's four sectors and the last entry it reaches must lie inside the page.
const u32 kRecordSectors = 4;
const u32 kSectorBytes = 528;
const u32 kSpareGap = kSectorBytes - kwf::kSectorData;
// Only an ascending run of at most this many entries from the first is translated.
const u32 kRunMax = 14;

}  // namespace

BBMgr_Skip_KWF::~BBMgr_Skip_KWF() {
    DebugPrint("BBMgr_Skip_KWF: dtor\n");
    for (auto& buf : m_page_buf) {
        if (buf != nullptr) m_flashapi_p->MemFree(buf);
        buf = nullptr;
    }
    if (m_special_bbmark != nullptr) m_flashapi_p->MemFree(m_special_bbmark);
    m_special_bbmark = nullptr;
}

void BBMgr_Skip_KWF::Initialize() {
    BadBlockMgr::Initialize();
    if (m_page_sz_bytes < kRecordSectors * kSectorBytes)
        ErrorRaise(553, __LINE__, kFile, "BBM Skip_KWF only support device with page size of at least 2112 bytes.");

    if (m_special_bbmark == nullptr) {
        m_special_bbmark = static_cast<u16*>(m_flashapi_p->MemAlloc(kMarkEntries * sizeof(u16)));
        // The scan would read marks through a null array.
        if (m_special_bbmark == nullptr) ErrorRaise(553, __LINE__, kFile, "Allocation of special BB mark array Failed.");
        for (u32 i = 0; i < kMarkEntries; ++i) m_special_bbmark[i] = 0;
        if (m_dev_word_size == 1) {
            m_special_bbmark[0] = 3;
            m_special_bbmark[53] = 3;
            m_special_bbmark[54] = 15;
        } else if (m_dev_word_size == 2) {
            // A 16-bit part marks its bad blocks in the first spare word.
            m_special_bbmark[0] = 1;
            m_special_bbmark[1] = 15;
        } else {
            ErrorRaise(553, __LINE__, kFile, "device data width specified niether 16 nor 8!?");
        }
    }
    for (auto& buf : m_page_buf) {
        if (buf != nullptr) continue;
        buf = static_cast<u8*>(m_flashapi_p->MemAlloc(m_page_sz_bytes));
        if (buf == nullptr) ErrorRaise(553, __LINE__, kFile, "Allocation of KWF Failed.");
    }
}

u32 BBMgr_Skip_KWF::NumBlocksProgGet() {
    const u32 room = m_dev_blocks - m_blk_bad_max;
    return m_img_blocks < room ? m_img_blocks : room;
}

u32 BBMgr_Skip_KWF::NumBlocksReadGet() {
    const u32 p = NumBlocksProgGet();
    return p > kBootCopies ? p - kBootCopies : 0;
}

void BBMgr_Skip_KWF::BlockNumTranslate(u32 logical, u32 phys[4]) { BlockNumTranslate(logical, phys, 0); }

u32 BBMgr_Skip_KWF::BootCopyBlock(int dut, u32 blk) {
    u32 phys = m_dev_blocks - (NumBlocksProgGet() - blk);
    for (u32 i = m_bad_listed[dut]; i > 0 && m_bad_list[dut][i - 1].block >= phys; --i) --phys;
    return phys;
}

void BBMgr_Skip_KWF::BlockNumTranslate(u32 logical, u32 phys[4], u32 start) {
    const bool boot = IsBootCopy(logical);
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (boot) {
            phys[s] = BootCopyBlock(s, logical);
            continue;
        }
        phys[s] = SkipTranslateDut(s, logical, start);
        if (phys[s] >= m_dev_blocks) ErrorRaise(40, __LINE__, kFile, nullptr);
    }
}

void BBMgr_Skip_KWF::PatchRecord(int dut, u8* page) const {
    const BadBlkTable* list = m_bad_list[dut];
    const u32 listed = m_bad_listed[dut];

    u32 v = kwf::Get32(page + kwf::kBlockField);
    for (u32 i = 0; i < listed && list[i].block <= v; ++i) ++v;
    kwf::Put32(page + kwf::kBlockField, v);
    kwf::Put32(page + kwf::kBadCountField, listed);

    u32 w[kwf::kEntries];
    for (u32 i = 0; i < kwf::kEntries; ++i) w[i] = kwf::Get32(page + kwf::EntryRaw(i, kwf::kEntryBlock, kSpareGap));
    u32 n = 1;
    while (n < kRunMax && w[n] > w[n - 1]) ++n;
    for (u32 b = 0; b < listed; ++b)
        for (u32 i = 0; i < n; ++i)
            if (list[b].block <= w[i]) ++w[i];
    u32& last = w[kwf::kEntries - 1];
    for (u32 b = listed; b > 0; --b)
        if (list[b - 1].block >= last) --last;
    for (u32 i = 0; i < kwf::kEntries; ++i)
        if (i < n || i == kwf::kEntries - 1) kwf::Put32(page + kwf::EntryRaw(i, kwf::kEntryBlock, kSpareGap), w[i]);

    for (u32 s = 0; s < kRecordSectors; ++s) kwf::StoreSectorCode(page + s * kSectorBytes);
}

void BBMgr_Skip_KWF::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    BadBlockMgr::PageDataGet(blk, page, mode, data, window);
    if (!IsBootCopy(blk) || page != 0) return;
    mode = DATA_MODE_SET;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        std::memcpy(m_page_buf[s], data[s], m_page_sz_bytes);
        PatchRecord(s, m_page_buf[s]);
        data[s] = m_page_buf[s];
    }
}
