// The page format of the MediaTek V310 layout: the device stores each page as 528-byte
// sectors of 512 data bytes and 16 spare bytes, where the image holds the main bytes first
// and the spare bytes of all sectors after them. Rebuilt sectors carry the 4-bit BCH code
// (bbm/codes/Bch4Gf13.h); the remark page carries none.
#pragma once
#include "types.h"

namespace mtk {

constexpr u32 kV310SectorBytes = 528;
constexpr u32 kV310RemarkBiOffset = 512;

// Device page from image page, both pageBytes long: sector i = main bytes 512i .. 512i + 511,
// then spare bytes 16i .. 16i + 15 (the image's code included). Sectors are pageBytes / 528,
// as far as the image page holds their bytes; every byte after them is 0xFF. src is not changed.
void ConvertFormat(u8* dst, const u8* src, u32 mainBytes, u32 pageBytes);

// The BCH parity of every whole sector of a device page, in place.
void SetSectorParity(u8* page, u32 pageBytes);

// Page 0 of the remark block: 0xFF, the text's characters (no terminator) from byte 0 and bi
// at byte 512, little-endian; on a 16-bit bus bi as one word high byte first, the text's bytes
// swapped in pairs. The text ends before byte 512.
void MakeRemarkPage(u8* page, u32 pageBytes, const char* text, u32 textBytes, u16 bi, bool wideBus);

}  // namespace mtk
