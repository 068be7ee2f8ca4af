// "BBM Mixed QT1809": the image of a boot-ROM system whose partitions are of different
// kinds, each with its own rule against bad blocks. Needs 2048+64-byte pages.
//
//   block 0           its last page: the socket's partition control page
//   blocks 1-3        boot-loader copies 0-2: page 0 the copy's header, the image's pages one
//                     page later; a bad copy is left out on that socket
//   RAW persistence   three blocks that move up past bad blocks; page 0 of the first one
//                     carries the control page again
//   RSC, ARM DSP      fixed windows of 25 and 80 blocks; inside, the blocks skip bad blocks;
//                     a window that cannot hold its data and the block after it stops the job
//   reserved tail     never programmed
//   all other blocks  one to one
//
// A moved RAW window and window blocks pushed past their window's end land on blocks that
// are also mapped one to one; a socket on which two logical blocks with data share a device
// block is failed at the scan.
//
// Kind and instance of each partition come from "QT1809 Partition %d Attribute" (bits
// 31-24: kind byte = kind base + instance). The layout rules (instances from 0 without gaps,
// one RAW, at least one RSC and one DSP partition, at most three boot copies and two DSP
// instances, a companion per DSP instance and an information entry per RSC partition,
// windows and boot copies that fit) are checked at Initialize.
//
// Absent "bootHeaderVersion" gives version 0, absent "StartBootAddr" gives 0. Boot blocks
// without a copy get an all-FFh page 0. A partition starting at the device's end is not
// placed; its control-page record gives FFFFFFFFh as its first block.
#pragma once
#include "bbm/BBSchemeGlue.h"
#include "bbm/BadBlockMgr.h"
#include "bbm/partition/MixedBootLayout.h"

class BBMgr_Mixed_QT1809 : public BadBlockMgr {
public:
    static const u32 kUnmapped = 0xFFFFFFFFu;
    static const u32 kAttributes = 256;
    static const u32 kBootCopies = 3;
    static const u32 kRscInfoRecords = 50;
    static const u32 kDefaultBootHeaderVersion = 0;
    static const u32 kDefaultStartBootAddr = 0;

    BBMgr_Mixed_QT1809(BBM_SCHEME_CTOR_PARAMS);
    void Initialize() override;
    void BlockNumTranslate(u32 blk, u32 phys[4]) override;
    // The image up to the reserved tail.
    u32 NumBlocksProgGet() override;
    u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    bool BadBlocksReadNotify() override;
    // The blank check looks at the sockets that get page 0 of a block.
    int BBMDisturbBlankCheck() override { return 1; }
    ~BBMgr_Mixed_QT1809() override;

    // Rebuilds every socket's block map from the configured partitions and its bad blocks.
    void MapBlocks();

private:
    enum Kind { KIND_BOOT, KIND_RAW, KIND_RSC, KIND_RSC_INFO, KIND_DSP, KIND_DSP_EXT, KIND_COUNT, KIND_NONE = KIND_COUNT };
    static Kind KindOf(u32 attribute);
    static u32 InstanceOf(u32 attribute);
    u32 Count(Kind kind) const;

    // One partition's settings, read into entry i of its kind's arrays.
    struct PartitionArrays {
        u32* start_blk;
        u32* start_page;
        u32* size_byte;
        u32* pages;
        u32* end_blk;  // null: not kept
    };
    PartitionArrays ArraysOf(Kind kind);

    void CountPass();
    void ReadPass();
    void ReadPartition(u32 n, Kind kind, u32 i, u32 attribute);
    void WindowCheck(u32 n, Kind kind, u32 i, u32 window);
    void LayoutCheck(const u64 seen[KIND_COUNT]);
    void ReadReservedBlocks();
    void ReadOptions();

    void* HostAlloc(u32 bytes);
    template <class F> void ForEachPartitionBuffer(F&& f);
    template <class F> void ForEachMapBuffer(F&& f);
    void AllocatePartitionBuffers();
    void AllocateMapBuffers();
    void FreeHostBuffers();

