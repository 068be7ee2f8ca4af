// The GBBM v2.2 settings of the scheme tests: areas, partitions and the EPIA information.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "support/bbm/SchemeJob.h"
#include "tests/bbm_gbbm2/GbbmTest.h"

namespace gbbm22test {

struct Areas {
    u32 unlocked = 128, rba_start = 208, rba_blocks = 48, uba = 0;
};

struct Partition {
    u32 id, attribute, start, length;
};

// EPIA information: Inf1 bytes 01 02 03 .., Inf2 bytes 80 81 .., 260 bytes each (8 past what is kept).
inline std::vector<u8> Counting(u8 first) {
    std::vector<u8> v(260);
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<u8>(first + i);
    return v;
}

// The numbered partition settings.
inline void SetPartitions(bbmtest::SchemeJob& job, const std::vector<Partition>& parts) {
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string n = "Partition " + std::to_string(i + 1) + " ";
        job.host.SetValue(n + "ID", parts[i].id);
        job.host.SetValue(n + "Attribute", parts[i].attribute);
        job.host.SetValue(n + "Start", parts[i].start);
        job.host.SetValue(n + "Length", parts[i].length);
    }
}

inline void SetAreas(bbmtest::SchemeJob& job, const Areas& a) {
    job.host.SetValue("Unlocked area: Start block", a.unlocked);
    job.host.SetValue("RBA area: Start block", a.rba_start);
    job.host.SetValue("RBA area: Number of blocks", a.rba_blocks);
    job.host.SetValue("UBA area: Start block", a.uba);
}

inline void Configure(bbmtest::SchemeJob& job, const Areas& a = Areas(), const std::vector<Partition>& parts = {{1, 2, 0, 100}},
                      const std::string& noData = "") {
    job.host.SetValue("NumOfPartEntry", static_cast<u32>(parts.size()));
    SetPartitions(job, parts);
    SetAreas(job, a);
    job.host.SetValue("EPIAID", 0x11223344);
    job.host.SetValue("EPIASize", 0x200);
    if (noData != "EPIAInf1") job.host.SetData("EPIAInf1", Counting(0x01));
    if (noData != "EPIAInf2") job.host.SetData("EPIAInf2", Counting(0x80));
    job.host.SetWorkSpace(28 * job.Geometry().PageBytes());
    job.host.SetOptionFlag(8, 1);
}

// Four sockets of the six-block layouts on 256 blocks, RBA 208-255, unlocked from 128.
struct SocketCase {
    int dut;
    std::vector<u32> bad;
    u32 pcb[6];
    const char* unlocked_map;  // bytes from 0
    const char* locked_map;
};

// RBA 208-255, unlocked from 128: 5 and 100 go down from below PCB 5, 150 up from above PCB 3.
inline const SocketCase kSockets[] = {
    {0, {}, {208, 209, 210, 211, 255, 254}, "FE FC 01 00", "FE FC 01 00"},
    {1, {255}, {208, 209, 210, 211, 254, 253}, "FE FC 01 00", "FE FC 01 00"},
    {2, {208}, {209, 210, 211, 212, 255, 254}, "FE FC 01 00", "FE FC 01 00"},
    {3, {5, 100, 150}, {208, 209, 210, 211, 255, 254}, "FE FC 01 00 96 00 04 00", "FE FC 01 00 05 00 2D 00 64 00 2C 00"},
};

// The first sectors of the five GBBM2 structures (types 0-4) of a six-block socket: ULOCKPCH
// naming PCB 3, the XSRPARTI bytes given, LOCKPCHD naming lockedNames, the two maps.
inline std::vector<std::vector<u8>> FiveStructures(const u32 pcb[6], const std::string& xsrparti, u32 lockedNames,
                                                   const char* unlockedMap, const char* lockedMap) {
    using gbbmtest::Filled;
    using gbbmtest::Le16;
    return {
        Filled(512, {{0, "55 4C 4F 43 4B 50 43 48 01 00 " + Le16(pcb[3]) + " 00 00 00 00 00 00 00 00"}}),
        Filled(512, {{0, xsrparti}}),
        Filled(512, {{0, "4C 4F 43 4B 50 43 48 44 01 00 " + Le16(lockedNames) + " 00 00 00 00 00 00 00 00"}}),
        Filled(512, {{0, unlockedMap}}),
        Filled(512, {{0, lockedMap}}),
    };
}

// A control page of 2048 main bytes: halves A and B, each a sector twice with its spare chunk
// (hex) twice; an empty half is FFh.
inline std::vector<u8> TwoHalfPage(u32 bytes, const std::vector<u8>& a, const std::string& aChunk, const std::vector<u8>& b,
                                   const std::string& bChunk) {
    std::vector<u8> p(bytes, 0xFF);
    const std::vector<u8>* half[2] = {&a, &b};
    const std::string* chunk[2] = {&aChunk, &bChunk};
    for (u32 h = 0; h < 2; ++h) {
        if (half[h]->empty()) continue;
        const std::vector<u8> c = codetest::Bytes(*chunk[h]);
        for (u32 j = 0; j < 2; ++j) {
            std::copy(half[h]->begin(), half[h]->end(), p.begin() + 1024 * h + 512 * j);
            std::copy(c.begin(), c.end(), p.begin() + 2048 + 32 * h + 16 * j);
        }
    }
    return p;
}

using ControlBlockPages = std::array<std::vector<std::vector<u8>>, 6>;

// The pages of the six control blocks, of 8-page blocks on 512 words: PCB 2 and PCB 4 carry
// the five structures (8 bits: each with its spare; 16 bits: its sector twice); every other
// page, and on larger pages every page, FFh.
inline ControlBlockPages FiveStructurePages(const bbmtest::SchemeGeometry& g, const std::vector<std::vector<u8>>& st) {
    const std::vector<u8> ff(g.PageBytes(), 0xFF);
    ControlBlockPages want;
    for (auto& pages : want) pages.assign(g.pages_per_blk, ff);
    auto small = [&](u32 type) { return gbbmtest::SmallPage(g, st[type], type); };
    if (g.main_words == 512 && g.bus_bits == 16) {
        want[2] = {small(0), ff, small(3), small(3), ff, ff, ff, ff};
        want[4] = {small(2), small(1), small(4), small(4), ff, ff, ff, ff};
    } else if (g.main_words == 512) {
        want[2] = {small(0), small(0), ff, ff, small(3), small(3), small(3), small(3)};
        want[4] = {small(2), small(2), small(1), small(1), small(4), small(4), small(4), small(4)};
    }
    return want;
}

// Every page of DUT dut's six control blocks (logical 208-213) is the one wanted.
inline void ExpectControlBlocks(bbmtest::SchemeJob& job, int dut, const u32 pcb[6], const ControlBlockPages& want) {
    for (u32 i = 0; i < 6; ++i) EXPECT_EQ(job.Translate(208 + i)[dut], pcb[i]) << "PCB " << i;
    for (u32 i = 0; i < 6; ++i)
        for (u32 p = 0; p < job.Geometry().pages_per_blk; ++p) {
            SCOPED_TRACE("PCB " + std::to_string(i) + " page " + std::to_string(p));
            EXPECT_TRUE(job.Device(dut).Page(pcb[i], p) == want[i][p]);
        }
}

}  // namespace gbbm22test
