// The BCH codes over GF(2^13) (x^13 + x^4 + x^3 + x + 1) with t = 4, 8 or 12 in their
// right-aligned form: the message is the data bytes (byte 0 bit 7 the highest power)
// followed by zero bits up to k bits, the parity its x^(n - k) multiple mod g(x) written as
// one big-endian number. With n 4224, k 4172, t 4 and 521 data bytes that is
// x^56 m(x) mod g(x) in 7 bytes, the upper nibble of byte 0 zero.
#pragma once
#include "types.h"

// Parity of data[0 .. dataLen-1] into parity[0 .. parityLen-1]. n - k must be the
// generator's degree 13t, n at most 8191, the data at most k bits and parityLen bytes
// wide enough for the degree; anything else raises 32.
void BchGf13Remainder(const u8* data, u8* parity, int n, int k, int t, int dataLen, int parityLen);
