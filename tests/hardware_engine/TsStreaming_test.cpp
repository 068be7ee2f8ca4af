/*
 * Checks the path on which page data goes from the host's image stream through the mass storage
 * controller into a RAM ring, and from there to the NAND parts without the processor copying it.
 * The controller fills the ring, in the current half for a preload or at a set address for a load;
 * the engine then takes a page from any ring address given to TS_StartOp. Tests set the stream,
 * let one of these steps run, and compare ring or page contents with the matching slice of the
 * stream. The controller's and the engine's busy states have to end before the next step, and the
 * error tests break just that rule.
 */
#include "EngineRig.h"

using enginetest::PAGE;
using enginetest::Pattern;
using testsupport::ExpectHostError;
using OP = AlgorithmTypes::DEV_OP_E;

namespace {

const u32 RING = fpga::TS_PAGE_RAM_SIZE;

// Version 0xF117 is the one used here for streaming; the other engine suites run on 0xF116.
class TsStreaming : public enginetest::RigTest<0xF117, 2> {
protected:
    void SetUp() override {
        // The base class goes first, since it stops the engine and clears injected errors. Half 0
        // is chosen before SetData because the preload goes to the half that is current at that
        // moment.
        RigTest::SetUp();
        // The preload takes 8192 bytes and a 16-sector load the next 8192; the last third lets a
        // slice run on past them.
        stream = Pattern(1, 3 * 8192);
        ms().SetCurrentHalf(0);
        rig().env.host.stream.SetData(stream);  // the firmware preloads 16 sectors from 0
    }
    sim::SimMassStorage& ms() { return rig().env.fpga.MassStorage(); }
    // The slice is not checked: from + n must stay within the 24576 bytes of the stream.
    std::vector<u8> Stream(u32 from, u32 n) { return std::vector<u8>(stream.begin() + from, stream.begin() + from + n); }
    // Reads the ring through the API without touching the byte counters. Length and address must
    // be multiples of 4, or the API raises an error.
    std::vector<u8> Copy(u32 ram, u32 n) {
        std::vector<u8> out(n);
        api().TS_CopyBRAMBuffer(out.data(), n, ram, false);
        return out;
    }
    // Runs one page from start to result. The caller must already have given the engine the bus
    // with SM_SetSwitchMask(2, 0); this way several pages can share one switch.
    u8 StreamPage(OP op, u32 row, u32 ram, bool slot1) {
        u32 a[5];
        enginetest::RowAddress(row, a);
        api().SM_SetNandAddr(a, slot1);
        api().TS_StartOp(op, PAGE, ram, true, true, slot1);
        return op == OP::DEV_OP_PROGRAM ? api().SM_ProgData_GetResult() : api().SM_VerData_GetResult();
    }

