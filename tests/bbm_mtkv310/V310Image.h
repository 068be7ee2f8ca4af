// IM files for the "MTK YBL/RV4/DN7 Style V310" tests: the header, boot table, image table
// and control information in block 0, the normal CBR count in the CBR block, and each
// file-system disk's header and block table in its first block. Every other byte is a
// pattern, and the first two spare bytes of each page (the block indicator) stay FF.
#pragma once
#include <cstring>
#include <utility>
#include <vector>

#include "bbm/mediatek/MtkV310Pages.h"
#include "types.h"

namespace v310test {

using mtk::V310Record;

struct Disk {
    u32 at;  // its first block
    u32 h0, h1, h2, h3, h5, h7;
    std::vector<u32> table;  // block << 8 | group
};

inline void Put32(std::vector<u8>& b, u64 at, u32 v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<u8>(v >> (8 * i));
}
inline void Put16(std::vector<u8>& b, u64 at, u32 v) {
    b[at] = static_cast<u8>(v);
    b[at + 1] = static_cast<u8>(v >> 8);
}

struct ImFile {
    u32 pages = 8, main = 2048, spare = 224;
    u32 blocks = 17;  // image blocks
    u32 page_size = 2048, block_size = 16, io_width = 8, feature = 0, fdm = 0x500, ecc = 3, imex = 1;
    bool wide = false;  // a 16-bit bus: the tables' bytes stand exchanged in pairs
    std::vector<V310Record> boot, images;
    std::vector<u32> phy;
    u32 normal_cbr = 1;
    std::vector<Disk> disks;
    // Raw image offsets of the tables: boot table after the header, the image table in page 2,
    // the control information at byte 2000 of page 0, so that its list runs on in page 1.
    u64 boot_at = 48, image_at = 2 * (2048 + 224), ctrl_at = 2000;

    u32 PageBytes() const { return main + spare; }
    u64 PageAt(u32 blk, u32 page) const { return (static_cast<u64>(blk) * pages + page) * PageBytes(); }

    // Main-only bytes from raw offset at: each piece ends with its page's main area.
    void PutMain(std::vector<u8>& img, u64 at, std::vector<u8> bytes) const {
        Pairs(bytes);
        for (u8 b : bytes) {
            while (at % PageBytes() >= main) ++at;
            img[at++] = b;
        }
    }
    void Pairs(std::vector<u8>& b) const {
        for (size_t i = 0; wide && i + 1 < b.size(); i += 2) std::swap(b[i], b[i + 1]);
    }
    static std::vector<u8> Words(const std::vector<u32>& v) {
        std::vector<u8> b(4 * v.size());
        for (size_t i = 0; i < v.size(); ++i) Put32(b, 4 * i, v[i]);
        return b;
    }
    static std::vector<u8> Records(const std::vector<V310Record>& rs) {
        std::vector<u32> w;
        for (const V310Record& r : rs) w.insert(w.end(), {r.start, r.count, r.attributes, r.limit});
        return Words(w);
    }

    std::vector<u8> Build() const {
        std::vector<u8> img(static_cast<size_t>(blocks) * pages * PageBytes());
        for (u32 b = 0; b < blocks; ++b)
            for (u32 p = 0; p < pages; ++p) {
                u8* page = img.data() + PageAt(b, p);
                for (u32 i = 0; i < main; ++i) page[i] = static_cast<u8>(b * 31 + p * 7 + i);
                for (u32 i = 0; i < spare; ++i) page[main + i] = static_cast<u8>((b * 13 + p * 5 + i) ^ 0x5A);
                page[main] = page[main + 1] = 0xFF;
            }
        std::vector<u8> h(48, 0);
        Put16(h, 0, page_size);
        Put16(h, 2, block_size);
        h[8] = static_cast<u8>(io_width);
        h[9] = static_cast<u8>(feature);
        h[10] = static_cast<u8>(feature >> 8);
        h[11] = static_cast<u8>(feature >> 16);
        Put16(h, 12, fdm);
        Put16(h, 14, ecc);
        Put32(h, 16, imex);
        Put32(h, 32, static_cast<u32>(boot_at));
        Put32(h, 36, static_cast<u32>(image_at));
        Put32(h, 40, static_cast<u32>(ctrl_at));
        Put16(h, 44, static_cast<u32>(boot.size()));
        Put16(h, 46, static_cast<u32>(images.size()));
        PutMain(img, 0, h);
        PutMain(img, boot_at, Records(boot));
        PutMain(img, image_at, Records(images));
        std::vector<u32> ctrl = {static_cast<u32>(phy.size())};
        ctrl.insert(ctrl.end(), phy.begin(), phy.end());
        PutMain(img, ctrl_at, Words(ctrl));
        if (!images.empty()) PutMain(img, PageAt(images[0].start, 0) + 20, Words({normal_cbr}));
        for (const Disk& d : disks) {
            std::vector<u32> w = {d.h0, d.h1, d.h2, d.h3, 0, d.h5, 0, d.h7, 0, 0, 0, 0};
            w.insert(w.end(), d.table.begin(), d.table.end());
            std::vector<u8> bytes = Words(w);
            Pairs(bytes);
            std::memcpy(img.data() + PageAt(d.at, 0), bytes.data(), bytes.size());
        }
        return img;
    }
};

// Two boot records, a CBR image (4 positions, one normal CBR block: logical 3 and 4), a
// mapping-table image, a U-Image and a B-Image, then one file-system record of two disks:
// disk 0 at 9 (header, data 10-11 holding 17384 bytes, remap area 12-13, two groups) and
// disk 1 at 14 (header, data 15, remap area 16). The loader walks physical blocks 64 to 95.
inline ImFile Standard() {
    ImFile f;
    f.boot = {{1, 1, 0, 0}, {2, 1, 0, 2}};
    f.images = {{3, 4, 0, 0}, {5, 2, 0x01, 3}, {7, 1, 0x10, 0}, {8, 1, 0x80, 0}, {9, 8, 0x04, 0}};
    for (u32 i = 0; i < 32; ++i) f.phy.push_back(64 + i);
    f.disks = {{9,
                1,
                2,
                8,
                2,
                2,
                17384,
                {100 << 8, 101 << 8 | 1, 102 << 8, 103 << 8 | 1, 104 << 8, 105 << 8 | 1, 106 << 8, 107 << 8}},
               {14, 1, 1, 3, 1, 1, 2048, {110 << 8, 111 << 8, 112 << 8}}};
    return f;
}

}  // namespace v310test
