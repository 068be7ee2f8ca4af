// One NAND device as the FPGA's pins reach it. The FPGA model calls these for every bus
// cycle that reaches the device (its socket active and its CE asserted): command and
// address latch cycles, data write cycles, data read cycles, and the ready/busy pin.
// Timing lives in sim::ModelClock; a device that is busy compares its ready time with it.
#pragma once
#include "types.h"

namespace sim {

class NandPort {
public:
    virtual ~NandPort() = default;
    virtual void CommandCycle(u8 cmd) = 0;
    virtual void AddressCycle(u8 addr) = 0;
    virtual void DataIn(u16 word) = 0;  // low byte on an 8-bit bus
    virtual u16 DataOut() = 0;          // 0xFF in the high byte on an 8-bit bus
    virtual bool Ready() = 0;           // R/B#: true when ready

    // Runs of data cycles in a row, as the SM engine makes them. The room is how many
    // cycles from now on the device takes all alike, whenever each comes: a run of up to
    // that many is the same as that many single cycles. 0: the caller makes single cycles.
    virtual u32 DataInRoom() { return 0; }
    virtual void DataInRun(const u16* words, u32 n) {
        for (u32 i = 0; i < n; ++i) DataIn(words[i]);
    }
    virtual u32 DataOutRoom() { return 0; }
    virtual void DataOutRun(u16* words, u32 n) {
        for (u32 i = 0; i < n; ++i) words[i] = DataOut();
    }
};

}  // namespace sim
