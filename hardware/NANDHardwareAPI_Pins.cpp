// NANDHardwareAPI: routing of the NAND control pins, data pins, extended pins and the
// hardware defaults.
#include "LM_Phapi.h"
#include "fpga_regs.h"
#include "hardware/NANDHardwareAPI.h"
#include "hardware/NandHwDebug.h"

using nandhw::kFile;

namespace {

const u32 LEGACY_CLE_BIT = 0x10;
const u32 LEGACY_ALE_BIT = 0x20;
// One chip-enable bit per DUT in bits 0-3, which lets PinSet combine them directly with the
// active-DUT mask.
const u32 NANDCTRL_CE_BITS = 0x0F;
const u32 NANDCTRL_DATA_DRIVE = 0x40;
const u32 PINCTRL_DATA_DRIVE = 0x40;
const u16 SKTMODE_EXT_PINS = 0x4000;

// A routed strobe pin of an accelerated FPGA: its NAND-control bit and its routing bits.
struct StrobeRoute {
    int pin;
    u32 bit;
    // Zero when the pin needs no routing bits; InitRoutedPins then leaves the routing register
    // alone.
    u32 routing;
};
// Each bit follows the rule of GetAdxRegValue, 1 << (pin - 160): pin 178 gives 1 << 18, or
// 0x40000. The tables exist to limit the accepted pins and to add the routing bits, so a new entry
// must keep to the same rule.
const StrobeRoute kAleRoutes[] = {{178, 0x40000, 0}, {188, 0x10000000, 0x2000000}, {190, 0x40000000, 0x20000000}};
const StrobeRoute kCleRoutes[] = {{177, 0x20000, 0}, {189, 0x20000000, 0xC000000}};

// Pins 160-191 drive NAND-control bit (pin - 160) on FPGAs without routing; others none.
u32 GetAdxRegValue(int pin) { return pin >= 160 && pin <= 191 ? 1u << (pin - 160) : 0; }

// The result points into the constant table and needs no release; null means the pin cannot carry
// this strobe.
template <size_t N>
const StrobeRoute* FindRoute(const StrobeRoute (&routes)[N], int pin) {
    for (const StrobeRoute& r : routes)
        if (r.pin == pin) return &r;
    return nullptr;
}

// Socket-mode bits that select the nibbles of the extended-pin register.
struct ExtPinNibble {
    u16 mode_bit;
    u32 nibble;
};
const ExtPinNibble kExtPinNibbles[] = {{1u << 2, 0xF0000}, {1u << 3, 0xF},    {1u << 4, 0xF0},
                                       {1u << 5, 0xF00},   {1u << 6, 0xF000}, {1u << 15, 0xF00000}};

// Shift of an extended pin's bits in the extended-pin register; -1 for other pins.
int ExtPinShift(int pin) {
    // Pins 4 and 8 share one position. The shift is that of the pin's lowest bit, to which
    // ExtPinSet moves its whole bit pattern.
    switch (pin) {
    case 4:
    case 8: return 16;
    case 26: return 20;
    case 225: return 0;
    case 226: return 4;
    case 227: return 8;
    case 228: return 12;
    default: return -1;
    }
}

}  // namespace

