#include "bbm/mediatek/MtkV310Pages.h"

namespace mtk {

void PutV310Value(u8* page, u32 at, u32 value, bool wideBus) {
    if (wideBus) {
        page[at] = static_cast<u8>(value >> 8);
        page[at + 1] = static_cast<u8>(value);
        page[at + 2] = static_cast<u8>(value >> 24);
        page[at + 3] = static_cast<u8>(value >> 16);
    } else {
        for (u32 i = 0; i < 4; ++i) page[at + i] = static_cast<u8>(value >> (8 * i));
    }
}

u32 GetV310Value(const u8* page, u32 at, bool wideBus) {
    if (wideBus)
        return static_cast<u32>(page[at] << 8 | page[at + 1]) | static_cast<u32>(page[at + 2] << 8 | page[at + 3]) << 16;
    return static_cast<u32>(page[at] | page[at + 1] << 8 | page[at + 2] << 16) | static_cast<u32>(page[at + 3]) << 24;
}

void MakeBRLYTPage(u8* page, bool wideBus, u32 a, u32 b, const V310Remap* boot, u32 bootCount) {
    PutV310Value(page, 12, a, wideBus);
    PutV310Value(page, 16, b, wideBus);
    for (u32 i = 1; i < bootCount; ++i) {
        PutV310Value(page, 28 + 20 * (i - 1), boot[i].w0, wideBus);
        PutV310Value(page, 32 + 20 * (i - 1), boot[i].w1, wideBus);
    }
}

void MakeCBRPage(u8* page, bool wideBus, u32 p0) { PutV310Value(page, 64, p0, wideBus); }

namespace {

bool LastIsBImage(const V310CodeImages& code) {
    return code.count > 0 && (code.records[code.count - 1].attributes & kV310BImage) != 0;
}

constexpr u32 kSpaceEntries = 20;
constexpr u32 kSumWord = 67;

u32 SpaceEntryWord(u32 j) { return j < 10 ? 2 + 3 * j : 36 + 3 * (j - 10); }

}  // namespace

void MakeListPage(u8* page, bool wideBus, u32 p0, u32 limit0, const V310CodeImages& code) {
    PutV310Value(page, 20, p0 - 1, wideBus);
    PutV310Value(page, 24, p0, wideBus);
    PutV310Value(page, 28, p0 + limit0 - 1, wideBus);
    const u32 end = LastIsBImage(code) ? code.count - 1 : code.count;
    for (u32 i = 1; i < end; ++i) {
        if (code.records[i].attributes & kV310UImage) continue;
        PutV310Value(page, 16 * i + 36, code.remap[i].w0, wideBus);
        PutV310Value(page, 16 * i + 40, code.remap[i].w1, wideBus);
    }
}

void MakeSpacePage(u8* page, bool wideBus, u32 pagesPerBlock, const V310CodeImages& code) {
    const auto put = [&](u32 word, u32 v) { PutV310Value(page, 4 * word, v, wideBus); };
    for (u32 w = 32; w < 36; ++w) put(w, 0xFFFFFFFF);
    if (code.uImage >= 0) {
        const V310Remap& u = code.remap[code.uImage];
        put(32, u.w0 / pagesPerBlock);
        put(33, u.w2 / pagesPerBlock);
    }
    if (LastIsBImage(code)) {
        const V310Remap& b = code.remap[code.count - 1];
        put(34, b.w0 / pagesPerBlock);
        put(35, b.w2 / pagesPerBlock);
    }
    for (u32 j = 0; j < kSpaceEntries && j + 1 < code.count; ++j) {
        const V310Record& r = code.records[j + 1];
        if (r.attributes & (kV310UImage | kV310BImage)) continue;
        const u32 first = code.remap[j + 1].w0 / pagesPerBlock, last = code.remap[j + 1].w2 / pagesPerBlock;
        const u32 w = SpaceEntryWord(j);
        put(w, first);
        put(w + 1, last);
        put(w + 2, r.limit != 0 ? first + r.limit - 1 : last);
    }
    u32 sum = 0;
    for (u32 w = 0; w < kSumWord; ++w) sum += GetV310Value(page, 4 * w, wideBus);
    put(kSumWord, sum);
}

int MakeMappingTablePage(u8* page, u32 mainBytes, bool wideBus, const V310Record& image, const u32* positions,
                         u32 pageNo) {
    const u32 per = mainBytes / 4;
    const u32 q = (image.attributes & kV310TableFromPage1) ? pageNo - 1 : pageNo;
    const u64 first = static_cast<u64>(q) * per;
    if (first >= image.count) return 1;
    const u64 end = first + per < image.count ? first + per : image.count;
    for (u64 k = first; k < end; ++k)
        PutV310Value(page, static_cast<u32>(4 * (k - first)), positions[image.start + 1 + k], wideBus);
    return 0;
}

void PutV310DiskWord(u8* buffer, u32 pageBytes, u32 mainBytes, u32 x, u16 value, bool wideBus) {
    u8* at = buffer + static_cast<u64>(x / mainBytes) * pageBytes + ((x % mainBytes) & ~1u);
    const u8 lo = static_cast<u8>(value), hi = static_cast<u8>(value >> 8);
    at[0] = wideBus ? hi : lo;
    at[1] = wideBus ? lo : hi;
}

}  // namespace mtk
