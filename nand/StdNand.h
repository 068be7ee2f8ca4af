// The NAND device algorithm: the object the host drives for one NAND part, and its
// variant with the OTP handling of this part. One class; its implementation is split
// by concern over nand/StdNand*.cpp.
//
// Virtual operations are declared in slot order. New virtual operations of StdNand go
// into the image-paging table (the first base), after FlashAlg64's ReadSecProt.
#pragma once
#include <cstddef>

#include "DevRecords.h"
#include "FlashAlg64.h"
#include "bbm/BadBlockMgr.h"
#include "ImagePageInfo.h"
#include "regio.h"
#include "types.h"

class HostMem;
class NANDHardwareAPI;
struct NAND_API_PARMS;

// The older geometry record: the first nine fields of StdNandParamsPins.
struct StdNandParams {
    u32 dev_blocks;
    u32 img_blocks;
    u32 pages_per_blk;
    u32 blk_bad_max;
    u32 main_words;
    u32 spare_words;
    u32 ale_style;
    u32 read_timeout;
    u32 reset_timeout;
};

// The streaming latch: set when a job cannot stream, never cleared (module-wide).
extern u8 bDisable_TS;

// Special bad-block-mark codes for 16-bit parts with fewer than 1024 main words; one
// code per spare word, 15 ends the array.
static const int DEFAULT_BBMARK_ENTRIES = 33;
extern u16 default_BBmark_16bitsmallpage[DEFAULT_BBMARK_ENTRIES];

class StdNand : public FlashAlg64 {
public:
    static constexpr int NUM_DUTS = 4;
    static constexpr int MAX_EXTRA_IDS = 10;
    static constexpr int MAX_ADDR_CYCLES = 5;
    // File name of every error this algorithm raises.
    static const char* const FILE_NAME;

    // On-die ECC state that matches no DUT mask: the next SetChipECC always sends.
    static constexpr u8 CHIP_ECC_UNKNOWN = 0xF0;

