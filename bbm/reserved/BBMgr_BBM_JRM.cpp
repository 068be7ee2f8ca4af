#include "bbm/reserved/BBMgr_BBM_JRM.h"

#include <cstring>

#include "bbm/codes/EccGen.h"

namespace {

constexpr PartitionLayout kLayout = [] {
    PartitionLayout l;
    l.file = "..\\BBMgr_BBM_JRM";
    l.start_setting = "JRM Partition %d Start";
    l.end_setting = "JRM Partition %d End";
    l.length_setting = "JRM Partition %d Size";
    l.end_text = "Partition End Address exceeds device ID.";
    l.walk_inside = true;
    l.mark_query = PartitionLayout::kMarksNever;
    l.mark_codes = PartitionLayout::kNoMarks;
    return l;
}();

const u32 kBbtAt = 32;
const u32 kPartnerAt = 372;
const u32 kUsedBytes = 1052;  // header, block table and partner list
const u32 kSpareFieldsBytes = 16;
const u32 kChunkBytes = 512;
const u32 kNoPartner = 0xFFFF;
const u8 kGood = 0xFF, kBad = 0x00, kReplaced = 0x01;

void Put16(u8* p, u32 v) {
    p[0] = static_cast<u8>(v);
    p[1] = static_cast<u8>(v >> 8);
}

void Put32(u8* p, u32 v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

}  // namespace

BBMgr_BBM_JRM::BBMgr_BBM_JRM(BBM_SCHEME_CTOR_PARAMS) : BBMgr_PartitionEngine(kLayout, BBM_SCHEME_CTOR_ARGS) {}

BBMgr_BBM_JRM::~BBMgr_BBM_JRM() {
    for (auto& page : m_TablePage_p) {
        if (page != nullptr) m_flashapi_p->MemFree(page);
        page = nullptr;
    }
    DebugPrint("BBMgr_BBM_JRM: dtor\n");
}

u32 BBMgr_BBM_JRM::CalcCS(const u8* bytes, u32 count) {
    u32 sum = 0;
    for (u32 i = 0; i < count; ++i) sum += bytes[i];
    return sum;
}

// ---- Initialize

void BBMgr_BBM_JRM::InitializeStep(InitStep step, u32 index) {
    if (step == kPartitionRead) m_PartID[index] = RequiredSetting("JRM Partition %d ID", index + 1, __LINE__);
    if (step == kBlocksSelected) {
        AllocTablePages();
        SelectPartitionData();
    }
}

void BBMgr_BBM_JRM::SelectDataBlocks() {
    FindSpecialPartitions();
    BBMgr_PartitionEngine::SelectDataBlocks();
}

void BBMgr_BBM_JRM::FindSpecialPartitions() {
    m_MBPart = m_SOPart = m_SBTPart = -1;
    bool ro = false;
    for (s32 i = 0; i < 16 && !(m_MBPart >= 0 && m_SOPart >= 0 && ro); ++i) {
        const u32 id = m_PartID[i];
        if (m_MBPart < 0 && id == kIdMB) {
            m_MBPart = i;
        } else if (m_SOPart < 0 && id == kIdSO) {
            m_SOPart = i;
        } else if (!ro && id == kIdRO) {
            ro = true;
            if (i == 15)
                m_flashapi_p->EvtLogPost("Please Add SBT area\n");
            else
                m_SBTPart = i + 1;
        }
    }
    m_IPLPart = m_MBPart + 1;
    if (m_MBPart < 0 || m_SOPart < 0 || !ro) m_flashapi_p->EvtLogPost("Error : at least One of partition is incorrect\n");
}

// After the gaps are deselected: each used partition's data blocks, from the last one down.
void BBMgr_BBM_JRM::SelectPartitionData() {
    for (u32 i = 16; i-- > 0;) {
        if (!IsPartitionUsed(i)) continue;
        for (u32 b = m_part_start[i]; b < m_part_start[i] + m_part_length[i]; ++b) m_flashapi_p->SectorSelectSet(1, b, 1);
        m_flashapi_p->SectorSelectApply();
    }
}

void BBMgr_BBM_JRM::AllocTablePages() {
    // The header, block table and partner list fill the first 1052 main bytes, the spare
    // fields the first 16 spare bytes.
    if (m_mainarea_sz_bytes < kUsedBytes || m_spare_sz_bytes < kSpareFieldsBytes)
        Raise(553, __LINE__, "Page too small for the BBM table.");
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (m_TablePage_p[s] == nullptr) m_TablePage_p[s] = static_cast<u8*>(m_flashapi_p->MemAlloc(m_page_sz_bytes));
        if (m_TablePage_p[s] == nullptr) Raise(553, __LINE__, "Malloc is not successful.");
        std::memset(m_TablePage_p[s], 0xFF, m_page_sz_bytes);
        m_BBTArea_p[s] = m_TablePage_p[s] + kBbtAt;
        m_PartnerArea_p[s] = m_TablePage_p[s] + kPartnerAt;
    }
}

// ---- placement

s32 BBMgr_BBM_JRM::UsedIndex(s32 i) const { return i >= 0 && i < 16 && IsPartitionUsed(static_cast<u32>(i)) ? i : -1; }

// A block the walk cannot place inside its partition keeps its own number.
void BBMgr_BBM_JRM::BlockUnplaced(int s, u32 logical, u32 /*candidate*/) { m_blk_map[s][logical] = logical; }

