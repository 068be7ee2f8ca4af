// NANDHardwareAPI: TS streaming. The mass-storage controller loads the image, sector by
// sector, into the page RAM used as a ring, and the SM engine programs or compares each
// page straight from there.
#include "LM_Phapi.h"
#include "fpga_regs.h"
#include "hardware/NANDHardwareAPI.h"
#include "hardware/NandHwDebug.h"

using nandhw::kFile;
using nandhw::Msg;

namespace {
const u32 START_WORDS = 0xFFFF;
const u32 START_SLOT1 = 0x20000000;
// Six bits hold the sector count less one, so counts 1 to 64 fit: 16 is stored as 15.
const u32 MSCTRL_SECTORS_MASK = 0x3Fu << fpga::MSCTRL_PAGES_SHIFT;
const u32 LOAD_ADDR_MASKED = 7;
const int DEFAULT_SECTORS_PER_LOAD = 16;
}  // namespace

void NANDHardwareAPI::CountedBytes(u32 bytes) {
    m_MS_COUNT_REG[0].Write(bytes);
    m_MS_COUNT_REG[1].Write(bytes);
}

// Starts the engine on one transfer between the ring and the device, and refuses while an earlier
// one is running. The word count must fit 16 bits, as higher bits are masked off.
void NANDHardwareAPI::TS_StartOp(AlgorithmTypes::DEV_OP_E op, u32 words, u32 ram_address, bool formA, bool counted,
                                 bool slot1) {
    if (m_SM_CTRL_REG.Read() & fpga::ENGCTRL_BUSY) {
        ExcErrorMsg(32, __LINE__, kFile, "TS_StartOp: SM is busy!");
        return;
    }
    const bool x16 = m_data_width == 16;
    if (counted) CountedBytes(x16 ? words * 2 : words);
    // Verify and blank check share the compare modes, with formA choosing between them; any other
    // operation except program starts with no page bits.
    u32 op_bits = 0;
    if (op == AlgorithmTypes::DEV_OP_PROGRAM)
        op_bits = fpga::ENGCTRL_PAGE_WRITE;
    else if (op == AlgorithmTypes::DEV_OP_VERIFY || op == AlgorithmTypes::DEV_OP_BLANKCHECK)
        op_bits = formA ? fpga::ENGCTRL_PAGE_COMPARE : fpga::ENGCTRL_PAGE_COMPARE2;
    // The address is wrapped into the ring first and then turned into device words: on a 16-bit
    // part, ring offset 0x1000 becomes 0x800.
    const u32 ram = ram_address % fpga::TS_PAGE_RAM_SIZE;
    StartEngine((words & START_WORDS) | (slot1 ? START_SLOT1 : 0), true, x16 ? ram / 2 : ram, op_bits);
}

// Polls a bounded number of times. The error bits are taken from the same read that showed busy
// clear, and the line number passed along tells the 553 cases apart.
void NANDHardwareAPI::SD_MassStorageWaitDone() {
    u32 v = 0;
    for (u32 i = 0; i < MS_WAIT_READS; ++i) {
        v = m_MS_CTRL_REG.Read();
        if (!(v & fpga::MSCTRL_BUSY)) break;
    }
    if (v & fpga::MSCTRL_BUSY) {
        ExceptionThrow(553, __LINE__, kFile, nullptr);
        return;
    }
    if (v & fpga::MSCTRL_ERR_A) {
        ExceptionThrow(553, __LINE__, kFile, nullptr);
        return;
    }
    if (v & fpga::MSCTRL_ERR_B) {
        ExceptionThrow(553, __LINE__, kFile, nullptr);
        return;
    }
    if (v & fpga::MSCTRL_ERR_C) ExceptionThrow(553, __LINE__, kFile, nullptr);
}

// Bits outside the mask are written back as read, so each setter leaves the other settings alone.
void NANDHardwareAPI::SetMsBits(u32 mask, u32 bits) {
    m_MS_CTRL_REG.Write((m_MS_CTRL_REG.Read() & ~mask) | (bits & mask));
}

