// Erase on four simulated DUTs: the blocks chosen, bad blocks, failures and the host's stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "sim/os/DebugConsole.h"
#include "support/nandsim/NandSimJob.h"

using nandsim::NandSimJob;

namespace {

const u32 kSchemeBlocks = 2048 - 40;  // "Skip Bad Blocks": the blocks that can hold the image

int Erase(NandSimJob& job) {
    int result = -1;
    auto err = job.Run([&] { result = job.alg->Erase(); });
    EXPECT_FALSE(err) << (err ? err->text : "");
    return result;
}

TEST(Erase, UnselectedImageBlocksStayAndBlocksPastTheSchemesCountAreErased) {
    NandSimJob job;
    for (u32 b : {3u, kSchemeBlocks - 1, kSchemeBlocks, 2047u}) job.FillPage(0, b, 3, 0x5A);
    job.env.host.Select(0, 3, true);
    NANDSIM_OK(job.Create());
    NANDSIM_OK(job.Run([&] { job.alg->PowerUp(); }));
    EXPECT_EQ(Erase(job), 0);
    EXPECT_TRUE(job.PageErased(0, 3, 3));
    EXPECT_FALSE(job.PageErased(0, kSchemeBlocks - 1, 3));
    EXPECT_TRUE(job.PageErased(0, kSchemeBlocks, 3));
    EXPECT_TRUE(job.PageErased(0, 2047, 3));
    EXPECT_TRUE(job.MisCompares().empty());
}

TEST(Erase, ABadBlockIsErasedWithItsSocketOutUnlessHandlingTypeIsZero) {
    for (u32 type : {1u, 0u}) {
        NandSimJob job;
        job.env.host.SetValue("Bad block handling type", type);
        job.FactoryMark(1, 2, 0);
        job.FillPage(1, 2, 5, 0x00);
        job.FillPage(0, 2, 5, 0x00);
        job.env.host.Select(0, 2, true);
        NANDSIM_OK(job.Create());
        NANDSIM_OK(job.Run([&] { job.alg->PowerUp(); }));
        EXPECT_EQ(Erase(job), 0);
        EXPECT_TRUE(job.PageErased(0, 2, 5));
        EXPECT_EQ(job.PageErased(1, 2, 5), type == 0) << "type " << type;
        EXPECT_EQ(job.env.host.SocketState(3), 1) << "socket of DUT 1 back in the job";
        EXPECT_TRUE(job.MisCompares().empty());
    }
}

TEST(Erase, AFailureIsReportedWithTheBlockAndStatusAndAStopGivesTen) {
    for (bool stop : {false, true}) {
        NandSimJob job;
        job.gang.Dut(2).Faults().erase_fail.blocks = {5};
        job.env.host.SetTakeFailedSocketsOut(false);
        if (stop) job.env.host.StopAtMisCompare(1);
        for (u32 b : {5u, 6u}) job.env.host.Select(0, b, true);
        job.FillPage(0, 6, 5, 0x00);  // not a mark page: block 6 stays good on DUT 0
        NANDSIM_OK(job.Create());
        NANDSIM_OK(job.Run([&] { job.alg->PowerUp(); }));
        EXPECT_EQ(Erase(job), stop ? 10 : 0);
        const auto got = job.MisCompares();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].op, AlgorithmTypes::DEV_OP_ERASE);
        EXPECT_EQ(got[0].dut_mask, 0x4);
        EXPECT_EQ(got[0].address, 5u << 12);
        EXPECT_EQ(got[0].value, 0xC0);
        EXPECT_EQ(job.PageErased(0, 6, 5), !stop) << "the erase goes on only when the host says so";
    }
}

TEST(Erase, AStopRequestEndsWithOne) {
    NandSimJob job;
    job.env.host.Select(0, 1, true);
    NANDSIM_OK(job.Create());
    NANDSIM_OK(job.Run([&] { job.alg->PowerUp(); }));
    job.env.host.RequestStop(true);
    EXPECT_EQ(Erase(job), 1);
}

