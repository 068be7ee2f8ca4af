// The spare-area writers of the MediaTek YBL schemes: the Hamming codes of a rebuilt page's
// sectors, and a check sum (code pages) or a page value (file-system pages), at the places
// the target's loader reads them. Only the named spare bytes change; the rest keep what the
// page buffer holds (the image's spare bytes).
#pragma once
#include "types.h"

namespace mtk {

struct PageGeometry {
    u32 main_bytes;
    u32 spare_bytes;
    u32 fmd_version;  // "FMD Version"
};

const u32 kFmd5 = 0x500;

// "ECC Version" other than 2. A 2048-byte page has four 512-byte sectors, any other one.
//   code page:        codes at spare 44 + 4i (2048) or 8; the check sum
//   file-system page: codes at spare 16i + 8 (2048) or 0; value as LE32 at spare 4 (2048)
//                     or 12, except under FMD 0x500
// Check sum: the 16-bit sum of the first h - 1 little-endian half-words of the spare area
// (h = spare bytes / 2, taken after the codes), stored little-endian in the last half-word.
void SetSpareAreaValues(const PageGeometry& g, const u8* main, u8* spare, bool fsPage, int value);
// "ECC Version" 2: per sector i, in the 16-byte slice at q = 16i (2048) or 0, the 256-byte
// codes of the two halves at q + 8 and q + 11, and with protectSpare the 8-byte code of
// spare bytes q .. q + 7 at q + 14. value is not used.
void SetSpareAreaValues_Ver2(const PageGeometry& g, const u8* main, u8* spare, bool protectSpare, int value);
// The writer eccVersion selects, on a page buffer of main and spare bytes: a code page
// (fsPage false, version 2 without protection) or a file-system page.
void WriteSpare(const PageGeometry& g, u32 eccVersion, u8* page, bool fsPage, int value);

}  // namespace mtk
