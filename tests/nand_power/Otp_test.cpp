// The OTP area on four simulated DUTs, in both command sets.
#include <gtest/gtest.h>

#include <numeric>

#include "support/nandsim/NandSimJob.h"

using nandsim::NandSimJob;

namespace {

const u32 kFirstSector = 2048, kSectors = 30, kSectorBytes = 2272;

// An OTP read is not polled: the module waits a fixed delay; with the model's page ready
// at once its length does not matter.
sim::NandTiming OtpTiming() {
    sim::NandTiming t = nandsim::FastTiming();
    t.read_ns = 0;
    return t;
}

class OtpTest : public ::testing::TestWithParam<u32> {
protected:
    void SetUp() override {
        job.env.host.SetValue("MT29FCMD", GetParam());
        NANDSIM_OK(job.Create());
        NANDSIM_OK(job.Run([&] { job.alg->PowerUp(); }));
        image.assign(kSectors * kSectorBytes, 0xFF);
        window = ImagePageInfo{};
        window.beg_data_p = image.data();
        window.end_data_p = image.data() + image.size() - 1;
        window.first_blk = kFirstSector;
        window.num_blks = kSectors;
    }
    u8* Sector(u32 sector) { return image.data() + (sector - kFirstSector) * kSectorBytes; }
    void Pattern(u32 sector, u8 seed) {
        for (u32 i = 0; i < kSectorBytes; ++i) Sector(sector)[i] = static_cast<u8>(seed + i * 7);
    }
    std::vector<u8> OtpPage(int dut, u32 page) {
        std::vector<u8> out(kSectorBytes);
        job.gang.Dut(dut).Otp().Read(page, out.data());
        return out;
    }
    int Call(const std::function<int()>& op) {
        int result = -1;
        auto err = job.Run([&] { result = op(); });
        EXPECT_FALSE(err) << (err ? err->text : "");
        return result;
    }

    NandSimJob job{OtpTiming()};
    std::vector<u8> image;
    ImagePageInfo window{};
};

TEST_P(OtpTest, ProgramVerifyAndReadASelectedSector) {
    Pattern(2050, 0x11);
    job.env.host.Select(1, 2050, true);
    EXPECT_EQ(Call([&] { return job.alg->BlankCheckOTP(); }), 0);
    EXPECT_EQ(Call([&] { return job.alg->ProgramOTP(window); }), 0);
    const std::vector<u8> want(Sector(2050), Sector(2050) + kSectorBytes);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(OtpPage(k, 4), want) << "sector 2050 is OTP page 4, DUT " << k;
    EXPECT_TRUE(job.gang.Dut(0).Otp().IsErased(2));
    EXPECT_EQ(Call([&] { return job.alg->VerifyOTP(window); }), 0);

    std::fill(image.begin(), image.end(), 0);
    EXPECT_EQ(Call([&] { return job.alg->ReadOTP(window); }), 0);
    EXPECT_EQ(std::vector<u8>(Sector(2050), Sector(2050) + kSectorBytes), want);
    EXPECT_EQ(Sector(2049)[0], 0) << "an unselected sector is not read";
    EXPECT_TRUE(job.MisCompares().empty());
    EXPECT_EQ(job.gang.ProtocolFaultCount(), 0u);
}

TEST_P(OtpTest, VerifyAndBlankCheckReportTheFailingByte) {
    Pattern(2048, 0x40);
    job.env.host.Select(1, 2048, true);
    EXPECT_EQ(Call([&] { return job.alg->ProgramOTP(window); }), 0);
    job.env.host.StopAtMisCompare(1);
    Sector(2048)[5] ^= 0x01;
    EXPECT_EQ(Call([&] { return job.alg->VerifyOTP(window); }), 11);
    ASSERT_EQ(job.MisCompares().size(), 1u);
    EXPECT_EQ(job.MisCompares()[0].op, AlgorithmTypes::DEV_OP_VERIFY);
    EXPECT_EQ(job.MisCompares()[0].dut_mask, 0xF);
    EXPECT_EQ(job.MisCompares()[0].address, 0x2u + 5) << "OTP page 2, byte 5";
    EXPECT_EQ(job.MisCompares()[0].value, Sector(2048)[5]);

    job.env.host.ClearMisCompares();
    EXPECT_EQ(Call([&] { return job.alg->BlankCheckOTP(); }), 3);
    ASSERT_EQ(job.MisCompares().size(), 1u);
    EXPECT_EQ(job.MisCompares()[0].op, AlgorithmTypes::DEV_OP_BLANKCHECK);
    EXPECT_EQ(job.MisCompares()[0].address, 0x2u);
}

TEST_P(OtpTest, ForceBlankCheckCoversEveryPage) {
    job.gang.Dut(3).Otp().Program(31, std::vector<u8>(kSectorBytes, 0x00).data(), false);
    EXPECT_EQ(Call([&] { return job.alg->BlankCheckOTP(); }), 0) << "nothing selected";
    job.env.host.SetValue("Force OTP Blank Check", 1);
    NANDSIM_OK(job.Run([&] { job.alg->Initialize(); }));
    job.env.host.StopAtMisCompare(1);
    EXPECT_EQ(Call([&] { return job.alg->BlankCheckOTP(); }), 3);
    ASSERT_EQ(job.MisCompares().size(), 1u);
    EXPECT_EQ(job.MisCompares()[0].dut_mask, 0x8);
    EXPECT_EQ(job.MisCompares()[0].address, 31u);
}

TEST_P(OtpTest, ProtectLocksTheAreaAndALaterProgramFailsTheSockets) {
    EXPECT_EQ(Call([&] { return job.alg->Protect(); }), 0);
    EXPECT_FALSE(job.gang.Dut(0).OtpLocked()) << "nothing selected for protection: nothing sent";
    for (u32 s : {2048u, 2060u}) job.env.host.Select(2, s, true);
    EXPECT_EQ(Call([&] { return job.alg->Protect(); }), 0);
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(job.gang.Dut(k).OtpLocked());
    EXPECT_TRUE(job.MisCompares().empty());

    Pattern(2051, 0x22);
    job.env.host.Select(1, 2051, true);
    job.env.host.SetTakeFailedSocketsOut(false);
    EXPECT_EQ(Call([&] { return job.alg->ProgramOTP(window); }), 0) << "the host went on";
    EXPECT_EQ(job.LogLines("MT29OTP pages are protected."), (std::vector<std::string>{"MT29OTP pages are protected."}));
    ASSERT_EQ(job.MisCompares().size(), 1u);
    EXPECT_EQ(job.MisCompares()[0].op, AlgorithmTypes::DEV_OP_PROGRAM);
    EXPECT_EQ(job.MisCompares()[0].dut_mask, 0xF);
    EXPECT_EQ(job.MisCompares()[0].address, 0u);
    EXPECT_EQ(job.MisCompares()[0].value, 0xE0);
    EXPECT_TRUE(job.gang.Dut(0).Otp().IsErased(5));
}

INSTANTIATE_TEST_SUITE_P(CommandSets, OtpTest, ::testing::Values(0u, 1u),
                         [](const auto& info) { return info.param ? std::string("ModeSwitch") : std::string("OtpCommands"); });

}  // namespace
