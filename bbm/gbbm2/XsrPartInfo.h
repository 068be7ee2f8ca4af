// XSR partition entries: the numbered partition settings ("Partition 1 ID" .. "Partition 31
// Length"), read either until the first absent one or for a given count, and the 16-byte
// entries the XSR variants write (ID, Attribute, Start, Length, each u32 little-endian).
#pragma once
#include "FlashProgAPI.h"
#include "bbm/BadBlockMgr.h"

struct XsrPartInfo {
    static constexpr u32 kMax = 31;
    static constexpr u32 kEntryBytes = 16;

    u32 id[kMax] = {}, attribute[kMax] = {}, start[kMax] = {}, length[kMax] = {};
    u32 m_read = 0;           // partitions read
    u8 m_partition_num = 1;   // entries of the table
    u8 staging[kMax * kEntryBytes] = {};

    // Reads partitions until the first absent setting; posts the count and the last one.
    // The table gets one entry for partition 1 and one per further partition with a Start
    // and a Length, never more than were read (one of zeros when none was); with
    // everyRead, one entry per partition read.
    void Probe(FlashProgAPI& api, bool everyRead = false);
    // Reads partitions 1 .. n, every setting required; the table gets n entries.
    void ReadRequired(BadBlockMgr& scheme, u32 n, u16 line, const char* file);
    // The staging table from the values: with "Partition Table Format start size" other than
    // 0 (read per entry, required) Start and Length are bytes and become blocks of blockBytes.
    void StageConverted(BadBlockMgr& scheme, u32 blockBytes, u16 line, const char* file);
    // The staging table from the values as given.
    void StageAsGiven();
    u32 TableBytes() const { return m_partition_num * kEntryBytes; }
    // The XSRPARTI page: signature, version, entry count, the staged entries.
    void XsrPartiWrite(u8* page, u32 version) const;
};
