// "BBM_ReadBack": a range of device blocks read back in place or packed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fpga_regs.h"
#include "support/SimEnv.h"
#include "support/bbm/SchemeJob.h"

using bbmtest::SchemeGeometry;
using bbmtest::SchemeJob;
using testsupport::ExpectHostError;

namespace {

// The scheme number passed to SchemeJob::Build in every test of this file.
const u32 kId = 0x8c;
// The row of 58 exclamation marks that frames the notice in the event log. The log is compared
// exactly, so the length matters.
const std::string kBang58(58, '!');

// 256 device blocks of 2 pages of 64 + 8 bytes, a 200-block image.
SchemeGeometry SmallPart() {
    // The image is smaller than the device, 200 blocks against 256, so the tests can tell a range
    // cut at the image end from one cut at the device end. A page is 72 bytes and a block 144.
    SchemeGeometry g;
    g.dev_blocks = 256;
    g.img_blocks = 200;
    g.pages_per_blk = 2;
    g.blk_bad_max = 4;
    g.main_words = 64;
    g.spare_words = 8;
    return g;
}

struct Setting {
    const char* name;
    u32 value;
};

// Every test calls this before Build, because the scheme works out its range while it is being
// built.
void Apply(SchemeJob& job, const std::vector<Setting>& settings) {
    for (const Setting& s : settings) job.host.SetValue(s.name, s.value);
}

// Each DUT's device block b page p holds bytes (b, p, DUT, ...), distinct everywhere.
void FillDevices(SchemeJob& job) {
    const SchemeGeometry& g = job.Geometry();
    std::vector<u8> page(g.PageBytes());
    for (int k = 0; k < 4; ++k)
        for (u32 b = 0; b < g.dev_blocks; ++b)
            for (u32 p = 0; p < g.pages_per_blk; ++p) {
                // The bytes follow a pattern by position and page, then the first three are
                // replaced by block number and DUT. A page read from the wrong place or socket
                // then compares unequal.
                for (u32 i = 0; i < page.size(); ++i) page[i] = static_cast<u8>(i * 3 + p);
                page[0] = static_cast<u8>(b);
                page[1] = static_cast<u8>(b >> 8);
                page[2] = static_cast<u8>(k);
                // Writes to the simulated device directly, past the scheme, so the blocks it would
                // leave out hold data too.
                job.Device(k).Program(b, p, page.data(), static_cast<u32>(page.size()));
            }
}

// The DUT the host reads from.
void SelectReadDut(SchemeJob& job, u16 dut) {
    const u16 ctrl = job.fpga.SocketCtrl();
    // Replaces only the read-select field and keeps the other control bits as they were.
    job.fpga.SetSocketCtrl(static_cast<u16>((ctrl & ~fpga::SKTCTRL_READSEL_MASK) | (dut << fpga::SKTCTRL_READSEL_SHIFT)));
}

// Describes a host buffer that holds the image from byte offset onwards. The end pointer is
// inclusive, so bytes must not be empty, and the vector must stay alive and unresized while the
// window is in use.
ImagePageInfo Window(std::vector<u8>& bytes, u32 offset = 0) {
    ImagePageInfo w{};
    w.beg_data_p = bytes.data();
    w.end_data_p = bytes.data() + bytes.size() - 1;
    w.beg_data_offset = offset;
    w.image_pos = ~0ull;
    return w;
}

std::vector<u8> ImageBlock(const std::vector<u8>& image, const SchemeGeometry& g, u32 blk) {
    const auto at = image.begin() + static_cast<long>(blk * g.BlockBytes());
    return std::vector<u8>(at, at + g.BlockBytes());
}

// Joins the pages of a block in order, spare bytes included, which is the layout of a block in the
// image, so the result can be compared with ImageBlock directly.
std::vector<u8> DeviceBlock(SchemeJob& job, int dut, u32 blk) {
    std::vector<u8> out;
    for (u32 p = 0; p < job.Geometry().pages_per_blk; ++p) {
        const std::vector<u8> page = job.Device(dut).Page(blk, p);
        out.insert(out.end(), page.begin(), page.end());
    }
    return out;
}

TEST(ReadBack, RangeFromTheSettings) {
    struct Case {
        const char* name;
        std::vector<Setting> settings;
        // In place, image block n is chip block n, so the block count stays 200 whatever the
        // range, and a given total is cut at the image end: 100 + 150 becomes 100..199. A total of
        // 0 means up to that end.
        u32 first, last, blocks;  // range on the chip, NumBlocksProgGet
    };
    const char* kMove = "BBM RB: Move Read Blocks";
    const char* kFrom = "BBM RB: Read Chip Blocks From";
    const char* kTotal = "BBM RB: Total Read Blocks";
    // Packed, the count is the length of the range. 190 blocks from 100 would pass block 255 and
    // become 100..255, which is 156 blocks; 220 from 10 are cut to the image's 200, so 10..209. A
    // start past the limit (the image in place, the device when packed) falls back to 0.
    const Case cases[] = {
        {"no settings", {}, 0, 199, 200},
        {"in place from 100, no total", {{kFrom, 100}}, 100, 299, 200},
        {"in place 100 + 50", {{kFrom, 100}, {kTotal, 50}}, 100, 149, 200},
        {"in place, total past the image", {{kFrom, 100}, {kTotal, 150}}, 100, 199, 200},
        {"in place, total 0", {{kFrom, 20}, {kTotal, 0}}, 20, 199, 200},
        {"in place, start past the image", {{kFrom, 200}, {kTotal, 10}}, 0, 9, 200},
        {"packed 100 + 50", {{kMove, 1}, {kFrom, 100}, {kTotal, 50}}, 100, 149, 50},
        {"packed, total 0", {{kMove, 1}, {kFrom, 100}, {kTotal, 0}}, 100, 255, 156},
        {"packed, total past the device", {{kMove, 1}, {kFrom, 100}, {kTotal, 190}}, 100, 255, 156},
        {"packed, total past the image", {{kMove, 1}, {kFrom, 10}, {kTotal, 220}}, 10, 209, 200},
        {"packed, no total", {{kMove, 1}, {kFrom, 100}}, 100, 255, 156},
        {"packed, start past the device", {{kMove, 1}, {kFrom, 256}, {kTotal, 5}}, 0, 4, 5},
    };
    for (const Case& c : cases) {
        SchemeJob job(SmallPart());
        Apply(job, c.settings);
        BadBlockMgr& s = job.Build(kId);
        EXPECT_EQ(s.NumBlocksProgGet(), c.blocks) << c.name;
        EXPECT_EQ(s.NumBlocksReadGet(), c.blocks) << c.name;
        // The range has no getter in use here, so the test reads it from the notice in the event
        // log.
        const std::string line = "Only blocks #" + std::to_string(c.first) + "th ~ #" + std::to_string(c.last) +
                                 "th of the chip will be read and other location of the image file is meaningless\n";
        EXPECT_TRUE(job.host.EventLogContains(line)) << c.name;
    }
}

TEST(ReadBack, PostsItsNoticeAroundTheBaseInitialisation) {
    SchemeJob job(SmallPart());
    // Reading bad blocks and packing are both switched on, so that the notice contains the lines
    // for each.
    Apply(job, {{"BBM RB: Read Bad Blocks", 1}, {"BBM RB: Move Read Blocks", 1}, {"BBM RB: Read Chip Blocks From", 100},
                {"BBM RB: Total Read Blocks", 50}});
    job.Build(kId);
    std::vector<std::string> log = job.host.EventLog();
    ASSERT_FALSE(log.empty());
    log.erase(log.begin());  // the scheme's name, posted by the registry
    // Order, wording, spelling and line breaks are all compared, so a correction to a message in
    // the scheme has to be repeated here. The packed image range ends at 50 - 1 = 49.
    const std::vector<std::string> want = {
        "BBMgr_ReadBack::Initialize()\n",
        "\n" + kBang58 + "\n",
        "This BBM can only be used for 'Load Master' or 'Read Job'\n",
        "If you machine get dead while read or verify, Please ask Morvanta Algo Engineer\n",
        "wether the algo had handled the NULL return of data_p of PageDataGet() and PageDataGetRead() properly\n",
        "\nAnd, it's prefered to close the 'partial download' feature\n",
        kBang58 + "\n\n",
        "\nAccording the default settings and/or the special feature settings, \n",
        "This BBM will work as below information: \n",
        "As enabled to read the bad block, Please pay attention to the below settings:\n",
        "___1st, If it's a OneNand device, please disable the 'Spare Area' and 'Hardware ECC';\n",
        "___2nd, Verify may have errors because of the error-bits;\n\n",
        "Only blocks #100th ~ #149th of the chip will be read and other location of the image file is meaningless\n",
        "#100th ~ #149th blocks of the chip will located from 0th ~ #49th blocks of the image file.\n",
        "\nPlease Note that this BBM may automatically adjust some parameters if you settings had been over range!\n",
    };
    EXPECT_EQ(log, want);
}

TEST(ReadBack, PackedReadTakesTheRangeFromItsStartBlock) {
    const SchemeGeometry g = SmallPart();
    SchemeJob job(g);
    Apply(job, {{"BBM RB: Move Read Blocks", 1}, {"BBM RB: Read Chip Blocks From", 100}, {"BBM RB: Total Read Blocks", 50}});
    BadBlockMgr& s = job.Build(kId);
    FillDevices(job);
    job.PowerUp({});
    // Logical block 0 is the start of the range, so every DUT translates it to device block 100.
    EXPECT_EQ(job.Translate(0), (std::vector<u32>{100, 100, 100, 100}));
    // The image is filled from one socket only. DUT 2 is selected first, and the pages carry the
    // DUT number in byte 2, so data from another socket would show.
    SelectReadDut(job, 2);
    const std::vector<u8> image = job.Read(2);
    EXPECT_EQ(ImageBlock(image, g, 0), DeviceBlock(job, 2, 100));
    EXPECT_EQ(ImageBlock(image, g, 49), DeviceBlock(job, 2, 149));

    std::vector<u8> buf(g.img_blocks * g.BlockBytes());
    ImagePageInfo w = Window(buf);
    // Starts out non-null, so the null found below must have been stored by the call.
    u8* d = &buf[0];
    // Logical 50 is the first block past the 50-block range. The window does cover it, so the
    // result is a null pointer and not an error.
    s.PageDataGetRead(50, 1, d, w);
    EXPECT_EQ(d, nullptr);
    s.PageDataGetRead(49, 1, d, w);
    // Block 49 page 1 is page 49 * 2 + 1 = 99 of the packed image.
    EXPECT_EQ(d, buf.data() + (49 * 2 + 1) * g.PageBytes());
}

TEST(ReadBack, InPlaceReadLeavesTheRestOfTheImageWithoutBuffers) {
    const SchemeGeometry g = SmallPart();
    SchemeJob job(g);
    Apply(job, {{"BBM RB: Read Chip Blocks From", 100}});
    BadBlockMgr& s = job.Build(kId);
    FillDevices(job);
    job.PowerUp({});
    const std::vector<u8> image = job.Read(0);
    // Block 99 lies just before the range. It gets no buffer, so nothing is read into it and the
    // image keeps its zeros there.
    EXPECT_EQ(ImageBlock(image, g, 99), std::vector<u8>(g.BlockBytes(), 0));
    EXPECT_EQ(ImageBlock(image, g, 100), DeviceBlock(job, 0, 100));
    EXPECT_EQ(ImageBlock(image, g, 199), DeviceBlock(job, 0, 199));

    // Program and verify follow the same rules.
    BadBlockMgr::DATA_MODE_E mode;
    u8* data[4] = {};
    std::vector<u8> buf(g.img_blocks * g.BlockBytes());
    ImagePageInfo w = Window(buf);
    s.PageDataGet(99, 0, mode, data, w);
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
    // A null pointer is how the scheme says that a page has no data; the mode is still set, so
    // callers must check the pointer as well.
    EXPECT_EQ(data[0], nullptr);
    s.PageDataGet(100, 0, mode, data, w);
    // Block 100 page 0 is page 100 * 2 = 200: in place, the position in the image is not shifted
    // by the start of the range.
    EXPECT_EQ(data[0], buf.data() + 200 * g.PageBytes());
}

// A block bad on DUT 1 only: DUT 1 alone goes without data (its translation points at
// block 0); the DUT the host reads from decides the read.
TEST(ReadBack, ABlockBadOnOneSocketIsLeftOutOnThatSocketOnly) {
    struct Case {
        bool move;
        u32 logical, device;  // the block bad on DUT 1
    };
    // In place, logical 7 is device block 7; packed from 100, it is device block 107.
    for (Case c : {Case{false, 7, 7}, Case{true, 7, 107}}) {
        SchemeGeometry g = SmallPart();
        g.img_blocks = 20;
        SchemeJob job(g);
        Apply(job, {{"BBM RB: Move Read Blocks", c.move ? 1u : 0u}, {"BBM RB: Read Chip Blocks From", c.move ? 100u : 0u}});
        BadBlockMgr& s = job.Build(kId);
        FillDevices(job);
        std::vector<u8> bad(g.dev_blocks, 0);
        bad[c.device] = 0x2;
        // In place, logical 8 is device block 8 and thus bad on DUT 0. Packed, logical 8 is device
        // block 108, which is good.
        bad[c.logical + 1] = 0x1;  // compared as a device block: logical 8 is read when packed
        // Block 0 is where the translation of a left-out block points. Making it bad everywhere
        // keeps its own logical block from being programmed in place, so the program count checked
        // at the end may not move.
        bad[0] = 0xF;
        job.PowerUp(bad);
        // Bad blocks do not fail a socket in this scheme, not even one that is bad on all four.
        EXPECT_TRUE(job.host.CallsOf("MisCompare").empty());
        const u32 at = c.move ? 100 : 0;
        EXPECT_EQ(job.Translate(c.logical), (std::vector<u32>{c.device, 0, c.device, c.device}));

        SelectReadDut(job, 0);
        std::vector<u8> image = job.Read(0);
        // DUT 0 is the one being read, so the block that is bad on DUT 1 still arrives in full.
        EXPECT_EQ(ImageBlock(image, g, c.logical), DeviceBlock(job, 0, c.device)) << c.move;
        EXPECT_EQ(ImageBlock(image, g, c.logical + 1),
                  c.move ? DeviceBlock(job, 0, at + c.logical + 1) : std::vector<u8>(g.BlockBytes(), 0));
        SelectReadDut(job, 1);
        image = job.Read(1);
        // With DUT 1 selected, the same logical block has no buffer and stays zero, while the
        // block before it is read as usual.
        EXPECT_EQ(ImageBlock(image, g, c.logical), std::vector<u8>(g.BlockBytes(), 0)) << c.move;
        EXPECT_EQ(ImageBlock(image, g, c.logical - 1), DeviceBlock(job, 1, at + c.logical - 1));

        std::vector<u8> buf(g.img_blocks * g.BlockBytes());
        ImagePageInfo w = Window(buf);
        BadBlockMgr::DATA_MODE_E mode;
        u8* data[4] = {};
        s.PageDataGet(c.logical, 1, mode, data, w);
        EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_SET);
        u8* page = buf.data() + (c.logical * 2 + 1) * g.PageBytes();
        // The sockets differ here, so the mode is SET with one pointer for each DUT. The three
        // good ones share the same image page and DUT 1 gets null.
        EXPECT_EQ((std::vector<u8*>(data, data + 4)), (std::vector<u8*>{page, nullptr, page, page}));

        // Programming writes nothing through DUT 1's block-0 translation.
        job.Erase();
        // Taken after the erase, because FillDevices has already programmed this page. Only a
        // change between here and the end of Program counts.
        const int before = job.Device(1).ProgramCount(0, 1);
        job.Program();
        EXPECT_EQ(job.Device(1).ProgramCount(0, 1), before) << c.move;
        EXPECT_EQ(job.Device(2).Page(c.device, 1), job.ImagePage(c.logical, 1));
        EXPECT_TRUE(job.Verify().empty());
    }
}

