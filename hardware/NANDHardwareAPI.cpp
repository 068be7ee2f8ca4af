// NANDHardwareAPI: creation, FPGA identification and the sector budget.
#include "hardware/NANDHardwareAPI.h"

#include <exception>
#include <new>

#include "LM_Phapi.h"
#include "fpga_regs.h"
#include "hardware/NandHwDebug.h"

using nandhw::DebugPrintf;
using nandhw::kFile;
using nandhw::Msg;

// The pool block holds 244 bytes where pointers take 4 bytes and 488 where they take 8. A field
// that makes the class larger stops the build here; otherwise the placement construction in
// CreateObj would write past the block.
static_assert(sizeof(NANDHardwareAPI) <= NANDHardwareAPI::OBJ_BLOCK_BYTES, "the object fits its pool block");

// The object is built in place inside a pool block, so it has to be ended with DeleteObj and not
// with a delete expression. A null return means the pool gave no block. The register handles are
// not set up until Initialize has run.
NANDHardwareAPI* NANDHardwareAPI::CreateObj() {
    void* block = LM_Phapi::AlignedBufGet(OBJ_BLOCK_BYTES);
    if (block == nullptr) return nullptr;
    return new (block) NANDHardwareAPI();
}

// The destructor still works on the FPGA through the object's fields, so the block goes back to
// the pool only after it has finished. The address is kept in a local because the object must not
// be used once destroyed.
void NANDHardwareAPI::DeleteObj() {
    void* block = this;
    this->~NANDHardwareAPI();
    LM_Phapi::AlignedBufFree(block);
}

// Construction touches no hardware. The null host pointer tells RestoreHWDefaults that there is
// nothing to undo, and m_speedup stays false until ClassifyFpga finds an FPGA with the engine.
NANDHardwareAPI::NANDHardwareAPI()
    : m_buf1_ts_addr(0),
      m_data_mask(0),
      m_pin_func_bits(0),
      m_pin_flags(0),
      m_ale_bit(0),
      m_cle_bit(0),
      m_buf1_offset(0),
      m_flashapi_p(nullptr),
      m_pins{},
      m_fpga_version(VERSION_BEFORE_INIT),
      m_fpga_revision(0),
      m_ts_revision(0),
      m_data_width(8),
      m_legacy(false),
      m_speedup(false),
      m_err_bits_per_sector(0),
      m_sector_structure(0) {}

NANDHardwareAPI::~NANDHardwareAPI() {
    // A host error here would escape a destructor: restore what can be restored and log.
    try {
        RestoreHWDefaults();
    } catch (const std::exception& e) {
        DebugPrintf("~NANDHardwareAPI: RestoreHWDefaults failed: %s\n", e.what());
    } catch (...) {
        DebugPrintf("~NANDHardwareAPI: RestoreHWDefaults failed\n");
    }
}

// Before Initialize has stored the host, only ExcErrorMsg can report the error. With a host known,
// that line is reached only if the host's call comes back.
void NANDHardwareAPI::ExceptionThrow(u32 code, u16 line, const char* file, const char* text) {
    if (m_flashapi_p != nullptr) m_flashapi_p->ExceptionThrow(code, line, file, text);
    ExcErrorMsg(code, line, file, text);
}

