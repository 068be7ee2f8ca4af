/*
 * Plays the algorithm's part of a job around one bad-block scheme, with four simulated devices
 * kept as page maps. Build makes the scheme, and PowerUp scans for bad blocks and fills m_bad.
 * Erase, Program, Verify, Read and BlankCheck then work on the devices through the scheme's block
 * translation and page pointers, and PowerDown scans again and compares with m_bad. The mark
 * arrays and blocks-to-mark lists carry state between these steps. Settings the job reads for
 * itself are read under Quiet, which keeps them out of the host's record.
 */
#include "support/bbm/SchemeJob.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

#include "fpga_regs.h"
#include "sim/bus/SimBus.h"
#include "sim/os/DebugConsole.h"

namespace bbmtest {

using DATA_MODE_E = BadBlockMgr::DATA_MODE_E;

namespace {

const char* const kAlgFile = "..\\stdnand";

// Bus word w of a page as the controller reads it (16-bit words are big-endian pairs).
u16 PageUnit(const std::vector<u8>& page, u32 w, u8 busBits) {
    if (busBits == 8) return page[w];
    // Bytes 0x12 0x34 give the word 0x1234.
    return static_cast<u16>((page[2 * w] << 8) | page[2 * w + 1]);
}

}  // namespace

// ---- SchemeGeometry

BadBlockMgr::BB_SCHEME_PARAMS SchemeGeometry::Params(FlashProgAPI* api) const {
    BadBlockMgr::BB_SCHEME_PARAMS p{};
    p.dev_blocks = dev_blocks;
    p.img_blocks = img_blocks;
    p.pages_per_blk = pages_per_blk;
    p.blk_bad_max = blk_bad_max;
    p.main_words = main_words;
    p.spare_words = spare_words;
    p.prog_api_p = api;
    p.data_width = bus_bits;
    p.die_start = die_start;
    p.die_img_start = die_img_start;
    p.die_end = die_end;
    p.die_img_end = die_img_end;
    p.whole_max = whole_max;
    return p;
}

// ---- DeviceImage

std::vector<u8> DeviceImage::Page(u32 blk, u32 page) const {
    auto it = m_pages.find(Key(blk, page));
    // A page without an entry reads as erased, 0xFF throughout, so the map needs to hold
    // programmed pages only.
    return it == m_pages.end() ? std::vector<u8>(m_g.PageBytes(), 0xFF) : it->second;
}

int DeviceImage::ProgramCount(u32 blk, u32 page) const {
    auto it = m_programs.find(Key(blk, page));
    return it == m_programs.end() ? 0 : it->second;
}

std::vector<u32> DeviceImage::WrittenBlocks() const {
    std::vector<u32> out;
    for (const auto& [key, bytes] : m_pages) {
        u32 blk = static_cast<u32>(key / m_g.pages_per_blk);
        // Comparing with the last block alone is enough to drop duplicates as long as the pages of
        // a block come up side by side in m_pages. With 64 pages per block, keys 130 and 131 both
        // give block 2.
        if (out.empty() || out.back() != blk) out.push_back(blk);
    }
    return out;
}

void DeviceImage::Program(u32 blk, u32 page, const u8* data, u32 bytes) {
    auto& p = m_pages[Key(blk, page)];
    if (p.empty()) p.assign(m_g.PageBytes(), 0xFF);
    // Programming can clear bits but not set them: 0xF0 programmed with 0x3C leaves 0x30. Data
    // past the end of the page is dropped.
    for (u32 i = 0; i < bytes && i < p.size(); ++i) p[i] &= data[i];
    ++m_programs[Key(blk, page)];
}

void DeviceImage::EraseBlock(u32 blk) {
    // Removing the entries makes the pages read as 0xFF again. m_programs is left alone, so
    // ProgramCount keeps counting across erases.
    for (u32 p = 0; p < m_g.pages_per_blk; ++p) m_pages.erase(Key(blk, p));
}

// ---- SchemeJob: set-up

namespace {
int s_live_jobs = 0;
}

SchemeJob::EnvReset::EnvReset() {
    // A second job would reset the pool under the first one's scheme.
    if (s_live_jobs != 0) ADD_FAILURE() << "only one SchemeJob may exist at a time";
    // The count goes up even after the failure above, because the destructor of each job lowers
    // it.
    ++s_live_jobs;
    LM_Phapi::ResetForNewLoad();
    sim::DebugConsole::Get().Clear();
    sim::TheBus().ClearUnmapped();
}

SchemeJob::SchemeJob(const SchemeGeometry& g) : m_g(g), m_params(g.Params(&host)), m_devices(4, DeviceImage(g)) {
    theLM_Phapi.LMRegisterAPI(&host);
    // Kind 0 is the selection Erase asks for and kind 1 the one for programming, verify and blank
    // check. Both start with the whole device selected.
    host.SelectRange(0, 0, g.dev_blocks, true);
    host.SelectRange(1, 0, g.dev_blocks, true);
}

SchemeJob::~SchemeJob() {
    Destroy();
    --s_live_jobs;
}

// The member is cleared before DeleteObj runs, so a second call, such as the destructor's after a
// test destroyed the scheme itself, does nothing.
void SchemeJob::Destroy() {
    if (m_scheme == nullptr) return;
    BadBlockMgr* s = m_scheme;
    m_scheme = nullptr;
    s->DeleteObj();
}

void SchemeJob::SetActiveDuts(u8 mask) {
    // Bit k goes with number 4 - k: mask 0x1 passes 1 for number 4, and 4 for numbers 3, 2 and 1.
    for (int k = 0; k < 4; ++k) host.SocketStateSet((mask & (1u << k)) ? 1 : 4, 4 - k);
}

void SchemeJob::SetImage(std::vector<u8> image) { host.SetImage(std::move(image)); }

std::vector<u8> SchemeJob::PatternImage(const SchemeGeometry& g, u32 blocks) {
    const u32 pb = g.PageBytes();
    const u32 pages = blocks * g.pages_per_blk;
    std::vector<u8> img(static_cast<size_t>(pages) * pb);
    for (u32 pg = 0; pg < pages; ++pg) {
        u8* p = img.data() + static_cast<size_t>(pg) * pb;
        for (u32 i = 0; i < pb; ++i) p[i] = static_cast<u8>(i * 7 + pg * 13 + 1);
        // The fill above repeats after 256 pages, so the page number is written over the first
        // four bytes, high byte first, to keep pages distinct. Page 258 starts with 00 00 01 02.
        for (u32 i = 0; i < 4 && i < pb; ++i) p[i] = static_cast<u8>(pg >> (24 - 8 * i));
    }
    return img;
}

void SchemeJob::EnsureImage() {
    if (host.Image().empty()) SetImage(PatternImage(m_g, m_g.img_blocks));
}

std::vector<u8> SchemeJob::ImagePage(u32 blk, u32 page) const {
    const size_t pb = m_g.PageBytes();
    const size_t off = (static_cast<size_t>(blk) * m_g.pages_per_blk + page) * pb;
    // A page that does not lie wholly inside the image counts as erased.
    if (off + pb > host.Image().size()) return std::vector<u8>(pb, 0xFF);
    return std::vector<u8>(host.Image().begin() + static_cast<long>(off), host.Image().begin() + static_cast<long>(off + pb));
}

u8 SchemeJob::ActiveDuts() { return static_cast<u8>(ActiveDUTMaskGet() & 0xF); }

bool SchemeJob::Selected(int kind, u32 sector) {
    RecordingHost::Quiet q(host);
    return host.SectorSelectGet(kind, sector) != 0;
}

ImagePageInfo SchemeJob::WholeWindow(const std::vector<u8>& bytes) {
    ImagePageInfo w{};
    // The scheme only reads the window.
    u8* data = const_cast<u8*>(bytes.data());
    w.beg_data_p = data;
    // The end pointer names the last byte, not one past it. The window holds bare pointers, so
    // bytes must outlive it and must not be resized meanwhile.
    w.end_data_p = bytes.empty() ? nullptr : data + bytes.size() - 1;
    w.beg_data_offset = 0;
    w.first_blk = 0;
    // A partial block at the end is not counted: two and a half blocks give 2.
    w.num_blks = static_cast<u32>(bytes.size() / m_g.BlockBytes());
    w.image_pos = ~0ull;
    return w;
}

void SchemeJob::SetPageWindow(u32 blk, std::vector<u8> page) { m_page_windows[blk] = std::move(page); }

ImagePageInfo SchemeJob::BlockWindow(u32 blk, const ImagePageInfo& whole) {
    auto it = m_page_windows.find(blk);
    // Without a page of its own the block is served from the whole image. Otherwise the window
    // covers just that page's bytes, while its offset still gives the block's place in the image.
    // It points into m_page_windows, so the stored page must not be replaced while the window is
    // in use.
    if (it == m_page_windows.end() || it->second.empty()) return whole;
    ImagePageInfo w{};
    w.beg_data_p = it->second.data();
    w.end_data_p = it->second.data() + it->second.size() - 1;
    w.beg_data_offset = static_cast<u32>(static_cast<u64>(blk) * m_g.BlockBytes());
    w.first_blk = blk;
    w.num_blks = 1;
    w.image_pos = ~0ull;
    return w;
}

void SchemeJob::AlgorithmError(u32 code, const char* text) {
    // The guard is a local object, so recording resumes when the host error unwinds past this
    // function.
    RecordingHost::Quiet q(host);
    host.ExceptionThrow(code, 0, kAlgFile, text);
}

std::vector<u32> SchemeJob::Translate(u32 logical) {
    // The block's own number is the starting value for each DUT. It stands when the block is
    // beyond both the program and the read count, where the scheme is not asked.
    u32 phys[4] = {logical, logical, logical, logical};
    if (logical < m_scheme->NumBlocksProgGet() || logical < m_scheme->NumBlocksReadGet())
        m_scheme->BlockNumTranslate(logical, phys);
    return std::vector<u32>(phys, phys + 4);
}

u8 SchemeJob::PageDuts(DATA_MODE_E mode, u8* const data[4]) {
    const u8 active = ActiveDuts();
    // In gang mode data[0] alone decides for all active DUTs. Otherwise each DUT needs its own
    // pointer: pointers for DUTs 0 and 2 with active mask 0x6 give 0x5 & 0x6 = 0x4.
    if (mode == BadBlockMgr::DATA_MODE_GANG) return data[0] != nullptr ? active : 0;
    u8 duts = 0;
    for (int k = 0; k < 4; ++k)
        if (data[k] != nullptr) duts |= static_cast<u8>(1u << k);
    return duts & active;
}

// ---- job steps

BadBlockMgr& SchemeJob::Build(u32 schemeId) {
    // Construct is not given the id as an argument, so the setting has to be in place before it is
    // called.
    host.SetValue(BadBlockMgr::m_spec_func_BB_type, schemeId);
    BadBlockMgr::GetAllBBSchemes();
    // The scheme gets a pointer to m_params, so it is filled afresh from the geometry for each new
    // scheme.
    m_params = m_g.Params(&host);
    m_scheme = BadBlockMgr::Construct(&m_params, nullptr);
    return Start();
}

BadBlockMgr& SchemeJob::Build(BadBlockMgr::ConstructFn construct) {
    BadBlockMgr::GetAllBBSchemes();
    m_params = m_g.Params(&host);
    m_scheme = construct(&m_params);
    return Start();
}

BadBlockMgr& SchemeJob::Start() {
    m_scheme->GetBadBlockMarkOffset();
    m_scheme->Initialize();
    m_scheme->NewImageDataNotify();
    {
        RecordingHost::Quiet q(host);
        m_detection = 0;
        host.SFValueGet("bad block detection", &m_detection);
    }
    m_style = BadBlockMgr::BBMARK_DEFAULT;
    // With detection at 0 the scheme is not asked for its style and BBMARK_DEFAULT stands, which
    // sends BadBlockScan down its default path.
    if (m_detection != 0) {
        m_style = m_scheme->BB_QueryStyle();
        if (m_style < 0 || m_style > BadBlockMgr::BBMARK_TABLE) AlgorithmError(553, "Error: Unknown BB MARK STYLE");
    }
    m_scheme->BBMDisturbBlankCheck();
    m_scheme->GetNumBlocksPreProg();
    const u32 n = m_scheme->NumBlocksProgGet();
    // The answer is used only to end the loop: selected blocks are asked in order until one
    // reports a nonzero state.
    for (u32 b = 0; b < n; ++b)
        if (Selected(1, b) && m_scheme->QueryExpOnChipECCState(static_cast<int>(b)) != 0) break;
    return *m_scheme;
}

void SchemeJob::ReadTable() {
    const u32 words = m_g.main_words + m_g.spare_words;
    std::vector<std::vector<u16>> bufs(4, std::vector<u16>(words));
    u16* pages[4] = {bufs[0].data(), bufs[1].data(), bufs[2].data(), bufs[3].data()};
    const int limit = static_cast<int>(m_g.pages_per_blk * m_g.dev_blocks);
    // The page count is asked for on each round, so the scheme may change it while it analyses the
    // table. The limit, the number of pages in the device, bounds the loop whatever the scheme
    // answers.
    for (int i = 0; i < limit && i < m_scheme->BB_TableGetNumPages(); ++i) {
        int blk = 0, page = 0;
        if (m_scheme->BB_TableQueryPage(i, blk, page) == 0) break;
        // The page is read from all four devices, active or not, since the scheme is handed four
        // buffers.
        for (int k = 0; k < 4; ++k) {
            std::vector<u8> bytes = m_devices[static_cast<size_t>(k)].Page(static_cast<u32>(blk), static_cast<u32>(page));
            for (u32 w = 0; w < words; ++w) bufs[static_cast<size_t>(k)][w] = PageUnit(bytes, w, m_g.bus_bits);
        }
        if (m_scheme->BB_TableAnalyzeResult(i, pages) == 0) break;
    }
}

void SchemeJob::ReadPageCheck() {
    const u32 words = m_g.main_words + m_g.spare_words;
    std::vector<u16> expected(words), mask(words), result(words);
    // On an 8-bit bus only the low byte of a word is compared.
    const u16 bus_ignore = m_g.bus_bits == 8 ? 0xFF00 : 0x0000;
    for (u32 b = 0; b < m_g.dev_blocks; ++b) {
        for (int j = 0; j < static_cast<int>(m_g.pages_per_blk) && j < m_scheme->BB_MarkGetNumPages(static_cast<int>(b)); ++j) {
            int page = 0;
            m_scheme->BB_MarkQueryPage(j, static_cast<int>(b), page, expected.data(), mask.data());
            const u8 active = ActiveDuts();
            // The result is shared by the four DUTs and must be cleared for each page, or
            // differences from the page before would be reported again.
            std::fill(result.begin(), result.end(), 0);
            for (int k = 0; k < 4; ++k) {
                if (!(active & (1u << k))) continue;
                std::vector<u8> bytes = m_devices[static_cast<size_t>(k)].Page(b, static_cast<u32>(page));
                // Mask bits set to 1 are not compared: expected 0xFF, read 0x0F and mask 0xF0
                // count as a match. In a word that differs, bit k is set for DUT k.
                for (u32 w = 0; w < words; ++w)
                    if ((PageUnit(bytes, w, m_g.bus_bits) ^ expected[w]) & ~(mask[w] | bus_ignore))
                        result[w] = static_cast<u16>(result[w] | (1u << k));
            }
            const u16 a = m_scheme->BB_MarkAnalyzePageResult(j, static_cast<int>(b), result.data());
            // The high byte of the answer is a DUT mask, so 0x0200 names DUT 1. If it names an
            // active DUT the whole check ends, not just this block.
            if ((a >> 8) & active) return;
        }
    }
}

void SchemeJob::ScanByStyle() {
    if (m_style == BadBlockMgr::BBMARK_TABLE) ReadTable();
    if (m_style == BadBlockMgr::BBMARK_PAGECHECK) ReadPageCheck();
}

// Fills out with one byte per block, bit k for DUT k. A false return means there is no usable
// result: either no DUT is active after the scheme's scan, or the scheme gave no information and
// the detection setting allows no fallback.
bool SchemeJob::BadBlockScan(std::vector<u8>& out) {
    out.assign(m_g.dev_blocks, 0);
    m_scheme->BB_InitialHandleBBMark();
    if (m_detection != 0 && m_style != BadBlockMgr::BBMARK_DEFAULT) {
        ScanByStyle();
        if (ActiveDuts() == 0) return false;
        if (m_scheme->BB_GetBadBlockInfo(out.data())) return true;
        RecordingHost::Quiet q(host);
        // Detection is nonzero here, so this is the case of 1: the refusal is reported to the host
        // and the scan fails. From 2 upwards the default scan below takes over.
        if (m_detection < 2) {
            host.EvtLogPost("BB mark style As error met\n");
            host.MisCompare(AlgorithmTypes::DEV_OP_BBINFO, ActiveDuts(), 0, 0);
            return false;
        }
        host.EvtLogPost("Use BBMARK_DEFAULT BB mark style As error met\n");
    }
    // The marks themselves are not modelled: the scan finds the marks given at power-up and
    // the mark pages the job wrote.
    if (m_scheme->HasSpecialBBmark()) m_scheme->GetSpecialBBmark();
    // Each entry is assigned, so anything the scheme left in out before refusing is overwritten.
    for (u32 b = 0; b < m_g.dev_blocks; ++b) out[b] = static_cast<u8>(m_marks[b] | m_marked[b]);
    return true;
}

void SchemeJob::PowerUp(const std::vector<u8>& badBlocks) {
    m_marks.assign(m_g.dev_blocks, 0);
    // A list shorter than the device leaves the remaining blocks good, and a longer one is cut
    // off.
    std::copy_n(badBlocks.begin(), std::min<size_t>(badBlocks.size(), m_marks.size()), m_marks.begin());
    // Marks written by an earlier program step are forgotten here; a test that wants them to last
    // has to list them in badBlocks.
    m_marked.assign(m_g.dev_blocks, 0);
    if (!BadBlockScan(m_bad)) AlgorithmError(553, "Unknown error calling BadBlockMemUpdate");

    m_mark_page.assign(m_g.PageBytes(), 0xFF);
    m_blocks_to_mark_result = m_scheme->GetBlocksToMarkBad(m_num_to_mark, m_blocks_to_mark, m_mark_page.data(), &m_mark_page_len);
    // Taken before the blocks to mark are added to m_bad, so that FirstProgramSteps can tell
    // blocks found bad by the scan from those still waiting for a mark.
    m_scan_copy = m_bad;
    // A result of 2 leaves the lists out of use. Otherwise the listed blocks count as bad from now
    // on, although no mark has been written to them yet.
    if (m_blocks_to_mark_result != 2) {
        const u8 active = ActiveDuts();
        for (int k = 0; k < 4; ++k)
            for (int i = 0; (active & (1u << k)) && i < m_num_to_mark[k]; ++i)
                if (m_blocks_to_mark[k][i] < m_g.dev_blocks) m_bad[m_blocks_to_mark[k][i]] |= static_cast<u8>(1u << k);
    }

    m_scheme->NewDevicesNotify();
    for (u32 b = 0; b < m_g.dev_blocks; ++b)
        if (m_bad[b] != 0 && m_scheme->ReportBadBlock(m_bad[b], b) != 0) AlgorithmError(553, "Unknown error calling ReportBadBlock");
    m_scheme->ReportBackBadBlock(m_bad.data());
    m_scheme->PostBadBlockInfo();
    if (m_scheme->BadBlocksReadNotify()) AlgorithmError(553, "unexpected number or position of bad blocks see eventlog");

    // Pre-programmed blocks taken out of the selection by the last program go back in.
    for (u32 i = 0; i < m_scheme->GetNumBlocksPreProg(); ++i) {
        u32 phys[4] = {0, 0, 0, 0};
        const u32 b = static_cast<u32>(m_scheme->GetPreProgBlock(i, phys));
        auto it = std::find(m_preprog_taken.begin(), m_preprog_taken.end(), i);
        // The list holds indexes that FirstProgramSteps took out itself, so a block deselected by
        // the test stays deselected. Removing the index keeps it from being put back a second
        // time.
        if (b < m_g.img_blocks && it != m_preprog_taken.end()) {
            host.Select(1, b, true);
            m_preprog_taken.erase(it);
        }
    }
    // The next Program call runs the first-program steps, once per power-up.
    m_first_program = true;
}

int SchemeJob::Erase() {
    const u8 active = ActiveDuts();
    const u32 n = m_scheme->NumBlocksProgGet();
    // In this style logical blocks are erased at their translated places and m_bad is not
    // consulted. The other style walks the physical blocks and uses m_bad.
    if (m_scheme->NeedBBMStyleErase()) {
        for (u32 i = 0; i < n; ++i) {
            if (!Selected(0, i)) continue;
            std::vector<u32> phys = Translate(i);
            for (int k = 0; k < 4; ++k)
                if (active & (1u << k)) m_devices[static_cast<size_t>(k)].EraseBlock(phys[static_cast<size_t>(k)]);
        }
        return 0;
    }
    u32 bb_type = 1;
    {
        RecordingHost::Quiet q(host);
        host.SFValueGet(BadBlockMgr::m_spec_func_BB_type, &bb_type);
    }
    for (u32 b = 0; b < m_g.dev_blocks; ++b) {
        // Blocks from n upwards lie outside the program range and are erased without asking for
        // the selection.
        if (b < n && !Selected(0, b)) continue;
        for (int k = 0; k < 4; ++k) {
            // Before a power-up m_bad is empty and each block counts as good. Bad blocks are
            // skipped unless the scheme type is 0.
            const bool bad = !m_bad.empty() && (m_bad[b] & (1u << k));
            if ((active & (1u << k)) && !(bb_type != 0 && bad)) m_devices[static_cast<size_t>(k)].EraseBlock(b);
        }
    }
    return 0;
}

void SchemeJob::ProgramBlock(ImagePageInfo& window, u32 blk, const u32 phys[4]) {
    const u32 word_bytes = m_g.bus_bits / 8u;
    for (u32 p = 0; p < m_g.pages_per_blk; ++p) {
        const u32 n = m_scheme->NumWordsProgPerPageGet(blk, p);
        DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
        // Mode and pointers start over for each page, so a page the scheme supplies no data for is
        // not written with the data of the page before.
        u8* data[4] = {nullptr, nullptr, nullptr, nullptr};
        m_scheme->PageDataGet(blk, p, mode, data, window);
        const u8 duts = PageDuts(mode, data);
        for (int k = 0; k < 4; ++k) {
            if (!(duts & (1u << k))) continue;
            const u8* buf = mode == BadBlockMgr::DATA_MODE_GANG ? data[0] : data[k];
            // The scheme is asked with the logical block, while each device is written at its own
            // physical one. On a 16-bit bus 1056 words are 2112 bytes.
            m_devices[static_cast<size_t>(k)].Program(phys[k], p, buf, n * word_bytes);
        }
    }
}

void SchemeJob::VerifyBlock(ImagePageInfo& window, u32 blk, const u32 phys[4], std::vector<VerifyMismatch>& out) {
    const u32 word_bytes = m_g.bus_bits / 8u;
    // The two allowances are asked for but not applied: any differing byte counts as a mismatch.
    m_scheme->ErrorBitsAllowedPerPage(static_cast<int>(blk));
    m_scheme->TotallyErrorBitsAllowedInBlock(static_cast<int>(blk));
    // With on-die ECC the device writes its own spare bytes: they are not compared.
    const bool ecc = m_scheme->QueryExpOnChipECCState(static_cast<int>(blk)) != 0;
    for (u32 p = 0; p < m_g.pages_per_blk; ++p) {
        const u32 n = m_scheme->NumWordsProgPerPageGet(blk, p);
        DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
        u8* data[4] = {nullptr, nullptr, nullptr, nullptr};
        m_scheme->PageDataGet(blk, p, mode, data, window);
        const u8 duts = PageDuts(mode, data);
        // With 1056 words and 32 spare words, 1024 are compared. The size test keeps the
        // subtraction from wrapping when the page has no more words than the spare area.
        const u32 words = ecc && n > m_g.spare_words ? n - m_g.spare_words : n;
        const u32 bytes = std::min(words * word_bytes, m_g.PageBytes());
        for (int k = 0; k < 4; ++k) {
            if (!(duts & (1u << k))) continue;
            const u8* expect = mode == BadBlockMgr::DATA_MODE_GANG ? data[0] : data[k];
            std::vector<u8> got = m_devices[static_cast<size_t>(k)].Page(phys[k], p);
            for (u32 i = 0; i < bytes; ++i)
                if (got[i] != expect[i]) {
                    // Only the first differing byte is kept, giving at most one entry per page and
                    // DUT.
                    out.push_back(VerifyMismatch{k, blk, p, i});
                    break;
                }
        }
    }
}

void SchemeJob::FirstProgramSteps() {
    const u32 pb = m_g.PageBytes();
    const u8 active = ActiveDuts();
    if (m_blocks_to_mark_result == 0) {
        for (int k = 0; k < 4; ++k)
            for (int i = 0; (active & (1u << k)) && i < m_num_to_mark[k]; ++i) {
                const u32 b = m_blocks_to_mark[k][i];
                // The check needs m_scan_copy, because PowerUp has already set these bits in m_bad
                // and each listed block would be skipped.
                if (b >= m_g.dev_blocks || (m_scan_copy[b] & (1u << k))) continue;
                for (int p = 0; p < m_mark_page_len; ++p)
                    m_devices[static_cast<size_t>(k)].Program(b, static_cast<u32>(p), m_mark_page.data(), pb);
                // Remembered so that the default scan, at PowerDown for instance, finds the block
                // bad.
                m_marked[b] |= static_cast<u8>(1u << k);
            }
    }
    u32 fill = 0, bb_type = 1;
    {
        RecordingHost::Quiet q(host);
        host.SFValueGet("Fill bad block with zero", &fill);
        host.SFValueGet(BadBlockMgr::m_spec_func_BB_type, &bb_type);
    }
    // The scheme can turn the fill on but not off: any other answer leaves the setting in force.
    if (m_scheme->FillBadBlocksWithZeros() == 1) fill = 1;
    const std::vector<u8> zeros(pb, 0);
    for (u32 b = 0; fill == 1 && b < m_g.dev_blocks; ++b) {
        if (m_bad[b] == 0) continue;
        // The erase covers this block on all active DUTs, while the zeros go only to the DUTs on
        // which it is bad, and only to pages 0 and 1.
        if (m_scheme->EraseBadBlockBeforeFillWithZeros() == 1)
            for (int k = 0; k < 4; ++k)
                if (active & (1u << k)) m_devices[static_cast<size_t>(k)].EraseBlock(b);
        for (int k = 0; k < 4; ++k)
            for (u32 p = 0; (m_bad[b] & (1u << k)) && p < 2; ++p) m_devices[static_cast<size_t>(k)].Program(b, p, zeros.data(), pb);
    }
    if (bb_type == 88) {
        if (m_g.main_words != 2048) AlgorithmError(552, "MarkBadBlock() can only run with large page device!");
        std::vector<u8> mark(pb, 0xFF);
        // The offsets are bytes 5, 21, 37 and 53 after a main area of 2048 bytes. The remaining
        // bytes are 0xFF, which leaves what is already programmed there unchanged.
        for (u32 i : {2053u, 2069u, 2085u, 2101u}) mark[i] = 0;
        for (u32 b = 0; b < m_g.dev_blocks; ++b)
            for (int k = 0; k < 4; ++k)
                for (u32 p = 0; (m_bad[b] & (1u << k)) && p < m_g.pages_per_blk; ++p)
                    m_devices[static_cast<size_t>(k)].Program(b, p, mark.data(), pb);
    }

    // Pre-programmed blocks: written and verified ahead of the image, from their own window.
    const u32 block_bytes = m_g.BlockBytes();
    for (u32 i = 0; i < m_scheme->GetNumBlocksPreProg(); ++i) {
        u32 phys[4] = {0, 0, 0, 0};
        const u32 g = static_cast<u32>(m_scheme->GetPreProgBlock(i, phys));
        std::vector<u8> buf(block_bytes, 0xFF);
        const u64 start = static_cast<u64>(g) * block_bytes;
        // A block inside the image takes its data from there and is then deselected, so that
        // Program's loop does not write it again. A block outside the image is sent as 0xFF,
        // whatever the selection says.
        if (start + block_bytes <= host.Image().size()) {
            if (!Selected(1, g)) continue;
            std::memcpy(buf.data(), host.Image().data() + start, block_bytes);
            host.Select(1, g, false);
            m_preprog_taken.push_back(i);
        }
        ImagePageInfo w{};
        w.beg_data_p = buf.data();
        w.end_data_p = buf.data() + block_bytes - 1;
        w.beg_data_offset = static_cast<u32>(start);
        w.first_blk = g;
        w.num_blks = 1;
        w.image_pos = ~0ull;
        m_scheme->QueryExpOnChipECCState(static_cast<int>(g));
        ProgramBlock(w, g, phys);
        // The verify is run for the calls it makes on the scheme; its mismatches are dropped.
        std::vector<VerifyMismatch> ignored;
        VerifyBlock(w, g, phys, ignored);
    }
}

int SchemeJob::Program() {
    EnsureImage();
    const u32 blocks = static_cast<u32>(host.Image().size() / m_g.BlockBytes());
    // Blocks past the image that have a page of their own are programmed one by one afterwards.
    // The first-program steps have run by then and are not repeated, because this call clears
    // m_first_program.
    int r = Program(0, blocks);
    for (const auto& [b, page] : m_page_windows)
        if (b >= blocks && r == 0) r = Program(b, 1);
    return r;
}

int SchemeJob::Program(u32 firstBlk, u32 numBlks) {
    EnsureImage();
    ImagePageInfo w = WholeWindow(host.Image());
    w.first_blk = firstBlk;
    w.num_blks = numBlks;
    // Has to come before the loop, since it deselects the pre-programmed blocks that the loop must
    // pass over.
    if (m_first_program) FirstProgramSteps();
    const u32 end = std::min(firstBlk + numBlks, m_scheme->NumBlocksProgGet());
    for (u32 b = firstBlk; b < end; ++b) {
        if (!Selected(1, b)) continue;
        std::vector<u32> phys = Translate(b);
        m_scheme->QueryExpOnChipECCState(static_cast<int>(b));
        ImagePageInfo bw = BlockWindow(b, w);
        ProgramBlock(bw, b, phys.data());
    }
    m_first_program = false;
    return 0;
}

std::vector<VerifyMismatch> SchemeJob::Verify() {
    EnsureImage();
    ImagePageInfo w = WholeWindow(host.Image());
    u32 op = 0;
    {
        RecordingHost::Quiet q(host);
        op = host.OpInfoGet()[0];
    }
    // Operation 13 takes the scheme's read count; the others take its program count.
    const u32 count = op == 13 ? m_scheme->NumBlocksReadGet() : m_scheme->NumBlocksProgGet();
    const u32 end = std::min(w.num_blks, count);
    std::vector<u32> blocks;
    for (u32 b = 0; b < end; ++b) blocks.push_back(b);
    // Pages set for blocks past the image are verified too, provided the block is within the
    // scheme's count.
    for (const auto& [b, page] : m_page_windows)
        if (b >= end && b < count) blocks.push_back(b);
    std::vector<VerifyMismatch> out;
    for (u32 b : blocks) {
        if (!Selected(1, b)) continue;
        std::vector<u32> phys = Translate(b);
        m_scheme->QueryExpOnChipECCState(static_cast<int>(b));
        ImagePageInfo bw = BlockWindow(b, w);
        VerifyBlock(bw, b, phys.data(), out);
    }
    return out;
}

std::vector<u8> SchemeJob::Read(int readDut) {
    EnsureImage();
    std::vector<u8> out(host.Image().size(), 0);
    // The window lies over out, so the pointers PageDataGetRead returns are meant to lead into the
    // result itself.
    ImagePageInfo w = WholeWindow(out);
    // A negative number selects the lowest active DUT: mask 0xC gives 2. The search stops at 3
    // when no DUT is active.
    if (readDut < 0) {
        const u8 active = ActiveDuts();
        readDut = 0;
        while (readDut < 3 && !(active & (1u << readDut))) ++readDut;
    }
    // The socket control's read select names the DUT read, as the host sets it.
    const u16 ctrl = fpga.SocketCtrl();
    // Only the read select bits are replaced; the rest of the control word is written back as it
    // was.
    fpga.SetSocketCtrl(static_cast<u16>((ctrl & ~::fpga::SKTCTRL_READSEL_MASK) | (readDut << ::fpga::SKTCTRL_READSEL_SHIFT)));
    const u32 word_bytes = m_g.bus_bits / 8u;
    const u32 end = std::min(w.num_blks, m_scheme->NumBlocksReadGet());
    for (u32 b = 0; b < end; ++b) {
        std::vector<u32> phys = Translate(b);
        for (u32 p = 0; p < m_g.pages_per_blk; ++p) {
            const u32 n = m_scheme->NumWordsReadPerPageGet(b, p);
            u8* dst = nullptr;
            m_scheme->PageDataGetRead(b, p, dst, w);
            // A page the scheme wants skipped keeps the zeros out was filled with.
            if (dst == nullptr) continue;
            std::vector<u8> page = m_devices[static_cast<size_t>(readDut)].Page(phys[static_cast<size_t>(readDut)], p);
            std::memcpy(dst, page.data(), std::min<size_t>(n * word_bytes, page.size()));
        }
    }
    // PowerDown uses this to decide whether the blocks to mark are added to its second scan.
    m_read_done = true;
    m_scheme->NewImageDataNotify();
    return out;
}

u8 SchemeJob::BlankCheck() {
    const bool per_socket = m_scheme->BBMDisturbBlankCheck() != 0;
    const u32 pb = m_g.PageBytes();
    // Only which of PageDataGet's pointers are null matters; the bytes are never read.
    std::vector<u8> sub(static_cast<size_t>(m_g.pages_per_blk) * pb + 1, 0);
    u8 failed = 0;
    const u32 n = m_scheme->NumBlocksProgGet();
    for (u32 b = 0; b < n; ++b) {
        if (!Selected(1, b)) continue;
        u8 duts = ActiveDuts();
        if (per_socket) {
            ImagePageInfo w{};
            w.beg_data_p = sub.data();
            // Here the end is one past the block's data, which is why sub has one byte more than a
            // block.
            w.end_data_p = sub.data() + static_cast<size_t>(m_g.pages_per_blk) * pb;
            w.beg_data_offset = b * m_g.pages_per_blk * pb;
            w.first_blk = b;
            w.num_blks = 1;
            w.image_pos = ~0ull;
            DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
            u8* data[4] = {nullptr, nullptr, nullptr, nullptr};
            // Page 0 stands for the whole block: the DUTs it has data for are checked on all
            // pages, and a block with none is passed over.
            m_scheme->PageDataGet(b, 0, mode, data, w);
            duts = PageDuts(mode, data);
            if (duts == 0) continue;
        }
        std::vector<u32> phys = Translate(b);
        for (int k = 0; k < 4; ++k)
            for (u32 p = 0; (duts & (1u << k)) && p < m_g.pages_per_blk; ++p) {
                std::vector<u8> page = m_devices[static_cast<size_t>(k)].Page(phys[static_cast<size_t>(k)], p);
                if (std::any_of(page.begin(), page.end(), [](u8 v) { return v != 0xFF; })) failed |= static_cast<u8>(1u << k);
            }
    }
    // Bit k is set when DUT k has a byte other than 0xFF in a block that was checked; 0 means
    // blank.
    return failed;
}

void SchemeJob::PowerDown(const std::vector<u8>* secondScan) {
    u32 check = 1;
    {
        RecordingHost::Quiet q(host);
        host.SFValueGet("Check BB Marker In DataFile", &check);
    }
    if (m_bad.empty()) {  // no power-up: nothing was found then
        m_bad.assign(m_g.dev_blocks, 0);
        m_marks = m_marked = m_bad;
    }
    std::vector<u8> second(m_g.dev_blocks, 0);
    bool scanned = false;
    // A scan result passed in by the test takes the place of a real second scan.
    if (check != 0 && secondScan != nullptr) {
        std::copy_n(secondScan->begin(), std::min<size_t>(secondScan->size(), second.size()), second.begin());
        scanned = true;
    } else if (check != 0) {
        // A failed scan leaves the power-up result unchecked, as the algorithm does.
        scanned = BadBlockScan(second);
    }
    if (scanned) {
        const u8 active = ActiveDuts();
        // PowerUp added the blocks to mark to m_bad, so without the same bits here they would be
        // reported as inconsistent. With result 0 they are added only after a Read; otherwise the
        // scan has to find the marks itself.
        if (m_blocks_to_mark_result != 2 && (m_blocks_to_mark_result == 1 || m_read_done))
            for (int k = 0; k < 4; ++k)
                for (int i = 0; (active & (1u << k)) && i < m_num_to_mark[k]; ++i)
                    if (m_blocks_to_mark[k][i] < m_g.dev_blocks) second[m_blocks_to_mark[k][i]] |= static_cast<u8>(1u << k);
        m_read_done = false;
        u8 failed = 0;
        RecordingHost::Quiet q(host);
        for (u32 b = 0; b < m_g.dev_blocks; ++b) {
            // The exclusive or catches blocks that turned bad and blocks that turned good: 0x1
            // before and 0x2 now give 0x3, limited to active DUTs.
            const u8 diff = static_cast<u8>(active & (m_bad[b] ^ second[b]));
            if (diff == 0) continue;
            char line[120];
            std::snprintf(line, sizeof line, "Inconsistent Bad Block Info: Block %d was 0x%X, now it's 0x%X\n", static_cast<int>(b),
                          m_bad[b], second[b]);
            host.EvtLogPost(line);
            failed |= diff;
        }
        // One MisCompare reports all DUTs that differed on any block, after the single lines have
        // been logged.
        if (failed != 0) host.MisCompare(AlgorithmTypes::DEV_OP_READ, failed, 0, 0);
    }
    // Runs whether or not a second scan took place, and after the comparison, which still needs
    // the lists.
    m_scheme->CleanUpGetBlocksToMarkBad(m_num_to_mark, m_blocks_to_mark);
}

}  // namespace bbmtest
