// The EFS layouts: boot/code partition, gap, padding and file system, per registry entry.
#include <gtest/gtest.h>

#include "tests/bbm_fixedpart/FixedPartTest.h"

using namespace fixedtest;
using testsupport::ExpectHostError;

namespace {

const u32 kEfs = 0x9, kEfs6280 = 0x38, kEfsSkip = 0x2b;
const u32 kEfsIds[] = {kEfs, kEfs6280, kEfsSkip};

SchemeGeometry Geometry(u32 img = 2048, u32 badMax = 40) { return Tiny(2048, img, badMax); }

void SetLayout(SchemeJob& job, u32 boot, u32 imgFs, u32 devFs) {
    job.host.SetValue("EFS: Boot/Code Partition Size", boot);
    job.host.SetValue("EFS: Image Start block", imgFs);
    job.host.SetValue("EFS: Device Start block", devFs);
}

class EfsEntry : public ::testing::TestWithParam<u32> {};

TEST_P(EfsEntry, DefaultsPlaceBootCodeGapAndFileSystem) {
    SchemeJob job(Geometry());
    job.Build(GetParam());
    job.PowerUp(Bad(2048, {}));
    EXPECT_EQ(job.Translate(0), All(0));
    EXPECT_EQ(job.Translate(899), All(899));
    // The skip entry walks the gap on up to the device's file system.
    for (u32 b : {900u, 950u, 1022u}) EXPECT_EQ(job.Translate(b), All(GetParam() == kEfsSkip ? b : kNotMapped)) << b;
    EXPECT_EQ(job.Translate(1023), All(1023));
    EXPECT_EQ(job.Translate(2007), All(2007));
    // The gap is out of the program selection once the scheme has applied it.
    EXPECT_TRUE(job.host.Selected(1, 899));
    for (u32 b : {900u, 1022u}) EXPECT_FALSE(job.host.Selected(1, b)) << b;
    EXPECT_TRUE(job.host.Selected(1, 1023));
    EXPECT_TRUE(job.host.Selected(0, 950));  // the erase selection is the host's
    EXPECT_TRUE(Failures(job).empty());
}

TEST_P(EfsEntry, BadBootBlocksMoveTheBootCodeButNotTheFileSystem) {
    SchemeJob job(Geometry());
    job.Build(GetParam());
    job.PowerUp(Bad(2048, {{10, 1}, {11, 1}}));
    EXPECT_EQ(job.Translate(9), All(9));
    EXPECT_EQ(job.Translate(10), On(0, 12, 10));
    EXPECT_EQ(job.Translate(899), On(0, 901, 899));
    EXPECT_EQ(job.Translate(1023), All(1023));
}

TEST_P(EfsEntry, ProgramsAndVerifiesThePlacedBlocks) {
    SchemeJob job(Geometry());
    job.Build(GetParam());
    job.PowerUp(Bad(2048, {{10, 1}, {1500, 4}}));
    EXPECT_EQ(job.Program(), 0);
    EXPECT_EQ(job.Device(0).Page(11, 0), job.ImagePage(10, 0));
    EXPECT_EQ(job.Device(1).Page(10, 0), job.ImagePage(10, 0));
    EXPECT_EQ(job.Device(2).Page(1501, 0), job.ImagePage(1500, 0));
    EXPECT_EQ(job.Device(3).Page(1023, 0), job.ImagePage(1023, 0));
    for (int k = 0; k < 4; ++k) EXPECT_FALSE(job.Device(k).Written(1022, 0)) << k;  // the padding's last block
    EXPECT_TRUE(job.Verify().empty());
    const std::vector<u8> read = job.Read(2);
    const size_t page = job.Geometry().PageBytes();
    const std::vector<u8> got(read.begin() + static_cast<long>(1500 * page), read.begin() + static_cast<long>(1501 * page));
    EXPECT_EQ(got, job.ImagePage(1500, 0));
}

INSTANTIATE_TEST_SUITE_P(Ids, EfsEntry, ::testing::ValuesIn(kEfsIds), [](const auto& info) { return IdName(info.param); });

TEST(Efs, FileSystemStartBadFailsTheSocketOnlyUnderMsm6100) {
    std::vector<u8> bad = Bad(2048, {{1023, 8}});
    {
        SchemeJob job(Geometry());
        job.Build(kEfs);
        job.PowerUp(bad);
        EXPECT_EQ(LogLines(job, "Device FS"), (std::vector<std::string>{"Device FS Start block is bad on DUT 1."}));
        EXPECT_EQ(FailedMasks(job), (std::vector<u32>{8}));
    }
    SchemeJob job(Geometry());
    job.Build(kEfsSkip);
    job.PowerUp(bad);
    EXPECT_TRUE(Failures(job).empty());
    EXPECT_EQ(job.Translate(1023), On(3, 1024, 1023));
}

struct PaddingCase {
    const char* name;
    u32 id;
    u32 first, count;  // bad blocks first .. first + count - 1 on DUT 1
    std::string line;  // empty: the socket passes
};

class EfsPadding : public ::testing::TestWithParam<PaddingCase> {};

TEST_P(EfsPadding, BadBlocksBeyondThePaddingFailTheSocket) {
    const PaddingCase& c = GetParam();
    SchemeJob job(Geometry(2048, 130));
    job.Build(c.id);
    std::vector<u8> bad(2048, 0);
    BadRun(bad, c.first, c.count, 2);
    job.PowerUp(bad);
    if (c.line.empty()) {
        EXPECT_TRUE(Failures(job).empty());
        return;
    }
    const auto& log = job.host.EventLog();
    EXPECT_NE(std::find(log.begin(), log.end(), c.line), log.end()) << c.line;
    EXPECT_EQ(Failures(job), (std::vector<Failure>{{2, 0, "value 1"}}));
}

const std::string kPaddingLine =
    "There are too many bad blocks before the FS start on the device need:123 blocks of padding on DUT3 \n";

INSTANTIATE_TEST_SUITE_P(
    Cases, EfsPadding,
    ::testing::Values(PaddingCase{"Msm6100At123", kEfs, 1, 123, ""}, PaddingCase{"Msm6100At124", kEfs, 1, 124, kPaddingLine},
                      PaddingCase{"Msm6100UpToTheStart", kEfs, 900, 124, "Device FS Start block is bad on DUT 3."},
                      PaddingCase{"SkipAt123", kEfsSkip, 1, 123, ""}, PaddingCase{"SkipAt124", kEfsSkip, 1, 124, kPaddingLine},
                      PaddingCase{"SkipCountsTheStartBlock", kEfsSkip, 900, 124, kPaddingLine},
                      PaddingCase{"SkipAboveTheStartIsFree", kEfsSkip, 1024, 124, ""},
                      PaddingCase{"Msm6280At123", kEfs6280, 1100, 123, ""},
                      PaddingCase{"Msm6280CountsTheWholeDevice", kEfs6280, 1100, 124,
                                  "Reserved block array too small, need:124 blocks on DUT3 \n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Efs, AStopAnswerEndsThePowerUpWithoutMaps) {
    SchemeJob job(Geometry());
    job.Build(kEfs);
    job.host.AnswerMisCompares({0});
    auto e = ExpectHostError([&] { job.PowerUp(Bad(2048, {{1023, 1}})); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, "unexpected number or position of bad blocks see eventlog");
}

TEST(Efs, SkipEntryPlacesTheGapUpToTheDeviceFileSystem) {
    for (u32 id : {kEfsSkip, kEfs}) {
        SchemeJob job(Geometry(64));
        SetLayout(job, 10, 15, 15);
        job.Build(id);
        job.host.ClearCalls();
        job.PowerUp(Bad(2048, {{12, 1}}));
        if (id == kEfsSkip) {
            EXPECT_EQ(job.Translate(10), All(10));
            EXPECT_EQ(job.Translate(12), On(0, 13, 12));
            EXPECT_EQ(job.Translate(13), On(0, 14, 13));
            EXPECT_EQ(job.Translate(14), On(0, kNotMapped, 14));
            EXPECT_EQ(SelectCalls(job, 0), (std::vector<std::pair<u32, u32>>{{14, 0}}));
            EXPECT_FALSE(job.host.Selected(0, 14));  // applied
        } else {
            for (u32 b = 10; b < 15; ++b) EXPECT_EQ(job.Translate(b), All(kNotMapped)) << b;
            EXPECT_TRUE(SelectCalls(job, 0).empty());
        }
        EXPECT_EQ(job.Translate(15), All(15)) << id;
        EXPECT_EQ(job.Translate(16), All(16)) << id;
    }
}

// The walk of the file system ends at the device's end.
TEST(Efs, SocketWhoseFileSystemRunsOutOfBlocksFails) {
    for (u32 id : kEfsIds) {
        // 948 file-system blocks from device block 1100 end exactly at the device's end.
        SchemeJob job(Geometry(1023 + 948));
        SetLayout(job, 900, 1023, 1100);
        job.Build(id);
        job.PowerUp(Bad(2048, {{1500, 4}}));
        EXPECT_EQ(LogLines(job, "Not enough"), (std::vector<std::string>{"Not enough blocks for the file system on DUT2 \n"})) << id;
        EXPECT_EQ(FailedMasks(job), (std::vector<u32>{4})) << id;
        EXPECT_EQ(job.Translate(1969), On(2, 2047, 2046)) << id;
        EXPECT_EQ(job.Translate(1970), On(2, kNotMapped, 2047)) << id;
    }
    SchemeJob job(Geometry(1023 + 948));
    SetLayout(job, 900, 1023, 1100);
    job.Build(kEfs);
    job.host.AnswerMisCompares({0});
    auto e = ExpectHostError([&] { job.PowerUp(Bad(2048, {{1500, 4}})); });
    EXPECT_EQ(e.text, "unexpected number or position of bad blocks see eventlog");
}

struct RefusalCase {
    const char* name;
    u32 boot, img_fs, dev_fs;
    std::string text;
};

class EfsRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(EfsRefusal, StopsInitialize) {
    const RefusalCase& c = GetParam();
    for (u32 id : kEfsIds) {
        SchemeJob job(Geometry());
        SetLayout(job, c.boot, c.img_fs, c.dev_fs);
        auto e = ExpectHostError([&] { job.Build(id); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.text, c.text);
        EXPECT_EQ(e.file, id == kEfsSkip ? "..\\BBMgr_QualcommSkipEFS" : "..\\BBMgr_QualcommEFS");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EfsRefusal,
    ::testing::Values(RefusalCase{"DeviceStartBelowImageStart", 900, 1023, 1000, "Device FS start is less than the Image FS start."},
                      RefusalCase{"DeviceStartAtTheEnd", 900, 1023, 2048, "Device FS start is beyond the device."},
                      RefusalCase{"BootSizeAboveDeviceStart", 1024, 1023, 1023,
                                  "Boot/Code Partition Size is greater than the Device FS start."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Efs, BootSizeUpToTheDeviceStartLeavesNoPadding) {
    SchemeJob job(Geometry());
    SetLayout(job, 1023, 1023, 1023);
    job.Build(kEfs);
    job.PowerUp(Bad(2048, {{5, 1}}));
    EXPECT_EQ(LogLines(job, "There are"),
              (std::vector<std::string>{"There are too many bad blocks before the FS start on the device need:0 blocks of padding on DUT4 \n"}));
}

TEST(Efs, DestructorLinesAndMapsFreed) {
    struct Case {
        u32 id;
        std::string lines;
    };
    for (const Case& c : {Case{kEfs, "BBMgr_QualcommEFS: dtor\nBBMgr_Qualcomm: dtor\n"},
                          Case{kEfs6280, "BBMgr_Qualcomm6280EFS: dtor\nBBMgr_QualcommEFS: dtor\nBBMgr_Qualcomm: dtor\n"},
                          Case{kEfsSkip, "BBMgr_QualcommSkipEFS: dtor\nBBMgr_Qualcomm: dtor\n"}}) {
        SchemeJob job(Geometry());
        job.Build(c.id);
        EXPECT_EQ(job.host.CallsOf("MemAlloc").size(), 4u);
        job.Destroy();
        EXPECT_NE(Console().find(c.lines), std::string::npos) << c.id;
        EXPECT_EQ(job.host.CallsOf("MemFree").size(), 4u);
        EXPECT_EQ(job.host.LiveAllocations(), 0u);
    }
}

}  // namespace
