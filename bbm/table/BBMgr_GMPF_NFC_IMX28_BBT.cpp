#include "bbm/table/BBMgr_GMPF_NFC_IMX28_BBT.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "LM_Phapi.h"
#include "bbm/codes/Bch8Gf13.h"
#include "bbm/codes/Checksums.h"
#include "bbm/table/SkipTablePages.h"
#include "os.h"

BBM_REGISTER_SCHEME(0x119, "Generic MPF NFC IMX28 BBT", BBMgr_GMPF_NFC_IMX28_BBT);

namespace {

constexpr bbm::SchemeFileNameText kFile = bbm::SchemeFileName(__FILE__);

constexpr PartitionLayout kLayout = [] {
    PartitionLayout l = StrictMPFLayout(kFile.text);
    l.selection = PartitionLayout::kOwnSelection;
    return l;
}();

const char* const kMallocText = "Malloc is not successful.";
const u8 kSignature[4] = {'D', 'B', 'B', 'T'};

// Page layout of the FCB and of the DBBT pages.
const u32 kFcbChecksumAt = 0x0C;
const u32 kFcbSumFrom = 0x10;
const u32 kFcbBytes = 512;
const u32 kFcbParityAt = 0x20C;
const u32 kDbbtChecksumAt = 0x0A;
const u32 kDbbtSignatureAt = 0x0E;
const u32 kDbbtSumLength = 0x1FC;
const u32 kHeaderCountAt = 0x16;
const u32 kHeaderTablePagesAt = 0x1A;
const u32 kTableCountAt = 0x0E;
const u32 kTableEntriesAt = 0x12;
const u32 kHeaderPage = 0;
const u32 kTablePage = 4;

// BCH-8 chunks: ten metadata bytes, then 512 data bytes and 13 parity bytes per chunk.
const u32 kMetaBytes = 10;
const u32 kChunkStride = kBch8Gf13DataBytes + kBch8Gf13ParityBytes;
const u32 kChunkParityAt = kMetaBytes + kBch8Gf13DataBytes;
const u32 kSignatureBytes = 32;

// The parity of the header page's last chunk in the target's images: the coder's check.
const u8 kLastChunkParityHead[3] = {0x92, 0x2A, 0xBD};
const u8 kLastChunkParityTail[3] = {0x22, 0x28, 0x92};

u32 GetLE32(const u8* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<u32>(p[3]) << 24; }

}  // namespace

BBMgr_GMPF_NFC_IMX28_BBT::BBMgr_GMPF_NFC_IMX28_BBT(BBM_SCHEME_CTOR_PARAMS) : BBMgr_StrictMPF(kLayout, BBM_SCHEME_CTOR_ARGS) {
    std::memset(m_ChipIDSignature, 0xFF, sizeof m_ChipIDSignature);
}

BBMgr_GMPF_NFC_IMX28_BBT::~BBMgr_GMPF_NFC_IMX28_BBT() {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        bbm::HostBufferFree(m_flashapi_p, m_DBBTHeader_p[s]);
        bbm::HostBufferFree(m_flashapi_p, m_DBBTTable_p[s]);
    }
    bbm::HostBufferFree(m_flashapi_p, m_ImageDBBT_p);
    // Bits 0-5 name coder tables still held; the code keeps none, bit 6 is always set.
    Post("IMX28 dtor %x", 0x40u);
    DebugPrint("BBMgr_GMPF_NFC_IMX28_BBT: dtor\n");
}

// ---- Initialize

void BBMgr_GMPF_NFC_IMX28_BBT::InitializeStep(InitStep step, u32 index) {
    if (step == kStarting) ReadSettings();
    if (step == kPartitionRead && m_part_end[index] != kNotMapped && m_part_end[index] > m_dev_blocks)
        Post("Partition Table Error: Partition End Address exceeds device size %x  %d %d ", static_cast<unsigned>(index + 1),
             static_cast<int>(m_dev_blocks), static_cast<int>(m_part_end[index]));
    BBMgr_StrictMPF::InitializeStep(step, index);
    if (step == kBaseInitialized) {
        AllocPages();
        if (m_DBBTCreate != 0) ReadImageDBBT();
    }
}

