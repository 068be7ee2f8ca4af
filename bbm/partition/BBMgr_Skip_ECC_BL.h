// "Skip ECC BL": the reference 16-partition scheme without special marks, whose block 0
// page 0 carries per socket a table of the device blocks of logical blocks 1 to 32 (main
// bytes 8-39), with the page's main area guarded by the 256-byte SmartMedia code in the
// spare area, so a boot loader finds its next blocks without a scan.
#pragma once
#include "bbm/partition/BBMgr_PartitionEngine.h"

class BBMgr_Skip_ECC_BL : public BBMgr_PartitionEngine<BBMgr_Qualcomm> {
public:
    static const u32 kTableBytes = 34;

    BBMgr_Skip_ECC_BL(BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_Skip_ECC_BL() override;
    void Initialize() override;
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    // The base checks and the maps, then the tables from the maps, whatever the checks said.
    bool BadBlocksReadNotify() override;

    // Per socket: byte i = low 8 bits of the device block of logical block i + 1 (0-32).
    u8* m_bl_table[4] = {nullptr, nullptr, nullptr, nullptr};
    u8* m_page0_buf[4] = {nullptr, nullptr, nullptr, nullptr};

private:
    u8* AllocFilled(u32 bytes);
    void BuildTables();
};