    // ---- construction (StdNand.cpp)
    // Full form.
    StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORGROUPS* groups, StdNandParamsPins* params,
            NAND_OTP_Info* otp, NandDieInfo* dies, DEVPARMS_64* parms64, ALGO_TYPE_E type, u64 dieStart,
            u64 dieImgStart, u64 dieEnd, u64 dieImgEnd, u64 wholeMax, bool use8BitBBMark);
    // Pins, OTP and die form.
    StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, StdNandParamsPins* params, NAND_OTP_Info* otp,
            NandDieInfo* dies, u32 dieStart, u32 dieImgStart, u32 dieEnd, u32 dieImgEnd, u32 wholeMax,
            bool use8BitBBMark);
    // Pins and OTP form.
    StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, StdNandParamsPins* params, NAND_OTP_Info* otp,
            u32 dieStart, u32 dieImgStart, u32 dieEnd, u32 dieImgEnd, u32 wholeMax, bool use8BitBBMark);
    // Pins form.
    StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, StdNandParamsPins* params, u32 dieStart,
            u32 dieImgStart, u32 dieEnd, u32 dieImgEnd, u32 wholeMax, bool use8BitBBMark);
    // Obsolete form: the record has no pins.
    StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, StdNandParams* params, bool use8BitBBMark);

    // Placement into a block of the aligned buffer pool.
    static void* operator new(std::size_t size, void* where);
    static void operator delete(void* p, void* where);
    static void operator delete(void* p);

    // Each takes a pool block of the class's size and builds the object in it; null
    // when the pool gives no block.
    static StdNand* CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, StdNandParams* params,
                              bool use8BitBBMark);
    static StdNand* CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, StdNandParamsPins* params,
                              u32 dieStart, u32 dieImgStart, u32 dieEnd, u32 dieImgEnd, u32 wholeMax,
                              bool use8BitBBMark);
    static StdNand* CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, StdNandParamsPins* params,
                              NAND_OTP_Info* otp, u32 dieStart, u32 dieImgStart, u32 dieEnd, u32 dieImgEnd,
                              u32 wholeMax, bool use8BitBBMark);
    static StdNand* CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, StdNandParamsPins* params,
                              NAND_OTP_Info* otp, NandDieInfo* dies, u32 dieStart, u32 dieImgStart, u32 dieEnd,
                              u32 dieImgEnd, u32 wholeMax, bool use8BitBBMark);
    static StdNand* CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORGROUPS* groups, StdNandParamsPins* params,
                              NAND_OTP_Info* otp, NandDieInfo* dies, DEVPARMS_64* parms64, ALGO_TYPE_E type,
                              u64 dieStart, u64 dieImgStart, u64 dieEnd, u64 dieImgEnd, u64 wholeMax,
                              bool use8BitBBMark);

    // ---- image-paging table, in slot order
    ~StdNand() override;                                     // StdNand.cpp
    int Program(ImagePageInfo& info) override;               // StdNand_program.cpp
    int Verify(ImagePageInfo& info) override;                // StdNand_verify.cpp
    int VerifySecProt() override;                            // StdNand_otp.cpp
    int Read(ImagePageInfo& info) override;                  // StdNand_read.cpp
    bool IsSupported(ALG_SUPPORT_QUERY_E query, void** out) override;  // StdNand_init.cpp
    int ReadSecProt() override;                              // StdNand_otp.cpp
    virtual bool IDCheckNoDieSwitch(const char* failText);   // StdNand_power.cpp
    virtual void SetUpPrePowerUp();                          // StdNand_power.cpp
    virtual void SetUpPostPowerUp();                         // StdNand_power.cpp
    virtual int ProgStatusCheck();                           // StdNand_program.cpp
    virtual int GetProgResult(u32 block, u32* dieBlocks, u32 page);                 // StdNand_program.cpp
    virtual int EraseBlock(u32 block, u32* dieBlocks, u32* physBlocks);             // StdNand_erase.cpp
    virtual int ProgramBlock_Std(ImagePageInfo& info, u32 block, u32* dieBlocks);   // StdNand_program.cpp
    virtual int ProgramBlock_SM(ImagePageInfo& info, u32 block, u32* dieBlocks);    // StdNand_engine.cpp
    virtual int VerifyBlock_Std(ImagePageInfo& info, u32 block, u32* dieBlocks);    // StdNand_verify.cpp
    virtual int VerifyBlock_SM(ImagePageInfo& info, u32 block, u32* dieBlocks);     // StdNand_engine.cpp
    virtual int PreProgVeriBlocks();                         // StdNand_mark.cpp
    virtual void PreProgVeriBlocksFlagRestore();             // StdNand_mark.cpp
    virtual int BlankCheckOTP();                             // StdNand_otp.cpp
    virtual int ProgramOTP(ImagePageInfo& info);             // StdNand_otp.cpp
    virtual int VerifyOTP(ImagePageInfo& info);              // StdNand_otp.cpp
    virtual int ReadOTP(ImagePageInfo& info);                // StdNand_otp.cpp
    // Logical block -> per-DUT physical block, die-relative block and die. physical
    // null: the block is physical already. Always 1.
    virtual int BlockNumTranslate(u32 block, u32* physBlocks, u32* dieBlocks, u32* dieIndex);  // StdNand_bus.cpp
    // Reports failing DUTs to the host; nonzero = go on.
    virtual u8 MisCompare(DEV_OP_E op, u8 dutMask, u32 address, u16 value);  // StdNand_bus.cpp
    virtual int CheckDieExist(u32 die, u32* dieIndex);        // StdNand_bus.cpp
    virtual int SwitchToDie(u32 die, u32* dieIndex);          // StdNand_bus.cpp
    virtual int GetBBMarkPages(int block);                    // StdNand_scan.cpp
    virtual int GetRealBBMarkPage(int block, int index);      // StdNand_scan.cpp

    // ---- flash table
    using FlashAlg64::Program;
    using FlashAlg64::Verify;
    using FlashAlg64::Read;
    using FlashAlg64::EraseBlock;
    void Initialize() override;                    // StdNand_init.cpp
    ALGO_TYPE_E AlgoTypeGet() override;            // StdNand.cpp
    void PowerUp() override;                       // StdNand_power.cpp
    void PowerDown() override;                     // StdNand_power.cpp
    bool IDCheck() override;                       // StdNand_power.cpp
    int BlankCheck() override;                     // StdNand_read.cpp
    int Erase() override;                          // StdNand_erase.cpp
    int Protect() override;                        // StdNand_otp.cpp

    // ---- initialisation (StdNand_init.cpp)
    void InitAPIParams(NAND_API_PARMS& parms);

    // ---- bus primitives, DUT selection, failure reporting (StdNand_bus.cpp)
    // Command and address cycles to all DUTs; 0 = issued, 1 = a busy wait failed and
    // the host said stop.
    int BlkAddSet(u8 command, bool wait, u32 block, u32* dieBlocks, u32 page, int polls, bool rowOnly = false);
    // 0 = ready (or the host said go on), 1 = stop.
    int BusyWait(int polls, DEV_OP_E op, u32 address, bool report = true);
    int ResetDie();
    int ResetDevice();
    u32 DeviceAddrCompute(u32 block, u32 page);
    int GetSocketEnumFromWord(u16 socket);
    void DisableAllDutsExcept(int keep, u8 saved[NUM_DUTS]);
    void EnableDutsExcept(int keep, const u8 saved[NUM_DUTS]);
    // 0 written, 1 stop requested, 2 address phase failed.
    int PageProgramDut(int keep, u32 block, u32* dieBlocks, u32 page, const u8* data, u32 words);
    // Takes the DUTs not wanted out of the job and puts wanted ones back; true while at
    // least one DUT is active.
    bool SetDutsState(u32 wanted);
    void GetDutsValue(u16 out[NUM_DUTS]);
    // One data cycle with a word of its own on each DUT (a deselected DUT's word does
    // not matter).
    void DataWritePerDut(const u16 words[NUM_DUTS]);
    // The page's words to every enabled DUT (interrupts masked for 8-bit gang writes when
    // the record asks).
    void PageProgramGang(const u8* data, u32 words);
    // Address-cycle words of the SM engine: DUT k's byte in bits 8k..8k+7.
    void GenerateDevAddr(const u32* dieBlocks, u32 page, u32 words[MAX_ADDR_CYCLES]);
    // True when the DUT's block of the last translation lies at or past the device's
    // end: it is left out of that block (a read leaves its destination untouched).
    bool IsDutPastDevice(int dut) const { return (m_DutsPastDevice >> dut) & 1; }
    // Error 40 when a DUT in the job would be written or erased at a block past the
    // device (BlkAddSet checks its program and erase commands; engine and streaming
    // writes call it before they start a page).
    void WritePastDeviceCheck();

    // ---- on-die ECC (StdNand_ecc.cpp)
    u8 QueryExpOnChipECCState(int block);
    void SetChipECC(u8 mask);
    // SET FEATURES on every enabled DUT of the current die: EFh, the feature address,
    // then four parameter cycles, params[cycle][dut]. Every write of feature 90h leaves
    // the cached on-die ECC state unknown.
    void SetFeatures(u8 feature, const u8 params[4][NUM_DUTS]);

    // ---- power-up, power-down and identity (StdNand_power.cpp)
    bool IDCheckLoop(int rounds);

    // ---- bad-block scan (StdNand_scan.cpp)
    int BadBlockMemUpdate(u8* array);
    u16 SpecialBBmarkCompare(const u16* codes);
    void AddNewBadBlocksToTable(u8* array);
    bool IsBlockBad(int dut, u32 block);

    // ---- erase (StdNand_erase.cpp)
    int EraseFullDevice();
    int EraseUsingBBM();

    // ---- bad-block marking, filling, pre-programmed blocks (StdNand_mark.cpp)
    void WriteNewBadBlocks();
    void FillBadBlock();
    void MarkBadBlock();
    // Programs 'pages' pages of every bad block with 'page', on the DUTs where the block
    // is bad only (erased there first when asked); CE pulsed after each page when asked.
    void BadBlocksProgram(const u8* page, u32 pages, bool eraseFirst, bool pulseAfterPage);
    // Block erase on one DUT alone, without a status check.
    void BlockEraseDut(int dut, u32 block, u32* dieBlocks);
    // Makes the pre-programming table hold at least n + 5 entries; false without one.
    bool PreProgTableEnsure(u32 n);

    // ---- programming, standard path (StdNand_program.cpp)
    int Program_Std(ImagePageInfo& info);
    // The processor drives every bus cycle: forced by flags_c 4h, or no engine.
    bool UseStandardPath();
    // The status of the page written last and not judged yet, if any: 0 or 6.
    int ProgInFlightJudge();
    // End of a program pass: ProgStatusCheck when the pass wrote no page (every page
    // written was judged on its own).
    int ProgPassEndCheck();
    // Command 70h, then up to prog_polls gang reads under the program-status compare;
    // answers the DUTs that fail (0 = all pass).
    u16 ProgStatusPoll();
    // The free-page rules: true when the page is left unprogrammed.
    bool PageSkippedAsFree(u32 block, u32 page) const;
    bool IsBBMarkPage(u32 block, u32 page);
    // The image's bad-block mark check of a page, when the job asks for it and no
    // standard pass has proved the image yet.
    void ImageMarkCheck(u32 words, u8* data[NUM_DUTS], BadBlockMgr::DATA_MODE_E mode, u32 block, u32 page);
    // Reports a page's failing program status (0: nothing to report); 6 when the host
    // says stop, else 0.
    int ProgFailReport(u32 block, u32 page, u16 fail);
    // One page of per-DUT data: DUT k gets data[k] (null: the DUT is deselected).
    void PageWriteSet(u8* data[NUM_DUTS], u32 words);
    // Takes out of the job, for one page (or one block of a per-socket blank check), the
    // DUTs without data (have: CheckDutlife's mask); the host's answer to a failure there
    // still counts (MisCompare). True while at least one DUT is active.
    bool PageDutsSelect(u8 have);
    // All DUTs back after such a page.
    void PageDutsRestore();
    // FFh = every active DUT has data, 0 = none, else the active DUTs with data.
    u8 CheckDutlife(BadBlockMgr::DATA_MODE_E mode, u8* data[NUM_DUTS]);
    void CheckBlockFreePages(ImagePageInfo& info, u32 block);
    void CheckImageBadBlkmark(u32 words, u8* data[NUM_DUTS], BadBlockMgr::DATA_MODE_E mode, u32 block, u32 page,
                              const u16* marks);

    // ---- verification (StdNand_verify.cpp)
    int Verify_Std(ImagePageInfo& info);
    // End of a verify or streamed pass: the window's end, within the scheme's blocks to
    // read (the host's read operation) or to program.
    u32 PassEndBlock(const ImagePageInfo& info);
    int PageVerifyGang(u32 block, u32 page, const u8* expected, u32 words);
    int PageVerifySet(u32 block, u32 page, u8* expected[NUM_DUTS], u32 words);
    u16 ProcessVerifyBitFail(u32 block, u32 page, u16 mask, int* counts);

    // ---- blank check and read (StdNand_read.cpp)
    int BlankCheck_Std();
    // Read command and address of a page, up to data output: nonzero on a ready
    // time-out that the host would not go on from. maskInts: external interrupts off
    // around the address phase; confirmAgain: 30h after the final 00h with flags_a 10h.
    int PageReadStart(u32 block, u32* dieBlocks, u32 page, bool maskInts, bool confirmAgain);
    // The substitute window of a per-socket blank check (an empty window when the scheme
    // asks for none); buf holds its memory.
    ImagePageInfo BlankCheckWindow(bool perSocket, const HostMem& buf);
    // Which DUTs blank-check block b: 0 none (skip the block), 1 all, 2 some (all DUTs
    // back with PageDutsRestore after the block).
    int BlankCheckBlockSelect(bool perSocket, ImagePageInfo& sub, u32 block);

    // ---- SM engine paths (StdNand_engine.cpp)
    // The engine's result of the page program in flight: 0 pass, else the failing DUTs.
    u8 EngineProgResult();
    // The engine's bit-error register (byte or nibble k = DUT k), with per-sector counts.
    u32 EngineBitErrors(u8 sectors[][NUM_DUTS], u32 mainBytes);
    int Program_SM(ImagePageInfo& info);
    int Verify_SM(ImagePageInfo& info);
    int BlankCheck_SM();
    // The DUTs of an engine result: failed (bits 0-3) or not finished (bits 4-7).
    static u8 EngineDuts(u32 result);
    // The DUTs that fail a page by the engine's result; a compare is judged against the
    // bit-error budgets first.
    u8 EngineFailJudge(DEV_OP_E op, u32 block, u32 page, u8 result);
    // Opening of an engine or streamed pass: device reset (CE left high), the host's
    // stop request. 0, 1 (stop) or failCode (the reset failed).
    int PassOpen(int failCode);
    // The engine cleared and given the bus, compares under the job's mask.
    void EnginePrepare();
    // The bit-error budgets of a verified block: page limit, each DUT's block allowance.
    void VerifyBudgetsLoad(u32 block);
    u32 ComparedWords(u32 words, bool mainOnly) const;
    // A per-socket page written or compared by the processor between engine pages (the
    // engine off the bus, then given it back with inputSel). Program: 0, 2 (the host
    // said stop at a ready time-out) or 6 (its status failed and the host said stop);
    // verify: 0, 2 (read time-out) or 11.
    int ProcessorSetPage(DEV_OP_E op, u32 block, u32* dieBlocks, u32 page, u8* data[NUM_DUTS], u32 words,
                         int inputSel);

    // Gives the bus back to the processor when a host error leaves a pass while the engine
    // holds it: the error does not come back through the pass's own hand-back.
    class EngineBusGuard {
    public:
        explicit EngineBusGuard(NANDHardwareAPI* api);
        ~EngineBusGuard();
        EngineBusGuard(const EngineBusGuard&) = delete;
        EngineBusGuard& operator=(const EngineBusGuard&) = delete;

    private:
        NANDHardwareAPI* m_api;
        int m_uncaught;
    };

    // ---- TS streaming (StdNand_stream.cpp)
    int PV_TS(ImagePageInfo& info, DEV_OP_E op);
    void TS_Seek(u64 start, u32& fill, u32& need, u32& read);
    void CreatePseudoImagePageInfo(ImagePageInfo& window, u32 block, u32 page);
    void DestroyPseudoImagePageInfo(ImagePageInfo& window);
    // Bookkeeping of the page-RAM ring in stream bytes: loaded so far, end of the page
    // being worked on, start of that page; and the 512-byte sectors loaded.
    struct TsRing {
        u32 fill = 0;
        u32 need = 0;
        u32 read = 0;
        u32 loaded = 0;
    };
    // Loads whole sectors until the ring holds 'need'.
    void TS_LoadToNeed(TsRing& ring, bool drain);
    void TS_FillCheck(const TsRing& ring);
    // Moves pages from (block, page) up to endBlock through the ring without the device,
    // each copied out with its byte count on a counted pass.
    void TS_Drain(ImagePageInfo& info, TsRing& ring, bool counted, u32 block, u32 page, u32 endBlock);
    // One block of a streamed pass: 0, 2 (a per-socket page timed out) or the failure code
    // (the host said stop). pagesDone: the block's pages taken from the ring.
    int TS_Block(ImagePageInfo& info, DEV_OP_E op, u32 block, TsRing& ring, bool counted, u32& pagesDone);

    // Module-wide state back to what static initialisation leaves (a fresh load of the
    // module in the same process: tests).
    static void ResetForNewLoad();

    // ---- host sectors (StdNand.cpp)
    // Device address and size in bytes of a host sector, from DEVSECTORS when given,
    // else from DEVSECTORGROUPS; false when no entry holds it.
    bool SectorLocate(u32 sector, u64& start, u32& size);