// Run this before SM_SetSwitchMask, which hands the engine the pin bits collected here, and before
// SetCLE or SetALE, whose bits are chosen here.
void NANDHardwareAPI::InitPins(PIN_NAME_E ce, PIN_NAME_E we, PIN_NAME_E re, PIN_NAME_E ale, PIN_NAME_E cle) {
    m_pins[0] = ce;
    m_pins[1] = we;
    m_pins[2] = re;
    m_pins[3] = ale;
    m_pins[4] = cle;
    // InitRoutedPins only adds bits to these fields and to the routing register, so without
    // clearing them a second call would keep the previous pins routed.
    m_pin_func_bits = 0;
    m_pin_flags = 0;
    m_PIN_FUNC_REG.Write(0);
    m_flashapi_p->PinConfigInit(16, static_cast<int>(we), static_cast<int>(re), static_cast<int>(ale),
                                static_cast<int>(cle));

    if (m_legacy) {
        theLM_Phapi.SetNandLegacyMode(true);
        m_PIN_CTRL_p.SetBits(0x0F);
        m_PIN_CTRL_p.SetBits(0x30);
        m_PIN_CTRL_p.ClearBits(0xC0);
        m_PIN_CTRL2_p.ClearBits(0x3);
        m_cle_bit = LEGACY_CLE_BIT;
        m_ale_bit = LEGACY_ALE_BIT;
        m_FPGA_MODE_p.SetBits(fpga::MODE_LEGACY_PINS);
        m_pin_func_bits = 0xF0;
        // The legacy bits above are constants and do not depend on the arguments, so any other pin
        // choice cannot be honoured and is reported.
        if (we != PIN_LEGACY_WE || re != PIN_LEGACY_RE || ale != PIN_LEGACY_ALE || cle != PIN_LEGACY_CLE) {
            ExcErrorMsg(32, __LINE__, kFile, "legacy adapter needs WE A6h, RE A7h, ALE A5h and CLE A4h");
            return;
        }
    } else {
        InitRoutedPins(we, re, ale, cle);
        m_flashapi_p->PinFuncSet(ale, 1, 0);
        m_flashapi_p->PinFuncSet(cle, 1, 0);
        m_flashapi_p->PinFuncSet(ce, 1, 1);
        m_flashapi_p->PinFuncSet(we, 4, 1);
        m_flashapi_p->PinFuncSet(re, 4, 1);
    }
    // Both latch enables start low, since a NAND part would take a bus write with CLE or ALE high
    // as a command or an address.
    m_NAND_CTRL_p.ClearBits(m_cle_bit | m_ale_bit);
}

// Each strobe is served in one of two ways: some pins only set a flag for the engine, others take
// a bit in m_pin_func_bits and, where needed, routing bits. The flags and function bits reach the
// FPGA later, through SM_SetSwitchMask.
void NANDHardwareAPI::InitRoutedPins(PIN_NAME_E we, PIN_NAME_E re, PIN_NAME_E ale, PIN_NAME_E cle) {
    if (re == 5 || re == 9) {
        m_pin_flags |= 1;
    } else if (re == 187) {
        // Replaces the low 12 bits and keeps the rest, so 0x12345678 becomes 0x12345800. This must
        // come before the WE setting below, whose field lies inside these 12 bits and would be
        // wiped.
        m_STROBE_CFG_p.Write((m_STROBE_CFG_p.Read() & ~0xFFFu) | 0x800);
        m_pin_func_bits |= 0x8000000;
        m_PIN_FUNC_REG.SetBits(0x400000);
    } else {
        ExcErrorMsg(33, __LINE__, kFile, "unsupported setting for OE pin");
        return;
    }
    if (we == 6 || we == 10) {
        m_pin_flags |= 2;
    } else if (we == 186) {
        // Only the low 10 bits are replaced, so the 0x800 written for RE pin 187 survives; with
        // both pins routed, the low 12 bits end as 0x900.
        m_STROBE_CFG_p.Write((m_STROBE_CFG_p.Read() & ~0x3FFu) | 0x100);
        m_pin_func_bits |= 0x4000000;
    } else {
        ExcErrorMsg(33, __LINE__, kFile, "unsupported setting for WE pin");
        return;
    }
    if (m_speedup) {
        const StrobeRoute* a = FindRoute(kAleRoutes, ale);
        if (a == nullptr) {
            ExcErrorMsg(33, __LINE__, kFile, "unsupported setting for ALE pin");
            return;
        }
        const StrobeRoute* c = FindRoute(kCleRoutes, cle);
        if (c == nullptr) {
            ExcErrorMsg(33, __LINE__, kFile, "unsupported setting for CLE pin");
            return;
        }
        // The routing bits are set only after both pins have been found, and they are added to
        // whatever the RE pin has already put in the register.
        if (a->routing) m_PIN_FUNC_REG.SetBits(a->routing);
        if (c->routing) m_PIN_FUNC_REG.SetBits(c->routing);
        m_ale_bit = a->bit;
        m_cle_bit = c->bit;
        m_pin_func_bits |= m_ale_bit | m_cle_bit;
    } else {
        // Without the engine any pin from 160 to 191 will do, and a zero bit means the pin lies
        // outside that range. Nothing goes into m_pin_func_bits, which is for the engine's switch.
        m_ale_bit = GetAdxRegValue(ale);
        if (m_ale_bit == 0) {
            ExcErrorMsg(33, __LINE__, kFile, "unsupported setting for ALE pin");
            return;
        }
        m_cle_bit = GetAdxRegValue(cle);
        if (m_cle_bit == 0) {
            ExcErrorMsg(33, __LINE__, kFile, "unsupported setting for CLE pin");
            return;
        }
    }
}