void BBMgr_GMPF_NFC_IMX28_BBT::ReadSettings() {
    FlashProgAPI* api = m_flashapi_p;
    m_debug_msgs = 1;
    api->SFValueGet("Debug Messages in Eventlog", &m_debug_msgs);
    api->SFValueGet("iMX FW Starting Block #", &m_FWStartBlock);
    api->SFValueGet("iMX DBBT Create?", &m_DBBTCreate);
    api->SFValueGet("iMX FCB Copies", &m_FCBCopies);
    api->SFValueGet("iMX DBBT Copies (if enabled)", &m_DBBTCopies);
    api->SFValueGet("iMX DBBT last partition included in DBBT", &m_DBBTLastPartition);
    api->SFValueGet("ChipID-Programming", &m_ChipIDProgramming);
    api->SFValueGet("ChipID-Sector", &m_ChipIDSector);
    void* sig = nullptr;
    if (api->SFDataGet("SIGNATURE", &sig) && sig != nullptr) {
        const u8* b = static_cast<const u8*>(sig);
        if (b[0] != 0xFF)
            Post("BBMgr_CHIP_ID Signature found blk#: %d  %x %x %x...%x", static_cast<int>(m_ChipIDSector), b[0], b[1], b[2],
                 b[30]);
        std::memcpy(m_ChipIDSignature, b, kSignatureBytes);
        api->MemFree(sig);
        if (m_ChipIDProgramming != 0) m_ChipIDProgramming = 2;
    }
    char line[160];
    std::snprintf(line, sizeof line, "BBMgr_IMX28_BBT built on %s %s - FW Blk:%d FCB:%x DBBT:%x %x %d %d dbg:%d", __DATE__,
                  __TIME__, static_cast<int>(m_FWStartBlock), static_cast<unsigned>(m_FCBCopies),
                  static_cast<unsigned>(m_DBBTCopies), static_cast<unsigned>(m_DBBTCreate),
                  static_cast<int>(m_ChipIDProgramming), static_cast<int>(m_ChipIDSector), static_cast<int>(m_debug_msgs));
    api->EvtLogPost(line);
}

void BBMgr_GMPF_NFC_IMX28_BBT::AllocPages() {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (m_DBBTHeader_p[s] == nullptr)
            m_DBBTHeader_p[s] = bbm::HostBufferFilled(m_flashapi_p, m_page_sz_bytes, 0xFF, __LINE__, kFile.text);
        if (m_DBBTTable_p[s] == nullptr)
            m_DBBTTable_p[s] = bbm::HostBufferFilled(m_flashapi_p, m_page_sz_bytes, 0xFF, __LINE__, kFile.text);
    }
    if (m_ImageDBBT_p == nullptr) m_ImageDBBT_p = bbm::HostBufferFilled(m_flashapi_p, m_page_sz_bytes, 0x00, __LINE__, kFile.text);
}

void BBMgr_GMPF_NFC_IMX28_BBT::ReadImageDBBT() {
    const u64 offset = static_cast<u64>(m_FCBCopies) * m_pages_per_blk * m_page_sz_bytes;
    void* dst = m_ImageDBBT_p;
    const u32 got = offset <= 0xFFFFFFFFu ? m_flashapi_p->ImageBufGet(static_cast<u32>(offset), &dst, m_page_sz_bytes) : 0;
    if (got < m_page_sz_bytes) Raise(553, __LINE__, "ImageBufGet failed");
    if (std::memcmp(m_ImageDBBT_p + kDbbtSignatureAt, kSignature, 4) != 0) Raise(553, __LINE__, "Image: DBBT signature incorrect");
}

void BBMgr_GMPF_NFC_IMX28_BBT::PartitionSettingRefused(TableRefusal why, u32 i) {
    const char* what = why == kStartAfterEnd   ? "Partition Start address exceeds end address"
                       : why == kLengthPastSize ? "Partition length exceeds partition size"
                                                : nullptr;
    if (what != nullptr)
        Post("Partition Table Error: %s %x  %d %d %d", what, static_cast<unsigned>(i + 1), static_cast<int>(m_part_start[i]),
             static_cast<int>(m_part_end[i]), static_cast<int>(m_part_length[i]));
}

