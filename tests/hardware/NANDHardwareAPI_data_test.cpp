/*
 * Checks the data transfers of NANDHardwareAPI on two levels: the exact bus accesses a call makes,
 * and the cycles that four fake DUTs log or answer. DataTest brings up a standard FPGA in legacy
 * mode and attaches the DUTs. A compare test then loads their answers, flips chosen bits, runs a
 * call and checks the returned mask, the failure record or the bus trace. Bit k of a mask and
 * entry k of a record belong to DUT k. COMPARE_MASK decides which bits of a word count, so the
 * 16-bit compares clear it first.
 */
#include <cstring>

#include "HwFixture.h"

using hwtest::ALE;
using hwtest::CLE;
using hwtest::HwFixture;
using hwtest::RE;
using hwtest::WE;
using testsupport::FakeNandPort;
using Log = std::vector<std::string>;
using Trace = std::vector<sim::BusAccess>;

namespace {

// One access here reaches all four DUTs, so a single write shows up in each DUT's log.
const u32 GANG = sim::SimLayout::GANG_WINDOW;
const u32 CMP = sim::SimLayout::COMPARE_DATA;

// Four fake DUTs behind a legacy-routed standard FPGA, CE low, all DUTs active.
class DataTest : public HwFixture {
protected:
    // The base SetUp has to come first, since it creates the api that Init and the pin calls use.
    void SetUp() override {
        HwFixture::SetUp();
        Init(0x0008, 0, true);
        api->InitPins(PIN_CE, WE, RE, ALE, CLE);
        api->PinSet(PIN_CE, PIN_LEVEL_LOW);
        for (int k = 0; k < 4; ++k) env.fpga.AttachDut(k, &dut[k]);
        bus().Write16(sim::SimLayout::COMPARE_MASK, 0xFF00);  // bytes: the low lane only
    }
    // Every DUT reads the bytes given, DUT k with its own corruption.
    void DutsRead(const std::vector<u8>& bytes) {
        // The answers carry 0xFF in the high byte while the expected words have 0x00 there, so
        // without the mask every DUT would mismatch on every word.
        std::vector<u16> words;
        for (u8 b : bytes) words.push_back(static_cast<u16>(0xFF00 | b));
        for (auto& d : dut) d.Answer(words);
    }
    FakeNandPort dut[4];
};

// A buffer in host memory at a chosen offset from 4-byte alignment.
struct Placed {
    // With the storage itself aligned, the offset alone decides the alignment of the returned
    // pointer.
    alignas(8) u8 storage[64];
    // Copies the whole vector whatever count the caller transfers, so the bytes past n are real
    // data and an overrun would show up as extra accesses.
    u8* at(u32 offset, const std::vector<u8>& bytes) {
        std::memcpy(storage + offset, bytes.data(), bytes.size());
        return storage + offset;
    }
};

const std::vector<u8> kBytes = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x10, 0x32, 0x54, 0x76};

TEST_F(DataTest, WriteGivesTheSameBusSequenceAlignedOrNot) {
    struct Case {
        u32 offset, n;
    } cases[] = {{0, 8}, {1, 8}, {2, 8}, {0, 7}, {0, 12}, {3, 1}, {0, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " n " << c.n);
        Placed buf;
        for (auto& d : dut) d.log.clear();
        bus().TraceStart();
        api->DataWriteBuff8(buf.at(c.offset, kBytes), c.n);
        Trace trace = bus().TraceStop();
        Trace expected;
        Log cycles;
        // Each byte must go out as its own 16-bit write with a zero high byte, in buffer order. A
        // transfer that fetches several bytes at a time from host memory still has to split them
        // up this way.
        for (u32 i = 0; i < c.n; ++i) {
            expected.push_back({true, 2, GANG, kBytes[i]});
            cycles.push_back(FakeNandPort::Entry('W', kBytes[i]));
        }
        EXPECT_EQ(trace, expected);
        for (auto& d : dut) EXPECT_EQ(d.log, cycles);
    }
}

TEST_F(DataTest, SixteenBitWriteGivesTheSameBusSequenceAlignedOrNot) {
    const u16 words[] = {0x0123, 0x4567, 0x89AB, 0xCDEF, 0x1032, 0x5476, 0x98BA, 0xDCFE};
    struct Case {
        u32 offset_bytes, n;
    } cases[] = {{0, 8}, {2, 8}, {0, 4}, {0, 6}, {2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset_bytes << " n " << c.n);
        alignas(8) u16 storage[16];
        // An offset of 2 bytes starts at storage[1], which is aligned for u16 but not for a 4-byte
        // access.
        u16* p = storage + c.offset_bytes / 2;
        std::memcpy(p, words, sizeof words);
        bus().TraceStart();
        api->DataWriteBuff16(p, c.n);
        Trace expected;
        for (u32 i = 0; i < c.n; ++i) expected.push_back({true, 2, GANG, words[i]});
        EXPECT_EQ(bus().TraceStop(), expected);
    }
}