// The order matters. The host is stored first because the later steps log and raise errors through
// it, the register handles come before ClassifyFpga, which derives addresses from m_NAND_CTRL_p,
// and the sector budget comes last because it depends on the record address that ClassifyFpga may
// set.
int NANDHardwareAPI::Initialize(FlashProgAPI* api, bool legacy) {
    if (api == nullptr) return 1;
    m_legacy = legacy;
    m_flashapi_p = api;

    m_single_data_p = regio::Reg16(api->SingleSktBaseAddrGet());
    m_gang_data_p = regio::Reg16(api->GangSktBaseAddrGet());
    m_compare_data_p = regio::Reg16(api->CompareDataAddrGet());
    m_NAND_CTRL_p = regio::Reg32(api->HWRegAddrGet(fpga::REG_NAND_CTRL));
    // The per-DUT register numbers are consecutive, so DUT k is found at the DUT 0 number plus k.
    for (int k = 0; k < DUTS; ++k) m_DUT_WDATA_p[k] = regio::Reg16(api->HWRegAddrGet(fpga::REG_DUT0_WDATA + k));
    for (int k = 0; k < DUTS; ++k) m_DUT_RDATA_p[k] = regio::Reg16(api->HWRegAddrGet(fpga::REG_DUT0_RDATA + k));
    m_DUT_DATA_SEL_p = regio::Reg16(api->HWRegAddrGet(fpga::REG_DATA_SELECT));
    m_FPGA_MODE_p = regio::Reg16(api->HWRegAddrGet(fpga::REG_FPGA_MODE));
    m_STROBE_CFG_p = regio::Reg32(api->HWRegAddrGet(fpga::REG_STROBE_CFG));
    m_PIN_CTRL_p = regio::Reg32(api->HWRegAddrGet(fpga::REG_PIN_CTRL_A));
    m_PIN_CTRL2_p = regio::Reg16(api->HWRegAddrGet(fpga::REG_PIN_CTRL_B));
    m_SKT_MODE_p = regio::Reg16(api->HWRegAddrGet(fpga::REG_SOCKET_MODE));

    // The engine's registers are offsets into the 64 KB region that holds the NAND control
    // register: a control register at 0x90001234 would give a base of 0x90000000.
    const u32 d = m_NAND_CTRL_p.Addr() & 0xFFFF0000u;
    m_EXT_PIN_REG = regio::Reg32(d + fpga::ENG_EXT_PINS);
    m_FPGA_BRAM_p = regio::Reg32(d + fpga::ENG_BRAM0);
    m_ADDR_SLOTS_p = regio::Reg32(d + fpga::ENG_ADDR_RAM);
    m_FPGA_BRAM3_p = regio::Reg32(d + fpga::ENG_BRAM1);
    m_SM_CTRL_REG = regio::Reg32(d + fpga::ENG_CTRL);
    SM_COUNT_REG = regio::Reg32(d + fpga::ENG_COUNT);
    m_SM_START_ADDR_REG = regio::Reg32(d + fpga::ENG_START_ADDR);
    m_SM_DATA_MASK_REG = regio::Reg32(d + fpga::ENG_SWITCH_DATA);
    m_SM_PIN_MASK_REG = regio::Reg32(d + fpga::ENG_SWITCH_CTRL);
    m_SM_PIN_FLAGS_REG = regio::Reg32(d + fpga::ENG_SWITCH_STROBE);
    m_PIN_FUNC_REG = regio::Reg32(d + fpga::ENG_CTRL_PIN_ROUTING);
    SM_COMP_Q_REG = regio::Reg32(d + fpga::ENG_COMP_Q);
    m_SM_BITERR_REG = regio::Reg32(d + fpga::ENG_BIT_ERRORS);
    // Null stands for an FPGA without bit-error records. ClassifyFpga replaces it for the two
    // versions that have them, and both ReadSectorBudget and GetBitErrStatus test for it.
    m_ERRB_RECORDS_p = regio::Reg32();
    m_SM_BUSYWAIT_REG = regio::Reg32(d + fpga::ENG_BUSYWAIT);
    // The control and byte-count registers of the mass-storage controller have fixed addresses and
    // do not move with the engine's base.
    m_MS_CTRL_REG = regio::Reg32(fpga::MS_CTRL);
    m_MS_COUNT_REG[0] = regio::Reg32(fpga::MS_BYTECOUNT_A);
    m_MS_COUNT_REG[1] = regio::Reg32(fpga::MS_BYTECOUNT_B);
    m_MS_BRAM_ADDR_REG = regio::Reg32(d + fpga::ENG_MS_LOAD_ADDR);
    m_TS_BRAM_ADDR_REG = regio::Reg32(d + fpga::ENG_STREAM_ADDR);

    // The low 16 bits are the version and the top byte the revision; bits 16-23 are ignored. An
    // identity of 0x0300F110 gives version 0xF110, revision 3.
    u32 id = regio::Reg32(api->HWRegAddrGet(fpga::REG_IDENTITY)).Read();
    u16 version = static_cast<u16>(id & 0xFFFF);
    u8 revision = static_cast<u8>(id >> 24);
    Msg line("FPGA version (0x%X; revision %d)\n", version, revision);
    DebugPrintf("%s", line.c_str());
    api->EvtLogPost(line.c_str());

    ClassifyFpga(version, revision);
    theLM_Phapi.SetFPGAAccessWS(-1);
    // This test is for the engine's FPGAs only, so it has to wait until ClassifyFpga has decided
    // m_speedup.
    if (m_speedup) FPGARegisterTest();
    ReadSectorBudget();
    return 0;
}

