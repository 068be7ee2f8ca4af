// "Generic MPF NFC IMX28 BBT" (0x119): the boot area an i.MX28 boot ROM looks for, and the
// image in up to 16 partitions above it.
//
//   blocks 0 .. F-1   the image's FCB copies; block 0 page 0 is checked (checksum, and the
//                     Hamming parity of each FCB byte) before it is written
//   blocks F .. W-1   DBBT copies: with "iMX DBBT Create?" page 0 is each socket's header
//                     page (the image's, with the count, checksum and BCH-8 parity) and page 4
//                     its table page; the other pages are the image's
//   W and up          the partitions: partition 1 (and 2 with DBBT creation) in place, the
//                     others skipping each socket's bad blocks
//   chip-ID sector    page 0 carries the host's 32-byte signature, BCH-8 coded, once a good
//                     FCB has been served in the same pass
//
// A socket gets no data for a listed bad block that keeps its place, nor for a logical
// block its skip partition carries past the partition's end. On a later job the DBBT pages
// are read back (table style) instead of scanning marks, when the job creates DBBTs.
#pragma once
#include "bbm/partition/BBMgr_StrictMPF.h"

class BBMgr_GMPF_NFC_IMX28_BBT : public BBMgr_StrictMPF {
public:
    BBMgr_GMPF_NFC_IMX28_BBT(BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_GMPF_NFC_IMX28_BBT() override;

    u32 NumBlocksProgGet() override;
    u32 NumBlocksReadGet() override;
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    bool BadBlocksReadNotify() override;
    u32 GetNumBlocksPreProg() override { return 0; }
    int BBMDisturbBlankCheck() override { return 1; }
    int BB_InitialHandleBBMark() override;
    int BB_TableQueryPage(int index, int& blk, int& page) override;
    int BB_TableAnalyzeResult(int index, u16** pages) override;
    int BB_TableGetNumPages() override { return kQueryPages; }
    bool BB_GetBadBlockInfo(u8* perBlockArray) override;

    // The BCH-8 parity of every chunk of a page: chunk 0 is bytes 0-521 (ten metadata bytes
    // and 512 data bytes), chunk i the 512 bytes from 10 + 525i; each chunk's 13 parity
    // bytes follow it. Chunks whose parity would pass the page are left out.
    void AddChunkParity(u8* page) const;
    // The parity bytes of the page's last chunk (null when no chunk fits).
    const u8* LastChunkParity(const u8* page) const;
    void CreateDBBTPage();
    // Exchanges the bytes of every pair.
    void SwapEndianBuff(u8* buf, u32 length);

    static const int kQueryPages = 25;

    // Settings.
    u32 m_FWStartBlock = 8;
    u32 m_FCBCopies = 4;
    u32 m_DBBTCreate = 0;
    u32 m_DBBTCopies = 4;
    u32 m_DBBTLastPartition = 0;
    u32 m_DBBTLastBlock = 0;  // 0: every listed block goes into the DBBT
    u32 m_ChipIDProgramming = 0;
    u32 m_ChipIDSector = 4096;
    u8 m_ChipIDSignature[32] = {};

    // Per socket: the DBBT header and table pages; the image's DBBT page.
    u8* m_DBBTHeader_p[4] = {nullptr, nullptr, nullptr, nullptr};
    u8* m_DBBTTable_p[4] = {nullptr, nullptr, nullptr, nullptr};
    u8* m_ImageDBBT_p = nullptr;

    // Read-back: DUTs whose header page was seen, its count, and DUTs whose table matched it.
    int m_DBBTFound = -1;
    u8 m_DBBTSeen = 0;
    u8 m_DBBTTableSeen = 0;
    u32 m_DBBTState[4] = {0, 0, 0, 0};

    // Set when block 0 page 0 carried a correct FCB checksum since the last mapping.
    bool m_programming = false;
    bool m_once = false;
    u32 m_chip_window_bytes = 0;  // the chip-ID window's length

protected:
    void InitializeStep(InitStep step, u32 index) override;
    void ReadPartitionTable() override;
    void SelectDataBlocks() override;
    void MapPartition(int s, u32 i) override;
    void PrintMappedBlocks(int dut) override;
    void PartitionSettingRefused(TableRefusal why, u32 i) override;

private:
    void ReadSettings();
    void AllocPages();
    void ReadImageDBBT();
    bool InPlace(u32 i) const { return i == 0 || (i == 1 && m_DBBTCreate != 0); }
    bool IsChipIdBlock(u32 blk) const { return m_ChipIDProgramming != 0 && blk == m_ChipIDSector; }
    // The blank check's window: one block at the block's image offset, nothing else set.
    bool IsBlankCheckWindow(u32 blk, const ImagePageInfo& w) const;
    void ChipIdBlockData(DATA_MODE_E& mode, u8* data[4], const ImagePageInfo& w);
    void CheckFcb(u32 blk, u32 page, const u8* fcb);
    void ChipIdPage(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4]);
    // Sockets that must not get the logical block: a listed bad block in place, a block
    // carried past its skip partition's end, and (below W) every listed block.
    void DropBlocked(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4]);
    u32 DBBTCount(int s) const;
    void BuildHeaderPage(int s);
    void BuildTablePage(int s);
    void ReadBackPage(int dut, int index, u32 blk, u32 page, const u8* bytes);
};
