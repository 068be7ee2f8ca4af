// The programmer FPGA's register map and the controller's memory-controller registers.
#pragma once
#include "types.h"

namespace fpga {

// Register blocks by HWRegAddrGet index.
enum RegIndex {
    REG_DUT0_WDATA = 0,  // 0-3: per-DUT write data
    REG_DUT1_WDATA = 1,
    REG_DUT2_WDATA = 2,
    REG_DUT3_WDATA = 3,
    REG_NAND_CTRL = 4,   // bits 0-3 CE of DUT 0-3 (legacy), 0x40 data-pin drive, ALE/CLE
    REG_SOCKET_MODE = 5,
    REG_SOCKET_CTRL = 6,
    REG_DATA_SELECT = 7,  // 0xFFFF: gang write takes each DUT's byte from blocks 0-3
    REG_PIN_CTRL_A = 8,
    REG_PIN_CTRL_B = 9,
    REG_OSC = 8,          // oscillator (platform services' name for index 8)
    REG_IDENTITY = 12,    // bits 0-15 version, 24-31 revision
    REG_DUT0_RDATA = 13,  // 13-16: per-DUT read data
    REG_DUT1_RDATA = 14,
    REG_DUT2_RDATA = 15,
    REG_DUT3_RDATA = 16,
    REG_STROBE_CFG = 21,
    REG_OSC2 = 21,        // second oscillator (platform services' name for index 21)
    REG_FPGA_MODE = 26
};

// Socket control register (16-bit).
const u16 SKTCTRL_ACTIVE_SHIFT = 12;   // bits 12-15: active DUTs
const u16 SKTCTRL_ACTIVE_MASK = 0xF000;
const u16 SKTCTRL_READSEL_SHIFT = 8;   // bits 8-9: DUT selected for reads
const u16 SKTCTRL_READSEL_MASK = 0x0300;
const u16 SKTCTRL_BYTESWAP = 0x0800;

// Socket mode register (16-bit).
const u16 SKTMODE_SINGLE = 0x0200;
const u16 SKTMODE_GNG_WS = 0x0080;
const u16 SKTMODE_OSC_ON = 0x1000;
const u16 SKTMODE_EXT_PINS = 0x4000;

// FPGA mode register (16-bit).
const u16 MODE_ADDR_SHIFT_16 = 0x0002;
const u16 MODE_ADDR_SHIFT = 0x0004;
const u16 MODE_PER_DUT_COMPARE = 0x0008;
const u16 MODE_LEGACY = 0x0010;
const u16 MODE_LEGACY_PINS = 0x0100;
const u16 MODE_ADDR_SHIFT_32 = 0x0400;

// Engine block at D = (address of block 4) & 0xFFFF0000.
const u32 ENG_CTRL = 0x80;
const u32 ENG_COUNT = 0x84;
const u32 ENG_START_ADDR = 0x88;
const u32 ENG_COMP_Q = 0x8C;
const u32 ENG_SWITCH_DATA = 0x90;
const u32 ENG_SWITCH_CTRL = 0x94;
const u32 ENG_SWITCH_STROBE = 0x98;
const u32 ENG_CTRL_PIN_ROUTING = 0xA0;
const u32 ENG_BIT_ERRORS = 0xA4;
const u32 ENG_EXT_PINS = 0xA8;
const u32 ENG_BUSYWAIT = 0xAC;
const u32 ENG_STREAM_ADDR = 0xB0;
const u32 ENG_MS_LOAD_ADDR = 0x250;
const u32 ENG_BRAM0 = 0x10000;
const u32 ENG_BRAM0_TS = 0x18000;
const u32 ENG_ADDR_RAM = 0x12000;
const u32 ENG_BRAM1 = 0x14000;
const u32 ENG_BRAM1_TS = 0x1A400;
const u32 ENG_BITERR_RECORDS = 0x16000;

// Engine control bits.
const u32 ENGCTRL_BUSY = 0x1;
const u32 ENGCTRL_DUT_BUSY_SHIFT = 4;
const u32 ENGCTRL_DUT_BUSY_MASK = 0xF0;
const u32 ENGCTRL_PAGE_WRITE = 0x100;
const u32 ENGCTRL_PAGE_COMPARE = 0x200;
const u32 ENGCTRL_PAGE_COMPARE2 = 0x400;
const u32 ENGCTRL_RESET = 0x10000;
const u32 ENGCTRL_DATA_INPUT_SEL = 0x20000;

// Fixed addresses.
const u32 MS_CTRL = 0xFA800218;
const u32 MS_BYTECOUNT_A = 0xFA800228;
const u32 MS_BYTECOUNT_B = 0xFA800240;
const u32 TS_PAGE_RAM = 0xFA824000;
const u32 TS_PAGE_RAM_SIZE = 0x4800;
const u32 TIMER16 = 0xFA20099C;

const u32 MSCTRL_BUSY = 0x400;
const u32 MSCTRL_ERR_A = 0x800;
const u32 MSCTRL_ERR_B = 0x1000;
const u32 MSCTRL_ERR_C = 0x2000;
const u32 MSCTRL_CUR_BUF = 0x4000;
const u32 MSCTRL_LOAD = 0x20000;
const u32 MSCTRL_PAGES_SHIFT = 24;  // bits 24-29: pages - 1
const u32 MSCTRL_WRAP = 0x800000;
const u32 MSCTRL_RAM_MUX = 0x80000000u;

}  // namespace fpga

// The controller's memory controller (internal memory map at IMMR_BASE): chip-select
// base and option registers. The top 12 bits of BRx hold the bank's base address;
// bits 4-7 of ORx (mask 0xF0) hold the bank's wait states.
namespace memctl {
const u32 IMMR_BASE = 0xFF000000;
const u32 BR0 = IMMR_BASE + 0x100;
const u32 OR0 = IMMR_BASE + 0x104;
const u32 BR3 = IMMR_BASE + 0x118;
const u32 OR3 = IMMR_BASE + 0x11C;
const u32 BR_BASE_MASK = 0xFFF00000;  // the bank's base address
const u32 FPGA_BASE = 0xFA400000;
const u32 OR_WS_SHIFT = 4;            // wait states: bits 4-7 of ORx
const u32 OR_WS_MASK = 0xF0;
const u32 OR3_PATCH_BIT = 0x8000;     // bit 15 of OR3
}  // namespace memctl
