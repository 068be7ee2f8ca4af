// OTP pages on a streaming FPGA: the host streams their window too, but the OTP sectors are
// programmed and verified from the image's own bytes, and nothing of the stream past the
// image lands in their window.
#include <string>

#include "PathJob.h"

namespace smpath {
namespace {

class StreamOtp : public PathJobBase {
protected:
    static constexpr u32 kOtpPages = 2;
    // Host sector 2048 lies at device address 11C00000h; each OTP page is 2272 bytes.
    static constexpr u64 kOtpOffset = 0x11C00000ull;
    // Sector 2048 is the OTP area's page 2.
    static constexpr u32 kFirstOtpPage = 2;

    void SetUp() override {
        StartOn(kStream);
        job.env.host.SelectRange(1, kOtpFirstSector, kOtpPages, true);
        m_otp.resize(kOtpPages * kPageBytes);
        for (size_t i = 0; i < m_otp.size(); ++i) m_otp[i] = static_cast<u8>(0xA0 + i % 7);
    }
    // The OTP window over buf, handed over as the host does on this FPGA: streamed.
    ImagePageInfo OtpWindow(std::vector<u8>& buf, bool streamed) {
        ImagePageInfo w = Window(buf.data(), kOtpFirstSector, kOtpPages, static_cast<u32>(buf.size()),
                                 static_cast<u32>(kOtpOffset));
        if (streamed) {
            job.env.fpga.MassStorage().Preload(job.env.host.stream.Position());
            w.xfer_type = ImagePageInfo::XFER_STREAM;
            w.image_pos = kOtpOffset;
        }
        return w;
    }
    int OtpOp(const std::function<int(ImagePageInfo&)>& op, bool streamed = true) {
        m_window = m_otp;
        ImagePageInfo w = OtpWindow(m_window, streamed);
        return Op([&] { return op(w); });
    }
    std::vector<u8> OtpPage(int k, u32 i) const {
        std::vector<u8> page(kPageBytes);
        job.gang.Dut(k).Otp().Read(kFirstOtpPage + i, page.data());
        return page;
    }
    std::vector<u8> ImageOtpPage(u32 i) const {
        return std::vector<u8>(m_otp.begin() + i * kPageBytes, m_otp.begin() + (i + 1) * kPageBytes);
    }

    std::vector<u8> m_otp, m_window;
};

TEST_F(StreamOtp, ProgramVerifyAndReadOfOtpSectorsEqualTheImage) {
    if (!Erased()) return;
    ASSERT_EQ(ProgramOn(), 0);
    const u64 sectorsBefore = job.env.fpga.MassStorage().SectorsLoaded();
    ASSERT_EQ(OtpOp([&](ImagePageInfo& w) { return job.alg->Program(w); }), 0);
    // No page past the image was pulled for the OTP window, and its memory is untouched.
    EXPECT_EQ(job.env.fpga.MassStorage().SectorsLoaded(), sectorsBefore);
    EXPECT_EQ(m_window, m_otp);
    for (int k = 0; k < 4; ++k)
        for (u32 i = 0; i < kOtpPages; ++i) ASSERT_EQ(OtpPage(k, i), ImageOtpPage(i)) << "DUT " << k << " page " << i;

    ASSERT_EQ(VerifyOn(), 0);
    EXPECT_EQ(OtpOp([&](ImagePageInfo& w) { return job.alg->Verify(w); }), 0);
    EXPECT_TRUE(job.MisCompares().empty());

    for (int k = 0; k < 4; ++k) {
        ReadSocketSelect(k);
        std::vector<u8> back(kOtpPages * kPageBytes, 0x00);
        ImagePageInfo w = Window(back.data(), kOtpFirstSector, kOtpPages, static_cast<u32>(back.size()),
                                 static_cast<u32>(kOtpOffset));
        ASSERT_EQ(Op([&] { return job.alg->Read(w); }), 0);
        EXPECT_EQ(back, m_otp) << "DUT " << k;
    }
    ExpectNoFaults();
}

TEST_F(StreamOtp, AWrongOtpByteOnTheDeviceFailsVerify) {
    if (!Erased()) return;
    ASSERT_EQ(ProgramOn(), 0);
    ASSERT_EQ(OtpOp([&](ImagePageInfo& w) { return job.alg->Program(w); }), 0);
    ASSERT_EQ(VerifyOn(), 0);
    // Byte 5 of sector 2048 on DUT 1 reads 00h; the image has A5h there.
    std::vector<u8> dirty(kPageBytes, 0xFF);
    dirty[5] = 0x00;
    job.gang.Dut(1).Otp().Program(kFirstOtpPage, dirty.data(), false);
    job.env.host.StopAtMisCompare(1);
    EXPECT_EQ(OtpOp([&](ImagePageInfo& w) { return job.alg->Verify(w); }), 11);
    const std::vector<sim::MisCompareRecord> expected = {{AlgorithmTypes::DEV_OP_VERIFY, 0x2, 0x7, 0xA5}};
    EXPECT_EQ(job.MisCompares(), expected);
    ExpectNoFaults();
}

}  // namespace
}  // namespace smpath
