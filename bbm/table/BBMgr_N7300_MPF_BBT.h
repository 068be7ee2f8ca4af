// "N7300 Multiple Partition style": 16 partitions from "SMP Partition %d Start/End/Length"
// on the partition engine, and a bad-block table in the highest good block of each device:
// page 0 a fixed signature page, page 1 the socket's table (two bytes per block, 3Fh in the
// second for a bad one). Both pages carry a 7-byte BCH-4 code after each 512-byte sector
// (sector k at 519k) and after the 29 spare bytes at 2076 (code at 2105). Four bad blocks in
// a row fail a socket. The table records blocks below 1024 only, so no partition may reach
// block 1024.
#pragma once
#include "bbm/BBMgr_Qualcomm.h"
#include "bbm/partition/BBMgr_PartitionEngine.h"

class BBMgr_N7300_MPF_BBT : public BBMgr_PartitionEngine<BBMgr_Qualcomm> {
public:
    explicit BBMgr_N7300_MPF_BBT(BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_N7300_MPF_BBT() override;

    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    bool BadBlocksReadNotify() override;

    // The codes of sectors 0 to 3 and of the 29 spare bytes.
    static void MakeSpare(u8* page);

    // Blocks the table page has entries for.
    static constexpr u32 kTableBlocks = 1024;
    // Bytes of the page layout.
    static constexpr u32 kLayoutBytes = 2112;

    u8* m_signature_page = nullptr;
    u8* m_table_page[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};

protected:
    void InitializeStep(InitStep step, u32 index) override;
    void SelectDataBlocks() override;
    void MapPartition(int s, u32 i) override;

private:
    u8* NewPage();
    void BuildSignaturePage();
    void RebuildTablePage(int s);
    void PlaceTableBlock(int s);
    // Event-log line and a read failure of socket s; true when the host asks to stop.
    bool FailSocketAnswered(int s, const char* line);

    u32 m_last_used = 0;
    bool m_stop = false;
};
