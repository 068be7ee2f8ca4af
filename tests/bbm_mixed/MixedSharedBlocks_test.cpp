// "BBM Mixed QT1809": a moved RAW window and window blocks pushed past their window land on
// blocks that are also mapped one to one. A socket on which two programmed logical blocks
// share a device block fails at the scan; the other sockets are programmed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MixedJob.h"
#include "support/SimEnv.h"

using bbmtest::SchemeJob;
using namespace mixedtest;

namespace {

TEST(MixedQT1809, SocketWhoseBlocksShareADeviceBlockFails) {
    struct Case {
        const char* name;
        u32 img_blocks;
        int dut;  // the one DUT with bad blocks
        std::vector<u32> bad;
        std::vector<u32> deselected;
        const char* line;  // null: no socket fails
    };
    const Case cases[] = {
        // RAW window 10..12 moves to 12..14: RAW blocks 11 and 12 land on 13 and 14.
        {"RAW window moved into the image", 16, 1, {11}, {}, "Logical blocks 11 and 13 both map to block 13, on DUT3 \n"},
        {"RAW window moved past its start", 16, 0, {10}, {}, "Logical blocks 12 and 13 both map to block 13, on DUT4 \n"},
        {"RAW window moved past the image", 13, 1, {11}, {}, nullptr},
        {"RAW window moved onto deselected blocks", 16, 1, {11}, {13, 14}, nullptr},
        // RSC 0 window 100..124: one bad block pushes block 124 onto 125.
        {"RSC window block pushed past the window", 130, 2, {101}, {}, "Logical blocks 124 and 125 both map to block 125, on DUT2 \n"},
        {"RSC window block pushed onto a deselected block", 130, 2, {101}, {125}, nullptr},
        // ARM DSP 1 window 250..329: the pushed block 329 lands on 330, past the image.
        {"DSP window block pushed past the image", 330, 3, {300}, {}, nullptr},
        {"DSP window block pushed into the image", 340, 3, {300}, {}, "Logical blocks 329 and 330 both map to block 330, on DUT1 \n"},
        {"no bad blocks", 340, 0, {}, {}, nullptr},
    };
    for (const Case& c : cases) {
        SchemeJob job(Part(c.img_blocks));
        Configure(job.host, Standard());
        for (u32 b : c.deselected) job.host.Select(1, b, false);
        job.Build(kId);
        std::vector<std::vector<u32>> bad(4);
        bad[static_cast<size_t>(c.dut)] = c.bad;
        job.PowerUp(BadArray(bad));

        const auto& fails = job.host.MisCompares();
        if (c.line == nullptr) {
            EXPECT_TRUE(fails.empty()) << c.name;
        } else {
            EXPECT_TRUE(job.host.EventLogContains(c.line)) << c.name;
            ASSERT_EQ(fails.size(), 1u) << c.name;
            EXPECT_EQ(fails[0].op, AlgorithmTypes::DEV_OP_READ) << c.name;
            EXPECT_EQ(fails[0].dut_mask, 1u << c.dut) << c.name;
            EXPECT_EQ(fails[0].address, 0u) << c.name;
            EXPECT_EQ(fails[0].value, 1u) << c.name;
        }
        if (c.img_blocks > 16) continue;  // the programmed pages are checked on the small images
        ASSERT_EQ(job.Program(), 0) << c.name;
        EXPECT_TRUE(job.Verify().empty()) << c.name;
        for (int k = 0; k < 4; ++k) {
            const bool failed = c.line != nullptr && k == c.dut;
            EXPECT_EQ(job.Device(k).WrittenBlocks().empty(), failed) << c.name << ", DUT " << k;
            if (!failed) {
                EXPECT_EQ(job.Device(k).Page(5, 1), job.ImagePage(5, 1)) << c.name << ", DUT " << k;
            }
        }
    }
}

}  // namespace
