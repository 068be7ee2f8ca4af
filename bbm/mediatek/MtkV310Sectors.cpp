#include "bbm/mediatek/MtkV310Sectors.h"

#include <cstring>

#include "bbm/codes/Bch4Gf13.h"

namespace mtk {

namespace {

constexpr u32 kDataBytes = 512;
constexpr u32 kSpareBytes = 16;

}  // namespace

void ConvertFormat(u8* dst, const u8* src, u32 mainBytes, u32 pageBytes) {
    std::memset(dst, 0xFF, pageBytes);
    const u32 spare = pageBytes > mainBytes ? pageBytes - mainBytes : 0;
    u32 n = pageBytes / kV310SectorBytes;
    if (n > mainBytes / kDataBytes) n = mainBytes / kDataBytes;
    if (n > spare / kSpareBytes) n = spare / kSpareBytes;
    for (u32 i = 0; i < n; ++i) {
        std::memcpy(dst + kV310SectorBytes * i, src + kDataBytes * i, kDataBytes);
        std::memcpy(dst + kV310SectorBytes * i + kDataBytes, src + mainBytes + kSpareBytes * i, kSpareBytes);
    }
}

void SetSectorParity(u8* page, u32 pageBytes) {
    for (u32 at = 0; at + kV310SectorBytes <= pageBytes; at += kV310SectorBytes) make_ecc_512_4bit_v31(page + at);
}

void MakeRemarkPage(u8* page, u32 pageBytes, const char* text, u32 textBytes, u16 bi, bool wideBus) {
    std::memset(page, 0xFF, pageBytes);
    if (pageBytes < kV310RemarkBiOffset + 2) return;
    if (textBytes > kV310RemarkBiOffset) textBytes = kV310RemarkBiOffset;
    std::memcpy(page, text, textBytes);
    const u8 lo = static_cast<u8>(bi), hi = static_cast<u8>(bi >> 8);
    if (wideBus) {
        for (u32 i = 0; i + 1 < kV310RemarkBiOffset; i += 2) {
            const u8 t = page[i];
            page[i] = page[i + 1];
            page[i + 1] = t;
        }
        page[kV310RemarkBiOffset] = hi;
        page[kV310RemarkBiOffset + 1] = lo;
    } else {
        page[kV310RemarkBiOffset] = lo;
        page[kV310RemarkBiOffset + 1] = hi;
    }
}

}  // namespace mtk
