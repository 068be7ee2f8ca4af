// The two generated pages of the mixed partition scheme: the boot-loader header page of a
// boot copy (the same on every socket) and the per-socket partition control page, which
// tells where the RAW, RSC and ARM DSP partitions landed on that device. Every word on the
// device is 32-bit little-endian; bytes not named stay FFh.
#pragma once
#include "types.h"

namespace mixedboot {

// ---- boot-loader header: 128 words at bytes 0-511 of page 0 of a boot block
constexpr u32 kHeaderWords = 128;
constexpr u32 kHeaderVersions = 3;  // "bootHeaderVersion" 0, 1 and 2

// What a header says about its copy.
struct BootCopy {
    u32 start_addr;  // "StartBootAddr"
    u32 pages;       // the copy's size in pages
    u32 start_blk;
};

// The header table of one copy; version below kHeaderVersions.
void BootHeaderBuild(u32 version, const BootCopy& copy, u32 header[kHeaderWords]);

// n words into dst, least significant byte first.
void WordsStore(u8* dst, const u32* words, u32 n);

// ---- partition control page
constexpr u32 kDspMax = 2;           // instances that fit before the RAW words
constexpr u32 kDspStride = 200;      // bytes per DSP instance
constexpr u32 kDspExtAt = 100;       // the companion's record within an instance's bytes
constexpr u32 kRawAt = 400;
constexpr u32 kRscCountAt = 416;
constexpr u32 kRscAt = 420;
constexpr u32 kRscStride = 32;
constexpr u32 kRscMax = 50;          // records that fit before the end mark
constexpr u32 kEndMarkAt = 2044;
constexpr u32 kEndMark = 0xAA551234u;
constexpr u32 kPageBytesMin = kEndMarkAt + 4;

// Record words, as the scheme keeps them per socket.
constexpr u32 kRawWords = 4;     // RAW first and last block, DSP limit, last device block
constexpr u32 kRscWords = 8;
constexpr u32 kDspWords = 4;
constexpr u32 kDspExtWords = 6;

struct Extent {
    u32 phys_start;  // first block on this socket
    u32 start_page;
    u32 pages;
    u32 bytes;
};

// RSC partition k: its attribute bits 23-0, its information entry (start block, start
// page, size in bytes) and where it lies.
void RscRecordSet(u32 rec[kRscWords], u32 attr, const u32 info[3], const Extent& e);
void DspRecordSet(u32 rec[kDspWords], const Extent& e, u32 checksum);
void DspExtRecordSet(u32 rec[kDspExtWords], const Extent& e);

// The records of one socket; dsp and dsp_ext hold dsp_count records each.
struct ControlRecords {
    const u32* raw;
    const u32* rsc;
    u32 rsc_count;
    const u32* dsp;
    const u32* dsp_ext;
    u32 dsp_count;
};

// Writes the records into page (at least kPageBytesMin bytes); other bytes are left as
// they are. The end mark is written only when there is a DSP instance.
void ControlPageWrite(u8* page, const ControlRecords& r);

}  // namespace mixedboot