protected:
    // ---- bus cycles shared by every path (StdNand_bus.cpp)
    void CmdWrite(u8 command);        // CLE high, the byte on the gang window, CLE low
    void AddrWrite(u8 value);         // one address cycle, the same byte on every DUT
    void CEHigh();
    void CELow();
    void CEPulse();                   // CE high, then low
    void GangWrite(u16 value);
    u16 GangRead();
    void CompareDataSet(u16 value);
    u16 CompareDataGet();
    void CompareMaskSet(u16 value);
    static void IdleLoop(u32 turns);  // short fixed waits on the bus
    // Address cycles of a page for the four DUTs, by m_AleStyle: cycles[i][k] is cycle
    // i of DUT k. Column bytes carry 'column'; the rest of the table is zero. Answers
    // the number of cycles (0 for an invalid style); *rowStart the first row cycle.
    u32 AddrCyclesBuild(const u32* dieBlocks, u32 page, u16 column, u8 cycles[MAX_ADDR_CYCLES][NUM_DUTS],
                        u32* rowStart) const;
    // Address cycles of m_AleStyle and how many of them carry the column; false for a
    // style above 7.
    bool AddrLayoutGet(u32* cycles, u32* columnBytes) const;
    // One address cycle with a byte of its own on each DUT.
    void AddrWritePerDut(const u8 bytes[NUM_DUTS]);
    // One gang read with each DUT compared against its own word; answers the
    // mismatching DUTs (StdNand_verify.cpp).
    u16 GangComparePerDut(const u16 words[NUM_DUTS]);
    // One read of the single-socket data window (StdNand_read.cpp).
    u16 SingleRead();
    // Bus word 'index' of a page buffer: a byte, or a native 16-bit word on a 16-bit bus.
    u16 BufWord(const u8* buf, u32 index) const;
    u32 NumDies() const;              // flags_c bits 8-11, plus one

    // Error through the host (debug console while no host exists), file FILE_NAME.
    void ErrorRaise(u32 code, u16 line, const char* text);
    void ErrorRaisef(u32 code, u16 line, const char* format, ...) __attribute__((format(printf, 4, 5)));
    // Debug console line.
    static void Debugf(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // Job event-log line.
    void EvtLogf(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Settings reading: the value, or the default when the host does not have it.
    u32 SettingGet(const char* name, u32 def, bool* present = nullptr);

    // ---- power-up and power-down steps (StdNand_power.cpp)
    // Initialize's FPGA and pin set-up, again before every power-up.
    void FpgaNandSetUp();
    // Gives back the DUTs that die switching had taken out when an error ended the last job.
    void DutsOffGiveBack();
    void BadBlockArraysClear();
    // The power-down scan against the power-up scan; changed blocks fail their DUTs.
    void BadBlocksRecheck();
    // Ends a job's scan state: arrays, scan copy, mark page, the scheme's mark lists.
    void JobScanStateRelease();
    // What a failed Initialize may have left out: the hardware layer (no bus to drive), and
    // the scheme, the die table or the bad-block arrays (no scan to make).
    bool BusReady() const;
    bool ScanStateReady() const;
    void IdReadCommand();  // 90h and address 00h

    // ---- bad-block scan steps (StdNand_scan.cpp)
    int BadBlockScanEnd(int result);
    bool MarkScan(u8* array, u8 highByteFirst, bool& failed);
    void MarkValuesLog(u8 bad, u32 block, u32 page);
    void InitialBadBlockFill(u32 block, u8 bits);
    bool ScanPageRead(u32 block, u32* dieBlocks, u32 page, bool table);
    // Both answer true when the host said stop on a failed check or read.
    bool TableScan();
    bool PageCheckScan();

    // ---- OTP pieces (StdNand_otp.cpp)
    enum OtpOp { OTP_BLANK, OTP_PROGRAM, OTP_VERIFY, OTP_READ };
    // A command, a CE pulse when the part asks for it, and the address cycles of a page
    // with a column, each cycle through the per-DUT write registers (perDutMasked: with
    // interrupts masked when the part asks for it, as BlkAddSet).
    void CmdAddrCycles(u8 command, const u32* dieBlocks, u32 page, u16 column, bool rowOnly, bool perDutMasked);
    static u32 OtpSectorAddress(const NAND_OTP_Sector& s);
    u32 OtpSectorWords(const NAND_OTP_Sector& s);
    bool OtpSectorInWindow(const NAND_OTP_Sector& s, const ImagePageInfo& info) const;
    // The sector's bytes in the window; null when the window does not hold them.
    u8* OtpSectorData(const NAND_OTP_Sector& s, const ImagePageInfo& info);
    // Compares the data output with expected (null: blank) and reports each mismatch;
    // false when the host said stop.
    bool OtpSectorCompare(DEV_OP_E op, const NAND_OTP_Sector& s, const u8* expected, u32 words);
    void OtpSectorReadInto(u8* dst, u32 words);
    void OtpSectorWrite(const u8* data, u32 words);
    int OtpGenericSector(OtpOp op, const NAND_OTP_Sector& s, u8* data, bool firstRead);
    int OtpGenericWalk(OtpOp op, ImagePageInfo* info);

private:
    void CtorInit();
    void CopyParams(const StdNandParamsPins& p);
    void CopyGeometry(u32 devBlocks, u32 imgBlocks, u32 pagesPerBlk, u32 blkBadMax, u32 mainWords,
                      u32 spareWords, u32 aleStyle, u32 readTimeout, u32 resetTimeout);
    void StoreSizes(u64 dieStart, u64 dieImgStart, u64 dieEnd, u64 dieImgEnd, u64 wholeMax);
    void StartValues(NAND_OTP_Info* otp, NandDieInfo* dies, bool use8BitBBMark);
    void CheckSEPin();

    // Initialize's steps, in order.
    void InitBuffers();
    void InitHardware();
    void InitMarkSettings();
    void InitEngine();
    void InitScheme();
    void InitBitErrorSettings();
    void InitJobSettings();
    void InitVerifySettings();
    void InitFreePageSettings();
    void InitMarkStyle();
    void InitDieInfo();
    void InitSchemeHooks();
    void InitReportSettings();
    void InitStreamingLatch();
    void InitExtraIDs();
    // Restores the hardware defaults and gives the hardware object's pool block back.
    void ReleaseHardware();
    // Leaves out of the job the DUTs whose last translated block lies past the device.
    void DutsPastDeviceApply(u8 pastDevice);

protected:
    // ---- fields, in order. The pool hands out memory uncleared: every field starts
    // from a known value; the constructors and CtorInit then set the start values.
    BadBlockMgr* m_bb_mgr_p = nullptr;
    NANDHardwareAPI* m_nandapi_p = nullptr;
    u32 m_AleStyle = 0;
    u32 m_DevBlocks = 0;
    u32 m_ImgBlocks = 0;
    u32 m_BlkBadMax = 0;
    u64 m_DieStart = 0;
    u64 m_DieImgStart = 0;
    u64 m_WholeMax = 0;
    u64 m_DieEnd = 0;
    u64 m_DieImgEnd = 0;
    u32 m_FirstSector = 0;
    u64 m_TSLastStart = 0;
    NAND_OTP_Info* m_pOtpInfo = nullptr;
    u32 m_PagesPerBlk = 0;
    u32 m_MainWords = 0;
    u32 m_SpareWords = 0;
    u32 m_PageWords = 0;
    u32 m_PageBytes = 0;
    u32 m_read_timeout = 0;
    u32 m_reset_timeout = 0;
    u32 m_WaitStates = 0;
    u32 m_PageErrorBitsAllowed = 0;
    u32 m_ErrorBitsAllowedInPage = 0;
    u32 m_pdwErrorBitsAllowLeftInBlock[NUM_DUTS]{};
    u32 m_ErrorBitsAllowedPerChip = 0;
    s32 m_pErrorBitsAllowLeftPerChip[NUM_DUTS]{};
    u32 m_BitErrorHistogram[4][NUM_DUTS]{};  // [bit errors - 1][DUT]
    u32 m_pinCE = 0;
    u32 m_pinWE = 0;
    u32 m_pinRE = 0;
    u32 m_pinALE = 0;
    u32 m_pinCLE = 0;
    u32 m_pinSE = 0;
    const char* m_BBMName = nullptr;
    u16 m_CompMask = 0;
    u16 m_ReadyBit = 0;
    u8 m_DataWidth = 0;
    u32 m_BadBlkmarkOffset = 0;
    u16 m_BBMarkCompMask = 0;
    u8 m_VerifyLevelDiv = 0;
    u8 m_bUse8BitBadBlockMarking = 0;
    u8 m_bLegacyPins = 0;
    u8 m_bCheckBBMarkInData = 0;
    u8 m_bInitialized = 0;
    u8 m_bVerifyAfterProg = 0;
    u8 m_bResetBeforeProg = 0;
    u8 m_bResetBeforeRead = 0;
    u8 m_bForceOTPBlankCheck = 0;
    u8 m_bReadDone = 0;
    u8 m_bStdProgPassDone = 0;
    u8* m_PrimaryBadBlockInfo_p = nullptr;
    u8* m_SecondaryBadBlockInfo_p = nullptr;
    regio::Reg16 m_pDutReadData[NUM_DUTS]{};
    int m_BlocksToMarkResult = 0;
    int* m_pNumBlocksToMark = nullptr;   // heap, NUM_DUTS entries
    u32** m_pBlocksToMark = nullptr;     // heap, NUM_DUTS entries
    u8* m_pMarkPageBuf = nullptr;
    int m_MarkPageLen = 0;
    u8* m_pScanCopy = nullptr;           // heap (new[]), m_DevBlocks bytes
    u32 m_DutsOff = 0;
    NandDieInfo* m_pDieInfo = nullptr;
    u8 m_FirstCall = 0;            // bit 0: next Program is the first since power-up; bit 1: Verify
    u32 m_BBHandlingType = 0;      // the value the scheme was built with
    u8 m_bFill00InitialBB = 0;
    u8* m_pPageFreeStatus = nullptr;
    u16* m_pBlockLastFreeSpaceBgnPage = nullptr;
    u8 m_bSkipFreePages = 0;
    u8 m_bSkipLastFreeSpace = 0;
    u32 m_uSdelayBusyPoll = 0;
    int m_BBMarkStyle = 0;
    int m_BBDetection = 0;
    u8* m_pPreProgTable = nullptr;
    u8 m_ChipECCState = 0;
    u8 m_bHardwareECC = 0;
    u8 m_bNoSafetyIDCheck = 0;
    int m_NumExtraIDs = 0;
    u16 m_ExtraIDs[MAX_EXTRA_IDS]{};
    // The die table was built by Initialize (heap) and is released with the object.
    u8 m_bOwnDieInfo = 0;
    // DUTs whose block of the last translation lies past the device, and those of them
    // that were in the job (active, or out for a die switch) when it was left out.
    u8 m_DutsPastDevice = 0;
    u8 m_DutsPastDeviceInJob = 0;
    // The selection last asked of SetDutsState.
    u8 m_DutsWanted = 0xFF;
    // The page written last whose program status has not been read yet.
    u8 m_bProgInFlight = 0;
    u32 m_ProgInFlightBlock = 0;
    u32 m_ProgInFlightPage = 0;
    // Pages written in the current program pass.
    u32 m_ProgPagesWritten = 0;
    // DUTs out of the job for the current per-socket page only.
    u8 m_DutsOffForPage = 0;
    // Since power-up: no program pass yet, every page written was checked while it was
    // programmed ("Verify After Programming" on the engine), or some page was not.
    enum ProgCheck : u8 { PROG_CHECK_NONE, PROG_CHECK_ALL, PROG_CHECK_SOME };
    u8 m_ProgCheck = PROG_CHECK_NONE;
    // The pre-programming table as last sized here, and its entries.
    u8* m_pPreProgTableSized = nullptr;
    u32 m_PreProgTableLen = 0;
};

// This part's variant: the OTP area through this part's own commands.
class StdNand_MT29FOTP : public StdNand {
public:
    StdNand_MT29FOTP(DEVPARMS* parms, DEVPINS* pins, DEVSECTORGROUPS* groups, StdNandParamsPins* params,
                     NAND_OTP_Info* otp, NandDieInfo* dies, DEVPARMS_64* parms64, ALGO_TYPE_E type, u64 dieStart,
                     u64 dieImgStart, u64 dieEnd, u64 dieImgEnd, u64 wholeMax, bool use8BitBBMark);
    StdNand_MT29FOTP(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, StdNandParamsPins* params,
                     NAND_OTP_Info* otp, NandDieInfo* dies, u32 dieStart, u32 dieImgStart, u32 dieEnd,
                     u32 dieImgEnd, u32 wholeMax, bool use8BitBBMark);
    StdNand_MT29FOTP(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, StdNandParamsPins* params,
                     NAND_OTP_Info* otp, u32 dieStart, u32 dieImgStart, u32 dieEnd, u32 dieImgEnd, u32 wholeMax,
                     bool use8BitBBMark);

    static StdNand_MT29FOTP* CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors,
                                       StdNandParamsPins* params, NAND_OTP_Info* otp, u32 dieStart,
                                       u32 dieImgStart, u32 dieEnd, u32 dieImgEnd, u32 wholeMax,
                                       bool use8BitBBMark);
    static StdNand_MT29FOTP* CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors,
                                       StdNandParamsPins* params, NAND_OTP_Info* otp, NandDieInfo* dies,
                                       u32 dieStart, u32 dieImgStart, u32 dieEnd, u32 dieImgEnd, u32 wholeMax,
                                       bool use8BitBBMark);
    static StdNand_MT29FOTP* CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORGROUPS* groups,
                                       StdNandParamsPins* params, NAND_OTP_Info* otp, NandDieInfo* dies,
                                       DEVPARMS_64* parms64, ALGO_TYPE_E type, u64 dieStart, u64 dieImgStart,
                                       u64 dieEnd, u64 dieImgEnd, u64 wholeMax, bool use8BitBBMark);

    // Overrides (StdNand_otp.cpp).
    ~StdNand_MT29FOTP() override;
    int ProgStatusCheck() override;
    int BlankCheckOTP() override;
    int ProgramOTP(ImagePageInfo& info) override;
    int VerifyOTP(ImagePageInfo& info) override;
    int ReadOTP(ImagePageInfo& info) override;
    // Added to the image-paging table.
    virtual int ReadOTP(ImagePageInfo& info, bool all);
    virtual void EnterOTPMode();
    virtual void ExitOTPMode();
    // Flash table.
    int Protect() override;

    // Failing DUTs of the program or protect status.
    u8 StatusCheck(bool protect);
    // A command and its address cycles, with the column in the column bytes.
    void CmdAddrLatch(u8 command, const u32 blocks[NUM_DUTS], u16 page, u16 column, bool rowOnly);

private:
    void OtpModeSet(u8 p1);
    // The frame of every OTP operation: die 0, CE low, OTP mode with "MT29FCMD" on.
    bool OtpFrameBegin();
    void OtpFrameEnd(bool newCmds);
    void OtpSectorCommand(u8 command, const NAND_OTP_Sector& s);
    void OtpReadCommand(bool newCmds, const NAND_OTP_Sector& s);
};
