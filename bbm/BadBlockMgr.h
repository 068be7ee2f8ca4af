// BadBlockMgr: the abstract base of every bad-block scheme, and the scheme registry.
//
// One scheme object serves the four sockets of a job. The NAND algorithm asks it how many
// logical blocks the job has, where each logical block lies on each socket (DUT k, index k
// of every per-socket array, is socket 4 - k in messages), what data each page gets and
// how bad-block marks are read, and hands it the bad blocks found on each socket. The base
// keeps the geometry, the host API, a list of bad blocks per socket, the required-good-area
// check and the bad-block log, and gives a default for every operation except the three
// that place blocks. Schemes derive from it directly or through BBMgr_Skip / BBMgr_Qualcomm.
//
// The virtual operations below are declared in their fixed slot order (the destructor is
// the last base slot; a scheme's own virtual operations follow it). Do not reorder them.
//
// Other names in use for the same members (scheme notes written elsewhere use them):
//
//   m_ReqGoodStart / m_ReqGoodCount   ->  m_req_good_start / m_req_good_num
//   m_api_p                           ->  m_flashapi_p
//   m_BadBlkTable                     ->  m_bad_list
//   m_BadBlkListed                    ->  m_bad_listed
//   m_BadBlkFound                     ->  m_bad_found
//   m_data_width                      ->  m_bus_bits
//
// Objects live in the aligned buffer pool, which hands out memory without clearing it: a
// scheme gives each of its own fields a start value (default member initialisers do) and
// allocates in Initialize what is still null. Schemes are built only by the registry
// (Construct, BBSchemeContruct) and destroyed only by DeleteObj, newest first.
//
// How to write a scheme: see bbm/BBSchemeGlue.h.
#pragma once
#include <cstddef>

#include "AlgorithmTypes.h"
#include "FlashProgAPI.h"
#include "ImagePageInfo.h"
#include "types.h"

class BadBlockMgr {
public:
    static const int MAX_SOCKET_NUM = 4;
    static const int MAX_BB_SCHEMES = 256;

    // One entry of a socket's bad-block list. The base writes the block; schemes that
    // replace bad blocks fill the second word.
    struct BadBlkTable {
        u32 block;
        u32 replacement;
    };

    // How PageDataGet hands out a page: GANG = data[0] for all sockets (null: page not
    // programmed); SET = data[k] for DUT k (null: that socket gets nothing).
    enum DATA_MODE_E { DATA_MODE_GANG = 0, DATA_MODE_SET = 1 };

    // How bad-block marks are found (BB_QueryStyle).
    enum BBMARK_STYLE_E { BBMARK_DEFAULT = 0, BBMARK_PAGECHECK = 1, BBMARK_TABLE = 2 };

    // Questions to a scheme's registry query function.
    enum BB_SUPPORT_QUERY_E { BB_QUERY_NAME = 0, BB_QUERY_ID = 1, BB_QUERY_FILENAME = 2, BB_QUERY_CONSTRUCT = 3 };

    // Placement tag of operator new: the object goes to the aligned buffer pool.
    enum ALIGNED_BUF_E { ALIGNED_BUF = 1 };

    // What a scheme is built from; filled by the algorithm's Initialize.
    struct BB_SCHEME_PARAMS {
        u32 dev_blocks;
        u32 img_blocks;
        u32 pages_per_blk;
        u32 blk_bad_max;
        u32 main_words;
        u32 spare_words;
        FlashProgAPI* prog_api_p;
        u8 data_width;  // bus bits
        u32 die_start;
        u32 die_img_start;
        u32 die_end;
        u32 die_img_end;
        u32 whole_max;
    };

    typedef BadBlockMgr* (*ConstructFn)(BB_SCHEME_PARAMS* params);
    // A scheme's registry query: stores the answer in *out; false for an unknown question.
    typedef bool (*QueryFn)(BB_SUPPORT_QUERY_E q, void** out);

    // Setting names.
    static const char* const m_spec_func_BB_type;
    static const char* const m_spec_func_spare_area_type;
    static const char* const m_spec_func_needed_good_blk_start;
    static const char* const m_spec_func_needed_good_blk_size;
    static const char* const m_spec_func_RBA_start;
    static const char* const m_spec_func_RBA_size;
    static const char* const m_spec_func_UBA_start;
    // Error texts of construction.
    static const char* const ErrMsgQueryBBScheme;
    static const char* const ErrMsgConBBScheme;

    BadBlockMgr(u32 dev_blocks, u32 img_blocks, u32 pages_per_blk, u32 blk_bad_max, u32 main_words,
                u32 spare_words, FlashProgAPI* api, u8 bus_bits, u32 die_start, u32 die_img_start,
                u32 die_end, u32 die_img_end, u32 whole_max, u32 mark_offset);
    BadBlockMgr(const BadBlockMgr&) = delete;
    BadBlockMgr& operator=(const BadBlockMgr&) = delete;

    // ---- virtual operations, in slot order, with the defaults every scheme inherits

