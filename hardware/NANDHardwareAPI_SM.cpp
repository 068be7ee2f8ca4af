// NANDHardwareAPI: the SM engine's reset and the hand-back of the bus to the processor.
#include "fpga_regs.h"
#include "hardware/NANDHardwareAPI.h"
#include "hardware/NandHwDebug.h"
#include "LM_Phapi.h"

using nandhw::kFile;

namespace {
const u32 MSCTRL_MUX_BITS = 0xC0000000u;
const u32 MSCTRL_MUX_ENGINE = 0x80000000u;
}  // namespace

void NANDHardwareAPI::SM_ResetSwitchMask() {
    m_SM_DATA_MASK_REG.Write(0);
    m_SM_PIN_MASK_REG.Write(0);
    m_SM_PIN_FLAGS_REG.Write(0);
    TS_DataInputSel(0);
    TS_SetBRAM_Mux(0);
}

void NANDHardwareAPI::TS_DataInputSel(int input_sel) {
    if (input_sel == 0) {
        m_SM_CTRL_REG.ClearBits(fpga::ENGCTRL_DATA_INPUT_SEL);
    } else if (input_sel == 1) {
        m_SM_CTRL_REG.SetBits(fpga::ENGCTRL_DATA_INPUT_SEL);
    } else {
        ExcErrorMsg(32, __LINE__, kFile, "assert failed: false");
    }
}

void NANDHardwareAPI::TS_SetBRAM_Mux(int ram_mux) {
    if (ram_mux != 0 && ram_mux != 2) {
        ExcErrorMsg(32, __LINE__, kFile, "assert failed: false");
        return;
    }
    u32 v = m_MS_CTRL_REG.Read() & ~MSCTRL_MUX_BITS;
    if (ram_mux == 2) v |= MSCTRL_MUX_ENGINE;
    m_MS_CTRL_REG.Write(v);
}

void NANDHardwareAPI::SM_Clear() {
    m_SM_CTRL_REG.SetBits(fpga::ENGCTRL_RESET);
    // Hold the reset for one tick of the controller's timer.
    const regio::Reg16 timer(fpga::TIMER16);
    const u16 start = timer.Read();
    while (timer.Read() == start) {
    }
    m_SM_CTRL_REG.Write(0);
    m_SM_START_ADDR_REG.Write(0);

    u32 ctrl = m_SM_CTRL_REG.Read();
    if (ctrl & fpga::ENGCTRL_BUSY) {
        ExcErrorMsg(32, __LINE__, kFile, "Clear: SM busy fail");
        return;
    }
    if (ctrl != 0) {
        ExcErrorMsg(32, __LINE__, kFile, "Clear: SM reset failed");
        return;
    }
    if (SM_COMP_Q_REG.Read() != 0) {
        ExcErrorMsg(32, __LINE__, kFile, "Clear: Compare result reset failed");
        return;
    }
    if (m_SM_BITERR_REG.Read() != 0) ExcErrorMsg(32, __LINE__, kFile, "Clear: BitError result reset failed");
}