void BBMgr_GMPF_NFC_IMX28_BBT::ReadPartitionTable() {
    BBMgr_StrictMPF::ReadPartitionTable();
    // Partition n of the setting counts from 1; beyond the table every block is listed.
    const u32 n = m_DBBTLastPartition;
    m_DBBTLastBlock = n >= 1 && n <= m_num_partitions ? m_part_end[n - 1] : 0;
}

void BBMgr_GMPF_NFC_IMX28_BBT::SelectDataBlocks() {
    if (m_ChipIDProgramming != 0) {
        m_flashapi_p->SectorSelectSet(1, m_ChipIDSector, 1);
        Post("iMX28 - Enabled CHIP_ID Block: %d", static_cast<int>(m_ChipIDSector));
    }
    m_flashapi_p->SectorSelectApply();
}

u32 BBMgr_GMPF_NFC_IMX28_BBT::NumBlocksProgGet() {
    if (m_ChipIDProgramming != 0 && m_ChipIDSector >= m_dev_blocks) return m_ChipIDSector + 1;
    return m_dev_blocks;
}

u32 BBMgr_GMPF_NFC_IMX28_BBT::NumBlocksReadGet() { return NumBlocksProgGet(); }

// ---- maps

void BBMgr_GMPF_NFC_IMX28_BBT::MapPartition(int s, u32 i) {
    const u32 start = m_part_start[i], end = m_part_end[i];
    const u32 count = CountListed(s, start, end);
    m_part_bad_count[s][i] = count;
    if (i < 2) {
        if (m_part_size[i] <= count)
            FailSocket(s, "Not enough good blocks in partition %d on DUT%d \n", static_cast<int>(i),
                       static_cast<int>(SocketNumChange(s + 1)));
    } else {
        CheckPartition(s, i);
    }
    AssertPartition(end, start);
    if (!InPlace(i)) {
        WalkPartition(s, i, start, start);
        return;
    }
    // In place: the identity fill stands; a bad block keeps its own number.
    if (m_debug_msgs <= 1) return;
    for (u32 k = 0; k < m_bad_listed[s]; ++k) {
        const u32 b = m_bad_list[s][k].block;
        if (b >= start && b <= end)
            Post("BB found & ignored for Skt: %d P: %d i:%d LogB:%5d Map2:%5d EndP:%5d", static_cast<int>(SocketNumChange(s + 1)),
                 static_cast<int>(i), static_cast<int>(k), static_cast<int>(b), static_cast<int>(m_blk_map[s][b]),
                 static_cast<int>(end));
    }
}

bool BBMgr_GMPF_NFC_IMX28_BBT::BadBlocksReadNotify() {
    m_once = false;
    m_programming = false;
    if (BBMgr_PartitionEngine::BadBlocksReadNotify()) return true;
    CreateDBBTPage();
    if (m_debug_msgs > 1) PrintListings();
    return false;
}

void BBMgr_GMPF_NFC_IMX28_BBT::PrintMappedBlocks(int dut) {
    for (u32 k = 0; k < m_bad_listed[dut]; ++k) {
        const u32 b = m_bad_list[dut][k].block;
        if (b < m_dev_blocks && m_blk_map[dut][b] == b)
            Post("SKT:%d, Blocks mapped %d --> Not used", 4 - dut, static_cast<int>(b));
        else if (b < m_dev_blocks)
            Post("SKT:%d, Blocks mapped %d --> %d", 4 - dut, static_cast<int>(b), static_cast<int>(m_blk_map[dut][b]));
    }
}

// ---- DBBT pages

void BBMgr_GMPF_NFC_IMX28_BBT::AddChunkParity(u8* page) const {
    for (u32 i = 0; kChunkParityAt + kChunkStride * i + kBch8Gf13ParityBytes <= m_page_sz_bytes; ++i)
        BCH_8bits_m13(page, kMetaBytes + kChunkStride * i, page + kChunkParityAt + kChunkStride * i, i == 0 ? 0 : 1);
}

const u8* BBMgr_GMPF_NFC_IMX28_BBT::LastChunkParity(const u8* page) const {
    if (kChunkParityAt + kBch8Gf13ParityBytes > m_page_sz_bytes) return nullptr;
    const u32 last = (m_page_sz_bytes - kChunkParityAt - kBch8Gf13ParityBytes) / kChunkStride;
    return page + kChunkParityAt + kChunkStride * last;
}

