// The MLC skip family: placed as "Skip Bad Blocks", and some pages are left unprogrammed
// (not programmed, not verified): fixed pages of logical block 0, or, during a program
// operation, every page whose image data is all FFh. Reads never skip a page.
#pragma once
#include "bbm/BBMgr_Skip.h"
#include "bbm/skip/SkipFamily.h"

class BBMgr_Skip_MLC_Family : public BBMgr_Skip {
public:
    struct PageRange {
        u32 first, count;
    };
    struct Config {
        const char* class_name;        // the destructor's debug line
        PageRange block0_dropped[2];   // pages of logical block 0 never programmed (first, count)
        bool drop_blank_pages;         // pages of all FFh are not programmed
    };

    BBMgr_Skip_MLC_Family(const Config& config, BBM_SCHEME_CTOR_PARAMS);
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    ~BBMgr_Skip_MLC_Family() override;

private:
    bool Dropped(u32 blk, u32 page, const u8* data) const;

    const Config& m_config;
};