bool BBMgr_BBM_JRM::BadBlocksReadNotify() {
    const bool stop = BadBlockMgr::BadBlocksReadNotify();
    for (auto* page : m_TablePage_p) std::memset(page, 0xFF, m_page_sz_bytes);
    CheckIPLIsBad();
    if (!stop) MapBlocks();
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) MakeBBTSBTAndMap(s);
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) GenBBTPage(s);
    return stop;
}

// The first two blocks behind "MB" must be good; the line names blocks 27 and 28 whatever
// the partition.
void BBMgr_BBM_JRM::CheckIPLIsBad() {
    const s32 ipl = m_MBPart < 0 ? -1 : UsedIndex(m_IPLPart);
    if (ipl < 0) return;
    const u32 first = m_part_start[ipl];
    u8 marked = 0;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        for (u32 k = 0; k < m_bad_listed[s]; ++k) {
            const u32 b = m_bad_list[s][k].block;
            if (b == first || b == first + 1) marked |= static_cast<u8>(1u << s);
        }
        if (!(marked & (1u << s))) continue;
        EvtLogPrint("%d socket at least one of blk 27 or 28 is bad!!!\n", static_cast<int>(SocketNumChange(s + 1)));
    }
    if (marked != 0) m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_READ, marked, 0, 1);
}

u32 BBMgr_BBM_JRM::Partner(int s, u32 blk) const {
    const u8* p = m_PartnerArea_p[s] + 2 * blk;
    return p[0] | static_cast<u32>(p[1]) << 8;
}

void BBMgr_BBM_JRM::PartnerSet(int s, u32 blk, u32 value) { Put16(m_PartnerArea_p[s] + 2 * blk, value); }

void BBMgr_BBM_JRM::MakeBBTSBTAndMap(int s) {
    u8* bbt = m_BBTArea_p[s];
    std::memset(bbt, kGood, kTableBlocks);
    std::memset(m_PartnerArea_p[s], 0xFF, 2 * kTableBlocks);
    for (u32 k = 0; k < m_bad_listed[s]; ++k) {
        const u32 b = m_bad_list[s][k].block;
        if (b >= kTableBlocks) break;
        bbt[b] = kBad;
    }
    const s32 sbt = UsedIndex(m_SBTPart);
    if (sbt < 0) return;
    // The spare-block area ends before its partition's last block.
    const u32 area = m_part_start[sbt], area_end = m_part_end[sbt];
    for (u32 b = area; b < area_end && b < kTableBlocks; ++b)
        if (bbt[b] == kBad) PartnerSet(s, b, 0);
    const s32 so = UsedIndex(m_SOPart);
    if (so < 0) return;
    u32 j = 0;
    for (u32 i = m_part_start[so]; i < m_part_start[sbt] && i < kTableBlocks; ++i) {
        if (bbt[i] == kGood) {
            m_blk_map[s][i] = i;
            continue;
        }
        ++j;
        u32 replacement = kNoPartner;
        for (u32 b = area, n = 0; b < area_end && b < kTableBlocks; ++b)
            if (bbt[b] == kGood && ++n == j) {
                replacement = b;
                break;
            }
        if (replacement == kNoPartner) {
            EvtLogPrint("Fetal error, unable find replacment for block: Dut %d blk %d => \n", s, static_cast<int>(i));
            m_flashapi_p->MisCompare(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << s), 0xDEAD, 0x11);
        }
        bbt[i] = kReplaced;
        PartnerSet(s, i, replacement);
        if (replacement != kNoPartner) PartnerSet(s, replacement, i);
        // Without a replacement the block keeps its own number.
        m_blk_map[s][i] = replacement != kNoPartner ? replacement : i;
    }
}

void BBMgr_BBM_JRM::GenBBTPage(int s) {
    u8* page = m_TablePage_p[s];
    std::memcpy(page, "BBM", 4);
    Put32(page + 4, kBbtAt);
    Put32(page + 8, kPartnerAt);
    Put16(page + 12, kTableBlocks);
    Put16(page + 14, 50);
    Put16(page + 16, 260);
    Put16(page + 18, 60);
    Put32(page + 20, CalcCS(m_BBTArea_p[s], kTableBlocks));
    Put32(page + 24, CalcCS(m_PartnerArea_p[s], 2 * kTableBlocks));
    Put32(page + 28, CalcCS(page, 28));
    u8* spare = page + m_mainarea_sz_bytes;
    const u32 S = m_spare_sz_bytes;
    spare[6] = 'B';
    spare[7] = 'M';
    Put16(spare + 8, 0);
    Put32(spare + 12, kUsedBytes);
    const u32 chunks = m_mainarea_sz_bytes / kChunkBytes;
    for (u32 c = 0; c < chunks; ++c) EccGen_S(page + kChunkBytes * c, spare + 2 + c * (S / chunks));
    Put16(spare + S - 2, CalcCS(spare, S - 2));
}

void BBMgr_BBM_JRM::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    BBMgr_PartitionEngine::PageDataGet(blk, page, mode, data, window);
    const s32 mb = UsedIndex(m_MBPart);
    if (mb < 0 || blk < m_part_start[mb] || blk > m_part_end[mb]) return;
    if (page != 0) {
        mode = DATA_MODE_GANG;
        data[0] = nullptr;
        return;
    }
    mode = DATA_MODE_SET;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_TablePage_p[s];
}

BBM_REGISTER_SCHEME(0x12c, "BBM JRM", BBMgr_BBM_JRM);
