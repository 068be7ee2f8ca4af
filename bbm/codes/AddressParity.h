// Hamming codes built from the parities of bit-address halves: number the data bits by
// A = 8 x byte index + bit index; for address bit k, Zk is the parity of the bits whose
// address has bit k clear and Ok of those with it set. A code lists the address bits whose
// pairs it keeps and stores each parity inverted, so erased and all-zero data give all ones.
#pragma once
#include "types.h"

namespace codes {

struct AddressParityCode {
    u32 bytes;         // data bytes covered
    u32 index_bits;    // bits of the byte index (address bits 3 .. 3 + index_bits - 1)
    const u8* order;   // address bits in code order
    u32 pairs;         // entries of order
};

// The plain parities: bit k of zeros = Zk, bit k of ones = Ok, for the 3 + index_bits
// address bits of data[0 .. bytes-1]; not inverted.
void AddressParityPlain(const u8* data, u32 bytes, u32 index_bits, u32& zeros, u32& ones);

// Value bit 2i = inverted Z(order[i]), bit 2i + 1 = inverted O(order[i]); stored
// little-endian in (2 x pairs + 7) / 8 bytes, bits above the last pair 0.
void AddressParityEncode(const AddressParityCode& code, const u8* data, u8* out);

}  // namespace codes