TEST(ReadBack, ReadBadBlocksReadsThemInPlace) {
    const SchemeGeometry g = SmallPart();
    SchemeJob job(g);
    Apply(job, {{"BBM RB: Read Bad Blocks", 1}});
    job.Build(kId);
    FillDevices(job);
    std::vector<u8> bad(g.dev_blocks, 0);
    bad[3] = 0x1;
    job.PowerUp(bad);
    // With the setting on, DUT 0 keeps block 3 as its translation. Without it, a bad block
    // translates to 0, as in the test above.
    EXPECT_EQ(job.Translate(3), (std::vector<u32>{3, 3, 3, 3}));
    SelectReadDut(job, 0);
    EXPECT_EQ(ImageBlock(job.Read(0), g, 3), DeviceBlock(job, 0, 3));
}

TEST(ReadBack, PagesOutsideTheWindowRaiseFortyInsideTheRangeOrNot) {
    const SchemeGeometry g = SmallPart();
    SchemeJob job(g);
    Apply(job, {{"BBM RB: Read Chip Blocks From", 100}, {"BBM RB: Total Read Blocks", 10}});
    BadBlockMgr& s = job.Build(kId);
    job.PowerUp({});
    std::vector<u8> buf(4 * g.BlockBytes());
    // Both the range (100..109) and the window (100..103) start at block 100, but the window ends
    // first, so block 104 is in the range and yet has no place in the buffer.
    ImagePageInfo w = Window(buf, 100 * g.BlockBytes());  // blocks 100..103
    struct Case {
        u32 blk, page;
        bool raises;
    };
    // Blocks 20 and 150 are outside the range and the window, and they raise too: a page outside
    // the window is an error before the range can turn it into a null pointer.
    for (Case c : {Case{100, 0, false}, Case{103, 1, false}, Case{99, 1, true}, Case{104, 0, true}, Case{20, 0, true},
                   Case{150, 0, true}}) {
        u8* d = nullptr;
        if (!c.raises) {
            s.PageDataGetRead(c.blk, c.page, d, w);
            // The window starts at image block 100, so positions in the buffer count from there:
            // block 103 page 1 is page 7.
            EXPECT_EQ(d, buf.data() + ((c.blk - 100) * 2 + c.page) * g.PageBytes());
            continue;
        }
        auto e = ExpectHostError([&] { s.PageDataGetRead(c.blk, c.page, d, w); });
        EXPECT_EQ(e.code, 40u) << c.blk;
        EXPECT_FALSE(e.has_text);
    }
}