    // Reads the required-good area and "Spare area", allocates the lists. Overriding
    // schemes call it first.
    virtual void Initialize();
    // One device block per DUT for a logical block; phys[] arrives preset to the logical block.
    virtual void BlockNumTranslate(u32 logical, u32 phys[4]) = 0;
    // Logical blocks of erase (scheme style), blank check, program and verify.
    virtual u32 NumBlocksProgGet() = 0;
    // Logical blocks of a read (and of a verify under host operation 13).
    virtual u32 NumBlocksReadGet() = 0;
    virtual u32 NumWordsProgPerPageGet(u32 blk, u32 page);
    virtual u32 NumWordsReadPerPageGet(u32 blk, u32 page);
    // Identity mapping: the image page of the logical page, for all sockets.
    virtual void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window);
    // Read destination: always the base PageDataGet's page, whatever the scheme overrides.
    virtual void PageDataGetRead(u32 blk, u32 page, u8*& dst, ImagePageInfo& window);
    virtual int ReportBadBlock(u16 dutMask, u32 blk);
    virtual int ReportBackBadBlock(u8* /*perBlock*/) { return 0; }
    virtual void NewDevicesNotify();
    // True when the host asked to stop after a socket failed the bad-block rules.
    virtual bool BadBlocksReadNotify();
    virtual void NewImageDataNotify() {}
    // Nonzero low byte: replaces the device's bad-block mark position.
    virtual u32 GetBadBlockMarkOffset() { return m_mark_offset; }
    virtual void PostBadBlockInfo();
    // Not 2: per DUT, blocks the algorithm adds to the scanned bad blocks.
    virtual int GetBlocksToMarkBad(int* /*num*/, u32** /*blocks*/, u8* /*markPage*/, int* /*markPageLen*/) { return 2; }
    virtual void CleanUpGetBlocksToMarkBad(int* /*num*/, u32** /*blocks*/) {}
    virtual int FillBadBlocksWithZeros() { return 0; }
    virtual int EraseBadBlockBeforeFillWithZeros() { return 0; }
    virtual int HasSpecialBBmark() { return 0; }
    virtual u16* GetSpecialBBmark() { return nullptr; }
    virtual u32 GetNumBlocksPreProg() { return 0; }
    // Entry index's logical block (result) and its device block per DUT (phys).
    virtual int GetPreProgBlock(u32 /*index*/, u32* /*phys*/) { return -1; }
    // Skip translation from start; error 40 only for an active DUT past the device.
    virtual void BlockNumTranslate_Skip(u32 logical, u32 phys[4], u32 start);
    virtual void BBMgr_SwapEndian(u8* src, u32 n, u8* dst, u8 width);
    // Nonzero: the blank check asks PageDataGet for page 0 and checks only sockets with data.
    virtual int BBMDisturbBlankCheck() { return 0; }
    // A page read as n 16-bit units (0: main plus spare words) into bytes: width 16 gives each
    // unit high byte first, width 8 its low byte (0: the bus width); others raise 553.
    virtual void BBTable_Flexmemcpy(u8* dst, u8* src, u32 n, u8 width);
    virtual int BB_QueryStyle() { return BBMARK_DEFAULT; }
    virtual int BB_InitialHandleBBMark() { return 1; }
    virtual int BB_MarkQueryPage(int /*index*/, int /*blk*/, int& /*page*/, u16* /*expected*/, u16* /*mask*/) { return 0; }
    // Low byte: DUTs that failed the page; high byte: DUTs on which the scan stops.
    virtual u16 BB_MarkAnalyzePageResult(int /*index*/, int /*blk*/, u16* /*mismatch*/) { return 0xFF00; }
    virtual int BB_MarkGetNumPages(int /*blk*/) { return 0; }
    virtual int BB_TableQueryPage(int /*index*/, int& /*blk*/, int& /*page*/) { return 0; }
    // 0: no more table pages needed.
    virtual int BB_TableAnalyzeResult(int /*index*/, u16** /*socketPages*/) { return 0; }
    virtual int BB_TableGetNumPages() { return 0; }
    // True: the scheme filled the per-block array itself.
    virtual bool BB_GetBadBlockInfo(u8* /*perBlock*/) { return false; }
    virtual int GetPIValue(u32* /*value*/, u32 /*index*/) { return 0; }
    // DUTs whose on-die ECC must be on for the block.
    virtual u16 QueryExpOnChipECCState(int /*blk*/) { return 0; }
    // Nonzero: erase goes through the scheme's logical blocks.
    virtual int NeedBBMStyleErase() { return 0; }
    virtual u32 ErrorBitsAllowedPerPage(int /*blk*/) { return 0xFFFFFFFFu; }
    virtual u32 ErrorBitsAllowedPerSector(int blk) { return ErrorBitsAllowedPerPage(blk); }
    virtual u32 TotallyErrorBitsAllowedInBlock(int /*blk*/) { return 0xFFFFFFFFu; }
    virtual ~BadBlockMgr();

    // ---- helpers for schemes and the algorithm

    // Copies DUT socket's listed blocks into the flat table; returns the count.
    u32 GetBadBlockTable(u32 socket, u32** out);
    // Raises 41 when the image does not fit maxBytes or the die / whole limits.
    void UserDataSizeCheck(u32 maxBytes);
    // Posts text to the event log in pieces of at most 85 characters cut after a comma.
    void MgrLogMsg(const char* text, int len);
    // A required setting: absent raises 553 "Missing parameter: <name>" under line / file.
    int SFValueGetPrivate(const char* name, u32* value, u16 line, const char* file);
    // DUT index + 1 -> socket number.
    static u32 SocketNumChange(u32 n) { return 5 - n; }

    // ---- registry and construction

    // Appends a scheme; returns the new count, or -1 when 256 are registered.
    static int AddBBScheme(QueryFn query);
    // Builds the scheme whose id the setting (null: "Bad block handling type") holds.
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params, const char* settingName);
    // Lists the registry on the debug console; returns the number of entries.
    static int GetAllBBSchemes();
    static bool GetBBSchemeCallBack(int id, QueryFn* out);
    static bool BBSchemeGetName(QueryFn query, const char** out);
    static bool BBSchemeContruct(QueryFn query, BB_SCHEME_PARAMS* params, BadBlockMgr** out);
    // Runs the destructor and gives the pool block back.
    void DeleteObj();

    static void* operator new(std::size_t size, ALIGNED_BUF_E);
    // Called when a constructor throws: gives the pool block back.
    static void operator delete(void* p, ALIGNED_BUF_E);
    static void operator delete(void* p);

    // The registered schemes for people and tools, in registration order.
    struct BBSchemeEntry {
        int order;  // 0-based position in the registry
        u32 id;
        const char* name;
        const char* file_name;
    };
    static int NumBBSchemesGet();
    static bool BBSchemeEntryGet(int index, BBSchemeEntry* out);
    // One header line, then one line per scheme: order, id, display name, file name.
    static void BBSchemeListWrite(void (*put)(const char* line, void* ctx), void* ctx);

    // ---- registration glue (used through the macros of BBSchemeGlue.h)
    static bool BBSchemeQueryAnswer(BB_SUPPORT_QUERY_E q, void** out, const char* name, u32 id,
                                    const char* fileName, ConstructFn construct);
    template <class Scheme, u32 MarkOffset>
    static BadBlockMgr* ConstructScheme(BB_SCHEME_PARAMS* p) {
        return new (ALIGNED_BUF) Scheme(p->dev_blocks, p->img_blocks, p->pages_per_blk, p->blk_bad_max,
                                        p->main_words, p->spare_words, p->prog_api_p, p->data_width,
                                        p->die_start, p->die_img_start, p->die_end, p->die_img_end,
                                        p->whole_max, MarkOffset);
    }

    // ---- fields, in their fixed order
    u32 m_dev_blocks;
    u32 m_img_blocks;
    u32 m_die_start;
    u32 m_die_img_start;
    u32 m_whole_max;
    u32 m_die_end;
    u32 m_die_img_end;
    u32 m_pages_per_blk;
    u32 m_main_words;
    u32 m_dev_main_words;
    u32 m_spare_words;
    u32 m_page_words;
    u32 m_mainarea_sz_bytes;
    u32 m_spare_sz_bytes;
    u32 m_page_bytes;
    u32 m_page_sz_bytes;
    u32 m_dev_word_size;
    u32 m_bus_bits;
    u32 m_spare_prog;
    u32 m_blk_bad_max;
    u32 m_req_good_start;
    u32 m_req_good_num;
    u8 m_initialized;
    FlashProgAPI* m_flashapi_p;
    BadBlkTable* m_bad_list[MAX_SOCKET_NUM];
    u32* m_bad_table;
    u32 m_bad_listed[MAX_SOCKET_NUM];
    u32 m_bad_found[MAX_SOCKET_NUM];
    u32 m_mark_offset;
    u32 m_post_count;

