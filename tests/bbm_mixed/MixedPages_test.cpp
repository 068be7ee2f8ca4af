// "BBM Mixed QT1809": the boot-loader header pages of blocks 1-3 and the per-socket control
// page, byte for byte, on sockets with different bad blocks.
#include <gtest/gtest.h>

#include <vector>

#include "MixedJob.h"
#include "sim/os/DebugConsole.h"
#include "support/SimEnv.h"

using bbmtest::SchemeJob;
using testsupport::ExpectHostError;
using namespace mixedtest;

namespace {

// Runs scan, program and verify with different bad blocks on each of the four sockets, then
// rebuilds the expected pages from the layout. Part(13) ends the image at block 12, the last block
// of the unmoved RAW window 10-12, so nothing after it is programmed into a window that has moved
// up.
TEST(MixedQT1809, ControlPageAndBootPagesPerSocket) {
    // Up to the RAW window: the blocks after it map one to one, into a window moved up.
    SchemeJob job(Part(13));
    // The settings have to be in the host before Build, which reads the partition list and raises
    // a host error on a missing entry.
    Configure(job.host, Standard());
    job.host.SetValue("bootHeaderVersion", 1);
    job.host.SetValue("StartBootAddr", 0x80000000);
    job.Build(kId);
    // DUT 1: the RAW window moves past 11. DUT 2: a bad block at RSC 0's start moves its
    // first block, later ones in a window do not. DUT 3: boot copy 1 is bad; its first
    // blocks of RSC 1 and DSP 1 move; companions are not placed, so a bad 340 stays 340.
    job.PowerUp(BadArray({{}, {11}, {100, 105, 161}, {2, 130, 250, 340}}));
    // No socket may be reported: the longest bad list has four blocks against a reserve of 16, and
    // DUT 3 still has two good boot copies.
    EXPECT_TRUE(job.host.CallsOf("MisCompare").empty());
    ASSERT_EQ(job.Program(), 0);

    SocketView views[4] = {PlainView(), PlainView(), PlainView(), PlainView()};
    // The window needs three good blocks in a row. With 11 bad it restarts at 12 and ends at 14,
    // although block 10 is good.
    views[1].raw_first = 12, views[1].raw_last = 14;
    views[2].rsc[0] = 101;
    // Blocks 2 and 340 are bad here too, but they change no word of the control page, so only
    // these two fields differ from the plain view.
    views[3].rsc[1] = 131, views[3].dsp[1] = 251;
    // Page counts are the copy sizes rounded up to 2048-byte pages: 3000 bytes give 2, 10000 give
    // 5 and 14336 give exactly 7.
    const std::vector<u8> boot[3] = {BootPage(1, 0x80000000, 2, 1), BootPage(1, 0x80000000, 5, 2),
                                     BootPage(1, 0x80000000, 7, 3)};
    for (int k = 0; k < 4; ++k) {
        const std::vector<u8> control = ControlPage(views[k]);
        // The same control page is stored twice per socket, in the last page of block 0 and in the
        // first page of the socket's own RAW window.
        EXPECT_EQ(job.Device(k).Page(0, kPages - 1), control) << "DUT " << k;
        EXPECT_EQ(job.Device(k).Page(views[k].raw_first, 0), control) << "DUT " << k;
        for (u32 p = 0; p + 1 < kPages; ++p) EXPECT_FALSE(job.Device(k).Written(0, p)) << "DUT " << k << " page " << p;
        for (u32 p = 1; p < kPages; ++p) EXPECT_FALSE(job.Device(k).Written(views[k].raw_first, p));
        EXPECT_EQ(job.Translate(10)[k], views[k].raw_first);
        EXPECT_EQ(job.Translate(12)[k], views[k].raw_first + 2);
        for (u32 b = 1; b <= 3; ++b) {
            // Block 2 is bad on DUT 3 and is left unwritten, so there is no header or image to
            // compare.
            if (k == 3 && b == 2) continue;
            EXPECT_EQ(job.Device(k).Page(b, 0), boot[b - 1]) << "DUT " << k << " block " << b;
            // The header takes page 0, which moves the image up by one page: device page 7 holds
            // image page 6, and image page 7 of the block is not written.
            for (u32 p = 1; p < kPages; ++p) EXPECT_EQ(job.Device(k).Page(b, p), job.ImagePage(b, p - 1)) << b << "/" << p;
        }
    }
    EXPECT_TRUE(job.Device(3).WrittenBlocks() == (std::vector<u32>{0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    // A bad boot block is not replaced by another block; its logical number has no device block on
    // that socket.
    EXPECT_EQ(job.Translate(2)[3], kNone);
    // The control page of DUT 1 gives its RAW window at 400 and 404.
    const std::vector<u8> dut1 = job.Device(1).Page(0, kPages - 1);
    EXPECT_EQ(std::vector<u8>(dut1.begin() + 400, dut1.begin() + 408), (std::vector<u8>{12, 0, 0, 0, 14, 0, 0, 0}));
    EXPECT_TRUE(job.Verify().empty());
}

// Compares the first and last boot copies for each header row and for absent settings. Blocks 1
// and 3 share the version and address but differ in page count (2 and 7) and start block.
TEST(MixedQT1809, HeaderOfEachVersion) {
    struct Case {
        bool set_version, set_addr;
        u32 version, addr;
    };
    // Absent settings give version 0 at address 0.
    for (Case c : {Case{true, true, 0, 0x80000000}, Case{true, true, 1, 0x12345678}, Case{true, true, 2, 0x80000000},
                   Case{false, false, 0, 0}, Case{true, false, 2, 0}}) {
        SchemeJob job(Part(16));
        Configure(job.host, Standard());
        if (c.set_version) job.host.SetValue("bootHeaderVersion", c.version);
        if (c.set_addr) job.host.SetValue("StartBootAddr", c.addr);
        job.Build(kId);
        job.PowerUp({});
        job.Program();
        EXPECT_EQ(job.Device(2).Page(1, 0), BootPage(c.version, c.addr, 2, 1)) << c.version;
        EXPECT_EQ(job.Device(2).Page(3, 0), BootPage(c.version, c.addr, 7, 3)) << c.version;
    }
}

// Spells the first five header words out as bytes, so byte order is checked without the BootPage
// helper: 0xA1ACED00 must be stored as 00 ED AC A1.
TEST(MixedQT1809, VersionZeroHeaderBytes) {
    SchemeJob job(Part(16));
    Configure(job.host, Standard());
    job.host.SetValue("bootHeaderVersion", 0);
    job.host.SetValue("StartBootAddr", 0x80000000);
    job.Build(kId);
    job.PowerUp({});
    job.Program();
    const std::vector<u8> page = job.Device(0).Page(1, 0);
    const std::vector<u8> head = {0x00, 0xED, 0xAC, 0xA1, 0x00, 0x00, 0x00, 0x80, 0x02, 0x00,
                                  0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};
    EXPECT_EQ(std::vector<u8>(page.begin(), page.begin() + 20), head);
    // Twenty table words end at byte 80 and the 128-word header ends at byte 512. Between them are
    // zeros; the rest of the page, spare area included, stays FFh.
    for (size_t i = 80; i < 512; ++i) ASSERT_EQ(page[i], 0x00) << i;
    for (size_t i = 512; i < page.size(); ++i) ASSERT_EQ(page[i], 0xFF) << i;
}

// Dropping the partition does not turn block 3 into a plain block. Its page 0 is written as FFh
// and its image is still moved by one page, so device page 5 holds image page 4.
TEST(MixedQT1809, BootBlocksWithoutACopyGetAnErasedHeaderPage) {
    Layout l = Standard();
    l.parts[N_BOOT2 - 1].attr = 0x00000000;  // no partition kind
    SchemeJob job(Part(16));
    Configure(job.host, l);
    job.Build(kId);
    job.PowerUp({});
    job.Program();
    EXPECT_EQ(job.Device(0).Page(3, 0), std::vector<u8>(kMainBytes + 64, 0xFF));
    EXPECT_EQ(job.Device(0).Page(3, 5), job.ImagePage(3, 4));
    EXPECT_EQ(job.Device(0).Page(2, 0), BootPage(0, 0, 5, 2));
}

// The header table has rows 0 to 2, so 3 is the first value refused. Build accepts the setting;
// the error comes from the scan in PowerUp.
TEST(MixedQT1809, HeaderVersionIsCheckedAtTheScan) {
    for (u32 version : {3u, 0xFFFFFFFFu}) {
        SchemeJob job(Part(16));
        Configure(job.host, Standard());
        job.host.SetValue("bootHeaderVersion", version);
        job.Build(kId);
        auto e = ExpectHostError([&] { job.PowerUp({}); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, "Not valid bootloader header version \n");
        EXPECT_EQ(e.file, "..\\BBMgr_Mixed_QT1809");
    }
}

TEST(MixedQT1809, RscCountAndUnusedBytesOfTheControlPage) {
    SchemeJob job(Part(16));
    Configure(job.host, Standard());
    job.Build(kId);
    job.PowerUp({});
    job.Program();
    const std::vector<u8> page = job.Device(0).Page(0, kPages - 1);
    EXPECT_EQ(std::vector<u8>(page.begin() + 416, page.begin() + 420), (std::vector<u8>{2, 0, 0, 0}));
    // Two 32-byte records starting at 420 end at 484, and the end mark starts at 2044.
    for (size_t i = 484; i < 2044; ++i) ASSERT_EQ(page[i], 0xFF) << i;
    // These are the edges of the gaps in the DSP area: 16 follows the four words of DSP 0, 124
    // follows the six companion words at 100, and 399 is the last byte before the RAW words.
    for (size_t i : {16u, 99u, 124u, 199u, 216u, 324u, 399u}) EXPECT_EQ(page[i], 0xFF) << i;
}

// A partition at the device's end is not placed; its record names no block.
TEST(MixedQT1809, PartitionsAtTheDeviceEndGiveNoFirstBlock) {
    Layout l = Standard();
    l.parts[N_RSC1 - 1].start_blk = kBlocks;
    l.parts[N_DSP1 - 1].start_blk = kBlocks;
    l.parts[N_EXT0 - 1].start_blk = kBlocks;
    SchemeJob job(Part(16));
    Configure(job.host, l);
    job.Build(kId);
    job.PowerUp(BadArray({{}, {}, {}, {}}));
    job.Program();
    EXPECT_TRUE(sim::DebugConsole::Get().Contains("Not Flash RSC data!!!!\n"));
    std::vector<u8> want = ControlPage(SocketView{10, 12, {100, kNone}, {160, kNone}, {kNone, 345}});
    // The standard layout has 250 + 80 = 330 here. With the start at 512 the word becomes 592,
    // even though that instance has no first block.
    Put32(want, 408, kBlocks + 80);  // the last DSP instance's start + 80
    EXPECT_EQ(job.Device(1).Page(0, kPages - 1), want);
}

// Scans the same job twice with different bad blocks. DUT 1 moves to 12 in the first scan and must
// be back at 10 after the second, which fails if a window start is carried over from the scan
// before.
TEST(MixedQT1809, ASecondScanStartsTheRawWindowAgain) {
    SchemeJob job(Part(13));
    Configure(job.host, Standard());
    job.Build(kId);
    job.PowerUp(BadArray({{}, {11}}));
    EXPECT_EQ(job.Translate(10), (std::vector<u32>{10, 12, 10, 10}));
    job.PowerUp(BadArray({{10}, {}}));
    EXPECT_EQ(job.Translate(10), (std::vector<u32>{11, 10, 10, 10}));
    EXPECT_EQ(job.Translate(12), (std::vector<u32>{13, 12, 12, 12}));
    // Programming after the second scan shows that the control pages are rebuilt as well: DUT 0
    // names 11-13 and DUT 1 is back to 10-12.
    job.Program();
    SocketView v = PlainView();
    v.raw_first = 11, v.raw_last = 13;
    EXPECT_EQ(job.Device(0).Page(11, 0), ControlPage(v));
    EXPECT_EQ(job.Device(1).Page(10, 0), ControlPage(PlainView()));
}

}  // namespace
