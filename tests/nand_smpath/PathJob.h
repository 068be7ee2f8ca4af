// The whole job of the programming tests on a chosen data path: the standard FPGA (the
// processor drives every cycle), an accelerated FPGA (the SM engine) or a streaming FPGA
// (the host streams the image; its windows say so).
#pragma once
#include <vector>

#include "bbm/BBMgr_Skip.h"
#include "nand_program/JobFixture.h"

namespace smpath {

enum class Path { Standard, Engine, Stream };

struct PathCase {
    Path path;
    const char* name;
    u16 version;
    u8 revision;
};

inline const PathCase kStandard{Path::Standard, "Standard", 0x0008, 0};
inline const PathCase kEngine{Path::Engine, "Engine", 0xF116, 4};
inline const PathCase kStream{Path::Stream, "Stream", 0xF117, 4};

class PathJobBase : public progtest::JobFixture {
protected:
    static constexpr u32 kImageBlocks = 4;
    static constexpr u32 kBlockBytes = kPagesPerBlk * kPageBytes;

    // Factory bad blocks per DUT: never block 0.
    static std::vector<std::set<u32>> FactoryBad() { return {{1}, {2, 3}, {}, {4}}; }

    void StartOn(const PathCase& c, u32 blocks = kImageBlocks) {
        m_case = c;
        Start(blocks, FactoryBad());
        job.env.fpga.SetVersion(c.version, c.revision);
        if (c.path == Path::Stream) job.env.host.stream.SetData(image);
    }
    // The image window, streamed on the streaming FPGA. The streaming pass may copy ring
    // pages into the window's memory: it gets memory of its own.
    ImagePageInfo PathWindow() {
        if (m_case.path != Path::Stream) return ImageWindow();
        // The firmware's preload from the stream's position (the FPGA's self tests at
        // Initialize overwrote the page RAM).
        job.env.fpga.MassStorage().Preload(job.env.host.stream.Position());
        m_windowMem = image;
        ImagePageInfo w = Window(m_windowMem.data(), 0, m_imageBlocks, static_cast<u32>(m_windowMem.size()), 0);
        w.xfer_type = ImagePageInfo::XFER_STREAM;
        w.image_pos = 0;
        return w;
    }
    int ProgramOn() {
        ImagePageInfo w = PathWindow();
        return Op([&] { return job.alg->Program(w); });
    }
    int VerifyOn() {
        ImagePageInfo w = PathWindow();
        return Op([&] { return job.alg->Verify(w); });
    }
    int BlankCheckOn() {
        return Op([&] { return job.alg->BlankCheck(); });
    }
    // Pages holding data on DUT k: the image's and the factory marks, nothing else.
    void ExpectImageOnly(int k) {
        for (u32 l = 0; l < m_imageBlocks; ++l)
            for (u32 p = 0; p < kPagesPerBlk; ++p) {
                ASSERT_EQ(DevicePage(k, l, p), ImagePage(l, p)) << "DUT " << k << " block " << l << " page " << p;
                ASSERT_EQ(job.gang.Dut(k).Main().Programs(Row(k, l, p)), 1u);
            }
        EXPECT_EQ(job.gang.Dut(k).Main().StoredPages(), m_imageBlocks * kPagesPerBlk + m_bad[k].size()) << "DUT " << k;
    }
    void ExpectNoFaults() {
        EXPECT_EQ(job.gang.ProtocolFaultCount(), 0u);
        for (int k = 0; k < 4; ++k) {
            const std::vector<sim::NandProtocolFault>& f = job.gang.Dut(k).ProtocolFaults();
            if (!f.empty()) ADD_FAILURE() << "DUT " << k << ": " << f.front().text;
        }
        for (const std::string& f : job.env.fpga.DataPath().Faults()) ADD_FAILURE() << f;
    }
    // A bit flipped in what DUT k reads back of logical page (l, p).
    void FlipOnRead(int k, u32 l, u32 p, u32 byte = 100) {
        job.gang.Dut(k).Faults().read_flips.push_back({Row(k, l, p), byte, 0x01});
    }
    void DirtyByte(int k, u32 l, u32 p, u32 byte) {
        std::vector<u8> dirty(kPageBytes, 0xFF);
        dirty[byte] = 0xEF;
        job.gang.Dut(k).Main().Program(Row(k, l, p), dirty.data(), false);
    }

    PathCase m_case = kStandard;
    std::vector<u8> m_windowMem;
};

// "Skip Bad Blocks" with page kPage of block kBlock handed out per socket; the DUTs of
// LeftOut get no data for it.
template <u8 LeftOut>
class SetPageScheme : public BBMgr_Skip {
public:
    using BBMgr_Skip::BBMgr_Skip;
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& w) override {
        BBMgr_Skip::PageDataGet(blk, page, mode, data, w);
        if (blk != kBlock || page != kPage || data[0] == nullptr) return;
        mode = DATA_MODE_SET;
        for (int k = 1; k < 4; ++k) data[k] = data[0];
        for (int k = 0; k < 4; ++k)
            if ((LeftOut >> k) & 1) data[k] = nullptr;
    }
    static constexpr u32 kBlock = 1, kPage = 3;
};

}  // namespace smpath
