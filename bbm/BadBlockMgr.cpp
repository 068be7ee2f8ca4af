#include "bbm/BadBlockMgr.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "LM_Phapi.h"
#include "os.h"

static const char* const kFile = "BadBlockMgr";

const char* const BadBlockMgr::m_spec_func_BB_type = "Bad block handling type";
const char* const BadBlockMgr::m_spec_func_spare_area_type = "Spare area";
const char* const BadBlockMgr::m_spec_func_needed_good_blk_start = "Required good block area: Start block";
const char* const BadBlockMgr::m_spec_func_needed_good_blk_size = "Required good block area: Number of blocks";
const char* const BadBlockMgr::m_spec_func_RBA_start = "RBA area: Start block";
const char* const BadBlockMgr::m_spec_func_RBA_size = "RBA area: Number of blocks";
const char* const BadBlockMgr::m_spec_func_UBA_start = "UBA area: Start block";
const char* const BadBlockMgr::ErrMsgQueryBBScheme = "Error querying BadBlocking Scheme";
const char* const BadBlockMgr::ErrMsgConBBScheme = "Error constructing BadBlocking Scheme";

namespace {

const u32 kLogPiece = 85;

const char* SpareAreaWord(u32 v) {
    static const char* const kWords[] = {"unused", "enabled", "ecc", "ecc linux", "update ecc field", "ecc imx31"};
    return v < sizeof kWords / sizeof kWords[0] ? kWords[v] : "unkonw option";
}

}  // namespace

BadBlockMgr::BadBlockMgr(u32 dev_blocks, u32 img_blocks, u32 pages_per_blk, u32 blk_bad_max, u32 main_words,
                         u32 spare_words, FlashProgAPI* api, u8 bus_bits, u32 die_start, u32 die_img_start,
                         u32 die_end, u32 die_img_end, u32 whole_max, u32 mark_offset)
    : m_dev_blocks(dev_blocks),
      m_img_blocks(img_blocks),
      m_die_start(die_start),
      m_die_img_start(die_img_start),
      m_whole_max(whole_max),
      m_die_end(die_end),
      m_die_img_end(die_img_end),
      m_pages_per_blk(pages_per_blk),
      m_main_words(main_words),
      m_dev_main_words(main_words),
      m_spare_words(spare_words),
      m_page_words(main_words + spare_words),
      m_mainarea_sz_bytes(main_words * bus_bits / 8),
      m_spare_sz_bytes(spare_words * bus_bits / 8),
      m_page_bytes(bus_bits / 8 * (main_words + spare_words)),
      m_page_sz_bytes(bus_bits / 8 * (main_words + spare_words)),
      m_dev_word_size(bus_bits / 8),
      m_bus_bits(bus_bits),
      m_spare_prog(0),
      m_blk_bad_max(blk_bad_max),
      m_req_good_start(0),
      m_req_good_num(0),
      m_initialized(0),
      m_flashapi_p(api),
      m_bad_list{nullptr, nullptr, nullptr, nullptr},
      m_bad_table(nullptr),
      m_bad_listed{0, 0, 0, 0},
      m_bad_found{0, 0, 0, 0},
      m_mark_offset(mark_offset),
      m_post_count(0) {}

BadBlockMgr::~BadBlockMgr() {
    DebugPrint("BadBlockMgr: dtor\n");
    FreeLists();
    if (LM_Phapi::m_BBMgr_p == this) LM_Phapi::m_BBMgr_p = nullptr;
}

void BadBlockMgr::FreeLists() {
    for (auto& list : m_bad_list) {
        std::free(list);
        list = nullptr;
    }
    std::free(m_bad_table);
    m_bad_table = nullptr;
}

void BadBlockMgr::DebugPrint(const char* format, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    OsDebugPuts(buf);
}

bool BadBlockMgr::BlockListed(int s, u32 blk) const {
    for (u32 k = 0; k < m_bad_listed[s]; ++k)
        if (m_bad_list[s][k].block == blk) return true;
    return false;
}

void BadBlockMgr::EvtLogPrint(const char* format, ...) const {
    char buf[256];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    m_flashapi_p->EvtLogPost(buf);
}

void BadBlockMgr::ErrorRaise(u32 code, u16 line, const char* file, const char* text) const {
    if (m_flashapi_p != nullptr) m_flashapi_p->ExceptionThrow(code, line, file, text);
    // A scheme is only ever built with its job's host; without one nothing can go on.
    ExcErrorMsg(code, line, file, text);
    std::abort();
}

int BadBlockMgr::SFValueGetPrivate(const char* name, u32* value, u16 line, const char* file) {
    int found = m_flashapi_p->SFValueGet(name, value);
    if (!found) {
        std::string msg = std::string("Missing parameter: ") + name;
        ErrorRaise(553, line, file, msg.c_str());
    }
    return found;
}

