#include "bbm/partition/BBMgr_QMP_spBBM.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {
constexpr PartitionLayout kLayout = QualcommMPFLayout("..\\BBMgr_QMPwithSpecialBBM");
const u16 kNotCompared = 0xFFFF;
const u16 kLowByte = 0xFF00;
}  // namespace

// The scheme keeps its historical file name in what the host is told.
BBM_REGISTER_SCHEME_FN_AT(0xdb, "QMP with Special BB Mark", (&BadBlockMgr::ConstructScheme<BBMgr_QMP_spBBM, 0>),
                          "BBMgr_QMPwithSpecialBBM.cpp");

BBMgr_QMP_spBBM::BBMgr_QMP_spBBM(BBM_SCHEME_CTOR_PARAMS) : BBMgr_QualcommMPF(kLayout, BBM_SCHEME_CTOR_ARGS) {
    DebugPrint("BBMgr_QMP_spBBM construct\n");
}

BBMgr_QMP_spBBM::~BBMgr_QMP_spBBM() {
    DebugPrint("BBMgr_QMP_spBBM Destruct()\n");
    delete[] m_BBTable;
    m_BBTable = nullptr;
}

// These stops carry their text where the file name goes; the text goes as the message too,
// so the host shows it.
void BBMgr_QMP_spBBM::RaiseText(u16 line, const char* text) const { ErrorRaise(553, line, text, text); }

void BBMgr_QMP_spBBM::Initialize() {
    DebugPrint("BBMgr_QMP_spBBM Initialize()\n");
    BBMgr_QualcommMPF::Initialize();
    if (m_BBTable == nullptr) m_BBTable = new (std::nothrow) u8[m_dev_blocks]();
    if (m_BBTable == nullptr) RaiseText(__LINE__, "Not Enough Available Memory., NULL == m_BBTable\n");
    ReadPlacement();
    char line[160];
    m_flashapi_p->EvtLogPost("If use the BBM specified BBM detection, then:\n");
    std::snprintf(line, sizeof line, "BB location in Main Area: #%d(byte or word, depends on device, 0 based), takes #%d bytes\n",
                  m_bbm_main_loc, m_bbm_main_bytes);
    m_flashapi_p->EvtLogPost(line);
    std::snprintf(line, sizeof line, "In page #%d to #%d, (0 based) of each block\n", m_bbm_page, m_bbm_page + m_bbm_pages - 1);
    m_flashapi_p->EvtLogPost(line);
    m_flashapi_p->EvtLogPost("----------------------------------------------\n");
}

// Each setting is taken only inside the bound the settled ones leave; else the default stays.
void BBMgr_QMP_spBBM::ReadPlacement() {
    m_bbm_page = 0;
    m_bbm_pages = 2;
    m_bbm_main_loc = 0;
    m_bbm_main_bytes = static_cast<u16>(m_dev_word_size);
    u32 v = 0;
    if (m_flashapi_p->SFValueGet("BBM location Page within Block", &v) && v < m_pages_per_blk) m_bbm_page = static_cast<u16>(v);
    if (m_flashapi_p->SFValueGet("BBM location Pages", &v) && m_pages_per_blk - m_bbm_page >= v) m_bbm_pages = static_cast<u16>(v);
    // The default count must not run past the block either.
    if (m_bbm_pages > m_pages_per_blk - m_bbm_page) m_bbm_pages = static_cast<u16>(m_pages_per_blk - m_bbm_page);
    if (m_flashapi_p->SFValueGet("BBM location in Main Area", &v) && v < m_dev_main_words) m_bbm_main_loc = static_cast<u16>(v);
    if (m_flashapi_p->SFValueGet("BBM bytes in Main Area", &v) && m_dev_word_size * (m_dev_main_words - m_bbm_main_loc) >= v)
        m_bbm_main_bytes = static_cast<u16>(v);
}

int BBMgr_QMP_spBBM::BB_InitialHandleBBMark() {
    if (m_BBTable != nullptr) std::memset(m_BBTable, 0, m_dev_blocks);
    return 1;
}

void BBMgr_QMP_spBBM::CheckWidth(u16 line) const {
    if (m_dev_word_size != 1 && m_dev_word_size != 2) RaiseText(line, "DEVICE WIDTH not supported!\n");
}

// The marker's bytes are compared, nothing else: on a 16-bit bus whole words, an odd last
// byte alone in its word.
int BBMgr_QMP_spBBM::BB_MarkQueryPage(int index, int, int& page, u16* expected, u16* mask) {
    page = m_bbm_page + index;
    for (u32 w = 0; w < m_main_words; ++w) expected[w] = mask[w] = kNotCompared;
    CheckWidth(__LINE__);
    if (m_dev_word_size == 1) {
        for (u32 k = 0; k < m_bbm_main_bytes; ++k) mask[m_bbm_main_loc + k] = kLowByte;
    } else {
        for (u32 k = 0; k < m_bbm_main_bytes; k += 2) mask[m_bbm_main_loc + k / 2] = k + 1 < m_bbm_main_bytes ? 0 : kLowByte;
    }
    return 1;
}

u16 BBMgr_QMP_spBBM::BB_MarkAnalyzePageResult(int, int blk, u16* mismatch) {
    CheckWidth(__LINE__);
    u16 r = 0;
    for (u32 k = 0; k < m_bbm_main_bytes; k += m_dev_word_size) r = static_cast<u16>(r | mismatch[m_bbm_main_loc + k / m_dev_word_size]);
    r &= 0x0F;
    m_BBTable[blk] = static_cast<u8>(m_BBTable[blk] | r);
    return r;  // never asks the scan to stop early
}

bool BBMgr_QMP_spBBM::BB_GetBadBlockInfo(u8* perBlock) {
    std::memcpy(perBlock, m_BBTable, m_dev_blocks);
    return true;
}
