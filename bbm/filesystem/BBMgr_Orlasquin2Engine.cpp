#include <cstdio>
#include <cstring>

#include "bbm/codes/Hamming.h"
#include "bbm/filesystem/BBMgr_Orlasquin2.h"

namespace {

const char* const kSignature = "Orlasquin2";
const u32 kSignatureBytes = 10;
const u32 kRegionSlots = 6;      // B + 0..3, B + 68, B + 69
const u32 kRegionGroup = 30;     // the six pristine slots and four DUTs' copies
const u32 kTableGroup = 10;      // a fixed table and its check block, pristine and per DUT
const u32 kErased = 0xFFFFFFFFu;

void PutBe32(u8* p, u32 v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (24 - 8 * i));
}
u32 GetBe32(const u8* p) { return static_cast<u32>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

}  // namespace

BBMgr_Orlasquin2Engine::BBMgr_Orlasquin2Engine(const Config& config, BBM_SCHEME_CTOR_PARAMS)
    : BBMgr_Skip(BBM_SCHEME_CTOR_ARGS), m_config(config) {
    m_main_page_bytes = m_main_words * m_dev_word_size;
    m_spare_page_bytes = m_spare_words * m_dev_word_size;
    m_full_page_bytes = m_main_page_bytes + m_spare_page_bytes;
    m_regions = config.regions;
    m_region_first = 0;
}

BBMgr_Orlasquin2Engine::~BBMgr_Orlasquin2Engine() {
    DebugPrint("%s: dtor\n", m_config.class_name);
    for (auto& p : m_page) {
        if (p != nullptr) m_flashapi_p->MemFree(p);
        p = nullptr;
    }
}

u32 BBMgr_Orlasquin2Engine::Resolve(u32 v) const {
    if (v == kBeforeRegions) return m_region_first - 1;
    return v >= kTop ? m_dev_blocks - (v - kTop) : v;
}

u32 BBMgr_Orlasquin2Engine::SlotsNeeded() const {
    u32 n = m_config.region_slot + kRegionGroup * m_regions;
    for (u32 t = 0; t < m_config.num_tables; ++t)
        if (m_config.tables[t].slot + kTableGroup > n) n = m_config.tables[t].slot + kTableGroup;
    return n;
}

u32 BBMgr_Orlasquin2Engine::FirstGood(int dut, u32 blk) const {
    while (BlockListed(dut, blk)) ++blk;
    return blk;
}

u32 BBMgr_Orlasquin2Engine::AssignRun(int dut, u32 start, u32 count) const {
    for (;;) {
        u32 next = start;
        for (u32 b = start; b < start + count; ++b)
            if (BlockListed(dut, b)) next = b + 1;
        if (next == start) return start;
        start = next;
    }
}

void BBMgr_Orlasquin2Engine::StoreEntry(int dut, u32 index, u32 blk) {
    u8* page = m_page[dut];
    if (page == nullptr) return;
    const u32 at = index < 100 ? 10 + 4 * index : index < 200 ? 128 + 4 * (index - 100) : 256 + 4 * (index - 200);
    if (at + 4 <= m_full_page_bytes) PutBe32(page + at, blk * U());
}

void BBMgr_Orlasquin2Engine::ReadImageBlock(u32 blk, u32 slot) {
    void* dst = Slot(slot);
    if (m_flashapi_p->ImageBufGet(blk * BB(), &dst, BB()) != BB()) {
        char text[96];
        std::snprintf(text, sizeof text, "Image too short: block %u holds an address table", blk);
        ErrorRaise(553, __LINE__, m_config.file.text, text);
    }
}

// Image data in the logical blocks that share the device block of the area's last one would
// be lost: it must be erased. Read page by page into the last slot, rewritten at every scan.
void BBMgr_Orlasquin2Engine::SharedBlocksCheck() {
    u8* buf = Slot(SlotsNeeded() - 1);
    for (u32 b = m_config.shared_first; b < m_config.shared_block; ++b)
        for (u32 p = 0; p < m_pages_per_blk; ++p) {
            void* dst = buf;
            const u32 n = m_flashapi_p->ImageBufGet((b * m_pages_per_blk + p) * m_full_page_bytes, &dst, m_full_page_bytes);
            for (u32 i = 0; i < n; ++i)
                if (buf[i] != 0xFF) {
                    char text[96];
                    std::snprintf(text, sizeof text, "Image data in block %u: blocks %u-%u share block %u", b,
                                  m_config.shared_first, m_config.shared_block, m_config.shared_block);
                    ErrorRaise(553, __LINE__, m_config.file.text, text);
                }
        }
}

