// The scheme test harness's own paths that the base schemes do not take: per-socket
// pages and the scheme's own bad-block detection styles.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bbm/BBMgr_Skip.h"
#include "support/SimEnv.h"
#include "support/bbm/SchemeJob.h"

using bbmtest::DeviceImage;
using bbmtest::SchemeGeometry;
using bbmtest::SchemeJob;
using testsupport::ExpectHostError;

namespace {

SchemeGeometry Small() {
    SchemeGeometry g;
    g.dev_blocks = 16;
    g.img_blocks = 4;
    g.pages_per_blk = 4;
    g.blk_bad_max = 2;
    g.main_words = 32;
    g.spare_words = 4;
    return g;
}

// Block 0 page 1 differs per socket; DUT 1 gets nothing there.
class PerSocketPage : public BBMgr_Skip {
public:
    using BBMgr_Skip::BBMgr_Skip;
    // Block 0, page 1 is the special case; other pages fall through to the base class and its gang
    // mapping. In set mode the four pointers are used separately, and the null for DUT 1 means
    // that this socket gets no data for the page.
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override {
        if (blk != 0 || page != 1) return BadBlockMgr::PageDataGet(blk, page, mode, data, window);
        mode = DATA_MODE_SET;
        for (int k = 0; k < 4; ++k) {
            m_pages[k].assign(m_page_sz_bytes, static_cast<u8>(0x10 + k));
            data[k] = k == 1 ? nullptr : m_pages[k].data();
        }
    }

private:
    // The buffers are members because PageDataGet hands out pointers into them that the caller
    // uses after the call has returned.
    std::vector<u8> m_pages[4];
};

TEST(Harness, PerSocketPagesGoToTheirSocketsOnly) {
    SchemeGeometry g = Small();
    SchemeJob job(g);
    job.Build(&BadBlockMgr::ConstructScheme<PerSocketPage, 0>);
    job.PowerUp(std::vector<u8>(g.dev_blocks, 0));
    job.Program();
    EXPECT_EQ(job.Device(0).Page(0, 1), std::vector<u8>(g.PageBytes(), 0x10));
    EXPECT_FALSE(job.Device(1).Written(0, 1));
    EXPECT_EQ(job.Device(3).Page(0, 1), std::vector<u8>(g.PageBytes(), 0x13));
    EXPECT_EQ(job.Device(1).Page(0, 2), job.ImagePage(0, 2));
    // Block 0, page 1 differs from the image on purpose, so an empty result shows that the verify
    // compares with what the scheme delivers.
    EXPECT_TRUE(job.Verify().empty());
}

// Reads one table page (block 7, page 0) and marks block 3 bad on every DUT whose first
// table byte is 00h.
class TableScheme : public BBMgr_Skip {
public:
    using BBMgr_Skip::BBMgr_Skip;
    int BB_QueryStyle() override { return BBMARK_TABLE; }
    int BB_TableGetNumPages() override { return 1; }
    int BB_TableQueryPage(int, int& blk, int& page) override {
        blk = 7;
        page = 0;
        return 1;
    }
    // Keeps the first bus word of each socket's page for BB_GetBadBlockInfo, which is not handed
    // the pages itself.
    int BB_TableAnalyzeResult(int, u16** pages) override {
        for (int k = 0; k < 4; ++k) m_first[k] = pages[k][0];
        return 0;
    }
    bool BB_GetBadBlockInfo(u8* perBlock) override {
        // Returning false means that no bad-block information was found; the detection setting
        // then decides between a failure and the mark scan.
        if (!m_answer) return false;
        for (int k = 0; k < 4; ++k)
            if (m_first[k] == 0) perBlock[3] |= static_cast<u8>(1u << k);
        return true;
    }
    // Static, so it is shared by the schemes of different tests; a test that sets it to false has
    // to put true back.
    static bool m_answer;

private:
    u16 m_first[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
};
bool TableScheme::m_answer = true;

TEST(Harness, TableStyleReadsTheDeviceImagesWhenDetectionIsOn) {
    SchemeGeometry g = Small();
    SchemeJob job(g);
    job.host.SetValue("bad block detection", 1);
    TableScheme::m_answer = true;
    const std::vector<u8> zero(1, 0);
    // This one byte makes DUT 2 the only socket whose table starts with 00h, so block 3 gets mask
    // 0x4. The erased sockets read a non-zero first word.
    job.Device(2).Program(7, 0, zero.data(), 1);  // a device programmed before
    BadBlockMgr& s = job.Build(&BadBlockMgr::ConstructScheme<TableScheme, 0>);
    EXPECT_EQ(job.MarkStyle(), BadBlockMgr::BBMARK_TABLE);
    std::vector<u8> marks(g.dev_blocks, 0);
    marks[9] = 0x1;  // not read: the scheme filled the array
    job.PowerUp(marks);
    EXPECT_EQ(job.BadBlockArray()[3], 0x4);
    EXPECT_EQ(job.BadBlockArray()[9], 0x0);
    EXPECT_EQ(s.m_bad_listed[2], 1u);
    EXPECT_EQ(s.m_bad_list[2][0].block, 3u);
}

TEST(Harness, WithoutTableInformationDetectionOneFailsAndTwoScansTheMarks) {
    TableScheme::m_answer = false;
    // Both passes have a mark on block 9 and a scheme that finds no table. Detection 1 ends the
    // power-up and fails mask 0xF with DEV_OP_BBINFO; detection 2 reads the marks, so block 9 of
    // DUT 0 ends up in the array.
    for (u32 detection : {1u, 2u}) {
        SchemeGeometry g = Small();
        SchemeJob job(g);
        job.host.SetValue("bad block detection", detection);
        job.Build(&BadBlockMgr::ConstructScheme<TableScheme, 0>);
        std::vector<u8> marks(g.dev_blocks, 0);
        marks[9] = 0x1;
        if (detection == 1) {
            auto e = ExpectHostError([&] { job.PowerUp(marks); });
            EXPECT_EQ(e.text, "Unknown error calling BadBlockMemUpdate");
            EXPECT_TRUE(job.host.EventLogContains("BB mark style As error met\n"));
            ASSERT_EQ(job.host.MisCompares().size(), 1u);
            EXPECT_EQ(job.host.MisCompares()[0].op, AlgorithmTypes::DEV_OP_BBINFO);
            EXPECT_EQ(job.host.MisCompares()[0].dut_mask, 0xF);
        } else {
            job.PowerUp(marks);
            EXPECT_TRUE(job.host.EventLogContains("Use BBMARK_DEFAULT BB mark style As error met\n"));
            EXPECT_EQ(job.BadBlockArray()[9], 0x1);
        }
    }
    TableScheme::m_answer = true;
}

// Keeps a one-page table in device block 15 of every socket, written as logical block 0:
// "TBL1", then one byte per device block, 00h where the block is bad on that socket. The
// other logical blocks skip the bad blocks. The table scan reads the table back through
// BBTable_Flexmemcpy; without a table on any active socket the scan falls back.
class TablePageScheme : public BBMgr_Skip {
public:
    using BBMgr_Skip::BBMgr_Skip;
    // Block 15 is the last of the 16 and stays out of the image's reach: the highest logical block
    // is 3, and two bad blocks move it to 5 at most.
    static const u32 kTableBlock = 15;

