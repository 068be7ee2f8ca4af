// Pieces of the i.MX table scheme tests beyond the two-bit table tests' own.
#pragma once
#include <vector>

#include "bbm_table/TableTest.h"

namespace imxt {

using namespace tbt;

const u32 kImx25 = 0xfc, kImxEcc = 0xad, kImx27 = 0x10e, kLinBbt = 0xa0, kUboot = 0xb8;

// 2048 + 64-byte pages on an 8-bit bus, dev_blocks blocks.
inline SchemeGeometry Pages2112(u32 devBlocks = 2048) {
    SchemeGeometry g;
    g.dev_blocks = g.img_blocks = devBlocks;
    g.spare_words = 64;
    return g;
}

// The selection and apply calls of the host from the last ClearCalls on.
inline std::vector<std::string> SelectCalls(const SchemeJob& job) {
    std::vector<std::string> out;
    for (const auto& c : job.host.Calls())
        if (c.op == "SectorSelectSet")
            out.push_back(std::to_string(c.a) + "," + std::to_string(c.b) + "," + std::to_string(c.c));
        else if (c.op == "SectorSelectApply")
            out.push_back("A");
    return out;
}

}  // namespace imxt
