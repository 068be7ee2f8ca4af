// "UBIFS Multiple Partition Style" (0x11a): the header block, the selection, the data and
// fill maps and the template pages.
#include <gtest/gtest.h>

#include <algorithm>

#include "UbiTest.h"
#include "bbm_table/TableTest.h"
#include "support/SimEnv.h"

using namespace ubitest;
using parttest::BadArray;
using parttest::SelectionCalls;
using tbt::Failures;
using tbt::HandedPage;
using tbt::PageOf;
using testsupport::ExpectHostError;

namespace {

// A plain partition of 10 blocks on device 0-19 and a UBI one of 100 on 20-319.
const std::vector<Entry> kExample = {{0, 10, 0, 20, 0}, {10, 100, 20, 300, 1}};

// The image has to be set before Build, because Build already reads the header block and raises
// its errors. The scheme returned is the one job built, so a test can call it again, as
// ASecondInitializeReadsTheHeaderAgain does.
BadBlockMgr& BuildWith(SchemeJob& job, u32 count, const std::vector<Entry>& entries, bool swapTable = false) {
    job.SetImage(HeaderBlock(job.Geometry(), count, entries, swapTable));
    return job.Build(kUbifs);
}

// Image block 0 is the header, so data block n of the image lies at block n + 1. Partition 1 has
// lstart 10 and lsize 100, which gives blocks 11 to 110. Its 300 - 100 = 200 spare device blocks
// become the fill blocks 111 to 310.
TEST(Ubifs, SelectsTheUbiDataAndFillBlocksAndDeselectsTheRest) {
    SchemeJob job(UbiGeometry());
    job.SetImage(HeaderBlock(job.Geometry(), 2, kExample));
    // Drops the calls made so far, so that the list compared below starts with Build's own.
    job.host.ClearCalls();
    job.Build(kUbifs);
    // Each group ends with an apply, written "A". Blocks 1 to 10 of the plain partition appear in
    // no group: the scheme leaves the user's choice for them as it is.
    std::vector<std::string> want = {"-0", "A"};
    for (u32 b = 11; b <= 110; ++b) want.push_back("+" + std::to_string(b));
    want.push_back("A");
    for (u32 b = 111; b <= 310; ++b) want.push_back("+" + std::to_string(b));
    want.push_back("A");
    for (u32 b = 311; b <= 2047; ++b) want.push_back("-" + std::to_string(b));
    want.push_back("A");
    EXPECT_EQ(SelectionCalls(job.host), want);
}

// Socket 1 has device block 50 bad. Block 41 is data block 30 of partition 1 and would go to 20 +
// 30 = 50, so there it moves to 51, and each later block of the partition moves up by one as well.
// Fill block 310 would then need 320, which is past the partition's last block 319, so socket 1
// has no place for it. Losing a fill block is no failure.
TEST(Ubifs, TheWorkedExample) {
    SchemeJob job(UbiGeometry());
    BuildWith(job, 2, kExample);
    job.PowerUp(BadArray(2048, {{}, {50}}));
    const std::vector<std::pair<u32, std::vector<u32>>> want = {
        {1, {0, 0, 0, 0}},         {10, {9, 9, 9, 9}},         {11, {20, 20, 20, 20}}, {40, {49, 49, 49, 49}},
        {41, {50, 51, 50, 50}},    {110, {119, 120, 119, 119}}, {111, {120, 121, 120, 120}},
        {309, {318, 319, 318, 318}}, {310, {319, kNo, 319, 319}}, {311, {kNo, kNo, kNo, kNo}}, {0, {kNo, kNo, kNo, kNo}}};
    for (const auto& [l, phys] : want) EXPECT_EQ(job.Translate(l), phys) << l;
    EXPECT_TRUE(Failures(job).empty());
    // Fill blocks: page 0 the partition's template (image page 2), the others nothing.
    const std::vector<u8> tmpl = TemplateOf(job.Geometry(), 1);
    // Template pages differ by socket, since a socket may have no device block for a fill block;
    // hence the page is handed over in set mode, one buffer for each socket.
    const HandedPage f = PageOf(job, 111, 0);
    ASSERT_EQ(f.mode, BadBlockMgr::DATA_MODE_SET);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(f.socket[s], tmpl) << s;
    // On socket 1 block 310 has no device block, so its buffer must be empty while socket 0 still
    // gets the template.
    const HandedPage last = PageOf(job, 310, 0);
    EXPECT_TRUE(last.socket[1].empty());
    EXPECT_EQ(last.socket[0], tmpl);
    const HandedPage other = PageOf(job, 111, 1);
    for (int s = 0; s < 4; ++s) EXPECT_TRUE(other.socket[s].empty()) << s;
    // Data blocks carry the image as it is.
    for (u32 blk : {5u, 60u}) {
        // Block 5 belongs to the plain partition and block 60 to the UBI one; both take the gang
        // path, where the image page goes out unchanged.
        const HandedPage d = PageOf(job, blk, 0);
        EXPECT_EQ(d.mode, BadBlockMgr::DATA_MODE_GANG);
        EXPECT_EQ(d.socket[0], d.image) << blk;
    }
}

// Only a flag of exactly 1 makes a UBI partition.
TEST(Ubifs, AFlagOtherThanOneIsAPlainPartition) {
    // With flag 2 the second partition keeps its data map, 110 going to 20 + 99 = 119, but gets no
    // fill blocks. Block 111 is therefore the first one deselected and has no device block on any
    // socket.
    SchemeJob job(UbiGeometry());
    job.SetImage(HeaderBlock(job.Geometry(), 2, {{0, 10, 0, 20, 0}, {10, 100, 20, 300, 2}}));
    job.host.ClearCalls();
    job.Build(kUbifs);
    const std::vector<std::string> sel = SelectionCalls(job.host);
    EXPECT_EQ(std::count(sel.begin(), sel.end(), "+11"), 0);
    EXPECT_EQ(std::count(sel.begin(), sel.end(), "-111"), 1);  // no fill: deselected from 111 on
    job.PowerUp(std::vector<u8>(2048, 0));
    EXPECT_EQ(job.Translate(110), (std::vector<u32>{119, 119, 119, 119}));
    EXPECT_EQ(job.Translate(111), (std::vector<u32>{kNo, kNo, kNo, kNo}));
}

// Partition 0 needs 10 good blocks out of device blocks 0 to 11. Socket 2 has 2, 4 and 6 bad,
// which leaves 9: 0, 1, 3, 5, 7, 8, 9, 10 and 11. The tenth data block, image block 10, then runs
// on to device block 12. Unlike a missing fill block, this fails the socket.
TEST(Ubifs, TooManyBadBlocksFailTheSocketAndTheDataRunOn) {
    SchemeJob job(UbiGeometry());
    BuildWith(job, 2, {{0, 10, 0, 12, 0}, {10, 100, 20, 300, 1}});
    job.host.ClearEventLog();
    job.PowerUp(BadArray(2048, {{}, {}, {2, 4, 6}}));
    std::vector<std::string> lines;
    // Keeps just the lines about missing blocks, so other log output doesn't matter here.
    for (const auto& l : job.host.EventLog())
        if (l.find("Not enough") != std::string::npos) lines.push_back(l);
    EXPECT_EQ(lines, std::vector<std::string>{"Not enough blocks in partition 0 on SKT 2 \n"});
    // The 4 is the socket mask, 1 << 2 for socket 2.
    EXPECT_EQ(Failures(job), std::vector<std::string>{"6 4 0 value 1"});
    EXPECT_EQ(job.Translate(10), (std::vector<u32>{9, 9, 12, 9}));  // past the partition's end
}

// The entries in the header are valid, so the count alone causes the refusal. Stopping before the
// first selection call leaves the user's block selection untouched.
TEST(Ubifs, ACountOfZeroStopsBeforeAnySelection) {
    SchemeJob job(UbiGeometry());
    job.SetImage(HeaderBlock(job.Geometry(), 0, kExample));
    job.host.ClearCalls();
    auto e = ExpectHostError([&] { job.Build(kUbifs); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, "Image Error: Number of Partitions set to 0.");
    EXPECT_EQ(e.file, "..\\BBMgr_UBIFS");
    EXPECT_TRUE(SelectionCalls(job.host).empty());
}

// An entry without data ends the table: the entries after it are not used.
TEST(Ubifs, AnEntryWithoutDataEndsTheTable) {
    // The count says 3, but entry 1 has lsize 0. Partition 0 has data in blocks 1 to 10 and fill
    // in 11 to 20, on device blocks 10 to 19. Had the third entry been used, its lstart of 10
    // would have made block 11 data on device block 100.
    SchemeJob job(UbiGeometry());
    BuildWith(job, 3, {{0, 10, 0, 20, 1}, {10, 0, 20, 10, 1}, {10, 5, 100, 10, 1}});
    job.PowerUp(std::vector<u8>(2048, 0));
    EXPECT_EQ(job.Translate(11), (std::vector<u32>{10, 10, 10, 10}));  // partition 0's first fill block
    EXPECT_EQ(job.Translate(20), (std::vector<u32>{19, 19, 19, 19}));
    EXPECT_EQ(job.Translate(21), (std::vector<u32>{kNo, kNo, kNo, kNo}));
    EXPECT_EQ(PageOf(job, 11, 0).socket[2], TemplateOf(job.Geometry(), 0));
}

// A fill range ending exactly at the image end is kept; one past it is cut, and block 0
// carries its template on the last device block of sockets without listed bad blocks.
TEST(Ubifs, AFillRangeAtAndPastTheImageEnd) {
    {
        // Data takes blocks 1 to 10 and the 99 - 10 = 89 fill blocks take 11 to 99. Block 99 is
        // the last of a 100-block image, so nothing is cut and block 0 stays out of the selection
        // and the map.
        SchemeJob job(UbiGeometry(100));
        job.SetImage(HeaderBlock(job.Geometry(), 1, {{0, 10, 0, 99, 1}}));
        job.host.ClearCalls();
        job.Build(kUbifs);
        const std::vector<std::string> sel = SelectionCalls(job.host);
        EXPECT_EQ(std::count(sel.begin(), sel.end(), "+0"), 0);
        job.PowerUp(std::vector<u8>(2048, 0));
        EXPECT_EQ(job.Translate(99), (std::vector<u32>{98, 98, 98, 98}));
        EXPECT_EQ(job.Translate(0), (std::vector<u32>{kNo, kNo, kNo, kNo}));
        // Nothing for the header block, on any page.
        for (u32 page : {0u, 3u}) {
            const HandedPage p = PageOf(job, 0, page);
            for (int s = 0; s < 4; ++s) EXPECT_TRUE(p.socket[s].empty()) << page << " " << s;
        }
    }
    // Now 200 - 10 = 190 fill blocks would run to block 200, past the image. The range stops at 99
    // and block 0 is selected once as an extra template carrier.
    SchemeJob job(UbiGeometry(100));
    job.SetImage(HeaderBlock(job.Geometry(), 1, {{0, 10, 0, 200, 1}}));
    job.host.ClearCalls();
    job.Build(kUbifs);
    const std::vector<std::string> sel = SelectionCalls(job.host);
    EXPECT_EQ(std::count(sel.begin(), sel.end(), "+0"), 1);
    // Socket 3 has a listed bad block, so it gets no device block for block 0. Block 150 lies
    // above the mapped blocks, so block 99 still goes to 98 on that socket too.
    job.PowerUp(BadArray(2048, {{}, {}, {}, {150}}));
    EXPECT_EQ(job.Translate(0), (std::vector<u32>{2047, 2047, 2047, kNo}));
    EXPECT_EQ(job.Translate(99), (std::vector<u32>{98, 98, 98, 98}));
    const HandedPage p = PageOf(job, 0, 0);
    ASSERT_EQ(p.mode, BadBlockMgr::DATA_MODE_SET);
    EXPECT_EQ(p.socket[0], TemplateOf(job.Geometry(), 0));
    EXPECT_TRUE(p.socket[3].empty());
    // As in the other fill blocks, the template is on page 0 and page 1 is left empty.
    EXPECT_TRUE(PageOf(job, 0, 1).socket[0].empty());
}

// The first partition's fill range already runs past the 100 image blocks, so the next UBI
// partition's fill would start outside the image. The build stops on an assertion there, before
// the maps could be written past their end.
TEST(Ubifs, AUbiPartitionAfterACutOneStops) {
    SchemeJob job(UbiGeometry(100));
    job.SetImage(HeaderBlock(job.Geometry(), 2, {{0, 10, 0, 200, 1}, {10, 5, 200, 20, 1}}));
    auto e = ExpectHostError([&] { job.Build(kUbifs); });
    EXPECT_EQ(e.code, 32u);
    EXPECT_EQ(e.text, "assert failed: dwSt < m_img_blocks");
}

// 1024 main and 32 spare words of two bytes keep the page at 2048 + 64 bytes, so the offsets in
// the header block don't move. The swap covers bytes 512 to 751; the count at 4, the flags from
// 752 and the templates stay in byte order. If the flags were swapped too, partition 0 would
// become the UBI one and block 310 would have no device block.
TEST(Ubifs, OnA16BitBusOnlyTheTableIsPairSwapped) {
    SchemeGeometry g = UbiGeometry();
    g.main_words = 1024;
    g.spare_words = 32;
    g.bus_bits = 16;
    SchemeJob job(g);
    BuildWith(job, 2, kExample, true);
    job.PowerUp(std::vector<u8>(2048, 0));
    EXPECT_EQ(job.Translate(11), (std::vector<u32>{20, 20, 20, 20}));
    EXPECT_EQ(job.Translate(310), (std::vector<u32>{319, 319, 319, 319}));
    EXPECT_EQ(PageOf(job, 111, 0).socket[0], TemplateOf(g, 1));
}

// The new header has one partition from device block 100: data in blocks 1 to 10, then 30 - 10 =
// 20 fill blocks from 11 to 30. Maps left over from the first header would send block 1 to device
// block 0 and block 31 to 40, so Initialize must rebuild them in full.
TEST(Ubifs, ASecondInitializeReadsTheHeaderAgain) {
    SchemeJob job(UbiGeometry());
    BadBlockMgr& s = BuildWith(job, 2, kExample);
    job.SetImage(HeaderBlock(job.Geometry(), 1, {{0, 10, 100, 30, 1}}));
    s.Initialize();
    job.PowerUp(std::vector<u8>(2048, 0));
    EXPECT_EQ(job.Translate(1), (std::vector<u32>{100, 100, 100, 100}));
    EXPECT_EQ(job.Translate(11), (std::vector<u32>{110, 110, 110, 110}));
    EXPECT_EQ(job.Translate(31), (std::vector<u32>{kNo, kNo, kNo, kNo}));
}

// One header block that Build must refuse, with the host error code and text expected. The name
// becomes part of the test's name, so it has to consist of letters, digits and underscores.
struct UbiRefusal {
    std::string name;
    u32 count;
    std::vector<Entry> entries;
    u32 code;
    const char* text;
};

class UbifsRefuses : public ::testing::TestWithParam<UbiRefusal> {};

// The image has 200 blocks, which matters for DataPastTheImage: 200 data blocks after the header
// block would need 201.
TEST_P(UbifsRefuses, TheHeaderBlock) {
    SchemeJob job(UbiGeometry(200));
    job.SetImage(HeaderBlock(job.Geometry(), GetParam().count, GetParam().entries));
    auto e = ExpectHostError([&] { job.Build(kUbifs); });
    EXPECT_EQ(e.code, GetParam().code);
    EXPECT_EQ(e.text, GetParam().text);
    EXPECT_EQ(e.file, "..\\BBMgr_UBIFS");
}

// Count16 supplies a single entry, so the count is refused before missing entries matter. In
// DataOutOfTableOrder the second lstart is 20, while the data before it ends at 10; that gap of 10
// breaks the order.
INSTANTIATE_TEST_SUITE_P(
    Cases, UbifsRefuses,
    ::testing::Values(
        // The tables hold 15 entries.
        UbiRefusal{"Count16", 16, {{0, 10, 0, 20, 0}}, 552, "Image Error: Number of Partitions exceeds 15."},
        // Fill blocks would land on the second partition's data.
        UbiRefusal{"DataOutOfTableOrder", 2, {{0, 10, 0, 20, 1}, {20, 5, 30, 10, 0}}, 552,
                   "Image Error: Partition data are not in table order."},
        UbiRefusal{"DataPastTheImage", 1, {{0, 200, 0, 300, 0}}, 552, "Image Error: Partition data exceed the image."},
        // A fill count below zero would wrap to four thousand million blocks.
        UbiRefusal{"DataAboveThePartitionSize", 1, {{0, 20, 0, 10, 1}}, 552,
                   "Image Error: Partition data exceed the partition size."}),
    [](const auto& info) { return info.param.name; });

// With every allocation failing from the first one on, Build must end in a host error and not
// write through a null map.
TEST(Ubifs, NoHostMemoryForTheMaps) {
    SchemeJob job(UbiGeometry());
    job.SetImage(HeaderBlock(job.Geometry(), 2, kExample));
    job.host.FailAllocationsFrom(1);
    auto e = ExpectHostError([&] { job.Build(kUbifs); });
    EXPECT_EQ(e.code, 545u);
    EXPECT_EQ(e.text, "Not enough memory for the block maps.");
}

}  // namespace
