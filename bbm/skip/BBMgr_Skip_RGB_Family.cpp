#include "bbm/skip/BBMgr_Skip_RGB_Family.h"

#include <string>

BBMgr_Skip_RGB_Family::BBMgr_Skip_RGB_Family(const Config& config, BBM_SCHEME_CTOR_PARAMS)
    : BBMgr_Skip(BBM_SCHEME_CTOR_ARGS), m_config(config) {}

BBMgr_Skip_RGB_Family::~BBMgr_Skip_RGB_Family() {
    DebugPrint("%s: dtor\n", m_config.class_name);
    bbm::SpecialMarkArrayFree(m_flashapi_p, m_special_bbmark);
}

void BBMgr_Skip_RGB_Family::Initialize() {
    BadBlockMgr::Initialize();
    const char* file = m_config.file.text;
    if (m_spare_words != bbm::kLargePageSpareWords) ErrorRaise(553, __LINE__, file, bbm::kErrLargePageOnly);
    if (m_config.range_from_settings) {
        RangeSettingRead(m_spec_func_needed_good_blk_start, &m_rgb_start, __LINE__);
        RangeSettingRead(m_spec_func_needed_good_blk_size, &m_rgb_num, __LINE__);
        DebugPrint("RequiredGood Block start=#%d, Number of Required good block=#%d\n", static_cast<int>(m_rgb_start),
                   static_cast<int>(m_rgb_num));
    } else {
        m_rgb_start = m_config.fixed_start;
        m_rgb_num = m_config.fixed_num;
    }
    if (m_special_bbmark == nullptr) MarkArrayBuild();
}

void BBMgr_Skip_RGB_Family::RangeSettingRead(const char* name, u32* value, u16 line) {
    if (m_flashapi_p->SFValueGet(name, value)) return;
    const std::string text = std::string("Missed Special Feature '") + name + "'";
    ErrorRaise(553, line, m_config.file.text, text.c_str());
}

// Without host memory the array stays null; the scan does not use it anyway.
void BBMgr_Skip_RGB_Family::MarkArrayBuild() {
    m_special_bbmark = bbm::SpecialMarkArrayAlloc(m_flashapi_p, m_spare_words);
    if (m_special_bbmark == nullptr) return;
    if (m_dev_word_size == 1) {
        for (u32 i = 0; i < m_config.x8_count; ++i) m_special_bbmark[m_config.x8_first + i * m_config.x8_step] = m_config.x8_code;
    } else if (m_dev_word_size == 2) {
        m_special_bbmark[0] = bbm::kMarkWordAnd;
    } else {
        ErrorRaise(553, __LINE__, m_config.file.text, bbm::kErrBusWidth);
    }
}

int BBMgr_Skip_RGB_Family::ReportBadBlock(u16 dutMask, u32 blk) {
    if (!m_initialized) ErrorRaise(32, __LINE__, m_config.file.text, "not intialized");
    int stop = 0;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (!(dutMask & (1u << s))) continue;
        if (blk < m_rgb_start || blk >= m_rgb_start + m_rgb_num) {
            // Found blocks are not counted here: the summary never says "only n listed".
            if (m_bad_listed[s] <= m_blk_bad_max) m_bad_list[s][m_bad_listed[s]++] = BadBlkTable{blk, 0};
            continue;
        }
        DebugPrint("%s::ReportBadBlock() ERROR:  badblk#%d found within the block#%d~#%d is not allowed\n", m_config.class_name,
                   static_cast<int>(blk), static_cast<int>(m_rgb_start), static_cast<int>(m_rgb_start + m_rgb_num - 1));
        if (m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << s), blk * 4096 + 2048, 0) == 0) stop = 1;
    }
    return stop;
}