void BBMgr_Orlasquin2Engine::Initialize() {
    for (auto& p : m_page)
        if (p == nullptr) p = static_cast<u8*>(m_flashapi_p->MemAlloc(m_full_page_bytes));
    if (m_config.region_setting != nullptr) {
        u32 v = 0;
        SFValueGetPrivate(m_config.region_setting, &v, __LINE__, m_config.file.text);
        const u32 gap = m_config.regions_top_gap + kRegionBlocks * v;
        if (v < m_config.regions_min || v > m_config.regions_max || gap > m_dev_blocks ||
            m_dev_blocks - gap < m_config.regions_lowest_start) {
            char text[96];
            std::snprintf(text, sizeof text, "Parameter out of range: %s ", m_config.region_setting);
            ErrorRaise(553, __LINE__, m_config.file.text, text);
        }
        m_regions = v;
    }
    m_region_first = m_dev_blocks - m_config.regions_top_gap - kRegionBlocks * m_regions;

    void* base = nullptr;
    const u32 size = m_flashapi_p->WorkSpaceGet(&base);
    m_work = static_cast<u8*>(base);
    if (m_work == nullptr || static_cast<u64>(size) < static_cast<u64>(SlotsNeeded()) * BB())
        ErrorRaise(545, __LINE__, m_config.file.text, "Not enough work space");
    for (u32 t = 0; t < m_config.num_tables; ++t) {
        ReadImageBlock(m_config.tables[t].block, m_config.tables[t].slot);
        ReadImageBlock(m_config.tables[t].block + 1, m_config.tables[t].slot + 1);
    }
    for (u32 u = 0; u < m_regions; ++u)
        for (u32 j = 0; j < kRegionSlots; ++j) ReadImageBlock(RegionBlock(u, j), m_config.region_slot + kRegionGroup * u + j);
    SharedBlocksCheck();

    for (u32 b = m_config.shared_first; b < m_config.shared_block; ++b) m_flashapi_p->SectorSelectSet(1, b, 0);
    m_flashapi_p->SectorSelectSet(1, 65, 1);
    m_flashapi_p->SectorSelectApply();
    BadBlockMgr::Initialize();
}

void BBMgr_Orlasquin2Engine::BlockNumTranslate(u32 logical, u32 phys[4]) {
    for (u32 r = 0; r < m_config.num_rows; ++r) {
        const Row& row = m_config.rows[r];
        const u32 first = Resolve(row.first), last = Resolve(row.last);
        if (logical < first || logical > last) continue;
        switch (row.kind) {
        case kRowSkipUncapped:
            BBMgr_Skip::BlockNumTranslate(logical, phys, first);
            return;
        case kRowSkip:
            for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
                const u32 p = SkipTranslateDut(d, logical, first);
                phys[d] = p > last ? last : p;
            }
            return;
        case kRowRun:
            for (int d = 0; d < MAX_SOCKET_NUM; ++d) phys[d] = m_run[d][row.run] + (logical - first);
            return;
        case kRowShared:
            for (int d = 0; d < MAX_SOCKET_NUM; ++d) phys[d] = last;
            return;
        }
    }
    if (logical >= m_region_first && logical < RegionStart(m_regions)) {
        const u32 u = (logical - m_region_first) / kRegionBlocks, o = (logical - m_region_first) % kRegionBlocks;
        const u32 b = RegionStart(u);
        for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
            u32 p;
            if (o < 2) {
                p = m_region_a[d][u] + o;
            } else if (o < 4) {
                p = m_region_b[d][u] + o - 2;
            } else if (o < 68) {
                const u32 from = m_region_b[d][u] + 2;
                p = SkipTranslateDut(d, from + (o - 4), from);
                if (p >= b + 68) p = b + 67;
            } else {
                p = SkipTranslateDut(d, logical, b + 68);
                if (p >= b + kRegionBlocks) p = b + kRegionBlocks - 1;
            }
            phys[d] = p;
        }
        return;
    }
    // Past the device: the skip translation raises 40.
    BBMgr_Skip::BlockNumTranslate(logical, phys, logical);
}

int BBMgr_Orlasquin2Engine::CopySlot(int dut, u32 blk) const {
    for (u32 t = 0; t < m_config.num_tables; ++t) {
        const FixedTable& tb = m_config.tables[t];
        if (blk == tb.block || blk == tb.block + 1) return static_cast<int>(tb.slot + (blk - tb.block) + 2 * (dut + 1));
    }
    for (u32 u = 0; u < m_regions; ++u)
        for (u32 j = 0; j < kRegionSlots; ++j)
            if (blk == RegionBlock(u, j))
                return static_cast<int>(m_config.region_slot + kRegionGroup * u + j + kRegionSlots * (dut + 1));
    return -1;
}

