// Helpers of the "BBM Mixed QT1809" tests: a part with 2048+64-byte pages, a partition list
// written to the host's settings, and the generated pages built from their byte layout.
#pragma once
#include <string>
#include <vector>

#include "bbm/partition/BBMgr_Mixed_QT1809.h"
#include "support/bbm/SchemeJob.h"

namespace mixedtest {

const u32 kId = 0x11f;
const u32 kBlocks = 512;
const u32 kPages = 8;
const u32 kMainBytes = 2048;
const u32 kBlockBytes = kPages * kMainBytes;  // main-area bytes of a block
const u32 kNone = 0xFFFFFFFFu;

// 512 blocks of 8 pages of 2048+64 bytes.
inline bbmtest::SchemeGeometry Part(u32 imgBlocks) {
    bbmtest::SchemeGeometry g;
    g.dev_blocks = kBlocks;
    g.img_blocks = imgBlocks;
    g.pages_per_blk = kPages;
    g.main_words = 2048;
    g.spare_words = 64;
    return g;
}

struct Partition {
    u32 attr, start_blk, start_page, size_byte;
};

struct Layout {
    std::vector<Partition> parts;  // settings 1, 2, ...; the rest of the 256 end the list
    u32 reserved = 16;
    std::vector<u32> checksums;
};

// Setting numbers of the standard layout.
enum : u32 { N_BOOT0 = 1, N_BOOT1, N_BOOT2, N_RAW, N_DSP1, N_RSC0, N_INFO1, N_DSP0, N_RSC1, N_INFO0, N_EXT0, N_EXT1 };

// Boot copies 0-2 in blocks 1-3 (2, 5 and 7 pages), RAW at 10, RSC 0 at 100 (20 blocks of
// data: the block after it is 120) and RSC 1 at 130, ARM DSP 0 at 160 (7 blocks) and 1 at
// 250 (70 blocks: the block after it is 320), companions at 340 and 345. Listed out of
// instance order: the kind byte gives the instance.
inline Layout Standard() {
    Layout l;
    l.parts = {
        {0x20000000, 1, 0, 3000},
        {0x21000000, 2, 0, 10000},
        {0x22000000, 3, 0, 7 * kMainBytes},
        {0x30000000, 10, 0, 0},
        {0xA1000000, 250, 4, 70 * kBlockBytes},
        {0x40123456, 100, 0, 20 * kBlockBytes},
        {0x71000000, 201, 2, 888},
        {0xA0000000, 160, 0, 100000},
        {0x41ABCDEF, 130, 3, 5000},
        {0x70000000, 200, 1, 777},
        {0xB0000000, 340, 0, 4096},
        {0xB1000000, 345, 1, 10},
    };
    l.checksums = {0xC0FFEE00, 0xC0FFEE01};
    return l;
}

inline std::string PartitionSetting(u32 n, const char* what) {
    return "QT1809 Partition " + std::to_string(n) + " " + what;
}

inline void Configure(bbmtest::RecordingHost& host, const Layout& l) {
    for (u32 n = 1; n <= 256; ++n)
        host.SetValue(PartitionSetting(n, "Attribute"), n <= l.parts.size() ? l.parts[n - 1].attr : kNone);
    for (u32 n = 1; n <= l.parts.size(); ++n) {
        const Partition& p = l.parts[n - 1];
        host.SetValue(PartitionSetting(n, "StartBlk"), p.start_blk);
        host.SetValue(PartitionSetting(n, "StartPage"), p.start_page);
        host.SetValue(PartitionSetting(n, "SizeByte"), p.size_byte);
    }
    host.SetValue("MON: Number of Reserved blocks", l.reserved);
    for (u32 i = 0; i < l.checksums.size(); ++i) host.SetValue("ARMDSP Checksum " + std::to_string(i) + " ", l.checksums[i]);
}

inline void Put32(std::vector<u8>& p, size_t at, u32 v) {
    for (size_t i = 0; i < 4; ++i) p[at + i] = static_cast<u8>(v >> (8 * i));
}

// One socket's view of the standard layout.
struct SocketView {
    u32 raw_first, raw_last;
    u32 rsc[2], dsp[2], ext[2];  // first blocks on the socket
};

// The standard layout's control page: DSP instances at 0 and 200 (companions at +100), RAW
// words at 400, the RSC count at 416 and records at 420 + 32 k, the end mark at 2044.
inline std::vector<u8> ControlPage(const SocketView& v) {
    std::vector<u8> p(kMainBytes + 64, 0xFF);
    const u32 dsp[2][4] = {{v.dsp[0], 49, 100000, 0xC0FFEE00}, {v.dsp[1], 560, 70 * kBlockBytes, 0xC0FFEE01}};
    const u32 ext[2][6] = {{v.ext[0], 0, 2, 4096, 1, 1}, {v.ext[1], 0, 1, 10, 1, 1}};
    for (u32 j = 0; j < 2; ++j) {
        for (u32 w = 0; w < 4; ++w) Put32(p, 200 * j + 4 * w, dsp[j][w]);
        for (u32 w = 0; w < 6; ++w) Put32(p, 200 * j + 100 + 4 * w, ext[j][w]);
    }
    const u32 raw[5] = {v.raw_first, v.raw_last, 250 + 80, kBlocks - 1, 2};
    for (u32 w = 0; w < 5; ++w) Put32(p, 400 + 4 * w, raw[w]);
    const u32 rsc[2][8] = {{0x123456, 200, 1, 777, v.rsc[0], 0, 160, 20 * kBlockBytes},
                           {0xABCDEF, 201, 2, 888, v.rsc[1], 3, 3, 5000}};
    for (u32 k = 0; k < 2; ++k)
        for (u32 w = 0; w < 8; ++w) Put32(p, 420 + 32 * k + 4 * w, rsc[k][w]);
    const u8 end[4] = {0x34, 0x12, 0x55, 0xAA};
    for (u32 i = 0; i < 4; ++i) p[2044 + i] = end[i];
    return p;
}

inline SocketView PlainView() { return SocketView{10, 12, {100, 130}, {160, 250}, {340, 345}}; }

// Header words 0-19 per "bootHeaderVersion"; words 1-3 (address, pages, start block) are 0.
const u32 kHeaderRows[3][20] = {
    {0xA1ACED00, 0, 0, 0, 1, 0x40900000, 0x12345678, 0xA1ACEDEF, 0x0104886C, 0x00000700, 0x00800000, 0x00000080,
     0x12923252, 0x000A0006, 0x1F20011F, 0x02F25F13, 0x0000C621, 0x00000759, 0x10912A0A, 0x00090005},
    {0xA1ACED00, 0, 0, 0, 1, 0x40900000, 0x12345678, 0xA1ACEDEF, 0x0104886C, 0x00000700, 0x00800000, 0x00000080,
     0x12923252, 0x000A0006, 0x1F300016, 0x03F27F13, 0x0001C621, 0x000007DF, 0x10912A0A, 0x00090005},
    {0xA1ACED00, 0, 0, 0, 1, 0x40900000, 0x12345678, 0xA1ACEDEF, 0x01080840, 0x00000200, 0x00800000, 0x00000080,
     0x12923252, 0x000A0006, 0x1F200119, 0x02F24F22, 0x0000C621, 0x00000759, 0x0A492189, 0x00070004},
};

// Page 0 of a boot block: 128 header words (20 from the table, then zeros), then FFh.
inline std::vector<u8> BootPage(u32 version, u32 startAddr, u32 pages, u32 startBlk) {
    std::vector<u8> p(kMainBytes + 64, 0xFF);
    for (u32 w = 0; w < 128; ++w) Put32(p, 4 * w, w < 20 ? kHeaderRows[version][w] : 0);
    Put32(p, 4, startAddr);
    Put32(p, 8, pages);
    Put32(p, 12, startBlk);
    return p;
}

// One byte per block, bit k set for the blocks of bad[k].
inline std::vector<u8> BadArray(const std::vector<std::vector<u32>>& bad) {
    std::vector<u8> a(kBlocks, 0);
    for (size_t k = 0; k < bad.size(); ++k)
        for (u32 b : bad[k]) a[b] |= static_cast<u8>(1u << k);
    return a;
}

}  // namespace mixedtest
