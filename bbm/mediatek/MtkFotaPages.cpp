#include "bbm/mediatek/MtkFotaPages.h"

#include <cstring>

namespace mtk {

namespace {

const char kListSignature[] = "MTK_FOTA_SUPER_BLOCK_HEADER_V01";
const u32 kListSignatureBytes = 31;

void PutLE32(u8* p, u32 v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}
void PutLE16(u8* p, u32 v) {
    p[0] = static_cast<u8>(v);
    p[1] = static_cast<u8>(v >> 8);
}
u32 GetLE32(const u8* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<u32>(p[3]) << 24; }

void SwapPairs(u8* buf, u32 n) {
    for (u32 i = 0; i + 1 < n; i += 2) {
        const u8 t = buf[i];
        buf[i] = buf[i + 1];
        buf[i + 1] = t;
    }
}

// The image page into the buffer, in the byte order of an 8-bit device.
void Begin(const FotaInputs& in, const u8* image, u8* buf) {
    std::memcpy(buf, image, in.PageBytes());
    if (in.bus16) SwapPairs(buf, in.PageBytes());
}

// The spare writer (code page: version 2 unprotected), then back to the device's order.
void End(const FotaInputs& in, u8* buf, bool fsPage, int value) {
    WriteSpare(in.geometry, in.ecc_version, buf, fsPage, value);
    if (in.bus16) SwapPairs(buf, in.PageBytes());
}

}  // namespace

u32 FotaInputs::CountedPartitions() const {
    const u32 k = code_partitions;
    if (v306) return format == 1 && BImage() ? k - 1 : k;
    return format == 1 && k > 0 && (Attr(k - 1) & kAttrUImage) ? k - 1 : k;
}

void BuildBootPage(const FotaInputs& in, const u8* image, u8* buf, const u8* exHeader) {
    Begin(in, image, buf);
    const u32 h = in.num_parts > 0 ? in.parts[0].start : 0;
    const u32 s1 = in.num_parts > 1 ? in.parts[1].start : h;
    u32 v = 0;
    if (in.format == 1 && exHeader != nullptr)
        for (u32 w = 0; w < kExHeaderBytes / 4; ++w) v ^= GetLE32(exHeader + 4 * w);
    for (u32 g = 0; g < 8; ++g) {
        for (u32 u = 1; u <= 6; ++u) PutLE16(buf + 64 * g + 50 + 2 * (u - 1), h + u < s1 ? in.Phys(h + u) & 0xFFFF : 0);
        if (in.format == 1) PutLE32(buf + 64 * g + 24, GetLE32(buf + 64 * g + 24) ^ v);
    }
    End(in, buf, false, 0);
}

void BuildListHeaderPage(const FotaInputs& in, const u8* image, u8* buf) {
    Begin(in, image, buf);
    std::memcpy(buf, kListSignature, kListSignatureBytes);
    if (in.bus16) SwapPairs(buf, in.PageBytes());
}

void BuildSpacePage(const FotaInputs& in, const u8* image, u8* buf) {
    Begin(in, image, buf);
    const u32 f = in.format == 2 ? 2 : 3;
    const u32 e = in.CountedPartitions();
    PutLE32(buf + 4, e - f - (in.UImageApart(e) ? 1 : 0));
    for (u32 i = 0; i < 14; ++i) {
        u8* entry = buf + 8 + 12 * i + (i >= 10 ? 16 : 0);
        const u32 p = f + i;
        if (p >= e || p >= in.num_parts || (in.UImageApart(e) && p == static_cast<u32>(in.uimage))) {
            std::memset(entry, 0, 12);
            continue;
        }
        const Partition& part = in.parts[p];
        const u32 last = in.Rec(part.start + part.size - 1);
        PutLE32(entry, in.Rec(part.start));
        PutLE32(entry + 4, last);
        PutLE32(entry + 8, part.max_blks == 0 ? last : in.Rec(part.start) + part.max_blks - 1);
    }
    u8* uimage = buf + 128;
    std::memset(uimage, 0xFF, 16);
    auto put_entry = [&](u8* at, u32 p) {
        PutLE32(at, in.Rec(in.parts[p].start));
        PutLE32(at + 4, in.Rec(in.parts[p].start + in.parts[p].size - 1));
    };
    const u32 u = in.code_partitions - 1;
    if (in.v306) {
        if (in.UImageApart(e)) put_entry(uimage, static_cast<u32>(in.uimage));
        if (in.BImage() && u < in.num_parts) put_entry(uimage + 8, u);
    } else if (in.code_partitions > 0 && u < in.num_parts && (in.Attr(u) & kAttrUImage)) {
        put_entry(uimage, u);
    }
    std::memset(buf + 192, 0, 76);
    u32 sum = 0;
    for (u32 w = 0; w < 67; ++w) sum += GetLE32(buf + 4 * w);
    PutLE32(buf + 268, sum);
    End(in, buf, false, 0);
}

void BuildPartitionTablePage(const FotaInputs& in, const u8* image, u8* buf) {
    Begin(in, image, buf);
    const u32 f = in.format == 3 ? 1 : 2;
    const u32 e = in.CountedPartitions();
    const bool apart = in.format == 1 && in.UImageApart(e);
    for (u32 k = 0; k < 10; ++k) {
        u8* rec = buf + 16 * k;
        const u32 p = f + k;
        if (apart && p == static_cast<u32>(in.uimage)) continue;  // the image's record
        const bool written = p < e && p < in.num_parts && !(in.format == 1 && k == 0);
        PutLE32(rec + 8, written ? in.Rec(in.parts[p].start) : 0);
        if (written && (in.Attr(p) & kAttrRecord0)) PutLE32(buf + 8, in.Rec(in.parts[p].start));
        if (in.Attr(p) & kAttrListed)
            std::memcpy(rec + 12, "ENFB", 4);
        else if (in.Attr(p) & kAttrReserve)
            std::memcpy(rec + 12, "RESB", 4);
    }
    PutLE32(buf + 160, e - f - (apart ? 1 : 0));
    End(in, buf, false, 0);
}

bool IsListed(const FotaInputs& in, u32 p) {
    const u32 p0 = in.format == 3 ? 2 : in.format == 2 ? 3 : 4;
    const u32 listed = in.v306 && in.format == 1 ? kAttrListed | kAttrRotate : kAttrListed;
    return (in.Attr(p) & listed) && p >= p0 && p < in.code_partitions && p < in.num_parts;
}

bool BuildBlockListPage(const FotaInputs& in, const u8* image, u8* buf, u32 p, u32 q) {
    if (!IsListed(in, p)) return false;
    const u32 per = in.geometry.main_bytes / 4;
    const bool from_page1 = in.format == 1 && (in.Attr(p) & kAttrListFromPage1);
    if (from_page1 && q == 0) return false;
    const u64 e0 = static_cast<u64>(from_page1 ? q - 1 : q) * per;
    const Partition& part = in.parts[p];
    if (e0 > part.size) return false;
    Begin(in, image, buf);
    const u64 n = part.size - e0 < per ? part.size - e0 : per;
    for (u32 j = 0; j < n; ++j) PutLE32(buf + 4 * j, in.Rec(part.start + 1 + static_cast<u32>(e0) + j));
    End(in, buf, false, 0);
    return true;
}

bool ReadExHeader(FlashProgAPI* api, const FotaInputs& in, u32 pagesPerBlock, u32 block, u32 addr, u8* out) {
    const u32 main = in.geometry.main_bytes;
    if (main == 0) return false;
    const u64 page_bytes = in.PageBytes();
    const u64 first = static_cast<u64>(block) * pagesPerBlock * page_bytes + (addr / main) * page_bytes + addr % main;
    const u32 in_page = main - addr % main < kExHeaderBytes ? main - addr % main : kExHeaderBytes;
    auto read = [&](u64 offset, u8* dst, u32 n) {
        void* p = dst;
        return offset <= 0xFFFFFFFFu && api->ImageBufGet(static_cast<u32>(offset), &p, n) == n;
    };
    if (!read(first, out, in_page)) return false;
    // The rest from the start of the next page's main data, past this page's spare bytes.
    if (in_page < kExHeaderBytes && !read(first - addr % main + page_bytes, out + in_page, kExHeaderBytes - in_page)) return false;
    if (in.bus16) SwapPairs(out, kExHeaderBytes);
    return true;
}

void BuildExHeader(const FotaInputs& in, const u8* image128, bool firstBlock0, u8* out128) {
    std::memcpy(out128, image128, kExHeaderBytes);
    const u32 s1 = in.num_parts > 1 ? in.parts[1].start : 0;
    const u32 last = in.num_parts > 1 ? s1 + in.parts[1].size - 1 : 0;
    const u32 b = firstBlock0 ? 0 : s1;
    for (u32 k = 0; k < 10; ++k)
        if (b + k <= last) PutLE32(out128 + 32 + 8 * k, in.Rec(b + k));
    PutLE32(out128 + 108, in.Rec(last));
}

bool BuildExHeaderPage(const FotaInputs& in, const u8* image, u8* buf, u32 page, u32 addr, const u8* exHeader) {
    const u32 main = in.geometry.main_bytes;
    if (main == 0) return false;
    const u32 first_page = addr / main;
    const u32 at = addr % main;
    const u32 in_first = main - at < kExHeaderBytes ? main - at : kExHeaderBytes;
    // The page after the first is rebuilt too, also when nothing of the header is left for it.
    const bool second = (addr + kExHeaderBytes) / main != first_page;
    if (page != first_page && !(second && page == first_page + 1)) return false;
    Begin(in, image, buf);
    if (page == first_page)
        std::memcpy(buf + at, exHeader, in_first);
    else
        std::memcpy(buf, exHeader + in_first, kExHeaderBytes - in_first);
    End(in, buf, false, 0);
    return true;
}

bool BuildExHeaderPageInPlace(const FotaInputs& in, const u8* image, u8* buf, u32 page, u32 addr, bool firstBlock0,
                              u8* shared) {
    const u32 main = in.geometry.main_bytes;
    if (main == 0) return false;
    const u32 first_page = addr / main;
    const u32 at = addr % main;
    const bool crosses = at + kExHeaderBytes > main;
    if (page != first_page && !(crosses && page == first_page + 1)) return false;
    Begin(in, image, buf);
    u8 header[kExHeaderBytes];
    if (!crosses) {
        std::memcpy(header, buf + at, kExHeaderBytes);
        BuildExHeader(in, header, firstBlock0, buf + at);
    } else {
        const u32 head = main - at;
        if (page == first_page)
            std::memcpy(shared, buf + at, head);
        else
            std::memcpy(shared + head, buf, kExHeaderBytes - head);
        std::memcpy(header, shared, kExHeaderBytes);
        BuildExHeader(in, header, firstBlock0, shared);
        if (page == first_page)
            std::memcpy(buf + at, shared, head);
        else
            std::memcpy(buf, shared + head, kExHeaderBytes - head);
    }
    End(in, buf, false, 0);
    return true;
}

void BuildPatternPage(const FotaInputs& in, const u8* templatePage, u8* buf, u32 regionBadBlocks) {
    Begin(in, templatePage, buf);
    const u32 v = regionBadBlocks + 12;
    PutLE32(buf + 64, v);
    PutLE32(buf + 320, v);
    End(in, buf, true, static_cast<int>(v));
}

bool BuildMappingTablePage(const FotaInputs& in, const u8* image, u8* buf, u32 q, u32 tableSize, u32 region,
                           const std::vector<RemapRecord>& records) {
    const u64 main = in.geometry.main_bytes;
    const u64 lo = q * main, hi = lo + main;
    if (lo >= tableSize) return false;
    Begin(in, image, buf);
    const u64 slots = tableSize >= 16 ? tableSize - 16 : ~0ull;
    for (const RemapRecord& r : records) {
        if (r.region != region) continue;
        const u64 at = 2ull * r.index;
        if (lo <= at && at < hi && at - lo + 2 <= in.PageBytes()) PutLE16(buf + (at - lo), r.row);
        if (lo <= slots && slots < hi) {
            const u32 slot = static_cast<u32>(((tableSize - lo) - 16 + 2ull * r.group) % 65536);
            // Slots past the buffer (a table ending past the page) are left out.
            if (slot + 2 <= in.PageBytes()) PutLE16(buf + slot, r.row + 1);
        }
    }
    End(in, buf, true, 0);
    return true;
}

}  // namespace mtk
