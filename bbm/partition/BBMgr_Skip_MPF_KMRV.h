// "Skip MPF KMRV": the 16 partitions of the reference scheme, each with an attribute setting,
// the selection rebuilt from the partitions' data with block 0 always written, and block 0
// carrying per socket its bad-block list (pages 0-2) and a status record (page 3). Both
// pages are built in the host's work space after every scan, each sealed by a CRC-16 and
// by a BCH-8 code per 512-byte sector in the spare area.
#pragma once
#include "bbm/partition/BBMgr_PartitionEngine.h"

class BBMgr_MPF_KMVR : public BBMgr_PartitionEngine<BBMgr_Qualcomm> {
public:
    BBMgr_MPF_KMVR(BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_MPF_KMVR() override;
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    // The base checks and the maps, then the pages of every socket, whatever the checks said.
    bool BadBlocksReadNotify() override;

    u8* ListPage(int s) const { return m_ws + 2 * static_cast<u32>(s) * m_page_sz_bytes; }
    u8* StatusPage(int s) const { return ListPage(s) + m_page_sz_bytes; }

    // "QMP Partition N Attribute", read and kept.
    u32 m_part_attr[16] = {};
    u32 m_ws_size = 0;
    u8* m_ws = nullptr;

protected:
    void InitializeStep(InitStep step, u32 index) override;

private:
    void BuildPages();
    void BuildListPage(int s, u8* page) const;
    void BuildStatusPage(int s, u8* page) const;
    // The CRC of bytes 0 .. crcAt - 1 at crcAt, then the sectors' parity in the spare area.
    void SealPage(u8* page, u32 crcAt) const;
    // Listed bad blocks of DUT s that the list page holds.
    u32 ListedCount(int s) const;
};
