// The GBBM engine: one scheme class for the GBBM replacement layouts. The device ends in a
// reserved block area (RBA); the user block area (UBA) holds the image block for block from
// its start, and every bad block below the RBA is replaced by a good RBA block, separately
// per socket: blocks of the locked part (below "Unlocked area: Start block") from the top
// down, blocks of the unlocked part from the bottom up. The control blocks (PCBs) are the
// lowest good RBA blocks and the highest good device block; they carry the "ULOCKPCH" and
// "LOCKPCHD" headers and the two replacement maps, and the device algorithm programs them as
// logical blocks behind the image. Every control page carries the family's spare marker.
//
// A scheme is the engine with a constant GbbmLayout (texts, class and file name, the spare
// rules); later members add their fields and hooks here.
#pragma once
#include "bbm/BBSchemeGlue.h"
#include "bbm/BadBlockMgr.h"

struct GbbmLayout {
    // What a 512-word page on a 16-bit bus gets in its spare area.
    enum SmallWideSpare : u8 { kSpareErased, kSpareSmallPage, kSparePattern };

    const char* class_name;          // debug-console lines
    bbm::SchemeFileNameText file;    // error source
    u8 large_max_type;               // SetSpareAreaValuesLargeDW accepts types 0 .. this
    SmallWideSpare small_wide_spare;
};

class BBMgr_GbbmEngine : public BadBlockMgr {
public:
    // Structure types, also the spare functions' type argument.
    enum Structure : u8 { kUnlockedHeader = 0, kNoStructure = 1, kLockedHeader = 2, kUnlockedMap = 3, kLockedMap = 4 };
    static const u32 kStructures = 5;
    static const u32 kPcbs = 3;
    static const u32 kMapEntriesMax = 127;

    BBMgr_GbbmEngine(const GbbmLayout& layout, BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_GbbmEngine() override;

    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32 phys[4]) override;
    u32 NumBlocksProgGet() override { return m_UBAImgBlocks + kPcbs; }
    u32 NumBlocksReadGet() override { return m_UBAImgBlocks; }
    u32 NumWordsProgPerPageGet(u32 blk, u32 page) override;
    u32 NumWordsReadPerPageGet(u32 blk, u32 page) override;
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    bool BadBlocksReadNotify() override;
    void NewImageDataNotify() override {}
    virtual bool PCBBufferGenerate();
    virtual bool CalculateReplacementBlks();

    // Small page of 8-bit words: spare[0..15] of a structure of the given type.
    void SetSpareAreaValues(const u8* structure, u8* spare, u8 type) const;
    // Large page: spare[0..7]; a type past the layout's last raises 552 "Not a special block.".
    void SetSpareAreaValuesLargeDW(u8* spare, u8 type) const;

    u32 m_usRBAStartNo = 0;
    u32 m_usRBABlkAmount = 0;
    u32 m_usUBAStartNo = 0;
    u32 m_UBAImgBlocks = 0;
    u32 m_UnlockedAreaStartBlk = 0;
    u32 m_pcb[MAX_SOCKET_NUM][kPcbs] = {};
    u8* m_struct[MAX_SOCKET_NUM][kStructures] = {};
    u8* m_assembly[MAX_SOCKET_NUM] = {};
    u8* m_ff_page = nullptr;

protected:
    [[noreturn]] void Raise(u32 code, u16 line, const char* text) const;
    u32 Setting(const char* name, u16 line);

private:
    void BuffersAllocate();
    void BuffersFree();
    void CheckAreas() const;
    void SocketStructuresBuild(int s);
    void StructureFinish(u8* buf, u8 type);
    // False when the socket failed and the host answered stop.
    bool SocketFail(int s, const char* format, u32 count);
    u8* PageOfStructure(int s, u32 pcb, u32 page);
    void AssembleLargePage(int s, u32 pcb, u32 page, u32 blk, ImagePageInfo& window);
    [[noreturn]] void UnsupportedPage() const;

    const GbbmLayout& m_layout;
};
