// The skip schemes that keep a table in each socket's first good block: every page of that
// block carries a text naming the layout, the count of the socket's bad blocks and their
// numbers; the image follows from the next block on, skipping bad blocks. "device blocks
// offset" moves the image further up, and then no table is written. Nothing is read back.
//
// One engine for both ids; a constant Config says the text, where the count and the
// entries lie, and the block-count rule:
//
//   constexpr BBMgr_ModeTable::Config kConfig{kFile.text, "NAND128MMODE4", 1, 19, BBMgr_ModeTable::Config::kPlusTable};
//   constexpr char kClassName[] = "BBMgr_MODE4";
//   using BBMgr_MODE4 = bbm::Named<bbm::Configured<BBMgr_ModeTable, kConfig>, kClassName>;
//   BBM_REGISTER_SCHEME(0x35, "Vandrelon Mode4 style", BBMgr_MODE4);
#pragma once
#include "bbm/BBMgr_Skip.h"

class BBMgr_ModeTable : public BBMgr_Skip {
public:
    struct Config {
        enum Blocks : u8 {
            kPlusTable,         // min(image, room) image blocks, then the table block
            kTableInLastImage,  // room + table when the image fills it; else the image's
                                // blocks, the last one carrying the table (and selected)
        };
        const char* file;    // error file name, "..\\BBMgr_X"
        const char* text;    // 13 bytes at 0, then 00 FF FF
        u8 count_bytes;      // at 16: the low byte, or 16 bits, of listed + 1
        u32 entries_at;      // 16-bit little-endian bad blocks in list order
        Blocks blocks;
    };

    BBMgr_ModeTable(const Config& config, BBM_SCHEME_CTOR_PARAMS) : BBMgr_Skip(BBM_SCHEME_CTOR_ARGS), m_config(&config) {}
    void Initialize() override;
    using BBMgr_Skip::BlockNumTranslate;
    // The table block as logical 0, every other block as block + o + 1, skipping bad blocks.
    void BlockNumTranslate(u32 logical, u32 phys[4]) override;
    u32 NumBlocksProgGet() override;
    u32 NumBlocksReadGet() override;
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    // The base checks; when they pass, each socket's table page, then the check that the
    // socket's last image block stays on the device.
    bool BadBlocksReadNotify() override;
    ~BBMgr_ModeTable() override;

    u8* m_TablePage_p[4] = {nullptr, nullptr, nullptr, nullptr};
    u32 m_BlockOffset = 0;
    static const char* const m_spec_func_offset;

private:
    // Blocks above the offset that the image may take beside the most bad blocks.
    u32 Room() const;
    bool HasTable() const { return m_BlockOffset == 0; }
    bool IsTableBlock(u32 blk) { return HasTable() && blk + 1 == NumBlocksProgGet(); }
    u32 TablePageBytes() const { return (m_main_words + m_spare_words) * m_dev_word_size; }
    void BuildTablePage(int s);
    // True when the host asked to stop.
    bool CheckLastImageBlock(int s);

    const Config* m_config;
};
