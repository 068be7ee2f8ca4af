#include "bbm/filesystem/BBMgr_Datalight_v33.h"

#include <cstdio>
#include <cstring>

#include "bbm/codes/Hamming.h"
#include "bbm/codes/ReflectedCrc.h"

namespace {

constexpr bbm::SchemeFileNameText kFile = bbm::SchemeFileName(__FILE__);

constinit const codes::ReflectedCrc32 kCrc32("104C11DB7", 0xFFFFFFFFu, true);

void Put32(u8* p, u32 v) {
    for (int k = 0; k < 4; ++k) p[k] = static_cast<u8>(v >> (8 * k));
}

}  // namespace

BBM_REGISTER_SCHEME(0xce, "Datalight FlashFX Pro 3.3", BBMgrDatalight_v33);

BBMgrDatalight_v33::BBMgrDatalight_v33(BBM_SCHEME_CTOR_PARAMS)
    : BBMgrDbbm5(BBM_SCHEME_CTOR_ARGS, Dbbm5Layout{kFile.text, 24, 2, false}) {}

BBMgrDatalight_v33::~BBMgrDatalight_v33() { DebugPrint("BBMgrDatalight_v33: dtor\n"); }

BBMgrDbbm5::BBMgrDbbm5(BBM_SCHEME_CTOR_PARAMS, const Dbbm5Layout& layout)
    : BadBlockMgr(BBM_SCHEME_CTOR_ARGS), m_layout(layout) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        m_HeaderPhyBlock[s] = dev_blocks - 2;
        m_HeaderPhyBlockNext[s] = dev_blocks - 1;
    }
}

BBMgrDbbm5::~BBMgrDbbm5() {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (m_HeaderBuf[s] != nullptr) m_flashapi_p->MemFree(m_HeaderBuf[s]);
        if (m_PageBuf[s] != nullptr) m_flashapi_p->MemFree(m_PageBuf[s]);
        m_HeaderBuf[s] = m_PageBuf[s] = nullptr;
    }
}

void BBMgrDbbm5::Initialize() {
    const u32 d = m_dev_blocks;
    u32 v = 0;
    m_blk_bad_max = d * m_layout.bad_max_per_1024 / 1024;
    if (m_flashapi_p->SFValueGet("BB: max allowed", &v) && v < d) m_blk_bad_max = v;
    m_ReservedAreaBlocks = m_blk_bad_max + 2;
    DebugPrint("m_blk_bad_max = 0x%X m_ReservedAreaBlocks = 0x%X\n", m_blk_bad_max, m_ReservedAreaBlocks);
    m_SerialNumber = 0;
    if (m_flashapi_p->SFValueGet("Serial Number", &v)) m_SerialNumber = v;
    VariantSettingsRead();
    DebugPrint("Serial Number = 0x%X\n", m_SerialNumber);
    BadBlockMgr::Initialize();
    m_HeaderLength = 4 * m_ReservedAreaBlocks + 48;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (m_HeaderBuf[s] == nullptr)
            m_HeaderBuf[s] = static_cast<u8*>(m_flashapi_p->MemAlloc(m_HeaderLength + m_page_sz_bytes));
        if (m_PageBuf[s] == nullptr) m_PageBuf[s] = static_cast<u8*>(m_flashapi_p->MemAlloc(m_page_sz_bytes));
        if (m_HeaderBuf[s] == nullptr || m_PageBuf[s] == nullptr) Raise(553, __LINE__, "NO enough memory gotten\n");
        std::memset(m_HeaderBuf[s], 0xFF, m_HeaderLength + m_page_sz_bytes);
        std::memset(m_PageBuf[s], 0xFF, m_page_sz_bytes);
    }
    const u32 img = m_img_blocks, m = m_blk_bad_max, header = HeaderLogicalBlock();
    char line[320];
    if (img < d) {
        std::snprintf(line, sizeof line,
                      "WARNNING!!!!Only #%d blocks had been supported by the algo "
                      "while this chips has #%d blocks, "
                      "Please note the block#%dth within your data file have to be "
                      "empty, otherwise this BBM CANNOT "
                      "work properly!\n",
                      static_cast<int>(img), static_cast<int>(d), static_cast<int>(header));
        m_flashapi_p->EvtLogPost(line);
    }
    std::snprintf(line, sizeof line,
                  "Please note the blocks from #%d to #%d of data file will be "
                  "truncated as this is bad block reserved "
                  "area!\n",
                  static_cast<int>(d - m), static_cast<int>(d - 1));
    m_flashapi_p->EvtLogPost(line);
    for (u32 i = 0; i < m; ++i) {
        const u32 h = d - 1 - i;
        if (h < img && h != header) m_flashapi_p->SectorSelectSet(1, h, 0);
    }
    m_flashapi_p->SectorSelectSet(1, header, 1);
    m_flashapi_p->SectorSelectApply();
    m_flashapi_p->EvtLogPost("Please NOTE that LOAD FROM MASTER with this BBM might cannot work!\n");
}

