#include "bbm/mediatek/MtkSpare.h"

#include "bbm/codes/MtkEcc.h"

namespace mtk {

namespace {

const u32 kSector = 512;
const u32 kLargePage = 2048;

u32 Sectors(const PageGeometry& g) { return g.main_bytes == kLargePage ? 4 : 1; }

void PutLE32(u8* p, u32 v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}

}  // namespace

void SetSpareAreaValues(const PageGeometry& g, const u8* main, u8* spare, bool fsPage, int value) {
    const bool large = g.main_bytes == kLargePage;
    for (u32 i = 0; i < Sectors(g); ++i) {
        const u32 at = fsPage ? (large ? 16 * i + 8 : 0) : (large ? 44 + 4 * i : 8);
        GetECCVal(main + kSector * i, spare + at);
    }
    if (fsPage) {
        if (g.fmd_version != kFmd5) PutLE32(spare + (large ? 4 : 12), static_cast<u32>(value));
        return;
    }
    // The last half-word holds the sum of the ones before it, on either bus.
    const u16 h = static_cast<u16>(g.spare_bytes / 2);
    if (h == 0) return;
    u32 sum = 0;
    for (u32 t = 0; t + 1 < h; ++t) sum += spare[2 * t] | spare[2 * t + 1] << 8;
    spare[2 * h - 2] = static_cast<u8>(sum);
    spare[2 * h - 1] = static_cast<u8>(sum >> 8);
}

void SetSpareAreaValues_Ver2(const PageGeometry& g, const u8* main, u8* spare, bool protectSpare, int /*value*/) {
    for (u32 i = 0; i < Sectors(g); ++i) {
        const u32 q = g.main_bytes == kLargePage ? 16 * i : 0;
        make_ecc_256_ECC2(spare + q + 8, main + kSector * i);
        make_ecc_256_ECC2(spare + q + 11, main + kSector * i + 256);
        if (protectSpare) make_ecc_8_ECC2(spare + q + 14, spare + q);
    }
}

void WriteSpare(const PageGeometry& g, u32 eccVersion, u8* page, bool fsPage, int value) {
    if (eccVersion == 2)
        SetSpareAreaValues_Ver2(g, page, page + g.main_bytes, fsPage, value);
    else
        SetSpareAreaValues(g, page, page + g.main_bytes, fsPage, value);
}

}  // namespace mtk
