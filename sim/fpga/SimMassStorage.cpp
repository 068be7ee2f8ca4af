/*
 * Copies sectors of the host's image stream into the page RAM ring on modelled time. A control
 * write with the load bit only books the load in OnWrite; CatchUp moves the bytes once the clock
 * has reached m_done_ns, so nothing of a load lands until it is called. Loads share m_cursor, the
 * place in the stream, and m_pointer, the place in the ring. Preload sets m_cursor anew but leaves
 * m_pointer alone.
 */
#include "sim/fpga/SimMassStorage.h"

#include <algorithm>
#include <vector>

#include "fpga_regs.h"
#include "sim/host/ImageStream.h"
#include "sim/os/DebugConsole.h"

namespace sim {

namespace {
const u32 STATUS_BITS = fpga::MSCTRL_BUSY | fpga::MSCTRL_ERR_A | fpga::MSCTRL_ERR_B | fpga::MSCTRL_ERR_C |
                        fpga::MSCTRL_CUR_BUF;
const u32 ERROR_BITS = fpga::MSCTRL_ERR_A | fpga::MSCTRL_ERR_B | fpga::MSCTRL_ERR_C;
const u32 ERR_OVERRUN = fpga::MSCTRL_ERR_B;
const u32 SECTORS_MASK = 0x3Fu << fpga::MSCTRL_PAGES_SHIFT;
const u32 LOAD_ADDR_KEPT = ~7u;
}  // namespace

SimMassStorage::SimMassStorage(u32 base, u32 size, BlockRam& ring) : FpgaRegisterFile(base, size), m_ring(ring) {
    SetWritable(fpga::MS_CTRL, ~STATUS_BITS);
    on_write = [this](u32 addr, u32 old_value, u32 value) { OnWrite(addr, old_value, value); };
}

void SimMassStorage::Connect(ImageStream* stream) {
    m_stream = stream;
    if (m_stream) Preload(m_stream->Position());
}

void SimMassStorage::Preload(u64 position) {
    const u32 at = (Ctrl() & fpga::MSCTRL_CUR_BUF) ? PRELOAD_BYTES : 0;
    m_load.assign(PRELOAD_BYTES, 0xFF);
    if (m_stream) m_stream->Read(position, m_load.data(), PRELOAD_BYTES);
    m_ring.SetBytes(at, m_load.data(), PRELOAD_BYTES);
    m_cursor = position + PRELOAD_BYTES;
}

u32 SimMassStorage::Ctrl() const { return Get(fpga::MS_CTRL); }

void SimMassStorage::SetStatus(u32 bits, bool on) { Set(fpga::MS_CTRL, on ? (Ctrl() | bits) : (Ctrl() & ~bits)); }

u32 SimMassStorage::Read(u32 addr, int width) {
    u32 v = FpgaRegisterFile::Read(addr, width);
    if (addr != fpga::MS_CTRL) return v;
    const u64 n = m_reads++;
    // Compares a difference because the sum of m_busy_from and m_busy_reads could wrap.
    // InjectBusy(2, 3) after 10 reads marks reads 12, 13 and 14, counted from 0.
    if (n >= m_busy_from && n - m_busy_from < m_busy_reads) v |= fpga::MSCTRL_BUSY & WidthMask(width);
    return v;
}

void SimMassStorage::OnWrite(u32 addr, u32 old_value, u32 value) {
    (void)old_value;
    if (addr != fpga::MS_CTRL || !(value & fpga::MSCTRL_LOAD)) return;
    Set(addr, value & ~fpga::MSCTRL_LOAD);  // a strobe
    if (m_busy) return;                     // the module checks busy first
    // The field holds the count less one: 0 loads 1 sector, 63 loads 64, which is 32768 bytes in
    // 1280000 ns.
    m_pending_sectors = ((value & SECTORS_MASK) >> fpga::MSCTRL_PAGES_SHIFT) + 1;
    m_busy = true;
    m_done_ns = ModelClock::Get().NowNs() + m_pending_sectors * SECTOR_NS;
    SetStatus(fpga::MSCTRL_BUSY, true);
}

// A value of 0x4006 is kept as 0x4000 and gives byte 8192, taken modulo the ring size.
void SimMassStorage::OnLoadAddressWrite(u32 value) { m_pointer = ((value & LOAD_ADDR_KEPT) / 2) % m_ring.Size(); }

void SimMassStorage::CatchUp() {
    if (!m_busy || ModelClock::Get().NowNs() < m_done_ns) return;
    m_busy = false;
    const bool wrap = (Ctrl() & fpga::MSCTRL_WRAP) != 0;
    const u32 total = m_pending_sectors * SECTOR_BYTES;
    m_load.assign(total, 0xFF);
    if (m_stream) m_stream->Read(m_cursor, m_load.data(), total);
    m_cursor += total;
    m_sectors_loaded += m_pending_sectors;
    bool overrun = false;
    // Splits the load at the ring's end. The end is tested before a copy, so without wrap a load
    // that just fills the ring raises no error; the next one does, on its first pass.
    for (u32 done = 0; done < total;) {
        if (m_pointer >= m_ring.Size()) {
            if (!wrap) {
                overrun = true;
                break;
            }
            m_pointer = 0;
        }
        const u32 n = std::min(total - done, m_ring.Size() - m_pointer);
        m_ring.SetBytes(m_pointer, m_load.data() + done, n);
        m_pointer += n;
        done += n;
    }
    if (wrap && m_pointer >= m_ring.Size()) m_pointer = 0;
    if (overrun) SetStatus(ERR_OVERRUN, true);
    SetStatus(fpga::MSCTRL_BUSY, false);
}

void SimMassStorage::InjectBusy(u64 from_read, u64 reads) {
    m_busy_from = m_reads + from_read;
    m_busy_reads = reads;
}

void SimMassStorage::InjectErrors(u32 bits) { Set(fpga::MS_CTRL, (Ctrl() & ~ERROR_BITS) | (bits & ERROR_BITS)); }

void SimMassStorage::SetCurrentHalf(int half) { SetStatus(fpga::MSCTRL_CUR_BUF, half != 0); }

}  // namespace sim
