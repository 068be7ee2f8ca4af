// NANDHardwareAPI: self tests of the FPGA's data registers and block RAMs.
#include <cstdlib>

#include "LM_Phapi.h"
#include "fpga_regs.h"
#include "hardware/NANDHardwareAPI.h"
#include "hardware/NandHwDebug.h"

using nandhw::kFile;
using nandhw::Msg;

namespace {

// Rotations times registers set the reach into the pattern table: the highest index used is 3 + 6
// = 9, so the table needs 4 + 7 - 1 = 10 entries.
const int REG_TEST_PASSES = 1000;
const int REG_TEST_REGS = 7;
const int REG_TEST_ROTATIONS = 4;
// Each pass raises every entry by one, so the patterns drift across passes and calls.
u16 FPGA_TEST_PATTERN[REG_TEST_ROTATIONS + REG_TEST_REGS - 1] = {
    0x0000, 0xFFFF, 0x5555, 0xAAAA, 0x00FF, 0xFF00, 0x0F0F, 0xF0F0, 0x1234, 0xEDCB};

const int BRAM_FILL_PASSES = 1000;
const int BRAM_COPY_PASSES = 100;
const u32 BRAM_BYTES = 16 * 1024;
const u32 BRAM_WORDS = 2048;          // one buffer
const u32 TS_BRAM_WORDS = fpga::TS_PAGE_RAM_SIZE / 4;
const u32 ADDR_RAM_WORDS = 16;
const u32 kBramPattern[8] = {0x12345678u, 0, 0xFFFFFFFFu, 0x55555555u, 0xAAAAAAAAu, 0x55AA55AAu, 0x00FF00FFu, 0xFF00FF00u};

}  // namespace

bool NANDHardwareAPI::s_short_bram_test = false;

// Saves the seven registers, runs the rotated patterns through them and puts the old contents back
// whether or not a mismatch was seen. The block-RAM test follows only when the registers passed.
void NANDHardwareAPI::FPGARegisterTest() {
    const regio::Reg16 regs[REG_TEST_REGS] = {m_compare_data_p, m_DUT_WDATA_p[0], m_DUT_WDATA_p[1], m_DUT_WDATA_p[2],
                                              m_DUT_WDATA_p[3], m_DUT_DATA_SEL_p, m_PIN_CTRL2_p};
    const int low_byte_only = REG_TEST_REGS - 1;  // block 9
    u16 saved[REG_TEST_REGS];
    for (int i = 0; i < REG_TEST_REGS; ++i) saved[i] = regs[i].Read();

    int code = 0;
    for (int pass = 0; pass < REG_TEST_PASSES; ++pass) {
        for (int r = 0; r < REG_TEST_ROTATIONS; ++r) {
            // All registers are written before the first is read back, and neighbours hold
            // different patterns, so a write that lands in the wrong register shows up as a
            // mismatch.
            for (int i = 0; i < REG_TEST_REGS; ++i) regs[i].Write(FPGA_TEST_PATTERN[r + i]);
            for (int i = 0; i < REG_TEST_REGS; ++i) {
                u16 mask = i == low_byte_only ? 0x00FF : 0xFFFF;
                // The loops run on after a mismatch, so the code names the last one seen: 7 stands
                // for m_PIN_CTRL2_p, of which just the low byte is compared.
                if ((regs[i].Read() & mask) != (FPGA_TEST_PATTERN[r + i] & mask)) code = i + 1;
            }
        }
        for (u16& p : FPGA_TEST_PATTERN) p = static_cast<u16>(p + 1);
    }
    for (int i = 0; i < REG_TEST_REGS; ++i) regs[i].Write(saved[i]);
    if (code != 0) {
        ExcErrorMsg(32, __LINE__, kFile, Msg("FPGARegisterTest failed - code %d", code).c_str());
        return;
    }
    FPGATest_BRAM();
}