void NANDHardwareAPI::SD_MassStorageLoad(int sectors) {
    const u32 v = m_MS_CTRL_REG.Read();
    if (v & fpga::MSCTRL_BUSY) {
        ExceptionThrow(553, __LINE__, kFile, nullptr);
        return;
    }
    const u32 n = (static_cast<u32>(sectors - 1) << fpga::MSCTRL_PAGES_SHIFT) & MSCTRL_SECTORS_MASK;
    // Count and load bit go out in one write, so the load starts with its own count, replacing
    // whatever SD_MassStorageSetNumPages left there.
    m_MS_CTRL_REG.Write((v & ~MSCTRL_SECTORS_MASK) | n | fpga::MSCTRL_LOAD);
}

void NANDHardwareAPI::SD_MassStorageSetNumPages(int n) {
    SetMsBits(MSCTRL_SECTORS_MASK, static_cast<u32>(n - 1) << fpga::MSCTRL_PAGES_SHIFT);
}

void NANDHardwareAPI::TS_MassStorageSetAddrWrapMode(int on) { SetMsBits(fpga::MSCTRL_WRAP, on ? fpga::MSCTRL_WRAP : 0); }

int NANDHardwareAPI::TS_MassStorageGetCurrentBRAMBuffer() {
    return (m_MS_CTRL_REG.Read() & fpga::MSCTRL_CUR_BUF) ? 1 : 0;
}

void NANDHardwareAPI::TS_MassStorageSetBRAMAddr(u32 byte_address) {
    if (m_MS_CTRL_REG.Read() & fpga::MSCTRL_BUSY) {
        ExceptionThrow(553, __LINE__, kFile, "SM_BUSY\n");
        return;
    }
    // The register holds twice the byte address: 0x804 is written as 0x1008 and reads back whole,
    // while 0x802 gives 0x1004, reads back as 0x1000 and fails.
    const u32 value = 2 * byte_address;
    m_MS_BRAM_ADDR_REG.Write(value);
    for (u32 i = 0; i < MS_ADDR_BUSY_READS; ++i) {
        if (m_MS_CTRL_REG.Read() & fpga::MSCTRL_BUSY) {
            ExceptionThrow(553, __LINE__, kFile, Msg("SM_BUSY: i=%03d\n", static_cast<int>(i)).c_str());
            return;
        }
    }
    // The register drops the low 3 bits: an address that is no multiple of 4 fails here.
    for (u32 i = 0; i < MS_ADDR_READBACKS; ++i) {
        if ((m_MS_BRAM_ADDR_REG.Read() & ~LOAD_ADDR_MASKED) != value) {
            ExceptionThrow(553, __LINE__, kFile, Msg("i=%03d\n", static_cast<int>(i)).c_str());
            return;
        }
    }
}

void NANDHardwareAPI::TS_CopyBRAMBuffer(void* dst, u32 bytes, u32 ram_address, bool counted) {
    if (bytes % 4 != 0) {
        ExcErrorMsg(32, __LINE__, kFile, "assert failed: (nBytes%4)==0");
        return;
    }
    if (ram_address % 4 != 0) {
        ExcErrorMsg(32, __LINE__, kFile, "assert failed: (byte_addr%4)==0");
        return;
    }
    // The counters must be set before the first RAM read of the copy.
    if (counted) CountedBytes(bytes);
    // Words in the controller's byte order, the RAM address wrapping at the ring's end.
    u8* out = static_cast<u8*>(dst);
    const regio::Reg32 ram(fpga::TS_PAGE_RAM);
    for (u32 i = 0; i < bytes / 4; ++i, ram_address += 4) {
        const u32 w = ram.Offset(ram_address % fpga::TS_PAGE_RAM_SIZE).Read();
        // The highest byte goes out first whatever the host's byte order: 0x11223344 is stored as
        // 11 22 33 44.
        for (u32 b = 0; b < 4; ++b) out[4 * i + b] = static_cast<u8>(w >> (24 - 8 * b));
    }
}

void NANDHardwareAPI::TS_Reset() {
    TS_MassStorageSetAddrWrapMode(0);
    SM_ResetSwitchMask();
    SD_MassStorageSetNumPages(DEFAULT_SECTORS_PER_LOAD);
}