TEST(ReadBack, SpecialMarkAtTheChosenSparePosition) {
    SchemeGeometry g = SmallPart();
    g.spare_words = 64;
    {
        SchemeJob job(g);
        Apply(job, {{"BBM RB: BB Mark Style", 3}, {"BBM RB: BB Mark Location", 5}});
        BadBlockMgr& s = job.Build(kId);
        ASSERT_TRUE(s.HasSpecialBBmark());
        // The mark has one entry for each of the 64 spare bytes and one more at the end. Entries
        // before the chosen position are 0, the one at the position is the style, and those after
        // it, the last included, are 15.
        std::vector<u16> want(65, 15);
        for (int i = 0; i < 5; ++i) want[static_cast<size_t>(i)] = 0;
        want[5] = 3;
        EXPECT_EQ(std::vector<u16>(s.GetSpecialBBmark(), s.GetSpecialBBmark() + 65), want);
        EXPECT_TRUE(job.host.EventLogContains("BB mark located at #5th of spare area, style is 0x3\n"));
        // The mark array comes from host memory, so the count of live allocations shows whether
        // Destroy gave it back.
        job.Destroy();
        EXPECT_EQ(job.host.LiveAllocations(), 0u);
    }
    {
        SchemeJob job(g);
        BadBlockMgr& s = job.Build(kId);
        EXPECT_FALSE(s.HasSpecialBBmark());
        // Without a style setting there is no mark array at all, so callers have to ask
        // HasSpecialBBmark before they read from the pointer.
        EXPECT_EQ(s.GetSpecialBBmark(), nullptr);
    }
    struct Case {
        std::vector<Setting> settings;
        // The first host allocation that is to fail. The rows with -1 expect a settings error
        // instead of the memory error.
        long fail_alloc;
        const char* text;
    };
    // A style needs a location, and with 64 spare bytes the valid locations are 0..63. The last
    // row uses 63, the highest allowed, so Build gets past the check and reaches the allocation
    // that fails.
    const Case errors[] = {
        {{{"BBM RB: BB Mark Style", 3}}, -1, "'BBM RB: BB Mark Location' missed"},
        {{{"BBM RB: BB Mark Style", 3}, {"BBM RB: BB Mark Location", 64}}, -1, "'BBM RB: BB Mark Location' has bad value"},
        {{{"BBM RB: BB Mark Style", 3}, {"BBM RB: BB Mark Location", 63}}, 1, "Not Enough Available Memory."},
    };
    for (const Case& c : errors) {
        SchemeJob job(g);
        Apply(job, c.settings);
        job.host.FailAllocationsFrom(c.fail_alloc);
        auto e = ExpectHostError([&] { job.Build(kId); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, c.text);
    }
}

}  // namespace