TEST_F(DataTest, CompareOrsTheMismatchesAndGivesTheSameBusSequenceAlignedOrNot) {
    struct Case {
        u32 offset, n;
    } cases[] = {{0, 8}, {1, 8}, {0, 7}, {2, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " n " << c.n);
        // Loading the answers again for each case also undoes the flips of the case before.
        DutsRead(kBytes);
        dut[1].out[c.n - 1] ^= 0x01;  // last word of DUT 1
        dut[3].out[0] ^= 0x80;        // first word of DUT 3
        dut[2].out[0] ^= 0x0100;      // high lane: masked
        Placed buf;
        bus().TraceStart();
        // DUTs 1 and 3 give 0x2 | 0x8 = 0xA. Their errors sit in the last and the first word, so a
        // result taken from one word alone would miss a DUT.
        EXPECT_EQ(api->DataCompareBuff8(buf.at(c.offset, kBytes), c.n), 0xA);
        Trace trace = bus().TraceStop();
        // Each word costs one write of the expected value and one gang read, with no further
        // access to collect the result.
        ASSERT_EQ(trace.size(), 2 * c.n);
        for (u32 i = 0; i < c.n; ++i) {
            EXPECT_EQ(trace[2 * i], (sim::BusAccess{true, 2, CMP, kBytes[i]}));
            EXPECT_FALSE(trace[2 * i + 1].write);
            EXPECT_EQ(trace[2 * i + 1].addr, GANG);
        }
    }
}

TEST_F(DataTest, SixteenBitCompare) {
    bus().Write16(sim::SimLayout::COMPARE_MASK, 0);
    const u16 words[] = {0x1234, 0xABCD, 0x0000, 0xFFFF};
    // The braces pick the iterator-range constructor, because pointers do not convert to u16
    // elements.
    for (auto& d : dut) d.Answer({words, words + 4});
    dut[2].out[1] = 0xABCC;
    alignas(4) u16 expected[4];
    std::memcpy(expected, words, sizeof words);
    // Only bit 0 of word 1 differs, 0xABCC against 0xABCD, and only in DUT 2, hence 1 << 2.
    EXPECT_EQ(api->DataCompareBuff16(expected, 4), 0x4);
}

// A count of zero returns 0 in the plain and the counting form, makes no bus access and leaves the
// caller's record as it was.
TEST_F(DataTest, CompareOfZeroWordsTouchesNoRegister) {
    u32 record[4] = {1, 2, 3, 4};
    u8 b[4] = {0};
    u16 w[4] = {0};
    u64 before = bus().AccessCount();
    EXPECT_EQ(api->DataCompareBuff8(b, 0), 0);
    EXPECT_EQ(api->DataCompareBuff16(w, 0), 0);
    EXPECT_EQ(api->DataCompareBuff8(b, 0, 0, record), 0);
    EXPECT_EQ(api->DataCompareBuff16(w, 0, 0, record), 0);
    EXPECT_EQ(bus().AccessCount(), before);
    EXPECT_EQ(record[2], 3u);
}

