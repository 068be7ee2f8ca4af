// The programmer's mass-storage controller and the TS page RAM it fills: the registers at
// 0xFA800200 (control at 0xFA800218, the byte counts at 0xFA800228 and 0xFA800240) and
// the engine block's load-address register (D + 0x250).
//
// A load (control bit 0x20000) copies (bits 24-29) + 1 sectors of 512 bytes from the host's
// image stream into the ring at the load pointer; busy (0x400) while it runs, one sector per
// SECTOR_NS of modelled time, the data landing when it ends. The load-address register takes
// twice the byte address and keeps it with the low 3 bits clear; writing it sets the load
// pointer, which every load moves on. With wrap mode (0x800000) the pointer wraps at the end
// of the ring; without it a load stops there and sets error bit 0x1000.
//
// The firmware's preload: whenever the stream is positioned (a seek, a reported position)
// the controller loads 16 sectors from there into the current half of the ring (bit 0x4000:
// half 0 at 0, half 1 at 8192) at once, and the next load continues the stream after them.
// Busy, the error bits and the current half are the controller's; tests inject them.
#pragma once
#include <vector>

#include "sim/fpga/SimFpgaDevices.h"

namespace sim {

class ImageStream;

class SimMassStorage : public FpgaRegisterFile {
public:
    static constexpr u32 SECTOR_BYTES = 512;
    static constexpr u64 SECTOR_NS = 20000;
    static constexpr u32 PRELOAD_BYTES = 16 * SECTOR_BYTES;
    static constexpr u64 IDLE = ~0ull;

    // ring: the TS page RAM.
    SimMassStorage(u32 base, u32 size, BlockRam& ring);

    void Connect(ImageStream* stream);
    // The firmware's preload from the stream position.
    void Preload(u64 position);

    u32 Read(u32 addr, int width) override;
    // Writes of the load-address register (routed from the engine block).
    void OnLoadAddressWrite(u32 value);

    // Work due at the modelled time; the time of the next piece of work (IDLE: none).
    void CatchUp();
    u64 NextEventNs() const { return m_busy ? m_done_ns : IDLE; }

    // ---- injection and observation
    // Control-register reads from_read .. from_read + reads - 1 (counted from now, 0 first)
    // show busy.
    void InjectBusy(u64 from_read, u64 reads);
    void InjectErrors(u32 bits);  // of 0x800, 0x1000, 0x2000; 0 clears them
    void SetCurrentHalf(int half);
    u32 LoadPointer() const { return m_pointer; }
    u64 StreamCursor() const { return m_cursor; }
    u64 SectorsLoaded() const { return m_sectors_loaded; }

private:
    void OnWrite(u32 addr, u32 old_value, u32 value);
    void SetStatus(u32 bits, bool on);
    u32 Ctrl() const;

    BlockRam& m_ring;
    ImageStream* m_stream = nullptr;
    u32 m_pointer = 0;
    u64 m_cursor = 0;
    bool m_busy = false;
    u64 m_done_ns = 0;
    u32 m_pending_sectors = 0;
    u64 m_sectors_loaded = 0;
    u64 m_reads = 0;
    u64 m_busy_from = IDLE, m_busy_reads = 0;
    std::vector<u8> m_load;  // the bytes of a load or a preload
};

}  // namespace sim