    // Logical 0 goes to the table block on the four sockets, whatever their lists say. The other
    // numbers keep the skip translation unchanged, so logical 1 still starts counting at block 1
    // and physical block 0 receives no data.
    void BlockNumTranslate(u32 logical, u32 phys[4]) override {
        if (logical != 0) return BBMgr_Skip::BlockNumTranslate(logical, phys);
        for (int k = 0; k < 4; ++k) phys[k] = kTableBlock;
    }
    bool BadBlocksReadNotify() override {
        // The base call comes first and its answer is held until the tables are built, so a stop
        // answer is passed on without leaving old tables behind.
        const bool stop = BadBlockMgr::BadBlocksReadNotify();
        for (int k = 0; k < 4; ++k) {
            m_table[k].assign(m_page_sz_bytes, 0xFF);
            std::memcpy(m_table[k].data(), "TBL1", 4);
            // A block's byte stands at 4 plus its number, after the signature; block 3 is byte 7.
            for (u32 i = 0; i < m_bad_listed[k]; ++i) m_table[k][4 + m_bad_list[k][i].block] = 0x00;
        }
        return stop;
    }
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override {
        if (blk != 0) return BadBlockMgr::PageDataGet(blk, page, mode, data, window);
        mode = DATA_MODE_SET;
        for (int k = 0; k < 4; ++k) data[k] = page == 0 ? m_table[k].data() : nullptr;
    }
    int BB_QueryStyle() override { return BBMARK_TABLE; }
    int BB_TableGetNumPages() override { return 1; }
    int BB_TableQueryPage(int, int& blk, int& page) override {
        blk = kTableBlock;
        page = 0;
        return 1;
    }
    int BB_TableAnalyzeResult(int, u16** pages) override {
        for (int k = 0; k < 4; ++k) {
            m_read[k].assign(m_page_sz_bytes, 0);
            // The page arrives in 16-bit units, so it is turned into bytes before the signature
            // can be compared. The zeros for count and width let the same call serve the 8-bit and
            // the 16-bit bus.
            BBTable_Flexmemcpy(m_read[k].data(), reinterpret_cast<u8*>(pages[k]), 0, 0);
        }
        return 1;
    }
    bool BB_GetBadBlockInfo(u8* perBlock) override {
        bool found = false;
        for (int k = 0; k < 4; ++k) {
            if (!(ActiveDUTMaskGet() & (1u << k))) continue;
            // The size test comes first, since memcmp must not read from a vector that is empty or
            // too short; 4 + 16 = 20 bytes are needed here. A socket without the signature is
            // passed over, and one readable table is enough to return true.
            if (m_read[k].size() < 4 + m_dev_blocks || std::memcmp(m_read[k].data(), "TBL1", 4) != 0) continue;
            found = true;
            for (u32 b = 0; b < m_dev_blocks; ++b)
                if (m_read[k][4 + b] == 0x00) perBlock[b] |= static_cast<u8>(1u << k);
        }
        return found;
    }

private:
    std::vector<u8> m_table[4];
    std::vector<u8> m_read[4];
};

class TablePages : public ::testing::TestWithParam<u8> {
public:
    SchemeGeometry Geometry() const {
        SchemeGeometry g = Small();
        g.bus_bits = GetParam();
        return g;
    }
    // A first job on erased devices: no table yet, so the marks; its program writes the tables.
    static void FirstJob(SchemeJob& job) {
        // Detection 2 is needed on erased devices, as detection 1 would fail the power-up for want
        // of tables.
        job.host.SetValue("bad block detection", 2);
        job.Build(&BadBlockMgr::ConstructScheme<TablePageScheme, 0>);
        std::vector<u8> marks(job.Geometry().dev_blocks, 0);
        marks[3] = 0x4;  // DUT 2
        marks[6] = 0x1;  // DUT 0
        job.PowerUp(marks);
        EXPECT_TRUE(job.host.EventLogContains("Use BBMARK_DEFAULT BB mark style As error met\n"));
        ASSERT_EQ(job.Program(), 0);
    }
    // A next job on those devices, detection 1: the tables must be read.
    static BadBlockMgr& SecondJob(SchemeJob& job, const std::vector<DeviceImage>& devices) {
        job.host.SetValue("bad block detection", 1);
        for (int k = 0; k < 4; ++k) job.Device(k) = devices[static_cast<size_t>(k)];
        return job.Build(&BadBlockMgr::ConstructScheme<TablePageScheme, 0>);
    }
};

std::string PageStart(const DeviceImage& d, u32 bytes) {
    const std::vector<u8> p = d.Page(TablePageScheme::kTableBlock, 0);
    std::string s;
    char hex[4];
    for (u32 i = 0; i < bytes; ++i) {
        std::snprintf(hex, sizeof hex, i ? " %02X" : "%02X", p[i]);
        s += hex;
    }
    return s;
}

// The devices of a finished first job, for the next job's Device(k).
std::vector<DeviceImage> FirstJobDevices(const SchemeGeometry& g) {
    SchemeJob job(g);
    TablePages::FirstJob(job);
    std::vector<DeviceImage> devices;
    // The images are copied out because the job and its devices end with this function.
    for (int k = 0; k < 4; ++k) devices.push_back(job.Device(k));
    return devices;
}

TEST_P(TablePages, ASecondJobReadsBackTheTablesTheFirstWrote) {
    const SchemeGeometry g = Geometry();
    const std::vector<DeviceImage> devices = FirstJobDevices(g);
    // 54 42 4C 31 is "TBL1". DUT 2 has block 3 bad, so byte 4 + 3 = 7 is 00; DUT 0 has block 6
    // bad, so its 00 is at byte 10.
    EXPECT_EQ(PageStart(devices[2], 12), "54 42 4C 31 FF FF FF 00 FF FF FF FF");
    EXPECT_EQ(PageStart(devices[0], 12), "54 42 4C 31 FF FF FF FF FF FF 00 FF");

    SchemeJob job(g);
    BadBlockMgr& s = SecondJob(job, devices);
    job.PowerUp(std::vector<u8>(g.dev_blocks, 0));  // no marks: only the tables know
    std::vector<u8> expect(g.dev_blocks, 0);
    expect[3] = 0x4;
    expect[6] = 0x1;
    EXPECT_EQ(job.BadBlockArray(), expect);
    EXPECT_FALSE(job.host.EventLogContains("Use BBMARK_DEFAULT BB mark style As error met\n"));
    EXPECT_EQ(s.m_bad_listed[2], 1u);
    EXPECT_EQ(s.m_bad_list[2][0].block, 3u);
    // On DUT 2, logical 3 meets bad block 3 and moves to 4; on DUT 0 the bad block 6 lies above
    // and changes nothing.
    EXPECT_EQ(job.Translate(3), (std::vector<u32>{3, 3, 4, 3}));
    EXPECT_TRUE(job.Verify().empty());  // the first job's pages, where this job places them
    job.PowerDown();
    EXPECT_TRUE(job.host.MisCompares().empty());
    EXPECT_FALSE(job.host.EventLogContains("Inconsistent Bad Block Info"));
}

TEST_P(TablePages, PowerDownRereadsTheTablesAndFailsTheSocketWhoseTableChanged) {
    const SchemeGeometry g = Geometry();
    SchemeJob job(g);
    FirstJob(job);
    // Programming clears bits and does not set them, so the 0xFF bytes leave the signature and the
    // other entries as they are and a single byte changes.
    std::vector<u8> patch(g.PageBytes(), 0xFF);
    patch[4 + 9] = 0x00;  // block 9 now listed bad on DUT 1
    job.Device(1).Program(TablePageScheme::kTableBlock, 0, patch.data(), g.PageBytes());
    job.PowerDown();
    EXPECT_TRUE(job.host.EventLogContains("Inconsistent Bad Block Info: Block 9 was 0x0, now it's 0x2\n"));
    EXPECT_FALSE(job.host.EventLogContains("Inconsistent Bad Block Info: Block 3"));
    ASSERT_EQ(job.host.MisCompares().size(), 1u);
    EXPECT_EQ(job.host.MisCompares()[0].op, AlgorithmTypes::DEV_OP_READ);
    EXPECT_EQ(job.host.MisCompares()[0].dut_mask, 0x2);
    EXPECT_EQ(job.host.MisCompares()[0].address, 0u);
    EXPECT_EQ(job.host.MisCompares()[0].value, 0u);
}

// The tables erased by the job, detection 1: the power-down scan fails the bad-block
// information of the active sockets, and nothing is compared.
TEST_P(TablePages, PowerDownWithoutReadableTablesFailsTheBadBlockInformation) {
    const SchemeGeometry g = Geometry();
    const std::vector<DeviceImage> devices = FirstJobDevices(g);
    SchemeJob job(g);
    SecondJob(job, devices);
    job.SetActiveDuts(0xB);
    job.PowerUp(std::vector<u8>(g.dev_blocks, 0));
    // The power-up has already read good tables; the erase then clears block 15 too, so the second
    // scan at power-down finds none. Detection 1 allows no fallback to the marks, and the failed
    // mask is 0xB because DUT 2 is out of the job.
    job.Erase();
    ASSERT_FALSE(job.Device(0).Written(TablePageScheme::kTableBlock, 0));
    job.PowerDown();
    EXPECT_EQ(job.host.EventLog().back(), "BB mark style As error met\n");
    EXPECT_FALSE(job.host.EventLogContains("Inconsistent Bad Block Info"));
    ASSERT_EQ(job.host.MisCompares().size(), 1u);
    EXPECT_EQ(job.host.MisCompares()[0].op, AlgorithmTypes::DEV_OP_BBINFO);
    EXPECT_EQ(job.host.MisCompares()[0].dut_mask, 0xB);
}

INSTANTIATE_TEST_SUITE_P(Buses, TablePages, ::testing::Values(8, 16),
                         [](const auto& info) { return std::to_string(info.param) + "Bit"; });

}  // namespace
