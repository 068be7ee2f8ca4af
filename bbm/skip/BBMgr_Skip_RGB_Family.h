// Skip schemes with a required-good range: placed as "Skip Bad Blocks"; a bad block inside
// the range fails its socket when the scan reports it and is never listed (so never
// stepped over). Large-page parts (64 spare words) only. The special mark array is built
// but not used by the scan (HasSpecialBBmark stays false).
#pragma once
#include "bbm/BBMgr_Skip.h"
#include "bbm/skip/SkipFamily.h"

class BBMgr_Skip_RGB_Family : public BBMgr_Skip {
public:
    struct Config {
        const char* class_name;          // destructor and report debug lines
        bbm::SchemeFileNameText file;    // error source
        bool range_from_settings;        // else the fixed range below
        u32 fixed_start, fixed_num;
        // 8-bit bus mark codes: code at entries first, first + step, ... (count of them).
        u16 x8_code;
        u32 x8_first, x8_step, x8_count;
    };

    BBMgr_Skip_RGB_Family(const Config& config, BBM_SCHEME_CTOR_PARAMS);
    void Initialize() override;
    int ReportBadBlock(u16 dutMask, u32 blk) override;
    u16* GetSpecialBBmark() override { return m_special_bbmark; }
    ~BBMgr_Skip_RGB_Family() override;

    u32 m_rgb_start = 0;
    u32 m_rgb_num = 0;
    u16* m_special_bbmark = nullptr;

private:
    void RangeSettingRead(const char* name, u32* value, u16 line);
    void MarkArrayBuild();

    const Config& m_config;
};