void BadBlockMgr::Initialize() {
    u32 start = 0, num = 0;
    m_flashapi_p->SFValueGet(m_spec_func_needed_good_blk_start, &start);
    m_flashapi_p->SFValueGet(m_spec_func_needed_good_blk_size, &num);
    m_req_good_start = start;
    m_req_good_num = num;
    if (static_cast<u64>(start) + num > m_dev_blocks)
        ErrorRaise(553, __LINE__, kFile, "NeededGoodBlock area exceeds device size.");
    InitializeLists();
}

void BadBlockMgr::InitializeWithoutGoodArea() {
    m_req_good_start = 0;
    m_req_good_num = 0;
    InitializeLists();
}

void BadBlockMgr::InitializeLists() {
    // Spare areas are always programmed here; a scheme that wants otherwise decides itself.
    m_spare_prog = 1;
    u32 spare = 0;
    if (m_flashapi_p->SFValueGet(m_spec_func_spare_area_type, &spare)) {
        std::string line = std::string("Spare Area settings = ") + SpareAreaWord(spare);
        m_flashapi_p->EvtLogPost(line.c_str());
        DebugPrint("Please note spare area will normally programmed even set as DISABLED unless BBM has other handling\n");
    }
    DebugPrint("BadBlockMgr: _BB_DEBUG defined, parameterchecks are enabled\n");

    FreeLists();
    for (auto& list : m_bad_list) list = static_cast<BadBlkTable*>(std::calloc(m_blk_bad_max + 1, sizeof(BadBlkTable)));
    m_bad_table = static_cast<u32*>(std::calloc(m_blk_bad_max + 1, sizeof(u32)));
    for (auto* list : m_bad_list)
        if (list == nullptr || m_bad_table == nullptr)
            ErrorRaise(553, __LINE__, kFile, "Not enough memory for the bad block lists");
    m_post_count = 0;
    m_initialized = 1;
    if (!LM_Phapi::m_initialized) theLM_Phapi.Initialize();
    LM_Phapi::m_BBMgr_p = this;
}

u32 BadBlockMgr::NumWordsProgPerPageGet(u32, u32) { return m_main_words + (m_spare_prog ? m_spare_words : 0); }

u32 BadBlockMgr::NumWordsReadPerPageGet(u32 blk, u32 page) { return NumWordsProgPerPageGet(blk, page); }

void BadBlockMgr::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    mode = DATA_MODE_GANG;
    const u64 page_bytes = m_page_sz_bytes;
    const u64 offset = (static_cast<u64>(blk) * m_pages_per_blk + page) * page_bytes;
    const u64 image_bytes = static_cast<u64>(m_img_blocks) * m_pages_per_blk * page_bytes;
    if (offset >= image_bytes || (blk > NumBlocksProgGet() && blk > NumBlocksReadGet()) || page > m_pages_per_blk)
        ErrorRaise(40, __LINE__, kFile, nullptr);

    // The window holds the low word of its image offset; the page must lie wholly inside.
    if (window.beg_data_p == nullptr || window.end_data_p == nullptr) ErrorRaise(40, __LINE__, kFile, nullptr);
    const s64 rel = static_cast<s64>(offset & 0xFFFFFFFFu) - static_cast<s64>(window.beg_data_offset);
    const s64 window_last = window.end_data_p - window.beg_data_p;
    if (rel < 0 || rel + static_cast<s64>(page_bytes) - 1 > window_last) ErrorRaise(40, __LINE__, kFile, nullptr);
    u8* p = window.beg_data_p + rel;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = p;
}

void BadBlockMgr::PageDataGetRead(u32 blk, u32 page, u8*& dst, ImagePageInfo& window) {
    DATA_MODE_E mode;
    u8* data[MAX_SOCKET_NUM];
    BadBlockMgr::PageDataGet(blk, page, mode, data, window);
    dst = data[0];
}

int BadBlockMgr::ReportBadBlock(u16 dutMask, u32 blk) {
    if (!m_initialized) ErrorRaise(32, __LINE__, kFile, "not intialized");
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (!(dutMask & (1u << s))) continue;
        // One entry more than allowed is kept, so the check can tell "too many".
        if (m_bad_listed[s] <= m_blk_bad_max) m_bad_list[s][m_bad_listed[s]++] = BadBlkTable{blk, 0};
        ++m_bad_found[s];
    }
    return 0;
}