// Step 1 of the block-RAM test: pass-dependent words written, then read back.
u32 NANDHardwareAPI::BramTestFill(u32 words_b0, u32 words_b1, u32 pass) {
    // The second RAM uses pass + 1 so that the two differ: in pass 3, word 5 is 15 here and 20
    // there. Word 0 is 0 in both, and pass 0 clears this RAM.
    for (u32 j = 0; j < words_b0; ++j) m_FPGA_BRAM_p.At(j).Write(j * pass);
    for (u32 j = 0; j < words_b1; ++j) m_FPGA_BRAM3_p.At(j).Write(j * (pass + 1));
    for (u32 j = 0; j < words_b0; ++j)
        if (m_FPGA_BRAM_p.At(j).Read() != j * pass) return IsTSSupported() ? 2 : 1;
    for (u32 j = 0; j < words_b1; ++j)
        if (m_FPGA_BRAM3_p.At(j).Read() != j * (pass + 1)) return 2;
    return 0;
}

// Step 2: the host buffer copied into the RAMs and compared.
u32 NANDHardwareAPI::BramTestCopy(const u32* buf, u32 words_b0, u32 words_b1) {
    const bool ts = IsTSSupported();
    for (u32 j = 0; j < words_b0; ++j) m_FPGA_BRAM_p.At(j).Write(buf[j]);
    if (!ts)
        for (u32 j = 0; j < ADDR_RAM_WORDS; ++j) m_ADDR_SLOTS_p.At(j).Write(buf[j]);
    // The second RAM takes the buffer's upper half, words 2048 to 4095, so words_b1 may be nonzero
    // only with the 16 KB buffer.
    for (u32 j = 0; j < words_b1; ++j) m_FPGA_BRAM3_p.At(j).Write(buf[BRAM_WORDS + j]);
    for (u32 j = 0; j < words_b0; ++j)
        if (m_FPGA_BRAM_p.At(j).Read() != buf[j]) return ts ? 3 : 50;
    if (!ts)
        for (u32 j = 0; j < ADDR_RAM_WORDS; ++j)
            if (m_ADDR_SLOTS_p.At(j).Read() != buf[j]) return 51;
    for (u32 j = 0; j < words_b1; ++j)
        if (m_FPGA_BRAM3_p.At(j).Read() != buf[BRAM_WORDS + j]) return 52;
    return 0;
}

// Runs the fill passes, then the copy passes, stopping at the first nonzero code. Unlike the
// registers, the RAM contents are not kept: the RAMs are left at zero.
void NANDHardwareAPI::FPGATest_BRAM() {
    const bool ts = IsTSSupported();
    const u32 bytes = ts ? fpga::TS_PAGE_RAM_SIZE : BRAM_BYTES;
    const u32 words = bytes / 4;
    const u32 words_b0 = ts ? TS_BRAM_WORDS : BRAM_WORDS;
    // A count of 0 makes each loop over the second RAM do nothing, which is how TS hardware and
    // revisions below 4 skip it.
    const u32 words_b1 = !ts && m_fpga_revision >= 4 ? BRAM_WORDS : 0;

    u32* buf = static_cast<u32*>(m_flashapi_p->MemAlloc(bytes));
    if (buf == nullptr) {
        ExceptionThrow(545, __LINE__, kFile, "FPGATest_BRAM: no memory for the block-RAM test buffer");
        return;
    }
    for (u32 j = 0; j < words; ++j) buf[j] = kBramPattern[j % 8];

    const u32 fill_passes = s_short_bram_test ? 1 : BRAM_FILL_PASSES;
    const int copy_passes = s_short_bram_test ? 1 : BRAM_COPY_PASSES;
    u32 code = 0;
    for (u32 pass = 0; pass < fill_passes && code == 0; ++pass) code = BramTestFill(words_b0, words_b1, pass);
    for (int pass = 0; pass < copy_passes && code == 0; ++pass) {
        code = BramTestCopy(buf, words_b0, words_b1);
        // Random steps give each copy pass new data; the unsigned sums simply wrap.
        for (u32 j = 0; j < words; ++j) buf[j] += static_cast<u32>(std::rand());
    }

    // Clearing and freeing come before the error report, so a failed test also leaves zeroed RAMs
    // and no buffer behind.
    for (u32 j = 0; j < words_b0; ++j) m_FPGA_BRAM_p.At(j).Write(0);
    for (u32 j = 0; j < ADDR_RAM_WORDS; ++j) m_ADDR_SLOTS_p.At(j).Write(0);
    for (u32 j = 0; j < words_b1; ++j) m_FPGA_BRAM3_p.At(j).Write(0);
    m_flashapi_p->MemFree(buf);
    if (code != 0) ExcErrorMsg(32, __LINE__, kFile, Msg("Reset to solve: BRAM failed - code %d", code).c_str());
}
