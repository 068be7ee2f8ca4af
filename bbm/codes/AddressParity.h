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

// Bit k of zero / one: Zk / Ok, not inverted, over data[0 .. bytes-1] with index_bits bits
// of byte index; the byte at position i counts as index i ^ index_xor.
struct AddressParities {
    u32 zero;
    u32 one;
};
AddressParities AddressParityValues(const u8* data, u32 bytes, u32 index_bits, u32 index_xor = 0);

// The 3-byte code of a 512-byte chunk read as 256 16-bit words (low byte first with one
// byte per word, high byte first with two): column pairs of word bits 0-3 and line pairs
// of word index bits 0-7, not inverted. ecc[0] = LP3..LP0 CP3..CP0 of the clear halves,
// ecc[1] the same of the set halves, ecc[2] = LP7..LP4 set, LP7..LP4 clear.
void Hamming3ByteWordCode(const u8* data, u8* ecc, u32 bytes_per_word);

// Value bit 2i = inverted Z(order[i]), bit 2i + 1 = inverted O(order[i]); stored
// little-endian in (2 x pairs + 7) / 8 bytes, bits above the last pair 0.
void AddressParityEncode(const AddressParityCode& code, const u8* data, u8* out);

}  // namespace codes