protected:
    // DUT dut's device block for logical from start: skips the listed bad blocks.
    u32 SkipTranslateDut(int dut, u32 logical, u32 start) const;
    // The bad-block rules of BadBlocksReadNotify, one text and one failure per socket: more
    // than maxListed listed fails (the list is clipped to maxListed), then the first listed
    // block that is block 0 (unless block0Allowed: block 0 is then passed over entirely) or
    // lies in the required-good area. True when the host answered stop for a socket.
    bool BadBlockRulesCheck(u32 maxListed, bool block0Allowed);
    // Initialize without the required-good area (none): for a scheme that another one
    // drives over part of the device and whose area that scheme checks.
    void InitializeWithoutGoodArea();
    // "Bad Block Marker Offset" 1 moves the mark to word offset; only on 2048-word pages
    // (others raise 553 under line and file).
    void MarkOffsetSettingApply(u32 offset, u16 line, const char* file);
    // The host's error call; never returns.
    [[noreturn]] void ErrorRaise(u32 code, u16 line, const char* file, const char* text) const;
    // One formatted line on the debug console.
    static void DebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // One formatted line to the job event log.
    void EvtLogPrint(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    // True when DUT s lists blk.
    bool BlockListed(int s, u32 blk) const;

private:
    void FreeLists();
    // Initialize after the required-good area: "Spare area" and the lists.
    void InitializeLists();
};