void BadBlockMgr::NewDevicesNotify() {
    if (!m_initialized) ErrorRaise(32, __LINE__, kFile, "not intialized");
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        std::memset(m_bad_list[s], 0, (m_blk_bad_max + 1) * sizeof(BadBlkTable));
        m_bad_listed[s] = 0;
        m_bad_found[s] = 0;
    }
}

bool BadBlockMgr::BadBlocksReadNotify() { return BadBlockRulesCheck(m_blk_bad_max, false); }

bool BadBlockMgr::BadBlockRulesCheck(u32 maxListed, bool block0Allowed) {
    bool stop = false;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        const int socket = MAX_SOCKET_NUM - s;
        char text[100] = "";
        if (m_bad_listed[s] > maxListed) {
            std::snprintf(text, sizeof text, "To many bad blocks on Skt%d, need:%d blocks", socket,
                          static_cast<int>(m_bad_listed[s] + 1));
            m_bad_listed[s] = maxListed;
        } else {
            for (u32 i = 0; i < m_bad_listed[s]; ++i) {
                const u32 b = m_bad_list[s][i].block;
                if (b == 0 && block0Allowed) continue;
                if (b == 0) {
                    std::snprintf(text, sizeof text, "Block 0 is bad on Skt%d", socket);
                    break;
                }
                if (b >= m_req_good_start && b - m_req_good_start < m_req_good_num) {
                    std::snprintf(text, sizeof text, "Bad block in Required good block area on Skt%d", socket);
                    break;
                }
            }
        }
        if (text[0] == '\0') continue;
        m_flashapi_p->EvtLogPost(text);
        if (m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << s), 0, 1) == 0) stop = true;
    }
    return stop;
}

void BadBlockMgr::MarkOffsetSettingApply(u32 offset, u16 line, const char* file) {
    u32 value = 0;
    if (m_flashapi_p->SFValueGet("Bad Block Marker Offset", &value) && value == 1) {
        if (m_main_words != 2048) ErrorRaise(553, line, file, "Invalid setting for \"BB Marker Offset\"");
        m_mark_offset = offset;
    }
}

void BadBlockMgr::PostBadBlockInfo() {
    ++m_post_count;
    u32 most = 0;
    for (u32 n : m_bad_listed) most = n > most ? n : most;
    const u32 buf_len = 8 * most + 60;
    const u16 active = ActiveDUTMaskGet();
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        std::string msg;
        char piece[64];
        auto append = [&](const char* text) {
            msg += text;
            if (!(msg.size() + 6 < buf_len)) ErrorRaise(32, __LINE__, kFile, "assert failed: strlen(msg)+6 < buf_len");
        };
        std::snprintf(piece, sizeof piece, "Skt%d bad blocks= ", MAX_SOCKET_NUM - s);
        append(piece);
        if (active & (1u << s)) {
            std::snprintf(piece, sizeof piece, "<%2d>", static_cast<int>(m_bad_found[s]));
            append(piece);
            if (m_bad_found[s] > m_bad_listed[s]) {
                std::snprintf(piece, sizeof piece, " found(only %2d listed)", static_cast<int>(m_bad_listed[s]));
                append(piece);
            }
        } else {
            append("<disabled> ");
        }
        for (u32 i = 0; i < m_bad_listed[s]; ++i) {
            std::snprintf(piece, sizeof piece, " %d,", static_cast<int>(m_bad_list[s][i].block));
            append(piece);
        }
        if (buf_len > kLogPiece)
            MgrLogMsg(msg.c_str(), static_cast<int>(msg.size()));
        else
            m_flashapi_p->EvtLogPost(msg.c_str());
    }
}

void BadBlockMgr::MgrLogMsg(const char* text, int len) {
    u32 total = 0;
    while (static_cast<int>(total) < len && text[total] != '\0') ++total;
    char piece[kLogPiece + 1];
    u32 start = 0;
    do {
        u32 n = total - start;
        if (n > kLogPiece) {
            // Cut after the last comma of the window; without one, at the window's end.
            n = kLogPiece;
            for (u32 i = kLogPiece; i > 0; --i)
                if (text[start + i - 1] == ',') {
                    n = i;
                    break;
                }
        }
        std::memcpy(piece, text + start, n);
        piece[n] = '\0';
        m_flashapi_p->EvtLogPost(piece);
        start += n;
    } while (start < total);
}

u32 BadBlockMgr::GetBadBlockTable(u32 socket, u32** out) {
    if (out == nullptr) ErrorRaise(32, __LINE__, kFile, "assert failed: pBBTable != NULL");
    if (socket >= static_cast<u32>(MAX_SOCKET_NUM)) ErrorRaise(32, __LINE__, kFile, "assert failed: nDUT < MAX_SOCKET_NUM");
    if (!m_initialized) ErrorRaise(32, __LINE__, kFile, "not intialized");
    std::memset(m_bad_table, 0, (m_blk_bad_max + 1) * sizeof(u32));
    for (u32 i = 0; i < m_bad_listed[socket]; ++i) m_bad_table[i] = m_bad_list[socket][i].block;
    *out = m_bad_table;
    return m_bad_listed[socket];
}

