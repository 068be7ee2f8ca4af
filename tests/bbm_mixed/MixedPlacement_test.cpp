// "BBM Mixed QT1809": placement of the RAW, RSC and ARM DSP windows, the page data of each
// kind of block, and the bad-block rules of the scan.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "MixedJob.h"
#include "sim/os/DebugConsole.h"
#include "support/SimEnv.h"

using bbmtest::SchemeJob;
using testsupport::ExpectHostError;
using namespace mixedtest;

namespace {

using DATA_MODE_E = BadBlockMgr::DATA_MODE_E;

// The blocks of n bad blocks from first on, every other one.
std::vector<u32> EveryOther(u32 first, u32 n) {
    // EveryOther(101, 4) gives 101, 103, 105 and 107. The good blocks in between take data, so a
    // window has to skip several separate bad blocks and not one run.
    std::vector<u32> b;
    for (u32 i = 0; i < n; ++i) b.push_back(first + 2 * i);
    return b;
}

// The number of blocks is the smaller of the image and the device less its reserve: 2048 - 16 =
// 2032, an image of 100 stays 100 because 496 are available, and 512 - 40 = 472.
TEST(MixedQT1809, BlocksProgrammedStopAtTheReservedTail) {
    struct Case {
        u32 dev, img, reserved, prog;
    };
    for (Case c : {Case{2048, 2048, 16, 2032}, Case{512, 100, 16, 100}, Case{512, 512, 40, 472}}) {
        bbmtest::SchemeGeometry g = Part(c.img);
        // Part fixes the device at 512 blocks, so the size is replaced before the job is made from
        // the geometry.
        g.dev_blocks = c.dev;
        SchemeJob job(g);
        Layout l = Standard();
        l.reserved = c.reserved;
        Configure(job.host, l);
        BadBlockMgr& s = job.Build(kId);
        EXPECT_EQ(s.NumBlocksProgGet(), c.prog);
        EXPECT_EQ(s.NumBlocksReadGet(), c.prog);
        EXPECT_EQ(s.BBMDisturbBlankCheck(), 1);
        // The reserved tail is taken out of the program selection.
        EXPECT_TRUE(job.host.Selected(1, c.dev - c.reserved - 1));
        // With 512 blocks and 40 reserved, 472 to 511 are deselected and 471 stays selected. An
        // image of 100 blocks does not shorten the selection: block 495 is still selected there.
        for (u32 b = c.dev - c.reserved; b < c.dev; ++b) ASSERT_FALSE(job.host.Selected(1, b)) << b;
    }
}

// Per window: bad blocks of one socket, where the block after the data lands, and whether
// the job stops. The block after the data must stay inside the window.
TEST(MixedQT1809, WindowsSkipTheirBadBlocksOrStopTheJob) {
    // An RSC window is 25 blocks and a DSP window 80, so the windows at 100 and 250 end at 124 and
    // 329. The limits follow from that: block 120 may move four places and block 320 nine, and one
    // more stops the job.
    struct Case {
        const char* name;
        int dut;
        std::vector<u32> bad;
        u32 after_data;  // logical block after the data
        u32 lands;       // its device block on dut
        const char* error;
        const char* debug;
    };
    // Bad blocks count only up to the block after the data. With 121 to 125 bad, block 120 is
    // reached without a skip and stays. RSC 1 holds 5000 bytes, a single block, so even five bad
    // blocks leave room: data goes to 135 and the next block to 136. DSP 0 needs seven blocks for
    // 100000 bytes, which puts the block after them at 167.
    const Case cases[] = {
        {"RSC four bad", 2, EveryOther(101, 4), 120, 124, nullptr, nullptr},
        {"RSC five bad", 2, EveryOther(101, 5), 120, 125, "Too many bad blocks in RSC Partition\n",
         "m_dwRSCEndBlk[0] = 120, m_dwBlockMap[socket] = 125\n"},
        {"RSC bad past the block after the data", 0, {121, 122, 123, 124, 125}, 120, 120, nullptr, nullptr},
        {"RSC bad at the block after the data", 0, {120}, 120, 121, nullptr, nullptr},
        {"RSC 1 five bad", 1, {130, 131, 132, 133, 134}, 131, 136, nullptr, nullptr},
        {"DSP nine bad", 3, EveryOther(251, 9), 320, 329, nullptr, nullptr},
        {"DSP ten bad", 3, EveryOther(251, 10), 320, 330, "Too many bad blocks in ARM DSP instance 1 Partition\n", nullptr},
        {"DSP 0 bad at its start", 1, {160, 161}, 167, 169, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // The image covers blocks 0 to 339, past 320, the highest block looked up.
        SchemeJob job(Part(340));
        Configure(job.host, Standard());
        job.Build(kId);
        std::vector<std::vector<u32>> bad(4);
        bad[static_cast<size_t>(c.dut)] = c.bad;
        // Build has succeeded by now. Bad blocks are known from the scan on, so a window that
        // overflows raises its error in PowerUp.
        if (c.error != nullptr) {
            auto e = ExpectHostError([&] { job.PowerUp(BadArray(bad)); });
            EXPECT_EQ(e.code, 553u) << c.name;
            EXPECT_EQ(e.text, c.error) << c.name;
            if (c.debug != nullptr) {
                EXPECT_TRUE(sim::DebugConsole::Get().Contains(c.debug)) << c.name;
            }
            // A stopped scan leaves no finished map to look up.
            continue;
        }
        job.PowerUp(BadArray(bad));
        const std::vector<u32> phys = job.Translate(c.after_data);
        EXPECT_EQ(phys[static_cast<size_t>(c.dut)], c.lands) << c.name;
        // The next socket, with DUT 0 following DUT 3, has no bad blocks and must keep the block
        // in place. This shows that the shift is kept per socket.
        EXPECT_EQ(phys[static_cast<size_t>(c.dut + 1) % 4], c.after_data) << c.name;
    }
}

// The data of each window on a socket with bad blocks in it goes to the good blocks in order.
TEST(MixedQT1809, WindowDataGoesToTheGoodBlocks) {
    SchemeJob job(Part(340));
    Configure(job.host, Standard());
    // The blocks the two windows push into on DUTs 1 and 3 are left out of the job: they
    // would share a device block with a window block.
    job.host.SelectRange(1, 125, 3, false);
    // Three bad blocks push the end of the RSC window 100-124 into 125-127, and two push the end
    // of the DSP window 250-329 into 330 and 331. Those blocks also map to themselves.
    job.host.SelectRange(1, 330, 2, false);
    job.Build(kId);
    job.PowerUp(BadArray({{}, {100, 103, 119}, {}, {250, 300}}));
    EXPECT_TRUE(job.host.CallsOf("MisCompare").empty());
    ASSERT_EQ(job.Program(), 0);
    struct Span {
        int dut;
        u32 first, last;  // logical data blocks
        std::vector<u32> phys;  // device blocks of first, first + 1, ...
    };
    // On DUT 1 block 100 is bad, so the data starts at 101; 103 is skipped on the way, so logical
    // 102 lands on 104. From there the shift is two until bad block 119 makes it three: 116 lands
    // on 118 and 117 on 120. Rows with an empty list use the formula in the loop.
    const Span spans[] = {
        {1, 100, 104, {101, 102, 104, 105, 106}},
        {1, 115, 119, {117, 118, 120, 121, 122}},
        {3, 250, 251, {251, 252}},
        {3, 297, 319, {}},
        {0, 100, 119, {}},
    };
    for (const Span& sp : spans)
        for (u32 l = sp.first; l <= sp.last; ++l) {
            // On DUT 3 bad block 250 shifts the data by one, so 298 lands on 299. Logical 299
            // would meet bad block 300 and lands on 301, so the shift is two from there on. On DUT
            // 0 blocks stay where they are.
            const u32 want = sp.phys.empty() ? (sp.dut == 3 ? (l < 299 ? l + 1 : l + 2) : l) : sp.phys[l - sp.first];
            ASSERT_EQ(job.Translate(l)[static_cast<size_t>(sp.dut)], want) << "DUT " << sp.dut << " block " << l;
            for (u32 p : {0u, 7u})
                ASSERT_EQ(job.Device(sp.dut).Page(want, p), job.ImagePage(l, p)) << "DUT " << sp.dut << " block " << l;
        }
    // Outside the windows blocks map one to one, bad or not.
    EXPECT_EQ(job.Translate(140), (std::vector<u32>{140, 140, 140, 140}));
    // Block 335 lies past 329, the end of the DSP window, so the two bad blocks DUT 3 has inside
    // that window do not shift it.
    EXPECT_EQ(job.Translate(335), (std::vector<u32>{335, 335, 335, 335}));
}

// The RAW window restarts after a bad block and has to end before the first RSC partition. With 10
// bad it becomes 11-13 and fits; with 11 bad it would be 12-14 and reach block 14. Block 13 is
// outside the first try 10-12, so a bad 13 changes nothing.
TEST(MixedQT1809, RawWindowMovesUpToTheFirstRscPartition) {
    struct Case {
        std::vector<u32> bad;
        u32 first;  // 0: the job stops
    };
    // RSC 0 at 14: the window may end at 13.
    for (Case c : {Case{{10}, 11}, Case{{12}, 0}, Case{{11}, 0}, Case{{13}, 10}}) {
        Layout l = Standard();
        l.parts[N_RSC0 - 1].start_blk = 14;
        SchemeJob job(Part(13));
        Configure(job.host, l);
        job.Build(kId);
        if (c.first == 0) {
            auto e = ExpectHostError([&] { job.PowerUp(BadArray({{}, {}, c.bad})); });
            EXPECT_EQ(e.text, "Too many bad blocks in RAW Persitence Partition\n");
            // The end is the bad block plus three, since the window restarts one block later and
            // is three long: 15 for bad block 12 and 14 for bad block 11.
            EXPECT_TRUE(sim::DebugConsole::Get().Contains("m_endRaw[socket]=" + std::to_string(c.bad[0] + 3) +
                                                          ",m_dwRSCStartBlk[0]=14"));
            continue;
        }
        job.PowerUp(BadArray({{}, {}, c.bad}));
        EXPECT_EQ(job.Translate(10)[2], c.first);
        EXPECT_EQ(job.Translate(12)[2], c.first + 2);
        // The moved window's first block joins the program selection.
        EXPECT_TRUE(job.host.Selected(1, c.first));
    }
}

// What PageDataGet hands out for a page: nothing, the plain image page, a socket's own page.
enum class Data { NONE, IMAGE, BOOT0, BOOT1, BOOT2, IMAGE_BEFORE, CONTROL };

// Calls PageDataGet directly, without programming, and compares pointers instead of bytes. A page
// with the right content from the wrong buffer therefore fails too.
TEST(MixedQT1809, PageDataOfEachKindOfBlock) {
    struct Case {
        const char* name;
        std::function<void(Layout&)> change;
        u32 blk, page;
        Data want[4];  // per DUT
        std::vector<u32> bad0 = {1, 3};  // on DUT 0
    };
    const auto none = [](Layout&) {};
    // In the DSP rows the upper bound is the start plus 80, itself included. A window at 2 covers
    // block 82, while one at 0 ends at 80 and leaves 81 to the RAW window. Where ranges overlap,
    // the DSP window wins over block 0, the boot blocks and RAW. An RSC window wins over a boot
    // block only for the first RSC partition; the second leaves block 3 its boot page.
    const Case cases[] = {
        {"control page", none, 0, kPages - 1, {Data::CONTROL, Data::CONTROL, Data::CONTROL, Data::CONTROL}},
        {"block 0 before its last page", none, 0, kPages - 2, {Data::NONE, Data::NONE, Data::NONE, Data::NONE}},
        {"block 0 page 0", none, 0, 0, {Data::NONE, Data::NONE, Data::NONE, Data::NONE}},
        {"boot copy 0", none, 1, 0, {Data::NONE, Data::BOOT0, Data::BOOT0, Data::BOOT0}},
        {"boot copy 1", none, 2, 0, {Data::BOOT1, Data::BOOT1, Data::BOOT1, Data::BOOT1}},
        {"boot image page", none, 2, 5, {Data::IMAGE_BEFORE, Data::IMAGE_BEFORE, Data::IMAGE_BEFORE, Data::IMAGE_BEFORE}},
        {"bad boot copy", none, 3, 7, {Data::NONE, Data::IMAGE_BEFORE, Data::IMAGE_BEFORE, Data::IMAGE_BEFORE}},
        {"RAW page 0", none, 10, 0, {Data::CONTROL, Data::CONTROL, Data::CONTROL, Data::CONTROL}},
        {"RAW page 1", none, 10, 1, {Data::NONE, Data::NONE, Data::NONE, Data::NONE}},
        {"RAW second block", none, 11, 0, {Data::IMAGE, Data::IMAGE, Data::IMAGE, Data::IMAGE}},
        {"one to one", none, 5, 3, {Data::IMAGE, Data::IMAGE, Data::IMAGE, Data::IMAGE}},
        // The first RSC window and the DSP windows carry the plain image, both bounds included.
        {"DSP window's last bound over RAW", [](Layout& l) { l.parts[N_DSP0 - 1].start_blk = 2; l.parts[N_RAW - 1].start_blk = 82; },
         82, 0, {Data::IMAGE, Data::IMAGE, Data::IMAGE, Data::IMAGE}},
        {"DSP window over boot and RAW", [](Layout& l) { l.parts[N_DSP0 - 1].start_blk = 2; }, 2, 0,
         {Data::IMAGE, Data::IMAGE, Data::IMAGE, Data::IMAGE}},
        {"DSP window over block 0", [](Layout& l) { l.parts[N_DSP0 - 1].start_blk = 0; l.parts[N_RAW - 1].start_blk = 81; },
         0, kPages - 1, {Data::IMAGE, Data::IMAGE, Data::IMAGE, Data::IMAGE}},
        {"past the DSP window", [](Layout& l) { l.parts[N_DSP0 - 1].start_blk = 0; l.parts[N_RAW - 1].start_blk = 81; },
         81, 0, {Data::CONTROL, Data::CONTROL, Data::CONTROL, Data::CONTROL}},
        // RAW at 0 leaves block 3 for an RSC window.
        {"first RSC window", [](Layout& l) { l.parts[N_RAW - 1].start_blk = 0; l.parts[N_RSC0 - 1].start_blk = 3; }, 3, 0,
         {Data::IMAGE, Data::IMAGE, Data::IMAGE, Data::IMAGE}, {}},
        {"second RSC window", [](Layout& l) { l.parts[N_RAW - 1].start_blk = 0; l.parts[N_RSC1 - 1].start_blk = 3; }, 3, 0,
         {Data::BOOT2, Data::BOOT2, Data::BOOT2, Data::BOOT2}, {}},
    };
    for (const Case& c : cases) {
        Layout l = Standard();
        c.change(l);
        SchemeJob job(Part(100));
        Configure(job.host, l);
        BadBlockMgr& s = job.Build(kId);
        // By default DUT 0 loses boot copies 0 and 2 but keeps copy 1, so its pages differ from
        // the other sockets' without the rule for three bad copies being met.
        job.PowerUp(BadArray({c.bad0}));
        std::vector<u8> image = SchemeJob::PatternImage(job.Geometry(), 100);
        ImagePageInfo w{};
        w.beg_data_p = image.data();
        // The end pointer is inclusive: it names the last byte of the image, not the one after it.
        w.end_data_p = image.data() + image.size() - 1;
        // The mode goes in as gang, so the rows that expect a set mode show that the call changes
        // it.
        DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
        u8* data[4] = {};
        s.PageDataGet(c.blk, c.page, mode, data, w);
        // Build returns the base class, while the boot and control page buffers are members of the
        // scheme itself.
        auto* m = static_cast<BBMgr_Mixed_QT1809*>(&s);
        const u32 pb = job.Geometry().PageBytes();
        for (int k = 0; k < 4; ++k) {
            // In gang mode all sockets share the first pointer; otherwise each has its own entry.
            const u8* got = mode == BadBlockMgr::DATA_MODE_GANG ? data[0] : data[k];
            const u8* want = nullptr;
            switch (c.want[k]) {
                // Null stands for a page with nothing to write on that socket.
                case Data::NONE: break;
                case Data::IMAGE: want = image.data() + (c.blk * kPages + c.page) * pb; break;
                // One page back because of the header: block 2 page 5 reads image page 2 * 8 + 5 -
                // 1 = 20.
                case Data::IMAGE_BEFORE: want = image.data() + (c.blk * kPages + c.page - 1) * pb; break;
                case Data::BOOT0: want = m->m_pBootPage[0]; break;
                case Data::BOOT1: want = m->m_pBootPage[1]; break;
                case Data::BOOT2: want = m->m_pBootPage[2]; break;
                case Data::CONTROL: want = m->m_pControlPage[k]; break;
            }
            EXPECT_EQ(got, want) << c.name << ", DUT " << k;
        }
        // Looking at two sockets is enough for this table: where both DUT 0 and DUT 1 get nothing,
        // so do the others. Boot image pages use the set mode even when all four pointers are
        // equal, since a socket with that block bad gets none.
        const bool gang = c.want[0] == Data::IMAGE || (c.want[0] == Data::NONE && c.want[1] == Data::NONE);
        EXPECT_EQ(mode, gang ? BadBlockMgr::DATA_MODE_GANG : BadBlockMgr::DATA_MODE_SET) << c.name;
    }
}

// Both limits are tried at their first invalid value: block 20 of an image with blocks 0 to 19,
// and page 8 of a block with pages 0 to 7. The error carries a code and no text.
TEST(MixedQT1809, PageOutsideTheProgrammedBlocksRaises40) {
    SchemeJob job(Part(20));
    Configure(job.host, Standard());
    BadBlockMgr& s = job.Build(kId);
    job.PowerUp({});
    std::vector<u8> image = SchemeJob::PatternImage(job.Geometry(), 20);
    ImagePageInfo w{};
    w.beg_data_p = image.data();
    w.end_data_p = image.data() + image.size() - 1;
    struct Case {
        u32 blk, page;
    };
    for (Case c : {Case{20, 0}, Case{5, kPages}}) {
        DATA_MODE_E mode;
        u8* data[4] = {};
        auto e = ExpectHostError([&] { s.PageDataGet(c.blk, c.page, mode, data, w); });
        EXPECT_EQ(e.code, 40u);
        EXPECT_FALSE(e.has_text);
        EXPECT_EQ(e.file, "..\\BBMgr_Mixed_QT1809");
    }
}

TEST(MixedQT1809, BlankCheckLeavesOutBlockZero) {
    SchemeJob job(Part(16));
    Configure(job.host, Standard());
    job.Build(kId);
    job.PowerUp({});
    // Erased flash reads FFh and programming clears bits, so zeros are sure to make a page not
    // blank.
    const std::vector<u8> zero(job.Geometry().PageBytes(), 0);
    job.Device(0).Program(0, 0, zero.data(), 16);  // block 0: only its last page is written
    EXPECT_EQ(job.BlankCheck(), 0);
    job.Device(2).Program(1, 4, zero.data(), 16);
    // The result has one bit per socket. DUT 2 sets bit 2, and bit 0 stays clear although block 0
    // of DUT 0 still holds the zeros.
    EXPECT_EQ(job.BlankCheck(), 1u << 2);
}

// Each row gives DUT 0 bad blocks and checks what the scan reports. The reserve of 16 may be used
// up but not passed, one good boot copy is enough, and a bad block 0 is reported alone even when
// all boot copies are bad too.
TEST(MixedQT1809, ScanRulesOfTheBadBlocks) {
    struct Case {
        const char* name;
        std::vector<u32> bad;  // on DUT 0 (socket 4)
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"over the reserve", EveryOther(20, 17), {"Found too many bad blocks: 17, on DUT4, max allowed is 16 \n"}},
        {"at the reserve", EveryOther(20, 16), {}},
        {"all boot copies", {1, 2, 3, 20}, {"All three bootloader block are bad. Bad device \n"}},
        {"two boot copies", {1, 3}, {}},
        {"block 0 and the boot copies", {0, 1, 2, 3}, {"Block 0 is bad on Skt4"}},
    };
    for (const Case& c : cases) {
        SchemeJob job(Part(16));
        Configure(job.host, Standard());
        job.Build(kId);
        job.PowerUp(BadArray({c.bad}));
        std::vector<std::string> lines;
        for (const auto& call : job.host.CallsOf("EvtLogPost")) lines.push_back(call.text);
        // Other lines are posted to the event log before the scan, so only as many of the last
        // lines are kept as the row expects. For rows that expect nothing this leaves an empty
        // list, and the number of MisCompare calls below carries the check.
        lines.erase(lines.begin(), lines.end() - static_cast<long>(std::min(lines.size(), c.lines.size())));
        EXPECT_EQ(lines, c.lines) << c.name;
        const auto fails = job.host.CallsOf("MisCompare");
        ASSERT_EQ(fails.size(), c.lines.size()) << c.name;
        if (fails.empty()) continue;
        EXPECT_EQ(fails[0].a, 6u);
        EXPECT_EQ(fails[0].b, 1u);
        EXPECT_EQ(fails[0].c, 0u);
        // The job goes on: the failed socket is mapped as well.
        EXPECT_EQ(job.Translate(1)[0], c.bad[0] <= 1 ? kNone : 1u) << c.name;
    }
}

// The counterpart of the reports above: the answer 0 to the first MisCompare turns the report into
// a host error. The event log line is still there, because it is posted before the job stops.
TEST(MixedQT1809, AStopAnswerStopsTheScan) {
    SchemeJob job(Part(16));
    Configure(job.host, Standard());
    job.Build(kId);
    job.host.AnswerMisCompares({0});
    auto e = ExpectHostError([&] { job.PowerUp(BadArray({{}, {}, {1, 2, 3}})); });
    EXPECT_EQ(e.text, "unexpected number or position of bad blocks see eventlog");
    EXPECT_TRUE(job.host.EventLogContains("All three bootloader block are bad. Bad device \n"));
}

}  // namespace
