// Engine of the boot-area skip schemes: the image covers the whole device; its last four
// blocks are the boot area, whose first block begins with a KWF record naming image blocks.
// Per socket the main part is placed by skipping bad blocks, a reserve of the most bad
// blocks a device may have is left out before the boot area, and the boot area goes to
// the last good blocks counted from the end. The first pages of every boot-area block come
// from one per-socket copy of the record's pages (host work space: the master copy, then
// the four socket copies), in which the scheme writes that socket's blocks and codes.
#pragma once
#include "bbm/BBMgr_Skip.h"

class BBMgr_BootAreaSkip : public BBMgr_Skip {
public:
    // What a boot-area scheme fixes.
    struct Layout {
        const char* file;    // source name in error reports
        u32 copy_bytes;      // one copy: the first bytes of the boot area's first block
        u32 copy_pages;      // pages of each boot-area block served from the copy
        u32 record_gap;      // raw bytes after each 512 record bytes
    };

    BBMgr_BootAreaSkip(BBM_SCHEME_CTOR_PARAMS, const Layout& layout);
    void Initialize() override;
    void BlockNumTranslate(u32 logical, u32 phys[4]) override;
    u32 NumBlocksProgGet() override { return m_dev_blocks; }
    u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    void NewDevicesNotify() override;
    bool BadBlocksReadNotify() override;
    ~BBMgr_BootAreaSkip() override;

    static const u32 kBootBlocks = 4;
    static const u32 kCopies = MAX_SOCKET_NUM + 1;
    static const u32 kUnmapped = 0xFFFFFFFFu;

    struct KwfEntry {
        u32 type;
        u32 block;
    };

protected:
    // Refuses a geometry the scheme cannot serve (first step after the base Initialize).
    virtual void GeometryCheck() = 0;
    // The boot area lacks the KWF signature (byte index of the first difference); never returns.
    [[noreturn]] virtual void SignatureMissing(u32 index) = 0;
    // Last steps of Initialize.
    virtual void InitializeMore() {}
    // Socket dut's copy after its map is built: the record fields and the codes.
    virtual void PatchCopy(int dut, u8* copy) = 0;
    // Pages outside the boot area, after the image lookup.
    virtual void OtherPageData(u32 /*blk*/, u32 /*page*/, DATA_MODE_E& /*mode*/, u8* /*data*/[4]) {}

    u8* Copy(u32 index) const { return m_ws + m_layout.copy_bytes * index; }
    // D - M - 4: the reserve's first logical block; the main part lies below it.
    u32 ReserveStart() const { return m_dev_blocks - m_blk_bad_max - kBootBlocks; }
    u32 EntryBlockRaw(u32 i) const;
    // The record fields every boot-area scheme writes: block field, bad count, entries.
    void PatchRecordBlocks(int dut, u8* copy) const;

    u32 m_main_sz;
    u32 m_spare_sz;
    u32 m_pg_sz;
    u32 m_blk_sz;
    u32* m_blk_map[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};
    u32 m_phys[MAX_SOCKET_NUM] = {0, 0, 0, 0};
    KwfEntry m_kwf_entry[16] = {};
    u8* m_ws = nullptr;
    const Layout m_layout;

private:
    void SelectProgrammedBlocks();
    void ReadMasterCopy();
    void BuildMaps();
};
