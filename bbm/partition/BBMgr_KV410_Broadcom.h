// "BroadCom XOR Remapping": the 16-partition scheme carried out in image block numbers for a
// flash window that finds image byte a at device byte (a + m_dwStartOffset) XOR 0x1FC00000.
// On this part the image goes in 32-block pieces in reverse order: image blocks 0-31 on
// device blocks 2016-2047, 32-63 on 1984-2015, and so on.
//
// The window covers the first 512 MiB of image space. Partitions that start at or above it
// are mapped one to one in device block numbers, skipping the socket's bad blocks.
#pragma once
#include "bbm/partition/BBMgr_PartitionEngine.h"

class BBMgr_KV410_Broadcom : public BBMgr_PartitionEngine<BBMgr_Qualcomm> {
public:
    BBMgr_KV410_Broadcom(BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_KV410_Broadcom() override;

    bool BadBlocksReadNotify() override;

    // The device's main-area block: the spare area does not count.
    u32 BlockBytes() const { return m_main_words * m_dev_word_size * m_pages_per_blk; }
    // Device block to image block and back.
    u32 ImageBlock(u32 dev) const;
    u32 DevBlock(u32 img) const;

    static const u32 kXorMask = 0x1FC00000u;
    static const u32 kWindowBytes = 0x20000000u;

    // Per socket the listed bad blocks as image blocks, ascending (m_blk_bad_max entries).
    u32* m_xlat_bad[4] = {nullptr, nullptr, nullptr, nullptr};
    u32 m_dwStartOffset = 0;

protected:
    void ReadPartitionTable() override;
    void InitializeStep(InitStep step, u32 index) override;
    void MapPartition(int s, u32 i) override;
    u32 ListedBlock(int s, u32 k) const override;
    u32 DeviceBlock(u32 candidate) const override;

private:
    void StartOffsetSet();
    void TranslateBadLists();
    // The partition being mapped lies in the window.
    bool m_remap = true;
};