void BBMgr_GMPF_NFC_IMX28_BBT::SwapEndianBuff(u8* buf, u32 length) {
    // A count of 0 would mean a whole page to the base.
    if (length >= 2) BBMgr_SwapEndian(buf, length & ~1u, nullptr, 16);
}

u32 BBMgr_GMPF_NFC_IMX28_BBT::DBBTCount(int s) const {
    if (m_DBBTLastBlock == 0) return m_bad_listed[s];
    u32 n = 0;
    for (u32 k = 0; k < m_bad_listed[s]; ++k)
        if (m_bad_list[s][k].block <= m_DBBTLastBlock) ++n;
    return n;
}

void BBMgr_GMPF_NFC_IMX28_BBT::CreateDBBTPage() {
    if (m_DBBTCreate == 0) return;
    const u32 t0 = OsClockUs();
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        BuildHeaderPage(s);
        BuildTablePage(s);
        if (m_bus_bits == 16) {
            SwapEndianBuff(m_DBBTHeader_p[s], m_page_sz_bytes);
            SwapEndianBuff(m_DBBTTable_p[s], m_page_sz_bytes);
        }
    }
    DebugPrint("BBMgr_GMPF_NFC_IMX28_BBT::CreateDBBTPage() took %04d ms\n", static_cast<int>((OsClockUs() - t0) / 1000));
}

void BBMgr_GMPF_NFC_IMX28_BBT::BuildHeaderPage(int s) {
    u8* h = m_DBBTHeader_p[s];
    const u32 count = DBBTCount(s);
    std::memcpy(h, m_ImageDBBT_p, m_page_sz_bytes);
    if (std::memcmp(h + kDbbtSignatureAt, kSignature, 4) != 0) Raise(552, __LINE__, "DBBT->ECC Signature error!");
    bbm::PutLE32(h + kHeaderCountAt, count);
    bbm::PutLE32(h + kHeaderTablePagesAt, 4 * count / 2048 + 1);
    ComputeCheckSum_IMX28(h, h + kDbbtChecksumAt, kDbbtSignatureAt, kDbbtSumLength);
    AddChunkParity(h);
    const u8* p = LastChunkParity(h);
    if (!m_once && p != nullptr) {
        const u8* c = h + kDbbtChecksumAt;
        Post("DBBT Page:%d Added CRC: %2X %2X %2X %2X,  ECC: %2X%2X%2X%2X  %2X%2X%2X%2X  %2X%2X%2X%2X %2X ", 0, c[0], c[1], c[2], c[3],
             p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10], p[11], p[12]);
        m_once = true;
    }
    if (p == nullptr || std::memcmp(p, kLastChunkParityHead, 3) != 0 || std::memcmp(p + 10, kLastChunkParityTail, 3) != 0)
        Raise(552, __LINE__, "DBBT->ECC Generation error!");
}

void BBMgr_GMPF_NFC_IMX28_BBT::BuildTablePage(int s) {
    u8* t = m_DBBTTable_p[s];
    const u32 count = DBBTCount(s);
    std::memset(t, 0x00, m_page_sz_bytes);
    std::memset(t + 1, 0xFF, 9);
    bbm::PutLE32(t + kTableCountAt, count);
    // The list is in block order: the first count entries are those up to the last block.
    for (u32 i = 0; i < count && kTableEntriesAt + 4 * i + 4 <= m_page_sz_bytes; ++i)
        bbm::PutLE32(t + kTableEntriesAt + 4 * i, m_bad_list[s][i].block);
    if (m_main_words < m_page_sz_bytes) t[m_main_words] = 0xFF;
    AddChunkParity(t);
}

// ---- PageDataGet

