// The GBBM v2.2 settings of the scheme tests: areas, partitions and the EPIA information.
#pragma once
#include <string>
#include <vector>

#include "support/bbm/SchemeJob.h"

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

}  // namespace gbbm22test
