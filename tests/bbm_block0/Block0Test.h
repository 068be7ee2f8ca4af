// Helpers of the block-0 scheme tests: pages as bytes, and byte ranges of them.
#pragma once
#include <string>
#include <vector>

#include "bbm_codes/CodeTestUtil.h"
#include "support/bbm/PartitionTest.h"
#include "support/bbm/SchemeJob.h"

namespace block0test {

// Bytes from..from+n-1 of a page as hex.
inline std::string HexAt(const std::vector<u8>& page, u32 from, u32 n) { return codetest::Hex(page.data() + from, n); }

// An erased page of the given size, with the given bytes from offset 0 on.
inline std::vector<u8> ErasedPage(u32 bytes, const std::string& hexStart = "") {
    std::vector<u8> page(bytes, 0xFF);
    const std::vector<u8> head = codetest::Bytes(hexStart);
    for (size_t i = 0; i < head.size(); ++i) page[i] = head[i];
    return page;
}

// Offsets within a page whose bytes differ.
inline std::vector<u32> Differences(const std::vector<u8>& a, const std::vector<u8>& b) {
    std::vector<u32> out;
    for (u32 i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i]) out.push_back(i);
    return out;
}

// The 13 parity bytes of a sector of 512 bytes FFh.
inline const char* const kErasedSectorParity = "10 AE D1 F6 12 6C 65 3D 68 86 1A DB 4A";

}  // namespace block0test
