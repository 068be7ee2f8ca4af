// On-die ECC control: the DUTs are brought into the state each block wants before it is
// touched; the state last sent is cached so an unchanged state sends nothing.
#include "hardware/NANDHardwareAPI.h"
#include "nand/StdNand.h"

namespace {

const u8 CMD_SET_FEATURES = 0xEF;
const u8 CMD_GET_FEATURES = 0xEE;
const u8 FEATURE_ARRAY_OP = 0x90;  // on-die ECC and OTP mode share this feature
const u8 P1_ECC_ON = 0x08;

}  // namespace

u8 StdNand::QueryExpOnChipECCState(int block) {
    u8 wanted = static_cast<u8>(m_bb_mgr_p->QueryExpOnChipECCState(block));
    if (m_bHardwareECC) wanted |= 0x0F;
    return wanted;
}

void StdNand::SetFeatures(u8 feature, const u8 params[4][NUM_DUTS]) {
    CmdWrite(CMD_SET_FEATURES);
    AddrWrite(feature);
    for (int i = 0; i < 4; ++i) {
        u16 words[NUM_DUTS];
        for (int k = 0; k < NUM_DUTS; ++k) words[k] = params[i][k];
        DataWritePerDut(words);
    }
    // The feature also holds the OTP mode: after any write the ECC state is not known.
    if (feature == FEATURE_ARRAY_OP) m_ChipECCState = CHIP_ECC_UNKNOWN;
}

void StdNand::SetChipECC(u8 mask) {
    if (mask == m_ChipECCState) return;
    u8 params[4][NUM_DUTS] = {};
    for (int k = 0; k < NUM_DUTS; ++k) params[0][k] = (mask >> k) & 1 ? P1_ECC_ON : 0;
    for (u32 d = 0; d < NumDies(); ++d) {
        SwitchToDie(d, nullptr);
        CELow();
        SetFeatures(FEATURE_ARRAY_OP, params);
        m_flashapi_p->DelayBWait(1);
        CmdWrite(CMD_GET_FEATURES);
        AddrWrite(FEATURE_ARRAY_OP);
        m_flashapi_p->DelayBWait(1);
        GangRead();
        u16 p1[NUM_DUTS];
        GetDutsValue(p1);
        Debugf("SetChipECC die%d, dut(0~3) value is 0x%X 0x%X 0x%X 0x%X\n", d, p1[0], p1[1], p1[2], p1[3]);
        for (int i = 0; i < 3; ++i) GangRead();
    }
    m_ChipECCState = mask;
}
