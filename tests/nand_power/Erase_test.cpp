// Erase on four simulated DUTs: the blocks chosen, bad blocks, failures and the host's stop.
#include <gtest/gtest.h>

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

}  // namespace
