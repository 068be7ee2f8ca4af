/*
 * Adds a bad-block table to the partition engine's placement. The last logical block, device
 * blocks - 1, stands for the table and is mapped on each socket to its highest good block. The
 * initialization steps allocate the pages; after the scan, BadBlocksReadNotify starts the mapping,
 * during which MapPartition rebuilds a socket's table page first and picks its table block last.
 * PageDataGet then replaces pages 0 and 1 of that logical block. m_last_used and m_stop carry the
 * partition selection and the host's answer between these steps.
 */
#include "bbm/table/BBMgr_N7300_MPF_BBT.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "bbm/BBSchemeGlue.h"
#include "bbm/codes/Bch4Gf13.h"

namespace {

constexpr PartitionLayout kLayout = [] {
    PartitionLayout l = PartitionLayout();
    l.file = "..\\BBMgr_N7300_MPF_BBT";
    l.start_setting = "SMP Partition %d Start";
    l.end_setting = "SMP Partition %d End";
    l.length_setting = "SMP Partition %d Length";
    // One mark entry per spare byte, whatever the page size.
    l.page_sizes = nullptr;
    return l;
}();

const u32 kSectorStride = 519;
const u32 kSectorBytes = 512;
// Four strides of 519 end at 2076, where the spare data begin; their 29 bytes end at 2105, and the
// 7 code bytes at 2112. The signature at 2084 lies inside the spare data, so their code covers it.
const u32 kSpareData = 2076;
const u32 kSpareBytes = 29;
const u32 kSpareCode = 2105;
const u32 kSpareSignature = 2084;
const u8 kSignature[4] = {0xBB, 0xBB, 0xAC, 0xAC};

}  // namespace

BBM_REGISTER_SCHEME(0x75, "N7300 Multiple Partition style", BBMgr_N7300_MPF_BBT);

BBMgr_N7300_MPF_BBT::BBMgr_N7300_MPF_BBT(BBM_SCHEME_CTOR_PARAMS) : BBMgr_PartitionEngine(kLayout, BBM_SCHEME_CTOR_ARGS) {}

BBMgr_N7300_MPF_BBT::~BBMgr_N7300_MPF_BBT() {
    DebugPrint("BBMgr_N7300_MPF_BBT: dtor\n");
    delete[] m_signature_page;
    for (u8*& p : m_table_page) {
        delete[] p;
        p = nullptr;
    }
}

void BBMgr_N7300_MPF_BBT::MakeSpare(u8* page) {
    for (u32 k = 0; k < 4; ++k) Bch4Gf13Ecc(page + kSectorStride * k + kSectorBytes, page + kSectorStride * k, kSectorBytes);
    Bch4Gf13Ecc(page + kSpareCode, page + kSpareData, kSpareBytes);
}

u8* BBMgr_N7300_MPF_BBT::NewPage() {
    u8* p = new (std::nothrow) u8[m_page_sz_bytes];
    if (p == nullptr) Raise(553, __LINE__, "Malloc is not successful.");
    std::memset(p, 0xFF, m_page_sz_bytes);
    return p;
}

void BBMgr_N7300_MPF_BBT::InitializeStep(InitStep step, u32 /*index*/) {
    if (step == kBaseInitialized) {
        // The codes and signatures lie up to byte 2111.
        if (m_page_sz_bytes < kLayoutBytes) Raise(553, __LINE__, "Page size is too small for the bad block table.");
        if (m_signature_page == nullptr) BuildSignaturePage();
        for (u8*& p : m_table_page) {
            if (p != nullptr) continue;
            // These pages list no bad block yet; RebuildTablePage fills them again once the bad
            // blocks are known.
            p = NewPage();
            std::memcpy(p + kSpareSignature, kSignature, sizeof kSignature);
            Bch4Gf13Ecc(p + kSpareCode, p + kSpareData, kSpareBytes);
        }
    } else if (step == kBlocksSelected) {
        m_flashapi_p->SectorSelectSet(1, m_dev_blocks - 1, 1);
        m_flashapi_p->SectorSelectApply();
    }
}

void BBMgr_N7300_MPF_BBT::BuildSignaturePage() {
    u8* p = NewPage();
    p[3] = 0x00;
    std::memcpy(p + 28, kSignature, sizeof kSignature);
    MakeSpare(p);
    // The codes are computed over the plain byte order, so the swap has to come last.
    if (m_dev_word_size == 2) BBMgr_SwapEndian(p, m_page_sz_bytes, nullptr, 16);
    m_signature_page = p;
}

// The table page has no entry for a block from 1024 up: a partition there would hold bad
// blocks the target never learns of.
void BBMgr_N7300_MPF_BBT::SelectDataBlocks() {
    // The end is inclusive: 1023 passes, 1024 raises.
    for (u32 i = 0; i < m_num_partitions; ++i)
        if (IsPartitionUsed(i) && m_part_end[i] >= kTableBlocks)
            RaiseFormat(__LINE__, "Partition %u End exceeds the %u blocks of the bad block table.", PartitionNumber(i),
                        kTableBlocks);
    BBMgr_PartitionEngine::SelectDataBlocks();
    m_last_used = 0;
    // The highest used index wins, and MapPartition places the table block when it reaches that
    // one.
    for (u32 i = 0; i < m_num_partitions; ++i)
        if (IsPartitionUsed(i)) m_last_used = i;
}