void NANDHardwareAPI::ClassifyFpga(u16 version, u8 revision) {
    m_fpga_version = version;
    m_fpga_revision = revision;
    const u32 d = m_NAND_CTRL_p.Addr() & 0xFFFF0000u;
    // A zero top digit marks the standard FPGA: version 7 is refused, version 8 accepted. It
    // returns with m_speedup still false, so the engine is not used.
    if ((version & 0xF000) == 0) {
        if (version < 8) {
            m_flashapi_p->EvtLogPost(
                Msg("I expect to see a standard FPGA version 8 or higher, but this is version 0x%X\n", version).c_str());
            ExceptionThrow(553, __LINE__, kFile, "wrong FPGA version");
            return;
        }
        m_flashapi_p->EvtLogPost(Msg("Using standard FPGA (0x%X)\n", version).c_str());
        return;
    }
    switch (version) {
    case 0xF019:
        m_flashapi_p->EvtLogPost(Msg("Using Nandx16 TSOP FPGA (0x%X)\n", version).c_str());
        return;
    case 0xF110:
    case 0xF111:
    case 0xF116:
        m_flashapi_p->EvtLogPost(Msg("Using Nand accelerated FPGA (0x%X; revision %d)\n", version, revision).c_str());
        m_speedup = true;
        // 0xF110 and 0xF111 need revision 3 or later; 0xF116 is accepted at any revision.
        if (version != 0xF116 && revision < 3) {
            ExcErrorMsg(32, __LINE__, kFile, Msg("obsolete FPGA revision 0x%X", revision).c_str());
            return;
        }
        if (version == 0xF116) m_ERRB_RECORDS_p = regio::Reg32(d + fpga::ENG_BITERR_RECORDS);
        return;
    case 0xF112:
    case 0xF117:
        // On these versions the revision moves to m_ts_revision and m_fpga_revision becomes 0, so
        // a test such as m_fpga_revision >= 4 fails here whatever the identity register said. Code
        // that has to include these FPGAs must ask IsTSSupported as well, as BramBuffer does.
        m_ts_revision = revision;
        m_fpga_revision = 0;
        m_flashapi_p->EvtLogPost(Msg("Using Nand-TS FPGA (0x%X; revision %d)\n", version, revision).c_str());
        m_speedup = true;
        if (version == 0xF112 && revision < 2) {
            ExcErrorMsg(32, __LINE__, kFile, Msg("obsolete FPGA revision 0x%X", revision).c_str());
            return;
        }
        if (version == 0xF117) m_ERRB_RECORDS_p = regio::Reg32(d + fpga::ENG_BITERR_RECORDS);
        // These FPGAs have their two buffers elsewhere, so the addresses from Initialize are
        // replaced. The check that follows compares computed addresses only and makes no bus
        // access.
        m_FPGA_BRAM_p = regio::Reg32(d + fpga::ENG_BRAM0_TS);
        m_FPGA_BRAM3_p = regio::Reg32(d + fpga::ENG_BRAM1_TS);
        if (m_FPGA_BRAM3_p.Addr() - m_FPGA_BRAM_p.Addr() != fpga::TS_PAGE_RAM_SIZE / 2)
            ExcErrorMsg(32, __LINE__, kFile,
                        "assert failed: (DWORD)m_FPGA_BRAM3_p - (DWORD)m_FPGA_BRAM_p == TS_PAGE_RAM_SIZE/2");
        return;
    default:
        return;  // another generation: no engine
    }
}

// A value the host does not have counts as 0, which turns the per-sector check off.
void NANDHardwareAPI::ReadSectorBudget() {
    u32 v = 0;
    if (!m_flashapi_p->SFValueGet("Error bits allowed per sector", &v)) v = 0;
    m_err_bits_per_sector = static_cast<u8>(v);
    // The budget can only be applied with the FPGA's bit-error records, so a nonzero budget on
    // 0xF110, for example, raises error 553.
    if (m_err_bits_per_sector != 0 && m_ERRB_RECORDS_p.IsNull()) {
        ExceptionThrow(553, __LINE__, kFile,
                       "!!!!!System or FPGA or 16bits can't support Error Bits for Sector, DISABLED IT!!!!!\n");
        return;
    }
    if (m_err_bits_per_sector != 0)
        DebugPrintf("ErrBitsAllowedPerSector = #%d \n", m_err_bits_per_sector);
    else
        DebugPrintf("Error Bits Checking for Sector Disabled\n");

    v = 0;
    if (!m_flashapi_p->SFValueGet("sector structure for error bits", &v)) v = 0;
    // GetBitErrStatus uses 0 for sectors of 528 contiguous bytes and takes every other value as
    // 512 main bytes plus 16 spare bytes.
    m_sector_structure = static_cast<u8>(v);
    if (m_err_bits_per_sector == 0) return;
    if (m_sector_structure == 0)
        DebugPrintf("Sector Structre for Error Bits: 528B (continuous from main area to spare area)\n");
    else if (m_sector_structure == 1)
        DebugPrintf("Sector Structre for Error Bits:  528B (512B of main area + 16 of spare area)\n");
}
