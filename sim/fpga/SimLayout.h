// Where the simulated programmer's FPGA and controller registers sit on the bus.
#pragma once
#include "types.h"

namespace sim {

struct SimLayout {
    static const u32 FPGA_BASE = 0xFA400000;
    // Register block i (HWRegAddrGet index i) at REG_BASE + i * REG_STRIDE; kept clear of
    // the engine block's offsets 0x80-0x250 from the same 64K page.
    static const u32 REG_BASE = 0xFA400400;
    static const u32 REG_STRIDE = 0x20;
    static const u32 REG_COUNT = 32;
    static const u32 SINGLE_WINDOW = 0xFA408000;
    static const u32 GANG_WINDOW = 0xFA408100;
    static const u32 COMPARE_DATA = 0xFA408200;
    static const u32 COMPARE_MASK = 0xFA408300;
    static const u32 BASE_ADDR = 0xFA400000;
    // Engine block D = (address of block 4) AND 0xFFFF0000.
    static const u32 ENGINE_BASE = REG_BASE & 0xFFFF0000u;
    static const u32 MS_REG_BASE = 0xFA800200;
    static const u32 MS_REG_SIZE = 0x48;
    static u32 RegAddr(int index) { return REG_BASE + static_cast<u32>(index) * REG_STRIDE; }
};

}  // namespace sim
