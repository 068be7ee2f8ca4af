// "Gelvora Bad Block Management": three fixed areas (boot and DMSS code 0-383, data 1
// 384-1023, data 2 1024-2046); inside each the image's blocks take the socket's good blocks
// from the area's first block on, the rest of the area is padding the job leaves alone.
// Logical block 0 pages 0-7 carry, per socket, a 16 KB system block naming the file system,
// its three partitions and each partition's bad blocks, in 528-byte sectors with the
// 520-byte Reed-Solomon code.
#pragma once
#include "bbm/BBSchemeGlue.h"
#include "bbm/BadBlockMgr.h"

class BBMgr_GelvoraK7_Skip : public BadBlockMgr {
public:
    static const char* const m_sBootDMSSSize;
    static const char* const m_sData1Size;
    static const char* const m_sData2Size;
    static const char* const m_OKNFS_SYS_VER;
    static const char* const m_nand_nfs_id;
    static const u32 kSystemBlockBytes = 16384;
    static const u32 kSystemPages = 8;
    static const u32 kSectorBytes = 528;

    using BadBlockMgr::BadBlockMgr;
    ~BBMgr_GelvoraK7_Skip() override;

    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32 phys[4]) override;
    u32 NumBlocksProgGet() override;
    u32 NumBlocksReadGet() override;
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    bool BadBlocksReadNotify() override;

    void BMPBufferGenerate();
    // The partition of the area that holds block b.
    static u32 getLogicalPartion(u32 b);

    u32 m_Area1End = 0, m_Area2End = 0, m_Area3End = 0;
    u32 m_BootDMSSSize = 0, m_Data1Size = 0, m_Data2Size = 0;
    u32* m_BlockMap_p[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};
    u8* m_SystemBlock_p[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};
    u8* m_PageImage_p[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};
    u8* m_Current_p = nullptr;

private:
    void* Alloc(u32 bytes);
    void init_system_block(int dut);
    void fill_k7_system_parameters(int dut);
    void MapBlocks(int dut);
    // Places logical blocks first .. last - 1 from device block `start` on.
    u32 MapArea(int dut, u32 first, u32 last, u32 start);
    void gen_nand_system_block_image(int dut);
    void add_bad_block(u32 partition, u32 blk);
};