void BBMgrDbbm5::BlockNumTranslate(u32 logical, u32 phys[4]) {
    const bool header = logical == HeaderLogicalBlock();
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        phys[s] = logical;
        if (header) {
            phys[s] = m_HeaderPhyBlock[s];
            continue;
        }
        for (u32 k = 0; k < m_bad_listed[s]; ++k)
            if (m_bad_list[s][k].block == logical) phys[s] = m_bad_list[s][k].replacement;
    }
    if (header)
        DebugPrint("HEADER was programmed to phical block for [0~3]: #%d, #%d, #%d, #%d\n", static_cast<int>(phys[0]),
                   static_cast<int>(phys[1]), static_cast<int>(phys[2]), static_cast<int>(phys[3]));
}

void BBMgrDbbm5::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    BadBlockMgr::PageDataGet(blk, page, mode, data, window);
    if (!IsHeaderPage(blk, page)) return;
    mode = DATA_MODE_SET;
    const u8* image = data[0];
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        std::memcpy(m_PageBuf[s], image, m_page_sz_bytes);
        std::memcpy(m_PageBuf[s], m_HeaderBuf[s] + page * m_mainarea_sz_bytes, m_mainarea_sz_bytes);
        data[s] = m_PageBuf[s];
    }
}

void BBMgrDbbm5::SectorCodesPut(u8* page, u32 from) const {
    for (u32 j = 0; j < Sectors(); ++j)
        codes::NANDSwEccStore(codes::NANDCalcSwEcc(page + 512 * j, 512), page + m_mainarea_sz_bytes + from + 3 * j);
}

// ---- header blocks and replacements

bool BBMgrDbbm5::HeaderSearch(int s, u32& value, bool inclusive) const {
    const u32 floor = m_dev_blocks - m_blk_bad_max;
    for (;;) {
        bool moved = false;
        for (u32 k = 0; k < m_bad_listed[s]; ++k)
            if (m_bad_list[s][k].block == value) {
                --value;
                moved = true;
            }
        if (!moved) return true;
        if (inclusive ? value < floor : value <= floor) return false;
    }
}

bool BBMgrDbbm5::FailDut(int s, const char* format) {
    char line[96];
    std::snprintf(line, sizeof line, format, s);
    m_flashapi_p->EvtLogPost(line);
    return m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << s), 0, 1) == 0;
}

