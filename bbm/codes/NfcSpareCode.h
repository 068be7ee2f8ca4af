// The Reed-Solomon spare code of the i.MX NAND flash controller: the last nine spare bytes of
// every 512 + 16-byte sub-page protect its 512 data bytes and first seven spare bytes.
// GF(2^9), x^9 + x^4 + 1, 8 parity symbols. Message and parity are complemented, so an erased
// sub-page carries nine FFh.
#pragma once
#include <array>

#include "types.h"

// The field as the controller's tables give it: dec2gf[i] = alpha^i (i = 0 .. 510),
// dec2gf[511] = 1; gf2dec[alpha^i] = i (i = 1 .. 510), gf2dec[1] = 511, gf2dec[0] = 0.
extern const std::array<u32, 512> dec2gf;
extern const std::array<u32, 512> gf2dec;

const u32 kNfcSpareMessageBytes = 519;
const u32 kNfcSpareParityBytes = 9;

// message[0..518] (data bytes, then spare bytes 0 to 6) -> parity[0..8], for sub-page bytes
// 519 to 527. The 519 bytes are cut, lowest bit first, into 462 nine-bit symbols (the last of
// three bits), the first symbol the highest power; the parity symbols r[7] .. r[0] are packed
// lowest bit first into the nine bytes.
void ImxNfcSpareCode(const u8* message, u8* parity);