    u32 ReadSetting(u32 n, const char* what);
    [[noreturn]] void Refuse(u16 line, const char* format, ...) const __attribute__((format(printf, 3, 4)));

    void WindowMap(int s, u32 start, u32 window);
    bool FailSocket(int s, const char* text);
    bool SharedBlockCheck(int s);
    bool ThreeBootBlocksBad(int s) const;
    u32 PhysStart(int s, u32 blk) const;
    void BuildBootPages();
    void BuildControlPage(int s);
    bool InPlainWindow(u32 blk) const;

public:
    // Fields after those of BadBlockMgr, in their fixed order.
    u32 m_dwReservedBlks;
    u32 m_dwNextReservedBlk;
    u8 m_bSpareEcc = 0;
    u8 m_bEccByteSwap = 0;
    u8 m_bForceFillFF = 0;
    u32* m_dwBootHeader[kBootCopies] = {nullptr, nullptr, nullptr};
    u8* m_pBootPage[kBootCopies] = {nullptr, nullptr, nullptr};
    u32* m_dwBlockMap[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};
    u32 m_dwBootHeaderVersion = kDefaultBootHeaderVersion;
    u32 m_dwStartBootAddr = kDefaultStartBootAddr;
    u32 m_dwBootHeaderWords = mixedboot::kHeaderWords;
    u32* m_pRawInfo[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};
    u32 m_startRaw[MAX_SOCKET_NUM] = {0, 0, 0, 0};
    u32 m_endRaw[MAX_SOCKET_NUM] = {0, 0, 0, 0};
    u32 m_dwDSPLimit[MAX_SOCKET_NUM] = {0, 0, 0, 0};
    u32 m_dwLastBlk[MAX_SOCKET_NUM] = {0, 0, 0, 0};
    u32* m_dwAttribute = nullptr;
    u32* m_dwBootStartBlk = nullptr;
    u32* m_dwBootStartPage = nullptr;
    u32* m_dwBootSizeByte = nullptr;
    u32* m_dwBootPages = nullptr;
    u32* m_dwRSCStartBlk = nullptr;
    u32* m_dwRSCStartPage = nullptr;
    u32* m_dwRSCSizeByte = nullptr;
    u32* m_dwRSCPages = nullptr;
    u32* m_dwRSCEndBlk = nullptr;
    u32* m_dwDSPStartBlk = nullptr;
    u32* m_dwDSPStartPage = nullptr;
    u32* m_dwDSPSizeByte = nullptr;
    u32* m_dwDSPPages = nullptr;
    u32* m_dwDSPEndBlk = nullptr;
    u32* m_dwDSPExtStartBlk = nullptr;
    u32* m_dwDSPExtStartPage = nullptr;
    u32* m_dwDSPExtSizeByte = nullptr;
    u32* m_dwDSPExtPages = nullptr;
    u32* m_dwDSPExtEndBlk = nullptr;
    u32* m_dwRSCAttr = nullptr;
    u32* m_pRSCRecord[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};
    u32* m_pDSPRecord[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};
    u32* m_pDSPExtRecord[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};
    u8* m_pControlPage[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};
    u32* m_dwDSPChecksum = nullptr;
    u32* m_dwRSCInfo[kRscInfoRecords] = {};
    u32 m_nBoot = 0;
    u32 m_nRSC = 0;
    u32 m_nRSCInfo = 0;
    u32 m_nDSP = 0;
    u32 m_nDSPExt = 0;
    u32 m_dwRSCWindow = 25;
    u32 m_dwDSPWindow = 80;
    u32 m_dwRawStartBlk = 0;

private:
    // The counts the partition buffers were last allocated for.
    u32 m_allocated_counts[KIND_COUNT] = {0, 0, 0, 0, 0, 0};
    // Per device block, the logical block that lands on it (scratch of SharedBlockCheck).
    u32* m_blockOwner = nullptr;
};
