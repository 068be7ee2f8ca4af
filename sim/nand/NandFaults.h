// Faults a test or job injects into one simulated NAND device.
#pragma once
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "types.h"

namespace sim {

// A set of blocks, or all of them.
struct NandBlockSet {
    bool all = false;
    std::set<u32> blocks;
    bool Has(u32 block) const { return all || blocks.count(block) != 0; }
};

// Bits that read back flipped from the main array (the stored data stays right).
struct NandBitFlip {
    u32 row;   // block x pages per block + page
    u32 byte;  // byte of the page, 0 to main + spare bytes - 1
    u8 mask;   // bits flipped
};

struct NandFaults {
    NandBlockSet program_fail;  // programs report FAIL and change nothing
    std::set<u32> program_fail_rows;  // the same for single pages (block x pages per block + page)
    NandBlockSet erase_fail;
    bool stuck_busy = false;    // R/B# stays low, status shows busy
    // stuck_busy from the first page read, program or erase on.
    bool stuck_busy_on_read = false;
    bool stuck_busy_on_program = false;
    bool stuck_busy_on_erase = false;
    u32 busy_factor = 1;        // busy periods last this many times their typical time
    std::vector<NandBitFlip> read_flips;
    std::optional<std::vector<u8>> identity;  // replaces every identity byte
    bool empty_socket = false;  // reads FFh, never busy, takes nothing
    bool write_protect = false; // status bit 7 low, programs and erases ignored
    // Blocks going bad during a job: block -> programs and erases that still pass on it.
    // The next one fails, the block's mark byte reads 00h from then on, and every later
    // program or erase of it fails.
    std::map<u32, u32> goes_bad_after;
};

}  // namespace sim