bool BBMgr_N7300_MPF_BBT::FailSocketAnswered(int s, const char* line) {
    m_flashapi_p->EvtLogPost(line);
    return m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << s), 0, 1) == 0;
}

bool BBMgr_N7300_MPF_BBT::BadBlocksReadNotify() {
    if (BadBlockMgr::BadBlocksReadNotify()) return true;
    bool stop = false;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        // Counts neighbouring pairs: blocks 10, 11, 12 and 13 bring it to 3 and fail the socket,
        // while a gap sets it back to 0. This needs the list in ascending order. The break keeps
        // it to one report per socket.
        u32 run = 0;
        for (u32 k = 1; k < m_bad_listed[s]; ++k) {
            run = m_bad_list[s][k].block == m_bad_list[s][k - 1].block + 1 ? run + 1 : 0;
            if (run < 3) continue;
            char line[80];
            std::snprintf(line, sizeof line, "There are 4 bad blocks straight on SKT %d \n", static_cast<int>(SocketNumChange(s + 1)));
            if (FailSocketAnswered(s, line)) stop = true;
            break;
        }
    }
    if (stop) return true;
    // MapPartition returns nothing, so PlaceTableBlock passes the host's answer through this flag;
    // clearing it keeps an earlier run's answer from counting.
    m_stop = false;
    MapBlocks();
    return m_stop;
}

// Per socket: the table page before the first partition, the table block after the last.
void BBMgr_N7300_MPF_BBT::MapPartition(int s, u32 i) {
    if (i == 0) RebuildTablePage(s);
    BBMgr_PartitionEngine::MapPartition(s, i);
    // The clash check in PlaceTableBlock reads m_blk_map, so the engine has to map the last used
    // partition first.
    if (i == m_last_used) PlaceTableBlock(s);
}

void BBMgr_N7300_MPF_BBT::RebuildTablePage(int s) {
    u8* p = m_table_page[s];
    std::memset(p, 0xFF, m_page_sz_bytes);
    std::memcpy(p + kSpareSignature, kSignature, sizeof kSignature);
    for (u32 k = 0; k < m_bad_listed[s]; ++k) {
        const u32 b = m_bad_list[s][k].block;
        if (b >= kTableBlocks) {
            char line[100];
            std::snprintf(line, sizeof line, "Bad block %u on SKT %d is beyond the bad block table and left out of it.\n",
                          static_cast<unsigned>(b), static_cast<int>(SocketNumChange(s + 1)));
            m_flashapi_p->EvtLogPost(line);
            continue;
        }
        // Block 300 is entry 44 of sector 1: 519 + 88 + 1 = byte 608. Block 1023 lands on 2068,
        // the last data byte of sector 3.
        p[kSectorStride * (b / 256) + 2 * (b % 256) + 1] = 0x3F;
    }
    MakeSpare(p);
    if (m_dev_word_size == 2) BBMgr_SwapEndian(p, m_page_sz_bytes, nullptr, 16);
}

void BBMgr_N7300_MPF_BBT::PlaceTableBlock(int s) {
    const u32 n = m_dev_blocks;
    u32 c = n - 1;
    // Walks the ascending list from its end while the entries match the candidate. With 1024
    // blocks and 1022 and 1023 bad, c ends at 1021; four bad blocks at the top bring it to 1019
    // and fail the socket. An empty list leaves the top block.
    for (u32 k = m_bad_listed[s]; k-- > 0 && m_bad_list[s][k].block == c && c > 0;) {
        --c;
        if (c + 4 < n)
            FailSocket(s, "There is no block for the bad block table on SKT %d. \n", static_cast<int>(SocketNumChange(s + 1)));
    }
    m_blk_map[s][n - 1] = c;
    // A block that carries image data must not be the table block as well.
    for (u32 i = 0; i <= m_last_used; ++i) {
        if (!IsPartitionUsed(i)) continue;
        // The bound n - 1 leaves out the table's own map entry, which would match itself.
        for (u32 L = m_part_start[i]; L < m_part_start[i] + m_part_length[i] && L < n - 1; ++L) {
            if (m_blk_map[s][L] != c) continue;
            char line[100];
            std::snprintf(line, sizeof line, "Partition %d data reach the bad block table block %u on SKT %d \n", static_cast<int>(i),
                          static_cast<unsigned>(c), static_cast<int>(SocketNumChange(s + 1)));
            if (FailSocketAnswered(s, line)) m_stop = true;
            return;
        }
    }
}

void BBMgr_N7300_MPF_BBT::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    // The engine's answer stands for the other blocks and for the table block's pages from 2 up.
    BBMgr_PartitionEngine::PageDataGet(blk, page, mode, data, window);
    if (blk != m_dev_blocks - 1 || page > 1) return;
    if (page == 0) {
        // The signature page is shared by the sockets, while each has its own table page, hence
        // the two modes.
        mode = DATA_MODE_GANG;
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_signature_page;
        return;
    }
    mode = DATA_MODE_SET;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_table_page[s];
}
