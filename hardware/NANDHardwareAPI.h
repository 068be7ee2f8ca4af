// The module's one object that knows the programmer FPGA: its register and window
// addresses, its generation, its self tests, the routing of the NAND control pins, and
// the processor-driven data path (gang writes, compares, per-DUT cycles). The NAND
// algorithm creates one, initializes it, and reads its windows, control register,
// per-DUT registers, ALE and CLE bits, version and sector budget directly.
#pragma once
#include "AlgorithmTypes.h"
#include "FlashProgAPI.h"
#include "regio.h"
#include "types.h"

// Programmer pin numbers as the host names them.
enum PIN_NAME_E : int {
    PIN_CE = 8,
    PIN_LEGACY_CLE = 0xA4,
    PIN_LEGACY_ALE = 0xA5,
    PIN_LEGACY_WE = 0xA6,
    PIN_LEGACY_RE = 0xA7,
    PIN_LEGACY_SE = 0xA9
};

enum PIN_LEVEL_E : int { PIN_LEVEL_LOW = 0, PIN_LEVEL_HIGH = 1 };

// What the SM engine needs to know of the part.
struct NAND_API_PARMS {
    u32 PageSize;         // bus words per page
    u32 NumAddrBytes;     // address cycles of a page address
    u32 DataWidth;        // 8 or 16
    u32 WaitStates;       // of the engine's bus cycles
    u32 TwoByteReadCmd;   // nonzero: reads end with a second command
    u32 uSdelayBusyPoll;  // wait before the first busy poll, microseconds
};

class NANDHardwareAPI {
public:
    static constexpr int DUTS = 4;
    // Pool block of the object: 244 bytes on the controller (registers and pointers
    // of 4 bytes); a 64-bit build needs the same in pointer-sized steps.
    static constexpr u32 OBJ_BLOCK_BYTES = 244 * (sizeof(void*) / 4);
    static constexpr u16 VERSION_BEFORE_INIT = 12;

    static NANDHardwareAPI* CreateObj();
    void DeleteObj();

    NANDHardwareAPI();
    // Restores the hardware defaults; errors on this path are logged, never thrown.
    virtual ~NANDHardwareAPI();
    NANDHardwareAPI(const NANDHardwareAPI&) = delete;
    NANDHardwareAPI& operator=(const NANDHardwareAPI&) = delete;

    // 1 when api is null (nothing done), else 0; failures raise host errors.
    int Initialize(FlashProgAPI* api, bool legacy);
    void FPGARegisterTest();
    void FPGATest_BRAM();
    // FPGATest_BRAM runs one pass of each step instead of 1000 and 100. Nothing in the
    // module sets it: test rigs whose jobs do not test the block RAMs do.
    static bool s_short_bram_test;

    void InitPins(PIN_NAME_E ce, PIN_NAME_E we, PIN_NAME_E re, PIN_NAME_E ale, PIN_NAME_E cle);
    void PinSet(PIN_NAME_E pin, PIN_LEVEL_E level);
    void SetDataPins(u16 value, bool drive);
    void ExtPinEnable(bool on);
    void ExtPinSet(PIN_NAME_E pin, PIN_LEVEL_E level, u8 bits);
    void RestoreHWDefaults();

    bool SpeedUpInstalled() const { return m_speedup; }
    bool IsTSSupported() const { return m_ts_revision > 1 || m_fpga_version == 0xF117; }
    bool IsDUTSpecificCESupported() const { return m_speedup && m_fpga_revision > 4; }

    // Data write and compare through the gang window.
    void DataWriteBuff8(const u8* data, u32 n);
    void DataWriteBuff16(const u16* data, u32 n);
    // OR of the mismatch bits over n bus words; 0 for n = 0.
    u16 DataCompareBuff8(const u8* expected, u32 n);
    u16 DataCompareBuff16(const u16* expected, u32 n);
    // Bit errors per DUT: bit k set when DUT k's count went above limit; record (four
    // entries, may be null) gets index | (count << 24) where a DUT went over.
    u16 DataCompareBuff8(const u8* expected, u32 n, int limit, u32* record);
    u16 DataCompareBuff16(const u16* expected, u32 n, int limit, u32* record);
    // One address cycle in which DUT i receives value i.
    void AddrWriteSet(u16 dut0, u16 dut1, u16 dut2, u16 dut3);
    void SetCLE(bool on);
    void SetALE(bool on);

    // ---- SM engine: one page written or compared from a block-RAM buffer while the
    // processor prepares the next. false = buffer 0 and address slot 0, true = 1 and 1.
    static constexpr u32 SM_PROG_POLLS = 1000001;
    static constexpr u32 SM_VER_POLLS = 100001;
    static constexpr u32 SM_CLEAR_TIMER_READS = 10000;
    void SM_InitNandParameters(const NAND_API_PARMS* parms);
    void SetFPGADefaults();
    // Reset the engine and check it idles.
    void SM_Clear();
    // Give the bus to the engine, or back to the processor.
    void SM_SetSwitchMask(int ram_mux, int input_sel);
    void SM_ResetSwitchMask();
    void TS_DataInputSel(int input_sel);
    void TS_SetBRAM_Mux(int ram_mux);
    void SM_SetNandAddr(const u32 words[5], bool slot1);
    void CopyData2BRAM(const void* data, bool buffer1, u32 bytes);
    void SM_DataWriteBuff8(u32 words, bool buffer1);
    int SM_DataCompareBuff8(u32 words, bool buffer1, bool formA);
    // 0 pass, else failing DUTs (bits 0-3) and DUTs that did not finish (bits 4-7), FFh
    // engine failure.
    u8 SM_ProgData_GetResult();
    u8 SM_VerData_GetResult();
    void SM_SetInterleavedVerify(bool on);
    // The bit-error register; adds the FPGA's bit-error records to counts [sector][DUT].
    u32 GetBitErrStatus(u8 (*counts)[DUTS], u16 main_bytes);

