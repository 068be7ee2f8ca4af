// SchemeJob: runs one bad-block scheme through a job the way the NAND algorithm drives it,
// on any geometry, and keeps per socket the device image the scheme asks to be programmed.
//
// The job sits on the simulated bus (FPGA registers, platform services registered with a
// RecordingHost), so the active sockets are the FPGA's socket-control bits, as in a job.
// Each step plays the algorithm's calls on the scheme in the algorithm's order:
//
//   Build(id)   registry listing, Construct by "Bad block handling type", GetBadBlockMarkOffset,
//               Initialize, NewImageDataNotify, BB_QueryStyle (when "bad block detection" is
//               set), BBMDisturbBlankCheck, GetNumBlocksPreProg, NumBlocksProgGet and
//               QueryExpOnChipECCState of the selected blocks
//   PowerUp(bad)  the scan by the scheme's style (table and page-check styles read the device
//               images below), GetBlocksToMarkBad, NewDevicesNotify, ReportBadBlock per bad
//               block in ascending order, ReportBackBadBlock, PostBadBlockInfo,
//               BadBlocksReadNotify, the pre-programmed blocks' selection
//   Erase()     NeedBBMStyleErase, then the scheme's blocks or the whole device
//   Program()   first call: blocks to mark, zero filling, pre-programmed blocks; then per
//               selected logical block below NumBlocksProgGet: QueryExpOnChipECCState, the
//               translation (phys[] preset to the logical block), per page
//               NumWordsProgPerPageGet and PageDataGet
//   Verify()    the same pages compared with the device images (NumBlocksReadGet under host
//               operation 13)
//   Read()      NumBlocksReadGet, NumWordsReadPerPageGet and PageDataGetRead per page from the
//               read socket, then NewImageDataNotify
//   PowerDown(second)  with "Check BB Marker In DataFile" on (the default), the second scan:
//               the given array, or without one the power-up scan again on the device images
//               as they are now (BB_InitialHandleBBMark, table or page-check reads,
//               BB_GetBadBlockInfo and its fallbacks; the mark scan finds the power-up marks
//               and the mark pages the job wrote); every block whose bits differ on an active
//               DUT posts "Inconsistent Bad Block Info: ..." and those DUTs fail with
//               MisCompare(6, mask, 0, 0); then CleanUpGetBlocksToMarkBad
//   Destroy()   DeleteObj (also done by the destructor)
//
// The bad-block array has one byte per device block, bit k = bad on DUT k. The algorithm's
// host errors ("unexpected number or position of bad blocks see eventlog", ...) are raised
// through the host and reach the test as sim::HostError. Every sector of kinds 0 and 1 starts
// selected. Keep img_blocks small where pages are programmed: the image is held in memory.
// The platform services and the pool are module-wide: one SchemeJob at a time.
//
// A second job on the same devices (a table written by the first job and read back by a new
// scheme object): copy the four DeviceImages out, end the first job, and assign them into
// the next job's Device(k) before its PowerUp.
//
// Example:
//
//   #include "support/bbm/SchemeJob.h"
//
//   TEST(BBMgr_Skip, SkipsTheBadBlocksOfEachSocket) {
//       bbmtest::SchemeGeometry g;          // this part: 2048 blocks x 64 pages x 2048+224 bytes
//       g.img_blocks = 4;
//       bbmtest::SchemeJob job(g);
//       job.Build(0x1);                     // "Skip Bad Blocks"
//       std::vector<u8> bad(g.dev_blocks, 0);
//       bad[1] = 1u << 2;                   // block 1 bad on DUT 2
//       job.PowerUp(bad);
//       EXPECT_EQ(job.Program(), 0);
//       EXPECT_EQ(job.Device(2).Page(2, 0), job.ImagePage(1, 0));  // moved past the bad block
//       EXPECT_EQ(job.Device(0).Page(1, 0), job.ImagePage(1, 0));
//       EXPECT_TRUE(job.Verify().empty());
//       EXPECT_EQ(job.host.CallsOf("MisCompare").size(), 0u);
//   }
//
// Settings go to job.host before Build (job.host.SetValue(name, value)); a test that needs a
// scheme of its own geometry changes SchemeGeometry (e.g. main_words 256, spare_words 8,
// bus_bits 16 for 512+16-byte pages on a 16-bit bus).
#pragma once
#include <map>
#include <memory>
#include <vector>

#include "LM_Phapi.h"
#include "bbm/BadBlockMgr.h"
#include "sim/fpga/SimFpga.h"
#include "support/bbm/RecordingHost.h"

namespace bbmtest {

// Geometry and limits a scheme is built with; defaults are this part's.
struct SchemeGeometry {
    u32 dev_blocks = 2048;
    u32 img_blocks = 2048;
    u32 pages_per_blk = 64;
    u32 blk_bad_max = 40;
    u32 main_words = 2048;
    u32 spare_words = 224;
    u8 bus_bits = 8;
    u32 die_start = 0, die_img_start = 0, die_end = 0, die_img_end = 0, whole_max = 0;