// Legacy chip enables are active low and belong to single DUTs. Low selects just the active ones:
// mask 0x5 clears bits 0 and 2 and leaves DUTs 1 and 3 as they were. High deselects all four.
void NANDHardwareAPI::PinSet(PIN_NAME_E pin, PIN_LEVEL_E level) {
    if (m_legacy && pin == PIN_CE) {
        if (level == PIN_LEVEL_LOW) {
            m_NAND_CTRL_p.ClearBits(ActiveDUTMaskGet() & NANDCTRL_CE_BITS);
        } else if (level == PIN_LEVEL_HIGH) {
            m_NAND_CTRL_p.SetBits(NANDCTRL_CE_BITS);
        } else {
            ExceptionThrow(553, __LINE__, kFile, "PinSet: CE level must be 0 or 1");
        }
        return;
    }
    m_flashapi_p->PinSet(pin, level, 0, 0);
}

void NANDHardwareAPI::SetDataPins(u16 value, bool drive) {
    if (!m_legacy) return;
    m_NAND_CTRL_p.SetBits(NANDCTRL_DATA_DRIVE);
    m_PIN_CTRL_p.SetBits(PINCTRL_DATA_DRIVE);
    // Without drive, a read makes the bus cycle; the cycle is what counts, and its value is
    // dropped.
    if (drive)
        m_gang_data_p.Write(value);
    else
        (void)m_gang_data_p.Read();
    m_PIN_CTRL_p.ClearBits(PINCTRL_DATA_DRIVE);
}

void NANDHardwareAPI::ExtPinEnable(bool on) {
    if (!IsDUTSpecificCESupported()) {
        ExcErrorMsg(32, __LINE__, kFile, "assert failed: IsDUTSpecificCESupported()==true");
        return;
    }
    if (!on) {
        m_SKT_MODE_p.ClearBits(SKTMODE_EXT_PINS);
        return;
    }
    // The socket-mode bits already set decide which nibbles start high: bits 2 and 5 give 0xF0F00.
    // The register is written before the extended pins are switched on, so that they begin at
    // these levels.
    u16 mode = m_SKT_MODE_p.Read();
    u32 v = 0;
    for (const ExtPinNibble& n : kExtPinNibbles)
        if (mode & n.mode_bit) v |= n.nibble;
    m_EXT_PIN_REG.Write(v);
    m_SKT_MODE_p.SetBits(SKTMODE_EXT_PINS);
}

void NANDHardwareAPI::ExtPinSet(PIN_NAME_E pin, PIN_LEVEL_E level, u8 bits) {
    if (!IsDUTSpecificCESupported()) {
        ExcErrorMsg(32, __LINE__, kFile, "assert failed: IsDUTSpecificCESupported()==true");
        return;
    }
    int shift = ExtPinShift(pin);
    if (shift < 0 || (level != PIN_LEVEL_LOW && level != PIN_LEVEL_HIGH)) {
        ExcErrorMsg(39, __LINE__, kFile, nullptr);
        return;
    }
    // Bits 0x5 on pin 227 become 0x500. Only those positions change; the other pins keep their
    // levels.
    u32 mask = static_cast<u32>(bits) << shift;
    if (level == PIN_LEVEL_HIGH)
        m_EXT_PIN_REG.SetBits(mask);
    else
        m_EXT_PIN_REG.ClearBits(mask);
}

void NANDHardwareAPI::RestoreHWDefaults() {
    if (m_flashapi_p == nullptr) return;  // never initialized: nothing was changed
    theLM_Phapi.SetNandLegacyMode(false);
    theLM_Phapi.SetFPGAAccessWS(-1);
    m_flashapi_p->HWModeSet(0);
    m_FPGA_MODE_p.ClearBits(fpga::MODE_LEGACY_PINS);
    // The engine gives up the bus before it is reset. Both steps use registers that only the
    // accelerated FPGAs are known to have, and SM_Clear can raise an error, which the destructor
    // catches.
    if (m_speedup) {
        SM_ResetSwitchMask();
        SM_Clear();
    }
}