    std::vector<u8> stream;
};

// The stream address is taken modulo the ring, so RING + 0x100 becomes 0x100, and counts in bus
// words, so 0x300 becomes 0x180 at 16 bits. The byte counters hold bytes: PAGE / 2 words of 16
// bits give PAGE. The word count keeps 16 bits, 0x10010 becoming 0x10, and slot 1 sets 0x20000000.
TEST_F(TsStreaming, StartOpWritesCountsStartAndStreamAddress) {
    struct Case {
        OP op;
        u32 words, ram;
        bool formA, counted, slot1;
        u8 width;
        u32 start, stream, op_bit;
        u32 count;  // byte counts written (0: none)
    } cases[] = {
        {OP::DEV_OP_PROGRAM, PAGE, RING + 0x100, true, true, false, 8, PAGE, 0x100, 0x100, PAGE},
        {OP::DEV_OP_VERIFY, PAGE, 0x2400, true, false, true, 8, 0x20000000 | PAGE, 0x2400, 0x200, 0},
        {OP::DEV_OP_BLANKCHECK, 0x10010, 8, false, false, false, 8, 0x10, 8, 0x400, 0},
        {OP::DEV_OP_READ, PAGE, 0, true, false, false, 8, PAGE, 0, 0, 0},
        {OP::DEV_OP_PROGRAM, PAGE / 2, 0x300, true, true, true, 16, 0x20000000 | (PAGE / 2), 0x180, 0x100, PAGE},
    };
    // With the sockets empty, the operations started and cut off below leave no part in
    // mid-sequence.
    for (int k = 0; k < 4; ++k) rig().env.fpga.DetachDut(k);
    api().SM_SetSwitchMask(2, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        // Zeroed for each case, so that a 0 afterwards means an uncounted start wrote nothing.
        for (u32 a : {fpga::MS_BYTECOUNT_A, fpga::MS_BYTECOUNT_B}) bus().Write32(a, 0);
        api().m_data_width = c.width;
        bus().TraceStart();
        api().TS_StartOp(c.op, c.words, c.ram, c.formA, c.counted, c.slot1);
        auto t = bus().TraceStop();
        api().m_data_width = 8;
        EXPECT_EQ(rig().env.fpga.EngineReg(fpga::ENG_START_ADDR), c.start);
        EXPECT_EQ(rig().env.fpga.EngineReg(fpga::ENG_STREAM_ADDR), c.stream);
        EXPECT_EQ(ms().Get(fpga::MS_BYTECOUNT_A), c.count);
        EXPECT_EQ(ms().Get(fpga::MS_BYTECOUNT_B), c.count);
        // The operation bit is written last because it starts the engine, which needs the start
        // and stream registers by then. A read sets no such bit, so its last access is the stream
        // address.
        EXPECT_EQ(t.back().addr, c.op_bit ? sim::SimLayout::ENGINE_BASE + fpga::ENG_CTRL : sim::SimLayout::ENGINE_BASE + fpga::ENG_STREAM_ADDR);
        EXPECT_EQ(rig().env.fpga.Engine().Busy(), c.op_bit != 0);
        if (c.op_bit) {
            // The first start is still running, so a second one is refused; SM_Clear then stops
            // the page for the next case.
            auto e = ExpectHostError([&] { api().TS_StartOp(c.op, c.words, c.ram, c.formA, c.counted, c.slot1); });
            EXPECT_EQ(e.text, "TS_StartOp: SM is busy!");
        }
        api().SM_Clear();
    }
    api().SM_ResetSwitchMask();
}

TEST_F(TsStreaming, TheEngineProgramsAndComparesPagesStraightFromTheRing) {
    api().SM_SetSwitchMask(2, 0);
    EXPECT_EQ(StreamPage(OP::DEV_OP_PROGRAM, 64, 0, false), 0);
    EXPECT_EQ(StreamPage(OP::DEV_OP_PROGRAM, 65, RING + 0x100, true), 0);  // the RAM address modulo the ring
    EXPECT_EQ(StreamPage(OP::DEV_OP_VERIFY, 64, 0, false), 0);
    rig().gang->Dut(3).Faults().read_flips.push_back({65, 9, 0x10});
    // Bit 3 is DUT 3. The flip sits on row 65, so it shows just in this compare.
    EXPECT_EQ(StreamPage(OP::DEV_OP_VERIFY, 65, 0x100, true), 0x08);
    api().SM_ResetSwitchMask();
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(rig().gang->Dut(k).StoredPage(64), Stream(0, PAGE));
        EXPECT_EQ(rig().gang->Dut(k).StoredPage(65), Stream(0x100, PAGE));
    }
    // A page that runs past the end of the ring continues at its start.
    for (u32 i = 0; i < PAGE; ++i) bus().Write8(fpga::TS_PAGE_RAM + (RING - 0x100 + i) % RING, stream[i]);
    api().SM_SetSwitchMask(2, 0);
    EXPECT_EQ(StreamPage(OP::DEV_OP_PROGRAM, 66, RING - 0x100, false), 0);
    api().SM_ResetSwitchMask();
    EXPECT_EQ(rig().gang->Dut(0).StoredPage(66), Stream(0, PAGE));
}