bool BBMgrDbbm5::BadBlocksReadNotify() {
    if (BadBlockMgr::BadBlocksReadNotify()) return true;
    const u32 d = m_dev_blocks;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        bool stop = false;
        u32& phy = m_HeaderPhyBlock[s];
        u32& next = m_HeaderPhyBlockNext[s];
        if (m_layout.header_on_top) {
            const u32 n = m_bad_listed[s];
            const u32 last = n == 0 ? 0 : m_bad_list[s][n - 1].block;
            phy = last == d - 1 ? d - 2 : last == d - 2 ? d - 3 : d - 1;
            if (!HeaderSearch(s, phy, false)) stop = FailDut(s, "FAILED to found m_HeaderPhyBlock at dut%d");
            next = phy - 1;
            if (!stop && !HeaderSearch(s, next, true))
                stop = FailDut(s, "FAILED to found m_HeaderPhyBlockNext at dut%d");
        } else {
            next = d - 1;
            if (!HeaderSearch(s, next, false)) stop = FailDut(s, "FAILED to found m_HeaderPhyBlockNext at dut%d");
            phy = next - 1;
            if (!stop && !HeaderSearch(s, phy, true)) stop = FailDut(s, "FAILED to found m_HeaderPhyBlock at dut%d");
        }
        if (stop || Replace(s)) return true;
    }
    return BMPBufferGenerate() != 0;
}

// Replacements run from the top down past both header blocks and every listed
// block. Only logical blocks from D - M on are kept free of image data, so a
// replacement below D - M would land on a block the image also programs: such a
// socket fails.
bool BBMgrDbbm5::Replace(int s) {
    const u32 d = m_dev_blocks, floor = d - m_blk_bad_max;
    BadBlkTable* list = m_bad_list[s];
    const u32 n = m_bad_listed[s];
    u32 c = d;
    for (u32 k = 0; k < n; ++k) {
        if (list[k].block > floor) {
            list[k].replacement = list[k].block;
            continue;
        }
        --c;
        for (u32 before = c + 1; before != c;) {
            before = c;
            if (c == m_HeaderPhyBlockNext[s]) --c;
            if (c == m_HeaderPhyBlock[s]) --c;
            for (u32 j = n; j-- > 0;)
                if (list[j].block == c) --c;
        }
        if (c < floor) return FailDut(s, "FAILED to found replacement block at dut%d");
        list[k].replacement = c;
    }
    return false;
}

void BBMgrDbbm5::MapPut(u8* header, u32 block, u32 v) const {
    const u32 k = m_dev_blocks - block;
    if (block < m_dev_blocks && k <= m_ReservedAreaBlocks) Put32(header + 44 + 4 * k, v);
}

u32 BBMgrDbbm5::BMPBufferGenerate() {
    const u32 d = m_dev_blocks, r = m_ReservedAreaBlocks;
    u32 log2 = 1;
    while ((1u << log2) < m_mainarea_sz_bytes) ++log2;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        u8* h = m_HeaderBuf[s];
        if (h == nullptr) Raise(553, __LINE__, "NO enough memory gotten\n");
        std::memset(h, 0xFF, m_HeaderLength);
        std::memcpy(h, "dBBM5.00", 8);
        Put32(h + 8, m_SerialNumber);
        Put32(h + 12, 12);
        Put32(h + 16, (m_pages_per_blk & 0xFFFFu) | log2 << 16);
        Put32(h + 20, r & 0xFFFFu);
        Put32(h + 24, d - r);
        Put32(h + 28, r);
        Put32(h + 32, 1);
        Put32(h + 36, m_HeaderPhyBlockNext[s] & 0xFFFFFFu);
        Put32(h + 40, 0);
        Put32(h + 44, 0);
        for (u32 k = 0; k < m_bad_listed[s]; ++k)
            MapPut(h, m_bad_list[s][k].replacement, m_bad_list[s][k].block & 0x0FFFFFFFu);
        MapPut(h, m_HeaderPhyBlock[s], (m_HeaderPhyBlock[s] & 0x0FFFFFFFu) | 0x10000000u);
        MapPut(h, m_HeaderPhyBlockNext[s], (m_HeaderPhyBlockNext[s] & 0x0FFFFFFFu) | 0x10000000u);
        Put32(h + 44, kCrc32(h, m_HeaderLength));
        BBMgr_SwapEndian(h, m_HeaderLength, nullptr, 0);
    }
    return 0;
}