// Erase through the scheme (DEVPARMS flags_c bit 1h, or a scheme that asks for it): the
// device blocks behind the selected logical blocks and nothing else.
TEST(EraseUsingBBM, ErasesTheDeviceBlocksBehindTheSelectedLogicalBlocksOnly) {
    NandSimJob job;
    job.parms.flags_c |= 0x1;
    job.FactoryMark(1, 2, 0);  // DUT 1: logical 2 and 3 on blocks 3 and 4
    const u32 blocks[] = {0, 1, 2, 3, 4, 5, kSchemeBlocks, 2047};
    for (int k = 0; k < 4; ++k)
        for (u32 b : blocks) job.FillPage(k, b, 9, 0x5A);
    for (u32 l : {1u, 2u, 3u}) job.env.host.Select(0, l, true);
    NANDSIM_OK(job.Create());
    NANDSIM_OK(job.Run([&] { job.alg->PowerUp(); }));
    EXPECT_EQ(Erase(job), 0);
    const std::vector<std::vector<u32>> erased = {{1, 2, 3}, {1, 3, 4}, {1, 2, 3}, {1, 2, 3}};
    for (int k = 0; k < 4; ++k)
        for (u32 b : blocks) {
            const auto& e = erased[static_cast<size_t>(k)];
            EXPECT_EQ(job.PageErased(k, b, 9), std::find(e.begin(), e.end(), b) != e.end()) << "DUT " << k << " block " << b;
        }
    EXPECT_FALSE(job.PageErased(1, 2, 0)) << "the bad block keeps its mark";
    EXPECT_TRUE(job.MisCompares().empty());
    EXPECT_TRUE(sim::DebugConsole::Get().Contains("StdNand::EraseUsingBBM()\n"));
}

TEST(EraseUsingBBM, AFailureNamesTheLogicalBlockAndAStopEndsWithTen) {
    for (bool stop : {false, true}) {
        NandSimJob job;
        job.parms.flags_c |= 0x1;
        job.FactoryMark(1, 2, 0);
        job.gang.Dut(1).Faults().erase_fail.blocks = {4};  // logical 3 on DUT 1
        job.env.host.SetTakeFailedSocketsOut(false);
        if (stop) job.env.host.StopAtMisCompare(1);
        for (u32 l : {3u, 4u}) job.env.host.Select(0, l, true);
        job.FillPage(0, 4, 9, 0x00);
        NANDSIM_OK(job.Create());
        NANDSIM_OK(job.Run([&] { job.alg->PowerUp(); }));
        EXPECT_EQ(Erase(job), stop ? 10 : 0);
        const std::vector<sim::MisCompareRecord> expected = {{AlgorithmTypes::DEV_OP_ERASE, 0x2, 3u << 12, 0xC0}};
        EXPECT_EQ(job.MisCompares(), expected);
        EXPECT_EQ(job.PageErased(0, 4, 9), !stop) << "logical 4 is erased only when the host goes on";
    }
}

TEST(EraseUsingBBM, AStopRequestEndsWithOne) {
    NandSimJob job;
    job.parms.flags_c |= 0x1;
    job.env.host.Select(0, 1, true);
    job.FillPage(2, 1, 9, 0x00);
    NANDSIM_OK(job.Create());
    NANDSIM_OK(job.Run([&] { job.alg->PowerUp(); }));
    job.env.host.RequestStop(true);
    EXPECT_EQ(Erase(job), 1);
    EXPECT_FALSE(job.PageErased(2, 1, 9));
}

TEST(EraseUsingBBM, ASchemeThatAsksForItGetsIt) {
    NandSimJob job;
    job.env.host.SetValue("Bad block handling type", 0xee);  // its last logical block: device block 2047
    for (int k = 0; k < 4; ++k)
        for (u32 b : {2040u, 2047u}) job.FillPage(k, b, 9, 0x5A);
    NANDSIM_OK(job.Create());
    NANDSIM_OK(job.Run([&] { job.alg->PowerUp(); }));
    const u32 last = job.alg->m_bb_mgr_p->NumBlocksProgGet() - 1;
    job.env.host.Select(0, last, true);
    EXPECT_EQ(Erase(job), 0);
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(job.PageErased(k, 2047, 9)) << k;
        EXPECT_FALSE(job.PageErased(k, 2040, 9)) << k << ": past the scheme's count, but not selected";
    }
}

}  // namespace