void BBMgr_Orlasquin2Engine::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    if (page == 0 && (blk == 0 || blk == 65)) {
        mode = DATA_MODE_SET;
        for (int d = 0; d < MAX_SOCKET_NUM; ++d) data[d] = m_page[d];
        return;
    }
    if (CopySlot(0, blk) >= 0) {
        mode = DATA_MODE_SET;
        for (int d = 0; d < MAX_SOCKET_NUM; ++d)
            data[d] = Slot(static_cast<u32>(CopySlot(d, blk))) + static_cast<size_t>(page) * m_full_page_bytes;
        return;
    }
    BadBlockMgr::PageDataGet(blk, page, mode, data, window);
}

void BBMgr_Orlasquin2Engine::NewDevicesNotify() {
    BadBlockMgr::NewDevicesNotify();
    for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
        if (m_page[d] != nullptr) {
            std::memset(m_page[d], 0xFF, m_full_page_bytes);
            std::memcpy(m_page[d], kSignature, kSignatureBytes);
            for (const Entry* e = m_config.entries; e->kind != kEntryEnd; ++e)
                if (e->kind == kEntryFixed) StoreEntry(d, e->index, Resolve(e->value));
        }
        for (u32 t = 0; t < m_config.num_tables; ++t)
            for (u32 j = 0; j < 2; ++j) {
                const u32 s = m_config.tables[t].slot + j;
                std::memcpy(Slot(s + 2 * (d + 1)), Slot(s), BB());
            }
        for (u32 u = 0; u < m_regions; ++u)
            for (u32 j = 0; j < kRegionSlots; ++j) {
                const u32 s = m_config.region_slot + kRegionGroup * u + j;
                std::memcpy(Slot(s + kRegionSlots * (d + 1)), Slot(s), BB());
            }
    }
}

template <class Target>
void BBMgr_Orlasquin2Engine::PatchTable(u32 tslot, u32 cslot, u32 width, Target target) {
    const u8* scan = Slot(tslot + width);
    for (u32 at = 0; at + 4 <= BB(); at += 4) {
        const u32 v = GetBe32(scan + at);
        if (v == kErased) continue;
        const u32 n = v / U();
        u32 p[4] = {n, n, n, n};
        target(v, p);
        for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
            if (p[d] == n) continue;
            u8* word = Slot(tslot + width * (d + 1)) + at;
            PutBe32(word, v + (p[d] - n) * U());
            PutBe32(Slot(cslot + width * (d + 1)) + at, codes::tools_calculate_ecc(word, 4));
        }
    }
}

bool BBMgr_Orlasquin2Engine::BadBlocksReadNotify() {
    if (BadBlockMgr::BadBlocksReadNotify()) return true;
    for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
        for (u32 r = 0; r < m_config.num_runs; ++r) {
            const Run& run = m_config.runs[r];
            const u32 from = r == 0 ? run.step_or_from : m_run[d][r - 1] + run.step_or_from;
            m_run[d][r] = AssignRun(d, from, run.count);
        }
        for (const Entry* e = m_config.entries; e->kind != kEntryEnd; ++e) {
            if (e->kind == kEntryFirstGood) StoreEntry(d, e->index, FirstGood(d, Resolve(e->value)));
            if (e->kind == kEntryRun) StoreEntry(d, e->index, m_run[d][e->value] + e->plus);
        }
        u8* page = m_page[d];
        if (page != nullptr) PutBe32(page + 124, codes::tools_calculate_ecc(page, 128));
        for (u32 u = 0; u < m_regions; ++u) {
            const u32 b = RegionStart(u);
            m_region_a[d][u] = AssignRun(d, b, 2);
            m_region_b[d][u] = AssignRun(d, m_region_a[d][u] + 2, 2);
            const u32 g = FirstGood(d, b + 68);
            const u32 values[6] = {m_region_a[d][u], m_region_b[d][u], b + 68, g, FirstGood(d, g + 1), b + kRegionBlocks};
            for (u32 i = 0; i < 6; ++i) StoreEntry(d, 100 + 6 * u + i, values[i]);
        }
        if (page != nullptr) PutBe32(page + 252, codes::tools_calculate_ecc(page + 128, 128));
        for (u32 k = 0; k < m_bad_listed[d] && 256 + 4 * (k + 1) <= m_full_page_bytes; ++k)
            StoreEntry(d, 200 + k, m_bad_list[d][k].block);
    }
    for (u32 u = 0; u < m_regions; ++u) {
        const u32 s = m_config.region_slot + kRegionGroup * u;
        for (u32 j : {0u, 1u, 4u})
            PatchTable(s + j, s + (j < 4 ? j + 2 : j + 1), kRegionSlots, [this](u32 v, u32* p) { BlockNumTranslate(v / U(), p); });
    }
    for (u32 t = 0; t < m_config.num_tables; ++t) {
        const FixedTable& tb = m_config.tables[t];
        PatchTable(tb.slot, tb.slot + 1, 2, [this, &tb](u32, u32* p) {
            for (int d = 0; d < MAX_SOCKET_NUM; ++d) p[d] = m_run[d][tb.run] + tb.plus;
        });
    }
    return false;
}
