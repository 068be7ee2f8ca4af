// Shape and timing of a simulated NAND part. The defaults are the 2 Gbit part the module
// programs; tests of other layouts pass their own geometry.
#pragma once
#include <string>

#include "types.h"

namespace sim {

struct NandGeometry {
    u32 blocks = 2048;
    u32 pages_per_block = 64;
    u32 main_bytes = 2048;
    u32 spare_bytes = 224;
    u32 bus_width = 8;      // 8 or 16; columns count bus words
    u32 column_cycles = 2;  // address cycles of a page address: column, then row
    u32 row_cycles = 3;
    // OTP area, reached in OTP mode or through the OTP commands: pages below otp_first_page
    // hold no data; programming otp_protect_page locks the whole area.
    u32 otp_pages = 30;
    u32 otp_first_page = 2;
    u32 otp_protect_page = 1;
    u32 partial_programs = 4;  // program operations allowed on a page between erases
    // On-die ECC: one codeword per ecc_sector_bytes of main data, its parity at spare byte
    // ecc_parity_offset + sector x ecc_parity_bytes. ecc_sector_bytes 0: no on-die ECC.
    u32 ecc_sector_bytes = 512;
    u32 ecc_parity_offset = 64;
    u32 ecc_parity_bytes = 16;
    u32 ecc_correctable_bits = 8;  // per codeword

    u32 PageBytes() const { return main_bytes + spare_bytes; }
    u32 Rows() const { return blocks * pages_per_block; }
    u32 OtpRows() const { return otp_first_page + otp_pages; }
    u32 BusBytes() const { return bus_width / 8; }
    bool HasEcc() const { return ecc_sector_bytes != 0; }
    u32 EccSectors() const { return HasEcc() ? main_bytes / ecc_sector_bytes : 0; }
    // Empty when usable, else what is wrong.
    std::string Problem() const;
};

// Busy times in nanoseconds of the modelled clock (typical times of this class of part).
struct NandTiming {
    u64 read_ns = 25000;
    u64 program_ns = 200000;
    u64 erase_ns = 700000;
    u64 reset_ns = 5000;
    // Feature access completes within a bus cycle of the programmer: the OTP mode switch is
    // followed by the next command without a wait.
    u64 feature_ns = 0;
};

}  // namespace sim
