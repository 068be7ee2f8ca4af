// A job whose Initialize failed: the host skips the power-up but still powers down and
// destroys the algorithm, on an object that Initialize left half built.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/nandsim/NandSimJob.h"

using nandsim::NandSimJob;

namespace {

struct InitFault {
    const char* name;
    std::function<void(NandSimJob&)> arrange;
    u32 code;
    const char* text;
};

const InitFault kInitFaults[] = {
    {"NoHostMemory", [](NandSimJob& j) { j.env.host.FailAllocationsFrom(1); }, 553,
     "No enough memory m_PrimaryBadBlockInfo_p"},
    {"OldFpga", [](NandSimJob& j) { j.env.fpga.SetVersion(0x0005, 0); }, 553, "wrong FPGA version"},
    {"UnknownScheme", [](NandSimJob& j) { j.env.host.SetValue("Bad block handling type", 0x7777); }, 553,
     "Unsupported Bad block handling type ID=0x7777"},
    {"PageBitsOnStandardFpga", [](NandSimJob& j) { j.env.host.SetValue("Error bits allowed in one page", 15); }, 553,
     "Error bits allowed per page exceeds maximum of 14"},
    {"PageBitsAbove254", [](NandSimJob& j) {
         j.env.fpga.SetVersion(0xF116, 4);
         j.env.host.SetValue("Error bits allowed in one page", 255);
     }, 553, "Error bits allowed per page exceeds maximum of 254"},
    {"Fill00OutsideAProgramJob", [](NandSimJob& j) {
         j.env.host.SetJobType(0);
         j.env.host.SetValue("Fill00 to Initial BB", 1);
     }, 553, "\"Fill00 to Initial BB\" can only be used in Program Job"},
    {"VerifyLevel", [](NandSimJob& j) { j.env.host.SetValue("Verify Level", 30); }, 553,
     "Unexpected setting for Verify Level"},
    {"TwoDiesWithoutDieTable", [](NandSimJob& j) { j.parms.flags_c |= 0x100; }, 553,
     "Error: No die info while die numbers > 1"},
};

class FailedInitialize : public ::testing::TestWithParam<InitFault> {};

TEST_P(FailedInitialize, PowerDownAndTheDestructorRunSafely) {
    auto job = std::make_unique<NandSimJob>();
    GetParam().arrange(*job);
    std::optional<sim::HostError> e = job->Create();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->code, GetParam().code);
    EXPECT_EQ(e->text, GetParam().text);
    job->env.host.FailAllocationsFrom(-1);

    std::optional<sim::HostError> down = job->Run([&] { job->alg->PowerDown(); });
    EXPECT_FALSE(down) << down->code << " " << down->text;
    EXPECT_TRUE(job->MisCompares().empty());
    for (int s = 1; s <= 4; ++s) EXPECT_EQ(job->env.host.SocketState(s), 1) << s;
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(job->gang.Dut(k).ProtocolFaults().empty()) << k;
    EXPECT_TRUE(job->env.fpga.DataPath().Faults().empty());
    job.reset();  // the destructor on the half-built object
}

INSTANTIATE_TEST_SUITE_P(Steps, FailedInitialize, ::testing::ValuesIn(kInitFaults),
                         [](const ::testing::TestParamInfo<InitFault>& i) { return std::string(i.param.name); });

}  // namespace