TEST_F(TsStreaming, LoadsFillTheRingFromTheStreamAndCopiesWrap) {
    api().TS_MassStorageSetAddrWrapMode(1);
    api().TS_MassStorageSetBRAMAddr(RING - 0x400);
    bus().TraceStart();
    api().SD_MassStorageLoad(16);
    auto t = bus().TraceStop();
    ASSERT_EQ(t.size(), 2u);
    // The field holds the number of sectors minus one, so 16 is written as 15.
    EXPECT_EQ(t[1].value & 0x3F000000u, 15u << 24);
    EXPECT_EQ(t[1].value & fpga::MSCTRL_LOAD, fpga::MSCTRL_LOAD);
    EXPECT_TRUE(bus().Read32(fpga::MS_CTRL) & fpga::MSCTRL_BUSY);
    // The ring must not be read before this: the load was still busy after SD_MassStorageLoad
    // returned.
    api().SD_MassStorageWaitDone();
    // 16 sectors after the preloaded ones: 1 KB up to the ring's end, the rest from its start.
    EXPECT_EQ(Copy(RING - 0x400, 0x400), Stream(8192, 0x400));
    EXPECT_EQ(Copy(0, 0x1C00), Stream(8192 + 0x400, 0x1C00));
    // A copy that starts 8 bytes before the end goes on at the start, and is counted.
    std::vector<u8> out(16);
    api().TS_CopyBRAMBuffer(out.data(), 16, RING - 8, true);
    // RING - 8 is 0x3F8 bytes into the load that began at RING - 0x400, so the first 8 bytes come
    // from there and the other 8 from the ring's start.
    std::vector<u8> expected = Stream(8192 + 0x3F8, 8), head = Stream(8192 + 0x400, 8);
    expected.insert(expected.end(), head.begin(), head.end());
    EXPECT_EQ(out, expected);
    EXPECT_EQ(ms().Get(fpga::MS_BYTECOUNT_A), 16u);
    EXPECT_EQ(ms().Get(fpga::MS_BYTECOUNT_B), 16u);
    // The 16 sectors preloaded by SetUp are not part of this count.
    EXPECT_EQ(ms().SectorsLoaded(), 16u);
}

// Each case prepares a state, then makes the one call that must raise 553. Setup runs outside
// ExpectHostError, so an error raised there is not taken for the expected one.
TEST_F(TsStreaming, TheControllerBusyAndErrorPathsRaise553) {
    struct Case {
        const char* what;
        std::function<void(NANDHardwareAPI&, sim::SimMassStorage&)> setup, call;
        const char* text;  // null: no text
    } cases[] = {
        {"wait, busy throughout", [](NANDHardwareAPI&, sim::SimMassStorage& ms) { ms.InjectBusy(0, ~0ull >> 1); },
         [](NANDHardwareAPI& api, sim::SimMassStorage&) { api.SD_MassStorageWaitDone(); }, nullptr},
        {"wait, error 800h", [](NANDHardwareAPI&, sim::SimMassStorage& ms) { ms.InjectErrors(fpga::MSCTRL_ERR_A); },
         [](NANDHardwareAPI& api, sim::SimMassStorage&) { api.SD_MassStorageWaitDone(); }, nullptr},
        {"wait, error 1000h", [](NANDHardwareAPI&, sim::SimMassStorage& ms) { ms.InjectErrors(fpga::MSCTRL_ERR_B); },
         [](NANDHardwareAPI& api, sim::SimMassStorage&) { api.SD_MassStorageWaitDone(); }, nullptr},
        {"wait, error 2000h", [](NANDHardwareAPI&, sim::SimMassStorage& ms) { ms.InjectErrors(fpga::MSCTRL_ERR_C); },
         [](NANDHardwareAPI& api, sim::SimMassStorage&) { api.SD_MassStorageWaitDone(); }, nullptr},
        {"load past the ring without wrap",
         [](NANDHardwareAPI& api, sim::SimMassStorage&) {
             api.TS_MassStorageSetAddrWrapMode(0);
             // Room for one sector of 512 bytes is left, so without wrap the second of the two
             // runs over the end.
             api.TS_MassStorageSetBRAMAddr(RING - 0x200);
             api.SD_MassStorageLoad(2);
         },
         [](NANDHardwareAPI& api, sim::SimMassStorage&) { api.SD_MassStorageWaitDone(); }, nullptr},
        {"load while busy", [](NANDHardwareAPI&, sim::SimMassStorage& ms) { ms.InjectBusy(0, 1); },
         [](NANDHardwareAPI& api, sim::SimMassStorage&) { api.SD_MassStorageLoad(4); }, nullptr},
        {"address while busy", [](NANDHardwareAPI&, sim::SimMassStorage& ms) { ms.InjectBusy(0, 1); },
         [](NANDHardwareAPI& api, sim::SimMassStorage&) { api.TS_MassStorageSetBRAMAddr(0x2000); }, "SM_BUSY\n"},
        {"busy after the address", [](NANDHardwareAPI&, sim::SimMassStorage& ms) { ms.InjectBusy(4, 1); },
         [](NANDHardwareAPI& api, sim::SimMassStorage&) { api.TS_MassStorageSetBRAMAddr(0x2000); }, "SM_BUSY: i=003\n"},
        {"address no multiple of 4", [](NANDHardwareAPI&, sim::SimMassStorage&) {},
         [](NANDHardwareAPI& api, sim::SimMassStorage&) { api.TS_MassStorageSetBRAMAddr(0x2002); }, "i=000\n"},
    };
    // Code 553 is shared, so the source line in the error is what tells the causes apart. Nine
    // cases must give eight different lines.
    std::set<u16> lines;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.setup(api(), ms());
        auto e = ExpectHostError([&] { c.call(api(), ms()); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.has_text, c.text != nullptr);
        if (c.text) {
            EXPECT_EQ(e.text, c.text);
        }
        lines.insert(e.line);
        // Injections outlast the error, and the next case must meet just its own.
        ms().InjectBusy(0, 0);
        ms().InjectErrors(0);
    }
    EXPECT_EQ(lines.size(), std::size(cases) - 1);  // the overrun is error 1000h's own line
}