    u32 PageBytes() const { return (main_words + spare_words) * bus_bits / 8; }
    u32 BlockBytes() const { return PageBytes() * pages_per_blk; }
    BadBlockMgr::BB_SCHEME_PARAMS Params(FlashProgAPI* api) const;
};

// What one socket's device holds: the pages written since the last erase (all others
// read erased, FFh). A program ANDs into the page, as on the part.
class DeviceImage {
public:
    explicit DeviceImage(const SchemeGeometry& g) : m_g(g) {}
    std::vector<u8> Page(u32 blk, u32 page) const;
    bool Written(u32 blk, u32 page) const { return m_pages.count(Key(blk, page)) != 0; }
    int ProgramCount(u32 blk, u32 page) const;
    // Device blocks with at least one written page, ascending.
    std::vector<u32> WrittenBlocks() const;
    size_t PagesWritten() const { return m_pages.size(); }
    // For setting up a device programmed earlier (table and page-check scans).
    void Program(u32 blk, u32 page, const u8* data, u32 bytes);
    void EraseBlock(u32 blk);

private:
    u64 Key(u32 blk, u32 page) const { return static_cast<u64>(blk) * m_g.pages_per_blk + page; }
    SchemeGeometry m_g;
    std::map<u64, std::vector<u8>> m_pages;
    std::map<u64, int> m_programs;
};

struct VerifyMismatch {
    int dut;
    u32 blk, page;   // logical block and page
    u32 byte_index;  // first differing byte of the page
};

class SchemeJob {
public:
    explicit SchemeJob(const SchemeGeometry& g = SchemeGeometry());
    ~SchemeJob();
    SchemeJob(const SchemeJob&) = delete;
    SchemeJob& operator=(const SchemeJob&) = delete;

    // The job's sockets: bit k = DUT k takes part (FPGA socket control and host state).
    void SetActiveDuts(u8 mask);
    // The image the host holds; by default a pattern of img_blocks blocks, every page distinct.
    void SetImage(std::vector<u8> image);
    // Block blk comes, in Program and Verify, as a host sector of one page: every page of it
    // gets a window of one sector over page (a whole page of bytes) instead of the image's
    // window. Program() and Verify() also take such a block beyond the image.
    void SetPageWindow(u32 blk, std::vector<u8> page);
    static std::vector<u8> PatternImage(const SchemeGeometry& g, u32 blocks);

    BadBlockMgr& Build(u32 schemeId);
    // The same with a scheme that is not registered, e.g. &BadBlockMgr::ConstructScheme<MyClass, 0>.
    BadBlockMgr& Build(BadBlockMgr::ConstructFn construct);
    void PowerUp(const std::vector<u8>& badBlocks);
    int Erase();
    int Program();
    int Program(u32 firstBlk, u32 numBlks);
    std::vector<VerifyMismatch> Verify();
    // The image as read back from DUT readDut (-1: the lowest active DUT), which the socket
    // control's read select then names.
    std::vector<u8> Read(int readDut = -1);
    // DUTs whose selected blocks are not blank.
    u8 BlankCheck();
    void PowerDown(const std::vector<u8>* secondScan = nullptr);
    void Destroy();

    BadBlockMgr& Scheme() { return *m_scheme; }
    DeviceImage& Device(int dut) { return m_devices[static_cast<size_t>(dut)]; }
    // The image the host holds (the job keeps no copy of its own).
    const std::vector<u8>& Image() const { return host.Image(); }
    std::vector<u8> ImagePage(u32 blk, u32 page) const;
    // The scheme's device blocks for a logical block, as the algorithm asks them.
    std::vector<u32> Translate(u32 logical);
    // The array handed to the scheme at the last power-up (after the scheme's additions).
    const std::vector<u8>& BadBlockArray() const { return m_bad; }
    const SchemeGeometry& Geometry() const { return m_g; }
    int MarkStyle() const { return m_style; }

    sim::SimFpga fpga;
    RecordingHost host;

private:
    struct EnvReset {
        EnvReset();
    } m_reset;
    SchemeGeometry m_g;
    BadBlockMgr::BB_SCHEME_PARAMS m_params;
    BadBlockMgr* m_scheme = nullptr;
    std::vector<DeviceImage> m_devices;
    std::vector<u8> m_bad;
    std::vector<u8> m_marks;   // the marks given at power-up
    std::vector<u8> m_marked;  // blocks the job wrote mark pages into, per DUT bit
    std::vector<u8> m_scan_copy;
    u32 m_detection = 0;
    int m_style = 0;
    bool m_first_program = true;
    bool m_read_done = false;
    int m_blocks_to_mark_result = 2;
    int m_num_to_mark[4] = {0, 0, 0, 0};
    u32* m_blocks_to_mark[4] = {nullptr, nullptr, nullptr, nullptr};
    std::vector<u8> m_mark_page;
    int m_mark_page_len = 0;
    std::vector<u32> m_preprog_taken;
    std::map<u32, std::vector<u8>> m_page_windows;

    BadBlockMgr& Start();
    u8 ActiveDuts();
    bool Selected(int kind, u32 sector);
    ImagePageInfo WholeWindow(const std::vector<u8>& bytes);
    // The window of block blk: its one-page window when it has one, else whole.
    ImagePageInfo BlockWindow(u32 blk, const ImagePageInfo& whole);
    [[noreturn]] void AlgorithmError(u32 code, const char* text);
    void ScanByStyle();
    // The algorithm's bad-block scan into out; false when it failed.
    bool BadBlockScan(std::vector<u8>& out);
    void ReadTable();
    void ReadPageCheck();
    void FirstProgramSteps();
    void ProgramBlock(ImagePageInfo& window, u32 blk, const u32 phys[4]);
    void VerifyBlock(ImagePageInfo& window, u32 blk, const u32 phys[4], std::vector<VerifyMismatch>& out);
    // Which DUTs get the page, and each DUT's buffer.
    u8 PageDuts(BadBlockMgr::DATA_MODE_E mode, u8* const data[4]);
    void EnsureImage();
};

}  // namespace bbmtest
