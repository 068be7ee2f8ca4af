#include "bbm/skip/BBMgr_Skip_MX51.h"

#include <cstdio>
#include <cstring>

#include "bbm/codes/BootAreaCodes.h"
#include "bbm/skip/KwfRecord.h"

static const char* const kFile = "BBMgr_Skip_MX51";

BBM_REGISTER_SCHEME(0xb1, "Skip_MX51", BBMgr_Skip_MX51);

namespace {

const u32 kChunkBytes = 538;  // 512 data bytes, 12 further bytes, 14 code bytes
const u32 kCodedBytes = 524;
const u32 kCopyPages = 4;
const u32 kCodedChunks = 2;
const char* const kMarkOffsetSetting = "Bad Block Marker Offset";

const u8 kBootTag[4] = {0x02, 0x00, 0x00, 0xCB};
const u32 kBootTagField = 40;
const u32 kOneFields[] = {56, 60};

const u8 kTableSignature[4] = {'B', 'A', 'D', 'T'};
const u32 kTableCountAt = 4;
const u32 kTableListAt = 8;

}  // namespace

const BBMgr_BootAreaSkip::Layout BBMgr_Skip_MX51::kLayout = {kFile, 4 * (4096 + 224), kCopyPages,
                                                            kChunkBytes - kwf::kSectorData};

BBMgr_Skip_MX51::BBMgr_Skip_MX51(BBM_SCHEME_CTOR_PARAMS) : BBMgr_BootAreaSkip(BBM_SCHEME_CTOR_ARGS, kLayout) {
    u32 value = 0;
    if (!m_flashapi_p->SFValueGet(kMarkOffsetSetting, &value)) return;
    static const u32 kOffsets[4] = {0, 0, 96, 183};  // by setting value; 1 means nothing here
    if (value != 0 && value != 2 && value != 3) return;
    if (m_main_words != 4096) ErrorRaise(553, __LINE__, kFile, "Invalid setting for \"BB Marker Offset\"");
    m_mark_offset = kOffsets[value];
}

BBMgr_Skip_MX51::~BBMgr_Skip_MX51() {
    DebugPrint("BBMgr_Skip_MX51: dtor\n");
    for (auto& buf : m_page_buf) {
        if (buf != nullptr) m_flashapi_p->MemFree(buf);
        buf = nullptr;
    }
    if (m_special_bbmark != nullptr) m_flashapi_p->MemFree(m_special_bbmark);
    m_special_bbmark = nullptr;
}

void BBMgr_Skip_MX51::GeometryCheck() {
    if (m_main_sz == 4096 && m_spare_sz == 224) return;
    DebugPrint("BBM Skip_MX51 only support device with 4096 + 224 bytes page size.\n");
    ErrorRaise(40, __LINE__, kFile, nullptr);
}

void BBMgr_Skip_MX51::SignatureMissing(u32) {
    m_flashapi_p->EvtLogPost("Wrong KWF Signature in data file");
    DebugPrint("Wrong KWF Signature.\n");
    ErrorRaise(40, __LINE__, kFile, nullptr);
}

void BBMgr_Skip_MX51::InitializeMore() {
    // The table page: the last used entry before an entry with block 0.
    for (u32 i = 1; i < kwf::kEntries; ++i)
        if (m_kwf_entry[i].block == 0 && m_kwf_entry[i - 1].block != 0) m_bbt_blk = m_kwf_entry[i - 1].block;
    SpecialMarksBuild();
    for (auto& buf : m_page_buf)
        if (buf == nullptr) {
            buf = static_cast<u8*>(m_flashapi_p->MemAlloc(m_page_sz_bytes));
            if (buf == nullptr) ErrorRaise(553, __LINE__, kFile, "No Enough memory allocated\n");
        }
}

void BBMgr_Skip_MX51::SpecialMarksBuild() {
    if (m_special_bbmark != nullptr) return;
    m_special_bbmark = static_cast<u16*>(m_flashapi_p->MemAlloc(kMarkEntries * sizeof(u16)));
    // The scan would read marks through a null array.
    if (m_special_bbmark == nullptr) ErrorRaise(553, __LINE__, kFile, "No Enough memory allocated\n");
    for (u32 i = 0; i < kMarkEntries; ++i) m_special_bbmark[i] = 0;
    m_special_bbmark[kMarkEntries - 1] = 15;
    u32 valid = 0, offset = 0;
    m_flashapi_p->SFValueGet("Special BB Mark Valid", &valid);
    m_flashapi_p->SFValueGet(kMarkOffsetSetting, &offset);
    u16 code = 0;
    if (m_dev_word_size == 1)
        code = 3;
    else if (m_dev_word_size == 2)
        code = 1;
    else
        ErrorRaise(553, __LINE__, kFile, "device data width specified neither 16 nor 8!?");
    m_special_bbmark[0] = code;
    if (valid == 0) return;
    // The last entry ends the array.
    if (offset >= kMarkEntries - 1) ErrorRaise(553, __LINE__, kFile, "Invalid setting for \"BB Marker Offset\"");
    m_special_bbmark[offset] = code;
}

void BBMgr_Skip_MX51::PatchCopy(int dut, u8* copy) {
    std::memcpy(copy + kBootTagField, kBootTag, sizeof kBootTag);
    PatchRecordBlocks(dut, copy);
    for (u32 at : kOneFields) kwf::Put32(copy + at, 1);
    for (u32 k = 0; k < kCodedChunks; ++k) {
        u8* chunk = copy + kChunkBytes * k;
        ECC_Skip_MX51_14BYTE(chunk, chunk + kCodedBytes);
    }
}

bool BBMgr_Skip_MX51::TablePageBuild(int dut, u8* page) {
    for (u32 i = 0; i < sizeof kTableSignature; ++i) {
        if (page[i] == kTableSignature[i]) continue;
        char text[64];
        std::snprintf(text, sizeof text, "BBT Signature is not correct in SKT%d", MAX_SOCKET_NUM - dut);
        m_flashapi_p->EvtLogPost(text);
        if (m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << dut), 0, 1) == 0) return false;
    }
    const u32 listed = m_bad_listed[dut];
    kwf::Put32(page + kTableCountAt, listed);
    for (u32 i = 0; i < listed && kTableListAt + 4 * (i + 1) <= kCodedBytes; ++i)
        kwf::Put32(page + kTableListAt + 4 * i, m_bad_list[dut][i].block);
    ECC_Skip_MX51_14BYTE(page, page + kCodedBytes);
    return true;
}

void BBMgr_Skip_MX51::OtherPageData(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4]) {
    if (blk != m_bbt_blk || page != 0) return;
    mode = DATA_MODE_SET;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        std::memcpy(m_page_buf[s], data[s], m_page_sz_bytes);
        // Every socket writes its own list, an empty one too.
        if (!TablePageBuild(s, m_page_buf[s])) return;
        data[s] = m_page_buf[s];
    }
}