bool BBMgr_GMPF_NFC_IMX28_BBT::IsBlankCheckWindow(u32 blk, const ImagePageInfo& w) const {
    const u64 block_bytes = static_cast<u64>(m_pages_per_blk) * m_page_sz_bytes;
    return w.num_blks == 1 && w.image_pos == ~0ull && w.first_blk == blk && w.beg_data_p != nullptr &&
           w.end_data_p == w.beg_data_p + block_bytes && w.beg_data_offset == static_cast<u32>(blk * block_bytes) &&
           w.beg_data_offset_hi == 0 && w.xfer_type == 0 && w.host_field0 == 0 && w.host_field1 == 0 && w.host_field2 == 0 &&
           w.host_field3 == 0 && w.host_field4 == 0;
}

void BBMgr_GMPF_NFC_IMX28_BBT::ChipIdBlockData(DATA_MODE_E& mode, u8* data[4], const ImagePageInfo& w) {
    const char* text = nullptr;
    if (w.beg_data_p == nullptr || w.end_data_p < w.beg_data_p || static_cast<u64>(w.end_data_p - w.beg_data_p) + 1 > m_page_sz_bytes)
        text = "assert failed: img_page_sz <= m_page_sz_bytes";
    else if (w.num_blks != 1)
        text = "assert failed: img_page_info.num_sectors == 1";
    if (text != nullptr) {
        ExcErrorMsg(32, __LINE__, kFile.text, text);
        Raise(32, __LINE__, text);  // without a registered host ExcErrorMsg returns
    }
    mode = DATA_MODE_GANG;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = w.beg_data_p;
}

void BBMgr_GMPF_NFC_IMX28_BBT::CheckFcb(u32 blk, u32 page, const u8* fcb) {
    // The FCB and its parity bytes must lie inside the page.
    if (fcb == nullptr || m_page_sz_bytes < kFcbParityAt + kFcbBytes) return;
    u8 sum[4];
    ComputeCheckSum_IMX28(fcb, sum, kFcbSumFrom, kFcbParityAt - kFcbSumFrom);
    if (m_debug_msgs > 1) Post("CheckSum32 : %4x %2x %2x %2x %2x ", static_cast<unsigned>(GetLE32(sum)), sum[0], sum[1], sum[2], sum[3]);
    if (std::memcmp(fcb + kFcbChecksumAt, sum, 4) != 0) return;
    m_programming = true;
    Post("FCB  Blk:%d P:%d S:%x ChkSum32: %X%X%X%X recalculated & matched image.", static_cast<int>(blk), static_cast<int>(page),
         static_cast<unsigned>(kFcbChecksumAt), sum[0], sum[1], sum[2], sum[3]);
    for (u32 j = 0; j < kFcbBytes; ++j) {
        const u8 want = FcbHammingParity(fcb[kFcbChecksumAt + j]);
        const u8 got = fcb[kFcbParityAt + j];
        if (want == got) continue;
        Post("FCB  Blk:%d P:%d S:%x ECC: %X <-> %X does not match image!", static_cast<int>(blk), static_cast<int>(page),
             static_cast<unsigned>(kFcbChecksumAt + j), want, got);
        Raise(552, __LINE__, "FCB ECC error in Image!");
    }
    Post("FCB  Blk:%d P:%d S:%x ECC-SED: recalculated & Verified with image.", static_cast<int>(blk), static_cast<int>(page),
         static_cast<unsigned>(kFcbChecksumAt));
}

