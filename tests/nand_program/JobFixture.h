// A whole job on four simulated parts under "Skip Bad Blocks" (the shared job rig), with
// an image of the first logical blocks, those blocks selected, and the expected place of
// every logical block on each socket.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "bbm/BadBlockMgr.h"
#include "support/nandsim/NandSimJob.h"

namespace progtest {

class JobFixture : public ::testing::Test {
protected:
    static constexpr u32 kPagesPerBlk = 64;
    static constexpr u32 kPageBytes = nandsim::NandSimJob::PAGE_BYTES;
    static constexpr u32 kMarkColumn = nandsim::NandSimJob::MARK_COLUMN;
    static constexpr u32 kBlockBytes = kPagesPerBlk * kPageBytes;
    static constexpr u32 kOtpFirstSector = 2048;
    static constexpr u32 kOtpSectors = 30;

    // imageBlocks logical blocks of image data; factory bad blocks per DUT.
    void Start(u32 imageBlocks, const std::vector<std::set<u32>>& bad) {
        m_imageBlocks = imageBlocks;
        m_bad = bad;
        job.env.fpga.SetVersion(0x0008, 0);  // the standard FPGA: the processor drives the bus
        for (int k = 0; k < 4; ++k)
            for (u32 b : m_bad[k]) job.FactoryMark(k, b, 0);
        image.resize(static_cast<size_t>(imageBlocks) * kBlockBytes);
        u32 x = 0x1234567u;
        for (u8& v : image) {
            x = x * 1103515245u + 12345u;
            v = static_cast<u8>(x >> 16);
        }
        // The bad-block mark position of every page stays erased, as a good image has it.
        for (size_t page = 0; page < image.size() / kPageBytes; ++page) image[page * kPageBytes + kMarkColumn] = 0xFF;
        job.env.host.SetImage(image);
        job.env.host.SelectRange(1, 0, imageBlocks, true);
    }

    // The window of host sectors [first, first + count) over buf, whose first byte is
    // image byte 'offset'.
    static ImagePageInfo Window(u8* buf, u32 first, u32 count, u32 bytes, u32 offset) {
        ImagePageInfo w{};
        w.beg_data_p = buf;
        w.end_data_p = buf + bytes - 1;
        w.beg_data_offset = offset;
        w.first_blk = first;
        w.num_blks = count;
        w.image_pos = ~0ull;
        return w;
    }
    ImagePageInfo ImageWindow() { return Window(image.data(), 0, m_imageBlocks, static_cast<u32>(image.size()), 0); }

    // DUT k's device block of logical block l: the l-th good block.
    u32 PhysicalBlock(int k, u32 l) const {
        u32 b = 0;
        for (u32 seen = 0;; ++b) {
            if (m_bad[k].count(b)) continue;
            if (seen++ == l) return b;
        }
    }
    u32 Row(int k, u32 l, u32 p) const { return PhysicalBlock(k, l) * kPagesPerBlk + p; }
    // Which DUT the host reads from (socket control bits 8-9).
    void ReadSocketSelect(int dut) {
        const u16 ctrl = job.env.fpga.SocketCtrl();
        job.env.fpga.SetSocketCtrl(static_cast<u16>((ctrl & ~0x0300) | (dut << 8)));
    }

    // Initialize, PowerUp, identity, erase: the devices ready for the image. False when
    // that failed or is not in the module yet (the test is then over).
    bool Erased() {
        ToErased();
        return !HasFatalFailure();
    }
    void ToErased() {
        NANDSIM_OK(job.Create());
        BeforePowerUp();
        NANDSIM_OK(job.Run([&] { job.alg->PowerUp(); }));
        bool id = false;
        NANDSIM_OK(job.Run([&] { id = job.alg->IDCheck(); }));
        ASSERT_TRUE(id);
        int erased = -1;
        NANDSIM_OK(job.Run([&] { erased = job.alg->Erase(); }));
        ASSERT_EQ(erased, 0);
    }
    // One host operation that must end without a host error; its result.
    int Op(const std::function<int()>& op) {
        int r = -1;
        std::optional<sim::HostError> e = job.Run([&] { r = op(); });
        EXPECT_FALSE(e) << e->code << " " << e->text;
        return r;
    }
    int ProgramImage() {
        ImagePageInfo w = ImageWindow();
        return Op([&] { return job.alg->Program(w); });
    }
    int VerifyImage() {
        ImagePageInfo w = ImageWindow();
        return Op([&] { return job.alg->Verify(w); });
    }
    std::vector<u8> ImagePage(u32 l, u32 p) const {
        const u8* at = image.data() + (static_cast<size_t>(l) * kPagesPerBlk + p) * kPageBytes;
        return std::vector<u8>(at, at + kPageBytes);
    }
    std::vector<u8> DevicePage(int k, u32 l, u32 p) const {
        return job.gang.Dut(k).StoredPage(Row(k, l, p));
    }

    // Runs between Initialize and the power-up.
    virtual void BeforePowerUp() {}

    // A scheme of the test's own in place of the one Initialize built, from power-up on.
    template <class S>
    S* UseScheme() {
        BadBlockMgr* built = job.alg->m_bb_mgr_p;
        S* s = new (BadBlockMgr::ALIGNED_BUF) S(2048, 2048, kPagesPerBlk, 40, 2048, 224, &job.env.host, 8, 0, 0, 0, 0,
                                                  0, 0);
        s->Initialize();
        m_built = built;
        job.alg->m_bb_mgr_p = s;
        return s;
    }
    void TearDown() override {
        // The pool gives the newest block back first: the test's scheme, then the job.
        if (m_built != nullptr) {
            job.alg->m_bb_mgr_p->DeleteObj();
            job.alg->m_bb_mgr_p = m_built;
        }
    }

    nandsim::NandSimJob job;
    BadBlockMgr* m_built = nullptr;
    std::vector<u8> image;
    u32 m_imageBlocks = 0;
    std::vector<std::set<u32>> m_bad;
};

}  // namespace progtest