// An entry holds the word index in its low bits and the bit count from bit 24 up. A DUT fails when
// its count exceeds the limit, not when it reaches it: in the second case DUT 0 has exactly 2 bad
// bits and passes.
TEST_F(DataTest, CountingCompareRecordsWhereEachDutWentOverItsLimit) {
    struct Flip {
        int dut;
        u32 index;
        u8 bits;
    };
    struct Case {
        int limit;
        std::vector<Flip> flips;
        u16 result;
        u32 record[4];
    } cases[] = {
        // Limit 0: one differing bit is over; a matching DUT keeps its entry.
        {0, {{1, 5, 0x10}}, 0x2, {0xEEEEEEEE, 5 | (1u << 24), 0xEEEEEEEE, 0xEEEEEEEE}},
        // Limit 2: two bits stand; the third bit puts DUT 3 over at word 7 with count 3.
        {2, {{0, 1, 0x03}, {3, 2, 0x01}, {3, 7, 0x03}}, 0x8, {0xEEEEEEEE, 0xEEEEEEEE, 0xEEEEEEEE, 7 | (3u << 24)}},
        // Counting stops at the word where the DUT went over.
        {1, {{2, 0, 0x03}, {2, 3, 0xFF}}, 0x4, {0xEEEEEEEE, 0xEEEEEEEE, 0 | (2u << 24), 0xEEEEEEEE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        DutsRead(kBytes);
        for (const Flip& f : c.flips) dut[f.dut].out[f.index] ^= f.bits;
        // The fill value makes an entry that was written by mistake visible, even one written as
        // zero.
        u32 record[4] = {0xEEEEEEEE, 0xEEEEEEEE, 0xEEEEEEEE, 0xEEEEEEEE};
        EXPECT_EQ(api->DataCompareBuff8(kBytes.data(), 12, c.limit, record), c.result);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(record[k], c.record[k]) << "DUT " << k;
    }
    DutsRead(kBytes);
    dut[0].out[0] ^= 1;
    EXPECT_EQ(api->DataCompareBuff8(kBytes.data(), 12, 0, nullptr), 0x1);  // no record
}

// With limit 1, word 0 makes DUT 1 mismatch by 4 bits, so its data is read and it goes over. At
// word 1 both DUT 1 and DUT 2 mismatch, but only DUT 2 is still being counted. Word 2 matches,
// which leaves two reads in all.
TEST_F(DataTest, CountingCompareReadsOnlyMismatchingDutsStillWithinTheirLimit) {
    DutsRead(kBytes);
    dut[1].out[0] ^= 0x0F;  // over the limit at word 0
    dut[1].out[1] ^= 0x0F;
    dut[2].out[1] ^= 0x01;  // within the limit
    bus().TraceStart();
    api->DataCompareBuff8(kBytes.data(), 3, 1, nullptr);
    std::vector<u32> rdata_reads;
    for (const auto& a : bus().TraceStop())
        if (!a.write && a.addr != GANG) rdata_reads.push_back(a.addr);
    EXPECT_EQ(rdata_reads, (std::vector<u32>{sim::SimLayout::RegAddr(fpga::REG_DUT1_RDATA),
                                             sim::SimLayout::RegAddr(fpga::REG_DUT2_RDATA)}));
}

// Index 17 brings the count to 18 * 16 = 288, still within 300, and index 18 brings it to 304. The
// record keeps only the low byte, 304 - 256 = 48, while a counter of 8 bits could never pass the
// limit.
TEST_F(DataTest, CountsAreWiderThanTheirRecordedByte) {
    bus().Write16(sim::SimLayout::COMPARE_MASK, 0);
    std::vector<u16> expected(20, 0x0000);
    for (auto& d : dut) d.Answer(std::vector<u16>(20, 0x0000));
    dut[0].Answer(std::vector<u16>(20, 0xFFFF));  // 16 bits per word: 320 in all
    u32 record[4] = {0, 0, 0, 0};
    EXPECT_EQ(api->DataCompareBuff16(expected.data(), 20, 300, record), 0x1);
    EXPECT_EQ(record[0], 18u | ((304u & 0xFF) << 24));
}

// DUT k must see exactly one address cycle, with 0x10 + 0x11 * k. Afterwards the data selection
// has its earlier value again, the per-DUT write registers are zero and both latch bits are low,
// so later gang writes are ordinary data.
TEST_F(DataTest, AddrWriteSetGivesEachDutItsOwnAddressByte) {
    env.fpga.SetReg(fpga::REG_DATA_SELECT, 0x0003);
    api->AddrWriteSet(0x10, 0x21, 0x32, 0x43);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(dut[k].log, Log{FakeNandPort::Entry('A', 0x10 + 0x11 * k)});
    EXPECT_EQ(Reg(fpga::REG_DATA_SELECT), 0x0003u);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(Reg(fpga::REG_DUT0_WDATA + k), 0u);
    EXPECT_EQ(Reg(fpga::REG_NAND_CTRL) & 0x30, 0u);
}

// The setters only move the latch level; the cycle itself comes from the gang write that follows,
// which the DUT logs as C, A or W.
TEST_F(DataTest, SetCleAndSetAleMakeCommandAndAddressCycles) {
    api->SetCLE(true);
    bus().Write16(GANG, 0x90);
    api->SetCLE(false);
    api->SetALE(true);
    bus().Write16(GANG, 0x00);
    api->SetALE(false);
    bus().Write16(GANG, 0x5A);
    EXPECT_EQ(dut[0].log, (Log{"C90", "A00", "W5A"}));
    EXPECT_EQ(Reg(fpga::REG_NAND_CTRL) & 0x30, 0u);
    EXPECT_TRUE(env.fpga.DataPath().Faults().empty());
}

}  // namespace