    // ---- TS streaming: the mass-storage controller loads the image into the page RAM
    // ring and the engine works on pages straight from it.
    static constexpr u32 MS_WAIT_READS = 750000;
    static constexpr u32 MS_ADDR_BUSY_READS = 10;
    static constexpr u32 MS_ADDR_READBACKS = 10000;
    void TS_StartOp(AlgorithmTypes::DEV_OP_E op, u32 words, u32 ram_address, bool formA, bool counted, bool slot1);
    void SD_MassStorageWaitDone();
    void SD_MassStorageLoad(int sectors);
    void SD_MassStorageSetNumPages(int n);
    void TS_MassStorageSetBRAMAddr(u32 byte_address);
    void TS_MassStorageSetAddrWrapMode(int on);
    int TS_MassStorageGetCurrentBRAMBuffer();
    void TS_CopyBRAMBuffer(void* dst, u32 bytes, u32 ram_address, bool counted);
    void TS_Reset();

    // Forwards to the host's error call; does not return once a host is known.
    void ExceptionThrow(u32 code, u16 line, const char* file, const char* text);

    // ---- fields, in this order
    regio::Reg16 m_single_data_p, m_gang_data_p, m_compare_data_p;
    regio::Reg32 m_NAND_CTRL_p;
    regio::Reg16 m_DUT_WDATA_p[DUTS];
    regio::Reg16 m_DUT_RDATA_p[DUTS];
    regio::Reg16 m_DUT_DATA_SEL_p;
    regio::Reg16 m_FPGA_MODE_p;
    regio::Reg32 m_STROBE_CFG_p;
    regio::Reg32 m_PIN_CTRL_p;
    regio::Reg16 m_PIN_CTRL2_p;
    regio::Reg16 m_SKT_MODE_p;
    regio::Reg32 m_EXT_PIN_REG;
    regio::Reg32 m_FPGA_BRAM_p;
    regio::Reg32 m_ADDR_SLOTS_p;
    regio::Reg32 m_FPGA_BRAM3_p;
    regio::Reg32 m_SM_CTRL_REG;
    regio::Reg32 SM_COUNT_REG;
    regio::Reg32 m_SM_START_ADDR_REG;
    regio::Reg32 m_SM_DATA_MASK_REG;
    regio::Reg32 m_SM_PIN_MASK_REG;
    regio::Reg32 m_SM_PIN_FLAGS_REG;
    regio::Reg32 m_PIN_FUNC_REG;
    regio::Reg32 SM_COMP_Q_REG;
    regio::Reg32 m_SM_BITERR_REG;
    regio::Reg32 m_ERRB_RECORDS_p;  // null unless 0xF116 or 0xF117
    regio::Reg32 m_SM_BUSYWAIT_REG;
    regio::Reg32 m_MS_CTRL_REG;
    regio::Reg32 m_MS_COUNT_REG[2];
    regio::Reg32 m_MS_BRAM_ADDR_REG;
    regio::Reg32 m_TS_BRAM_ADDR_REG;
    u32 m_buf1_ts_addr;
    u32 m_data_mask;
    u32 m_pin_func_bits;
    u32 m_pin_flags;
    u32 m_ale_bit;
    u32 m_cle_bit;
    u32 m_buf1_offset;
    FlashProgAPI* m_flashapi_p;
    PIN_NAME_E m_pins[5];  // CE, WE, RE, ALE, CLE
    u16 m_fpga_version;
    u8 m_fpga_revision;
    u8 m_ts_revision;
    u8 m_data_width;
    bool m_legacy;
    bool m_speedup;
    u8 m_err_bits_per_sector;
    u8 m_sector_structure;

private:
    void ClassifyFpga(u16 version, u8 revision);
    void InitRoutedPins(PIN_NAME_E we, PIN_NAME_E re, PIN_NAME_E ale, PIN_NAME_E cle);
    void ReadSectorBudget();
    u32 BramTestFill(u32 words_b0, u32 words_b1, u32 pass);
    u32 BramTestCopy(const u32* buf, u32 words_b0, u32 words_b1);
    template <class T>
    void WriteBuff(const T* data, u32 n);
    template <class T>
    u16 CompareBuff(const T* expected, u32 n);
    template <class T>
    u16 CountBitErrors(const T* expected, u32 n, int limit, u32* record);
    regio::Reg32 BramBuffer(bool buffer1) const;
    void StartEngine(u32 start, bool set_stream, u32 stream, u32 op_bits);
    u8 PollEngine(u32 polls, const char* who);
    void CountedBytes(u32 bytes);
    void SetMsBits(u32 mask, u32 bits);
    bool HasBusyPollDelay() const;
};
