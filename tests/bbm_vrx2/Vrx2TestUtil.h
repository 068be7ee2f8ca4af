// Pages and a reference code of the "BCM Rererved Style" and "ROSTANE" tests, on the VRX
// tests' geometries and jobs.
#pragma once
#include <string>
#include <vector>

#include "bbm/codes/BchGf13Remainder.h"
#include "bbm/reserved/BBMgr_VRXTable.h"
#include "tests/bbm_vrx/VrxTestUtil.h"

namespace vrx2test {

using namespace vrxtest;

const u32 kBcm = 0xc1;
const u32 kRostane = 0xda;

// The complemented 512-byte Hamming code, bit by bit from its definition: line parities
// LP0 .. LP17 over the bytes' parities, column parities CP0 .. CP5 over the bytes' XOR.
inline std::vector<u8> HammingReference(const u8* data) {
    u32 lp[18] = {};
    u8 x = 0;
    for (u32 i = 0; i < 512; ++i) {
        const u8 v = data[i];
        x ^= v;
        const u32 p = static_cast<u32>(__builtin_parity(v));
        for (u32 k = 0; k < 9; ++k) lp[2 * k + ((i >> k) & 1)] ^= p;
    }
    auto bits = [&](std::initializer_list<int> b) {
        u32 r = 0;
        for (int i : b) r ^= (x >> i) & 1;
        return r;
    };
    const u32 cp[6] = {bits({0, 2, 4, 6}), bits({1, 3, 5, 7}), bits({0, 1, 4, 5}),
                       bits({2, 3, 6, 7}), bits({0, 1, 2, 3}), bits({4, 5, 6, 7})};
    u8 code[3] = {};
    for (u32 b = 0; b < 8; ++b) {
        code[0] |= static_cast<u8>(lp[b] << b);
        code[1] |= static_cast<u8>(lp[8 + b] << b);
    }
    code[2] = static_cast<u8>(cp[5] << 7 | cp[4] << 6 | cp[3] << 5 | cp[2] << 4 | cp[1] << 3 | cp[0] << 2 | lp[17] << 1 | lp[16]);
    return {static_cast<u8>(~code[0]), static_cast<u8>(~code[1]), static_cast<u8>(~code[2])};
}

// A "BCM Rererved Style" table page: main bytes `head` then zeros, spare FFh with each
// sector's GF(2^13) parity (512 bytes and nine FFh) at 16i + 9 .. 16i + 15.
inline std::vector<u8> BcmPage(const std::string& head, u32 mainBytes = 2048, u32 spareBytes = 224) {
    std::vector<u8> page(mainBytes + spareBytes, 0xFF);
    std::fill(page.begin(), page.begin() + mainBytes, 0);
    const std::vector<u8> h = Bytes(head);
    std::copy(h.begin(), h.end(), page.begin());
    for (u32 i = 0; i < mainBytes / 512; ++i) {
        std::vector<u8> msg(page.begin() + 512 * i, page.begin() + 512 * (i + 1));
        msg.insert(msg.end(), 9, 0xFF);
        BchGf13Remainder(msg.data(), page.data() + mainBytes + 16 * i + 9, 4224, 4172, 4, 521, 7);
    }
    return page;
}

// A "ROSTANE" table page: FFh with `head` at 0, and the Hamming code of main bytes 0 .. 511
// in spare bytes 6 .. 8 (as far as the spare area reaches).
inline std::vector<u8> RostanePage(const std::string& head, u32 mainBytes = 2048, u32 spareBytes = 224) {
    std::vector<u8> page(mainBytes + spareBytes, 0xFF);
    const std::vector<u8> h = Bytes(head);
    std::copy(h.begin(), h.end(), page.begin());
    const std::vector<u8> code = HammingReference(page.data());
    for (u32 i = 0; i < 3 && 6 + i < spareBytes; ++i) page[mainBytes + 6 + i] = code[i];
    return page;
}

// A socket whose list the reserved area cannot serve: bad-block runs (first block, count),
// the line the scheme posts (null: the socket passes), the entry left without a replacement
// and the device block it stays on.
struct TooManyCase {
    const char* what;
    std::vector<std::pair<u32, u32>> runs;
    const char* line;
    u32 kept, on;
};

// Each case on DUT dut of a dev-block part, with the host answering go on and then stop: the
// line and the failure (6, the DUT's bit, 0, answer); a stop ends the power-up with the
// algorithm's 553; going on, the kept entry keeps no replacement and block 100 maps to top.
inline void ExpectTooMany(u32 id, u32 dev, int dut, u32 top, const std::vector<TooManyCase>& cases) {
    for (const TooManyCase& c : cases)
        for (u8 answer : {1, 0}) {
            SCOPED_TRACE(testing::Message() << c.what << ", answer " << static_cast<int>(answer));
            SchemeJob job(Part(dev, 1, 1));
            job.Build(id);
            std::vector<u8> bad(dev, 0);
            for (auto [first, n] : c.runs) skiptest::BadRun(bad, first, n, static_cast<u8>(1u << dut));
            job.host.AnswerMisCompares({answer});
            if (c.line == nullptr) {
                job.PowerUp(bad);
                EXPECT_TRUE(LogLines(job, "Found").empty());
                EXPECT_TRUE(Failures(job).empty());
                continue;
            }
            if (answer == 0) {
                auto e = ExpectHostError([&] { job.PowerUp(bad); });
                EXPECT_EQ(e.code, 553u);
                EXPECT_EQ(e.text, "unexpected number or position of bad blocks see eventlog");
            } else {
                job.PowerUp(bad);
                EXPECT_EQ(job.Translate(c.kept)[static_cast<size_t>(dut)], c.on);
                const BadBlockMgr::BadBlkTable* list = job.Scheme().m_bad_list[dut];
                for (u32 k = 0; k < job.Scheme().m_bad_listed[dut]; ++k) {
                    if (list[k].block == c.kept) {
                        EXPECT_EQ(list[k].replacement, 0u);
                    }
                }
                EXPECT_EQ(job.Translate(100)[static_cast<size_t>(dut)], top);
            }
            EXPECT_EQ(LogLines(job, "Found"), std::vector<std::string>{c.line});
            EXPECT_EQ(Failures(job), std::vector<std::string>{std::to_string(6) + " " + std::to_string(1u << dut) + " 0 " +
                                                              std::to_string(answer)});
        }
}

inline std::string Underscored(std::string n) {
    for (char& ch : n)
        if (ch == ' ' || ch == ',' || ch == '-') ch = '_';
    return n;
}

}  // namespace vrx2test
