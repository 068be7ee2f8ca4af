// What a job left behind when a host error ended it does not reach the next job.
#include <gtest/gtest.h>

#include "LM_Phapi.h"
#include "sim/os/DebugConsole.h"
#include "support/nandsim/NandSimJob.h"

using nandsim::NandSimJob;

namespace {

TEST(PowerUpAfterAFailedJob, ALeftScanCopyIsReleasedInsteadOfFailing) {
    NandSimJob job;
    NANDSIM_OK(job.Create());
    job.alg->m_pScanCopy = new u8[2048]();  // as a power-up ended by an error leaves it
    NANDSIM_OK(job.Run([&] { job.alg->PowerUp(); }));
    EXPECT_EQ(job.alg->m_pScanCopy, nullptr);
    EXPECT_NE(sim::DebugConsole::Get().Text().find("releasing the bad-block scan state"), std::string::npos);
}

TEST(PowerUpAfterAFailedJob, DeselectedSocketsComeBackButAFailedOneStaysOut) {
    NandSimJob job;
    NANDSIM_OK(job.Create());
    // DUTs 1 and 2 were out for a die switch when the error came; DUT 1 had failed first.
    job.alg->m_DutsOff = 0x6;
    job.env.host.SocketStateSet(4, 3);
    job.env.host.SocketStateSet(4, 2);
    theLM_Phapi.SocketFailStatusSet(AlgorithmTypes::DEV_OP_PROGRAM, 0x2, 0x5000);
    NANDSIM_OK(job.Run([&] { job.alg->PowerUp(); }));
    EXPECT_EQ(job.alg->m_DutsOff, 0u);
    EXPECT_EQ(job.env.host.SocketState(2), 1);
    EXPECT_EQ(job.env.host.SocketState(3), 4);
}

}  // namespace