void BBMgr_GMPF_NFC_IMX28_BBT::ChipIdPage(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4]) {
    const u16 active = ActiveDUTMaskGet();
    Post("CHIP-ID - blk: %d %d %x %x %x", static_cast<int>(blk), static_cast<int>(page), static_cast<unsigned>(m_ChipIDProgramming),
         static_cast<unsigned>(active & 0xF), m_ChipIDSignature[0]);
    const u8* src = data[0];
    mode = DATA_MODE_SET;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (!(active & (1u << s)) || src == nullptr) {
            data[s] = nullptr;
            continue;
        }
        u8* w = m_page_buf[s];
        std::memset(w, 0xFF, m_page_sz_bytes);
        std::memcpy(w, src, m_chip_window_bytes);
        if (!(m_ChipIDSignature[0] == 0xFF && m_ChipIDSignature[1] == 0xFF)) std::memcpy(w, m_ChipIDSignature, kSignatureBytes);
        bool erased = true;
        for (u32 i = 0; i < kSignatureBytes; ++i) erased = erased && w[i] == 0xFF;
        if (!erased && m_page_sz_bytes >= kMetaBytes + kSignatureBytes) {
            Post("CHIP-ID - Blk:%d P:%d - Relocated to offset %d  %2X %2X %2X %2X", static_cast<int>(blk), static_cast<int>(page),
                 static_cast<int>(kMetaBytes), w[0], w[1], w[2], w[3]);
            std::memmove(w + kMetaBytes, w, kSignatureBytes);
            std::memset(w, 0xFF, kMetaBytes);
            AddChunkParity(w);
            const u8* d = w + kMetaBytes;
            const u8* p = LastChunkParity(w);
            if (p != nullptr)
                Post("CHIP-ID - %2X %2X %2X %2X %2X %2X %2X %2X %2X %2X %2X %2X  ECC: %2X%2X%2X%2X %2X%2X%2X%2X %2X%2X%2X%2X %2X", d[0],
                     d[1], d[2], d[3], d[4], d[5], d[6], d[7], d[8], d[9], d[10], d[11], p[0], p[1], p[2], p[3], p[4], p[5], p[6],
                     p[7], p[8], p[9], p[10], p[11], p[12]);
            if (m_bus_bits == 16) SwapEndianBuff(w, m_page_sz_bytes);
        }
        data[s] = w;
    }
}

void BBMgr_GMPF_NFC_IMX28_BBT::DropBlocked(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4]) {
    if (mode == DATA_MODE_GANG)
        for (int s = 1; s < MAX_SOCKET_NUM; ++s) data[s] = data[0];
    int part = -1;
    for (u32 i = 0; i < m_num_partitions && part < 0; ++i)
        if (IsPartitionUsed(i) && m_part_start[i] <= blk && blk <= m_part_end[i]) part = static_cast<int>(i);
    bool dropped = false;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (data[s] == nullptr) continue;
        bool drop = false;
        if (blk < m_FWStartBlock && Listed(s, blk)) {
            drop = true;
            if (m_debug_msgs != 0 && page == 0)
                Post("PageDataGet-Device bad block igored DUT %x block: %x", static_cast<unsigned>(SocketNumChange(s + 1)),
                     static_cast<unsigned>(blk));
        }
        if (blk < m_dev_blocks) {
            const u32 phys = m_blk_map[s][blk];
            if (phys == blk && Listed(s, blk)) drop = true;
            if (part >= 0 && !InPlace(static_cast<u32>(part)) && phys > m_part_end[part]) drop = true;
        }
        if (drop) {
            data[s] = nullptr;
            dropped = true;
        }
    }
    if (dropped) mode = DATA_MODE_SET;
}

void BBMgr_GMPF_NFC_IMX28_BBT::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    mode = DATA_MODE_GANG;
    const bool chip_id = IsChipIdBlock(blk);
    if (chip_id && IsBlankCheckWindow(blk, window)) {
        // The blank check only asks which sockets get data there.
        mode = DATA_MODE_SET;
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = Listed(s, blk) ? nullptr : window.beg_data_p;
        return;
    }
    if (chip_id) {
        ChipIdBlockData(mode, data, window);
        m_chip_window_bytes = static_cast<u32>(window.end_data_p - window.beg_data_p) + 1;
    } else {
        BadBlockMgr::PageDataGet(blk, page, mode, data, window);
    }
    if (blk < m_FWStartBlock) {
        if (blk < m_FCBCopies) {
            if (blk == 0 && page == 0) CheckFcb(blk, page, data[0]);
        } else if (m_DBBTCreate != 0 && (page == kHeaderPage || page == kTablePage)) {
            mode = DATA_MODE_SET;
            for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = page == kHeaderPage ? m_DBBTHeader_p[s] : m_DBBTTable_p[s];
        }
    } else if (chip_id && page == 0 && m_programming) {
        ChipIdPage(blk, page, mode, data);
    }
    DropBlocked(blk, page, mode, data);
}

// ---- read-back

int BBMgr_GMPF_NFC_IMX28_BBT::BB_InitialHandleBBMark() {
    m_DBBTFound = -1;
    m_DBBTSeen = 0;
    m_DBBTTableSeen = 0;
    for (auto& c : m_DBBTState) c = 0;
    std::memset(m_blk_buf, 0, m_dev_blocks);
    return 1;
}

