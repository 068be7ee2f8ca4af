#include "bbm/skip/BBMgr_ReadBack.h"

#include <cstdarg>
#include <cstdio>

#include "LM_Phapi.h"

static const char* const kFile = "BBMgr_ReadBack";

BBM_REGISTER_SCHEME(0x8c, "BBM_ReadBack", BBMgr_ReadBack);

namespace {

const char* const kBang58 = "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!";
const u16 kMarkEnd = 15;

}  // namespace

BBMgr_ReadBack::~BBMgr_ReadBack() {
    DebugPrint("BBMgr_ReadBack: dtor\n");
    if (m_special_bbmark != nullptr) m_flashapi_p->MemFree(m_special_bbmark);
    m_special_bbmark = nullptr;
}

void BBMgr_ReadBack::Post(const char* format, ...) {
    char text[200];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    m_flashapi_p->EvtLogPost(text);
}

void BBMgr_ReadBack::Initialize() {
    Post("BBMgr_ReadBack::Initialize()\n");
    Post("\n%s\n", kBang58);
    Post("This BBM can only be used for 'Load Master' or 'Read Job'\n");
    Post("If you machine get dead while read or verify, Please ask Morvanta Algo Engineer\n");
    Post("wether the algo had handled the NULL return of data_p of PageDataGet() and PageDataGetRead() properly\n");
    Post("\nAnd, it's prefered to close the 'partial download' feature\n");
    Post("%s\n\n", kBang58);
    BadBlockMgr::Initialize();
    ReadSettings();

    Post("\nAccording the default settings and/or the special feature settings, \n");
    Post("This BBM will work as below information: \n");
    if (m_read_bad) {
        Post("As enabled to read the bad block, Please pay attention to the below settings:\n");
        Post("___1st, If it's a OneNand device, please disable the 'Spare Area' and 'Hardware ECC';\n");
        Post("___2nd, Verify may have errors because of the error-bits;\n\n");
    }
    const int first = static_cast<int>(m_rb_start), last = static_cast<int>(m_rb_start + m_rb_total - 1);
    Post("Only blocks #%dth ~ #%dth of the chip will be read and other location of the image file is meaningless\n", first,
         last);
    if (m_move)
        Post("#%dth ~ #%dth blocks of the chip will located from 0th ~ #%dth blocks of the image file.\n", first, last,
             static_cast<int>(m_rb_total - 1));
    else
        Post("#%dth ~ #%dth blocks of the chip will located at the same location of the image file.\n", first, last);
    Post("\nPlease Note that this BBM may automatically adjust some parameters if you settings had been over range!\n");
}

void BBMgr_ReadBack::ReadSettings() {
    m_read_bad = 0;
    m_move = 0;
    m_rb_start = 0;
    m_rb_total = m_img_blocks < m_dev_blocks ? m_img_blocks : m_dev_blocks;
    m_default_mark = 1;

    u32 v = 0;
    if (m_flashapi_p->SFValueGet("BBM RB: Read Bad Blocks", &v)) m_read_bad = v != 0;
    if (m_flashapi_p->SFValueGet("BBM RB: Move Read Blocks", &v)) m_move = v != 0;
    if (m_flashapi_p->SFValueGet("BBM RB: Read Chip Blocks From", &v)) m_rb_start = v < (m_move ? m_dev_blocks : m_rb_total) ? v : 0;
    if (m_flashapi_p->SFValueGet("BBM RB: Total Read Blocks", &v)) {
        if (!m_move) {
            m_rb_total = v == 0 || static_cast<u64>(v) + m_rb_start > m_rb_total ? m_rb_total - m_rb_start : v;
        } else {
            m_rb_total = v == 0 || v > m_img_blocks || static_cast<u64>(v) + m_rb_start > m_dev_blocks ? m_dev_blocks - m_rb_start : v;
            if (m_rb_total > m_img_blocks) m_rb_total = m_img_blocks;
        }
    }
    // Packed, the range must end inside the device also when no total is given.
    if (m_move && static_cast<u64>(m_rb_start) + m_rb_total > m_dev_blocks) m_rb_total = m_dev_blocks - m_rb_start;

    u32 style = 0;
    if (m_flashapi_p->SFValueGet("BBM RB: BB Mark Style", &style)) m_default_mark = style == 0;
    if (style != 0) BuildSpecialMark(style);
}