TEST_F(TsStreaming, ModeBitsAndReset) {
    api().TS_MassStorageSetAddrWrapMode(1);
    EXPECT_TRUE(ms().Get(fpga::MS_CTRL) & fpga::MSCTRL_WRAP);
    api().SD_MassStorageSetNumPages(4);
    EXPECT_EQ((ms().Get(fpga::MS_CTRL) >> 24) & 0x3F, 3u);
    for (int half : {1, 0}) {
        ms().SetCurrentHalf(half);
        EXPECT_EQ(api().TS_MassStorageGetCurrentBRAMBuffer(), half);
    }
    // Sets the bus switch and input select first, so that TS_Reset has something to undo besides
    // the wrap bit and the sector count, which goes back to 15 for 16 sectors.
    api().SM_SetSwitchMask(2, 1);
    api().TS_Reset();
    EXPECT_FALSE(ms().Get(fpga::MS_CTRL) & fpga::MSCTRL_WRAP);
    EXPECT_EQ((ms().Get(fpga::MS_CTRL) >> 24) & 0x3F, 15u);
    EXPECT_EQ(ms().Get(fpga::MS_CTRL) >> 30, 0u);
    EXPECT_FALSE(rig().env.fpga.Engine().HoldsBus());
    EXPECT_EQ(rig().Ctrl() & fpga::ENGCTRL_DATA_INPUT_SEL, 0u);
    // One bad argument per pair: length 6 with a good address, then address 2 with a good length.
    for (auto bad : {std::pair<u32, u32>{6, 0}, std::pair<u32, u32>{8, 2}}) {
        std::vector<u8> out(8);
        auto e = ExpectHostError([&] { api().TS_CopyBRAMBuffer(out.data(), bad.first, bad.second, false); });
        EXPECT_EQ(e.code, 32u);
        EXPECT_EQ(e.text, bad.first % 4 ? "assert failed: (nBytes%4)==0" : "assert failed: (byte_addr%4)==0");
    }
}

TEST_F(TsStreaming, TheHostStreamPreloadsTheCurrentHalfWhereverItIsPositioned) {
    sim::SimHost& host = rig().env.host;
    u64 state = 0, pos = 0, aux = 0;
    EXPECT_EQ(host.ImageStreamCtrl(1, &state, &pos, &aux), 1);
    EXPECT_EQ(state, 1u);
    EXPECT_EQ(pos, 0u);
    EXPECT_EQ(Copy(0, 64), Stream(0, 64));
    // The half is switched before the seek, as the preload follows the current half. Half 1 starts
    // at ring address 8192, and the cursor ends at 4096 + 8192 = 12288.
    ms().SetCurrentHalf(1);
    pos = 4096;
    EXPECT_EQ(host.ImageStreamCtrl(3, &state, &pos, &aux), 1);
    EXPECT_EQ(Copy(8192, 8192), Stream(4096, 8192));
    EXPECT_EQ(ms().StreamCursor(), 4096u + 8192u);
    host.stream.RefuseSeeks(true);
    // A refused seek comes back as 0 and is not raised as a host error.
    EXPECT_EQ(host.ImageStreamCtrl(3, &state, &pos, &aux), 0);
    host.stream.RefuseSeeks(false);
    pos = 512;
    EXPECT_EQ(host.ImageStreamCtrl(2, &state, &pos, &aux), 1);
    EXPECT_EQ(host.stream.Position(), 512u);
}

}  // namespace