int BBMgr_GMPF_NFC_IMX28_BBT::BB_TableQueryPage(int index, int& blk, int& page) {
    if (index < 0 || index >= kQueryPages) return 0;
    blk = 4 + index / 4;
    page = index % 5;
    if (m_debug_msgs > 2) Post("TableQuery  pI, bchkI, pchkI  %d %d %d", index, blk, page);
    return 1;
}

int BBMgr_GMPF_NFC_IMX28_BBT::BB_TableAnalyzeResult(int index, u16** pages) {
    if (index < 0 || index >= kQueryPages) return 0;
    int blk = 0, page = 0;
    BB_TableQueryPage(index, blk, page);
    const u16 active = ActiveDUTMaskGet();
    for (int dut = 0; dut < MAX_SOCKET_NUM; ++dut) {
        if (!(active & (1u << dut)) || pages == nullptr || pages[dut] == nullptr) continue;
        u8* work = m_page_buf[dut];
        BBTable_Flexmemcpy(work, reinterpret_cast<u8*>(pages[dut]), m_main_words + m_spare_words, 0);
        BBMgr_SwapEndian(work, m_page_sz_bytes, nullptr, 0);
        ReadBackPage(dut, index, static_cast<u32>(blk), static_cast<u32>(page), work);
    }
    return 1;
}

// Only this job's own layout is taken, and only where it is written: headers from page 0
// and tables from page 4 of the DBBT blocks. Without DBBT creation no page is taken.
void BBMgr_GMPF_NFC_IMX28_BBT::ReadBackPage(int dut, int index, u32 blk, u32 page, const u8* bytes) {
    if (m_DBBTCreate == 0 || blk < m_FCBCopies || blk >= m_FWStartBlock) return;
    const u8 bit = static_cast<u8>(1u << dut);
    if (page == kHeaderPage && !(m_DBBTSeen & bit) && std::memcmp(bytes + kDbbtSignatureAt, kSignature, 4) == 0) {
        m_DBBTSeen |= bit;
        m_DBBTState[dut] = GetLE32(bytes + kHeaderCountAt);
        ++m_DBBTFound;
        if (m_debug_msgs > 1)
            Post("DBBT-Signature found-      Dut:%d  indx:%d  Adr: %x BB Countt: %x", dut, index,
                 static_cast<unsigned>(blk * m_pages_per_blk + page), static_cast<unsigned>(m_DBBTState[dut]));
        return;
    }
    if (page != kTablePage || !(m_DBBTSeen & bit) || (m_DBBTTableSeen & bit)) return;
    const u32 count = GetLE32(bytes + kTableCountAt);
    const u32 room = (m_page_sz_bytes - kTableEntriesAt) / 4;
    if (count != m_DBBTState[dut] || count > room) return;
    m_DBBTTableSeen |= bit;
    for (u32 i = 0; i < count; ++i) {
        const u32 b = GetLE32(bytes + kTableEntriesAt + 4 * i);
        if (b < m_dev_blocks) m_blk_buf[b] |= bit;
    }
    Post("DBBT-Table found in Dut: %d  indx: %d  BB Count: %x", dut, index, static_cast<unsigned>(count));
}

bool BBMgr_GMPF_NFC_IMX28_BBT::BB_GetBadBlockInfo(u8* perBlockArray) {
    // A header without its table page is no DBBT.
    const u8 found = m_DBBTSeen & m_DBBTTableSeen;
    if (perBlockArray == nullptr || m_DBBTFound == -1 || found == 0) return false;
    const u16 active = ActiveDUTMaskGet();
    for (int dut = 0; dut < MAX_SOCKET_NUM; ++dut) {
        const u8 bit = static_cast<u8>(1u << dut);
        if (!(active & bit) || (found & bit)) continue;
        Post("Fresh and Reprogram devices are mixed  skt:%x badDUT:%x %x", static_cast<unsigned>(SocketNumChange(dut + 1)),
             static_cast<unsigned>(bit), static_cast<unsigned>(m_DBBTFound));
        m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_READ, bit, 0x4242, 1);
    }
    std::memcpy(perBlockArray, m_blk_buf, m_dev_blocks);
    return true;
}