void BadBlockMgr::UserDataSizeCheck(u32 maxBytes) {
    const char* text = m_flashapi_p->JobStringGet(18);
    const u32 size = static_cast<u32>(std::strtoul(text ? text : "0", nullptr, 10));
    auto fail = [&](const char* what, u32 a, u32 b) {
        char msg[200];
        std::snprintf(msg, sizeof msg, "%s (%d bytes provided, %d bytes max)", what, static_cast<int>(a), static_cast<int>(b));
        ErrorRaise(41, __LINE__, kFile, msg);
    };
    if (m_whole_max == 0) {
        if (size > maxBytes) fail("User data image size exceeds maximum available size", size, maxBytes);
        return;
    }
    if (size > m_whole_max)
        fail("Whole user data image size exceeds whole maximum available size on the devic", size, m_whole_max);
    const u32 die = m_die_end - m_die_start;
    const u32 die_image = m_die_img_end - m_die_img_start;
    if (die_image > die) fail("User data image size for the Die exceeds maximum available size on the Die", die_image, die);
    if (die > maxBytes)
        fail("User data image size exceeds maximum available size on the Die for the requirement of the BadBlockScheme", die,
             maxBytes);
}

u32 BadBlockMgr::SkipTranslateDut(int dut, u32 logical, u32 start) const {
    const BadBlkTable* list = m_bad_list[dut];
    u32 cur = logical, lo = start, k;
    do {
        k = 0;
        for (u32 i = 0; list != nullptr && i < m_bad_listed[dut]; ++i)
            if (list[i].block >= lo && list[i].block <= cur) ++k;
        lo = cur + 1;
        cur += k;
    } while (k > 0);
    return cur;
}

void BadBlockMgr::BlockNumTranslate_Skip(u32 logical, u32 phys[4], u32 start) {
    const u16 active = ActiveDUTMaskGet();
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        phys[s] = SkipTranslateDut(s, logical, start);
        if (phys[s] >= m_dev_blocks && (active & (1u << s))) ErrorRaise(40, __LINE__, kFile, nullptr);
    }
}

void BadBlockMgr::BBMgr_SwapEndian(u8* src, u32 n, u8* dst, u8 width) {
    if (dst == nullptr) dst = src;
    if (src == nullptr) ErrorRaise(553, __LINE__, kFile, "wrong parameters 1\n");
    if (width == 0) width = static_cast<u8>(m_dev_word_size * 8);
    if (n == 0) n = m_page_sz_bytes;
    u32 group;
    switch (width) {
        case 8:
            if (dst != src) std::memmove(dst, src, n);
            return;
        case 16: group = 2; break;
        case 32: group = 4; break;
        default: ErrorRaise(553, __LINE__, kFile, "wrong parameters 2\n");
    }
    if (n % group != 0) ErrorRaise(553, __LINE__, kFile, "wrong parameters A\n");
    for (u32 i = 0; i < n; i += group) {
        u8 g[4];
        for (u32 j = 0; j < group; ++j) g[j] = src[i + j];
        for (u32 j = 0; j < group; ++j) dst[i + j] = g[group - 1 - j];
    }
}

void BadBlockMgr::BBTable_Flexmemcpy(u8* dst, u8* src, u32 n, u8 width) {
    if (width == 0) width = static_cast<u8>(m_dev_word_size * 8);
    if (n == 0) n = m_main_words + m_spare_words;
    // src holds the page as read, one 16-bit unit per bus word in memory order (so on the
    // target the low byte is src[2i + 1]); the units are taken by value on every build.
    if (width == 16) {
        // Each unit high byte first, as the bus word lies on the device.
        for (u32 i = 0; i < n; ++i) {
            u16 unit;
            std::memcpy(&unit, src + 2 * i, sizeof unit);
            dst[2 * i] = static_cast<u8>(unit >> 8);
            dst[2 * i + 1] = static_cast<u8>(unit & 0xFF);
        }
    } else if (width == 8) {
        // The low byte of each unit: the data byte of an 8-bit bus word.
        for (u32 i = 0; i < n; ++i) {
            u16 unit;
            std::memcpy(&unit, src + 2 * i, sizeof unit);
            dst[i] = static_cast<u8>(unit & 0xFF);
        }
    } else {
        ErrorRaise(553, __LINE__, kFile, "BBTable_Flexmemcpy Error\n");
    }
}
