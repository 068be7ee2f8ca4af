// Whole jobs on four simulated parts with different factory bad blocks under "Skip Bad
// Blocks": the main road, program failures with their sockets and addresses, the
// bit-error budgets on the standard path, a dirty blank check, the OTP pages.
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "JobFixture.h"

using progtest::JobFixture;

namespace {

// With the bad blocks below, logical block 11 lands on device block 13 on DUT 0 and DUT 1, on 11
// on DUT 2 and on 51 on DUT 3, so a mix-up of logical and device numbers shows.
const u32 kImageBlocks = 12;

// Never block 0; DUT 3 has the most a part may have, DUT 2 none.
std::vector<std::set<u32>> FactoryBad() {
    std::set<u32> many;
    for (u32 b = 5; b < 45; ++b) many.insert(b);
    return {{3, 7, 20}, {1, 2}, {}, many};
}

class SkipJob : public JobFixture {
protected:
    void SetUp() override { Start(kImageBlocks, FactoryBad()); }
    // Programs the image with one page failing on one DUT: the failure is reported once,
    // for that socket, with the page's own address; the other sockets hold the image.
    void ExpectProgramFailureOnly(int dut, u32 block, u32 page) {
        // The result is 0 although a page failed, because the host is not told to stop here; with
        // StopAtMisCompare(1) such a failure ends in 6.
        ASSERT_EQ(ProgramImage(), 0);
        // The address is built from the logical block: block 5, page 10 gives 0x500A, and DUT 2
        // gives the mask 0x4.
        const std::vector<sim::MisCompareRecord> expected = {
            {AlgorithmTypes::DEV_OP_PROGRAM, static_cast<u8>(1u << dut), block << 12 | page, 0xC0}};
        EXPECT_EQ(job.MisCompares(), expected);
        EXPECT_EQ(VerifyImage(), 0);
        EXPECT_EQ(job.MisCompares().size(), 1u);
        for (int k = 0; k < 4; ++k) {
            if (k == dut) continue;
            EXPECT_EQ(DevicePage(k, block, page), ImagePage(block, page)) << "DUT " << k;
        }
        EXPECT_EQ(job.gang.ProtocolFaultCount(), 0u);
    }
};

TEST_F(SkipJob, WholeJobPutsEachLogicalBlockOnTheSocketsGoodBlocksInOrder) {
    if (!Erased()) return;
    // 2008 is 2048 less 40, as many blocks as DUT 3 has good, so each logical block counted here
    // has a place on every socket.
    EXPECT_EQ(job.alg->m_bb_mgr_p->NumBlocksProgGet(), 2008u);
    ASSERT_EQ(Op([&] { return job.alg->BlankCheck(); }), 0);
    ASSERT_EQ(ProgramImage(), 0);
    ASSERT_EQ(VerifyImage(), 0);
    for (int k = 0; k < 4; ++k) {
        std::vector<u8> back(image.size(), 0);
        ImagePageInfo r = Window(back.data(), 0, kImageBlocks, static_cast<u32>(back.size()), 0);
        // Read fills one buffer from one DUT, so the DUT must be selected before each call;
        // without this the same part would be compared four times.
        ReadSocketSelect(k);
        ASSERT_EQ(Op([&] { return job.alg->Read(r); }), 0) << "DUT " << k;
        EXPECT_TRUE(back == image) << "read-back of DUT " << k;
    }
    NANDSIM_OK(job.Run([&] { job.alg->PowerDown(); }));

    for (int k = 0; k < 4; ++k)
        for (u32 l = 0; l < kImageBlocks; ++l)
            for (u32 p = 0; p < kPagesPerBlk; p += 21)
                ASSERT_EQ(DevicePage(k, l, p), ImagePage(l, p)) << "DUT " << k << " block " << l << " page " << p;
    // Factory bad blocks are left as they were.
    for (int k = 0; k < 4; ++k)
        for (u32 b : m_bad[k]) EXPECT_EQ(job.gang.Dut(k).StoredPage(b * kPagesPerBlk)[kMarkColumn], 0x00);
    EXPECT_TRUE(job.MisCompares().empty());
    EXPECT_EQ(job.gang.ProtocolFaultCount(), 0u);
}

TEST_F(SkipJob, ProgramFailureInTheMiddleOfAWindowNamesItsSocketAndPage) {
    if (!Erased()) return;
    // The fault is keyed by device block and its value is the first page that fails: with 10,
    // pages 0 to 9 still program.
    job.gang.Dut(2).Faults().goes_bad_after[PhysicalBlock(2, 5)] = 10;
    ExpectProgramFailureOnly(2, 5, 10);
}

TEST_F(SkipJob, ProgramFailureOnTheWindowsLastPageHasItsOwnAddress) {
    if (!Erased()) return;
    // Logical block 11 is device block 13 on DUT 1, yet the expected address is 0xB03F, made from
    // 11 and page 63.
    job.gang.Dut(1).Faults().goes_bad_after[PhysicalBlock(1, kImageBlocks - 1)] = kPagesPerBlk - 1;
    ExpectProgramFailureOnly(1, kImageBlocks - 1, kPagesPerBlk - 1);
}

TEST_F(SkipJob, ProgramFailureEndsTheJobWhenTheHostSaysStop) {
    if (!Erased()) return;
    job.gang.Dut(0).Faults().goes_bad_after[PhysicalBlock(0, 4)] = 2;
    // Stopping at the first miscompare turns the result from 0 into 6; the rows of DUT 1, which
    // did not fail, then show that a good socket stops too.
    job.env.host.StopAtMisCompare(1);
    EXPECT_EQ(ProgramImage(), 6);
    ASSERT_EQ(job.MisCompares().size(), 1u);
    EXPECT_EQ(job.MisCompares()[0].address, 4u << 12 | 2);
    // Nothing after the failing page was written.
    EXPECT_TRUE(job.gang.Dut(1).Main().IsErased(Row(1, 4, 3)));
    EXPECT_TRUE(job.gang.Dut(1).Main().IsErased(Row(1, 5, 0)));
}

TEST_F(SkipJob, PageBudgetPassesTwoFlippedBitsAndFailsThree) {
    job.env.host.SetValue("Error bits allowed in one page", 2);
    if (!Erased()) return;
    ASSERT_EQ(ProgramImage(), 0);
    // The flips go in after programming. Masks 0x03 and 0x07 flip two and three bits of one byte,
    // at the limit of 2 and just above it.
    job.gang.Dut(1).Faults().read_flips.push_back({Row(1, 2, 3), 100, 0x03});
    job.gang.Dut(3).Faults().read_flips.push_back({Row(3, 4, 7), 200, 0x07});
    job.env.host.ClearEventLog();
    EXPECT_EQ(VerifyImage(), 0);
    ASSERT_EQ(job.MisCompares().size(), 1u);
    const sim::MisCompareRecord m = job.MisCompares()[0];
    EXPECT_EQ(m.op, AlgorithmTypes::DEV_OP_VERIFY);
    EXPECT_EQ(m.dut_mask, 0x8u);
    EXPECT_EQ(m.address, 4u << 12 | 7);
    // Socket names run against the DUT numbers: DUT 3 is Skt1.
    EXPECT_TRUE(job.env.host.EventLogContains("Verify blk 4 page 7 - fail Skt1 (3 bit-errors) - PageErrorBitsAllowed 2\n"));
    EXPECT_TRUE(job.env.host.EventLogContains("Dut#3 found ErrorBits#3 till byte#200 (in one page), block=#4, page=#7\n"));
    EXPECT_FALSE(job.env.host.EventLogContains("Dut#1"));
}

TEST_F(SkipJob, ChipBudgetIsRefusedOnTheStandardPath) {
    job.env.host.SetValue("Error bits allowed per chip", 5);
    if (!Erased()) return;
    ImagePageInfo w = ImageWindow();
    // Run is called directly because Op would turn the expected host error into a test failure.
    std::optional<sim::HostError> e = job.Run([&] { job.alg->Verify(w); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->code, 552u);
    EXPECT_EQ(e->text, "Error bits allowed per chip not supported on PQI");
}

TEST_F(SkipJob, BlankCheckReportsADirtyByteWithItsIndex) {
    if (!Erased()) return;
    std::vector<u8> dirty(kPageBytes, 0xFF);
    dirty[77] = 0xEF;
    // Written straight into the simulated array, past the algorithm, and after the erase, which
    // would have removed it.
    job.gang.Dut(2).Main().Program(Row(2, 3, 9), dirty.data(), false);
    job.env.host.StopAtMisCompare(1);
    EXPECT_EQ(Op([&] { return job.alg->BlankCheck(); }), 3);
    // The byte index is added to the page address: 0x3009 plus 77 is 0x3056. The program and
    // verify records above carry the page address alone.
    const std::vector<sim::MisCompareRecord> expected = {
        {AlgorithmTypes::DEV_OP_BLANKCHECK, 0x4, (3u << 12 | 9) + 77, 0xFFFF}};
    EXPECT_EQ(job.MisCompares(), expected);
}

TEST_F(SkipJob, SelectedOtpPagesAreProgrammedAfterTheImageVerifiedAndReadBack) {
    job.env.host.Select(1, kOtpFirstSector + 0, true);
    job.env.host.Select(1, kOtpFirstSector + 2, true);
    if (!Erased()) return;
    ASSERT_EQ(Op([&] { return job.alg->BlankCheck(); }), 0);
    std::vector<u8> otp(kOtpSectors * kPageBytes);
    for (size_t i = 0; i < otp.size(); ++i) otp[i] = static_cast<u8>(i * 7 + 3);
    ImagePageInfo o = Window(otp.data(), kOtpFirstSector, kOtpSectors, static_cast<u32>(otp.size()), 0);
    ASSERT_EQ(ProgramImage(), 0);
    ASSERT_EQ(Op([&] { return job.alg->Program(o); }), 0);
    // Verifying the image again after the OTP pages shows that programming them neither changed
    // the array nor kept it from being read.
    ASSERT_EQ(VerifyImage(), 0);
    EXPECT_EQ(Op([&] { return job.alg->Verify(o); }), 0);
    for (int k = 0; k < 4; ++k) {
        // The zeros let sector 1 prove that it was not read: an erased page would have come back
        // as FFh.
        std::vector<u8> back(otp.size(), 0);
        ImagePageInfo r = Window(back.data(), kOtpFirstSector, kOtpSectors, static_cast<u32>(back.size()), 0);
        ReadSocketSelect(k);
        ASSERT_EQ(Op([&] { return job.alg->Read(r); }), 0);
        for (u32 s : {0u, 2u})
            EXPECT_EQ(std::memcmp(back.data() + s * kPageBytes, otp.data() + s * kPageBytes, kPageBytes), 0)
                << "DUT " << k << " OTP sector " << s;
        // Sectors not selected are not read.
        EXPECT_EQ(back[1 * kPageBytes], 0) << "DUT " << k;
    }
    EXPECT_TRUE(job.MisCompares().empty());
    EXPECT_EQ(job.gang.ProtocolFaultCount(), 0u);
}

}  // namespace