void BBMgr_ReadBack::BuildSpecialMark(u32 style) {
    u32 loc = 0;
    if (!m_flashapi_p->SFValueGet("BBM RB: BB Mark Location", &loc))
        ErrorRaise(553, __LINE__, kFile, "'BBM RB: BB Mark Location' missed");
    if (loc >= m_spare_words) ErrorRaise(553, __LINE__, kFile, "'BBM RB: BB Mark Location' has bad value");
    const u32 entries = m_spare_words + 10;
    if (m_special_bbmark == nullptr) {
        m_special_bbmark = static_cast<u16*>(m_flashapi_p->MemAlloc(2 * entries));
        if (m_special_bbmark == nullptr) ErrorRaise(553, __LINE__, kFile, "Not Enough Available Memory.");
    }
    for (u32 i = 0; i < entries; ++i) m_special_bbmark[i] = i < loc ? 0 : i == loc ? static_cast<u16>(style) : kMarkEnd;
    Post("BB mark located at #%dth of spare area, style is 0x%X\n", static_cast<int>(loc), style);
}

u32 BBMgr_ReadBack::NumBlocksProgGet() {
    if (m_move) return m_rb_total;
    return m_img_blocks < m_dev_blocks ? m_img_blocks : m_dev_blocks;
}

bool BBMgr_ReadBack::Listed(int dut, u32 deviceBlk) const {
    for (u32 i = 0; m_bad_list[dut] != nullptr && i < m_bad_listed[dut]; ++i)
        if (m_bad_list[dut][i].block == deviceBlk) return true;
    return false;
}

bool BBMgr_ReadBack::BadOn(int dut, u32 blk, u32 page) const {
    if (!Listed(dut, DeviceBlock(blk))) return false;
    if (page == 0) DebugPrint("PageDataGetRead Bad block at dut #%d, block #%d\n", dut, static_cast<int>(blk));
    return true;
}

void BBMgr_ReadBack::BlockNumTranslate(u32 logical, u32 phys[4]) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = DeviceBlock(logical);
    if (m_read_bad) return;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (!Listed(s, phys[s])) continue;
        phys[s] = 0;
        DebugPrint("BlockNumTranslate Bad block at dut #%d, block #%d\n", s, static_cast<int>(logical));
    }
}

u8* BBMgr_ReadBack::RangePage(u32 blk, u32 page, ImagePageInfo& window) {
    // The window holds the low word of its image offset; the page must lie wholly inside.
    const u64 offset = (static_cast<u64>(blk) * m_pages_per_blk + page) * m_page_sz_bytes;
    const s64 rel = static_cast<s64>(offset & 0xFFFFFFFFu) - static_cast<s64>(window.beg_data_offset);
    if (window.beg_data_p == nullptr || window.end_data_p == nullptr || rel < 0 ||
        rel + static_cast<s64>(m_page_sz_bytes) - 1 > window.end_data_p - window.beg_data_p)
        ErrorRaise(40, __LINE__, kFile, nullptr);
    const bool in_range = m_move ? blk < m_rb_total : blk >= m_rb_start && blk - m_rb_start < m_rb_total;
    if (in_range) return window.beg_data_p + rel;
    if (page == 0) DebugPrint(m_move ? "PageDataGetRead Block #%d over range B\n" : "PageDataGetRead Block #%d over range A\n",
                              static_cast<int>(blk));
    return nullptr;
}

void BBMgr_ReadBack::PageDataGetRead(u32 blk, u32 page, u8*& data, ImagePageInfo& window) {
    data = RangePage(blk, page, window);
    if (data == nullptr || m_read_bad) return;
    // The host reads one DUT: its own list decides.
    u16 dut = 1;
    theLM_Phapi.ActiveReadDUTGet(&dut);
    if (BadOn(dut - 1, blk, page)) data = nullptr;
}

void BBMgr_ReadBack::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    mode = DATA_MODE_GANG;
    u8* d = RangePage(blk, page, window);
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = d;
    if (d == nullptr || m_read_bad) return;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s)
        if (BadOn(s, blk, page)) {
            mode = DATA_MODE_SET;
            data[s] = nullptr;
        }
}
