#include "bbm/partition/MixedBootLayout.h"

namespace mixedboot {

namespace {

constexpr u32 kFixedWords = 20;
constexpr u32 kStartAddrWord = 1, kPagesWord = 2, kStartBlkWord = 3;

// Words 0-19 per version; words 1-3 describe the copy and are filled in.
constexpr u32 kHeaderFixed[kHeaderVersions][kFixedWords] = {
    {0xA1ACED00, 0, 0, 0, 1, 0x40900000, 0x12345678, 0xA1ACEDEF, 0x0104886C, 0x00000700, 0x00800000, 0x00000080,
     0x12923252, 0x000A0006, 0x1F20011F, 0x02F25F13, 0x0000C621, 0x00000759, 0x10912A0A, 0x00090005},
    {0xA1ACED00, 0, 0, 0, 1, 0x40900000, 0x12345678, 0xA1ACEDEF, 0x0104886C, 0x00000700, 0x00800000, 0x00000080,
     0x12923252, 0x000A0006, 0x1F300016, 0x03F27F13, 0x0001C621, 0x000007DF, 0x10912A0A, 0x00090005},
    {0xA1ACED00, 0, 0, 0, 1, 0x40900000, 0x12345678, 0xA1ACEDEF, 0x01080840, 0x00000200, 0x00800000, 0x00000080,
     0x12923252, 0x000A0006, 0x1F200119, 0x02F24F22, 0x0000C621, 0x00000759, 0x0A492189, 0x00070004},
};

void Copy(u32* dst, const u32* src, u32 n) {
    for (u32 i = 0; i < n; ++i) dst[i] = src[i];
}

}  // namespace

void BootHeaderBuild(u32 version, const BootCopy& copy, u32 header[kHeaderWords]) {
    for (u32 i = 0; i < kHeaderWords; ++i) header[i] = i < kFixedWords ? kHeaderFixed[version][i] : 0;
    header[kStartAddrWord] = copy.start_addr;
    header[kPagesWord] = copy.pages;
    header[kStartBlkWord] = copy.start_blk;
}

void WordsStore(u8* dst, const u32* words, u32 n) {
    for (u32 i = 0; i < n; ++i)
        for (u32 b = 0; b < 4; ++b) dst[4 * i + b] = static_cast<u8>(words[i] >> (8 * b));
}

void RscRecordSet(u32 rec[kRscWords], u32 attr, const u32 info[3], const Extent& e) {
    const u32 words[kRscWords] = {attr, info[0], info[1], info[2], e.phys_start, e.start_page, e.pages, e.bytes};
    Copy(rec, words, kRscWords);
}

void DspRecordSet(u32 rec[kDspWords], const Extent& e, u32 checksum) {
    const u32 words[kDspWords] = {e.phys_start, e.pages, e.bytes, checksum};
    Copy(rec, words, kDspWords);
}

void DspExtRecordSet(u32 rec[kDspExtWords], const Extent& e) {
    const u32 words[kDspExtWords] = {e.phys_start, 0, e.pages, e.bytes, 1, 1};
    Copy(rec, words, kDspExtWords);
}

void ControlPageWrite(u8* page, const ControlRecords& r) {
    WordsStore(page + kRawAt, r.raw, kRawWords);
    for (u32 k = 0; k < r.rsc_count && k < kRscMax; ++k) {
        WordsStore(page + kRscAt + kRscStride * k, r.rsc + kRscWords * k, kRscWords);
        WordsStore(page + kRscCountAt, &r.rsc_count, 1);
    }
    for (u32 j = 0; j < r.dsp_count && j < kDspMax; ++j) {
        WordsStore(page + kDspStride * j, r.dsp + kDspWords * j, kDspWords);
        WordsStore(page + kDspStride * j + kDspExtAt, r.dsp_ext + kDspExtWords * j, kDspExtWords);
        WordsStore(page + kEndMarkAt, &kEndMark, 1);
    }
}

}  // namespace mixedboot
