#include "sim/nand/PageStore.h"

#include <algorithm>
#include <cstring>

namespace sim {

namespace {

// Bucket key of a page: four lanes of eight bytes each, so the multiplies overlap.
u64 ContentHash(const u8* data, u32 bytes) {
    const u64 k = 0x9E3779B97F4A7C15ull;
    u64 h[4] = {bytes, 1, 2, 3};
    u32 i = 0;
    for (; i + 32 <= bytes; i += 32)
        for (int l = 0; l < 4; ++l) {
            u64 w;
            std::memcpy(&w, data + i + 8 * l, 8);
            h[l] = (h[l] ^ w) * k;
            h[l] ^= h[l] >> 29;
        }
    for (; i < bytes; ++i) h[0] = (h[0] ^ data[i]) * k;
    return (h[0] ^ (h[1] * 3) ^ (h[2] * 5) ^ (h[3] * 7)) * k;
}

bool AllErased(const u8* data, u32 bytes) {
    u64 all = ~0ull;
    u32 i = 0;
    for (; i + 8 <= bytes; i += 8) {
        u64 w;
        std::memcpy(&w, data + i, 8);
        all &= w;
    }
    for (; i < bytes; ++i) all &= 0xFFFFFFFFFFFFFF00ull | data[i];
    return all == ~0ull;
}

}  // namespace

PageData PagePool::Intern(const u8* data, u32 bytes) {
    if (AllErased(data, bytes)) return nullptr;
    auto& bucket = m_buckets[ContentHash(data, bytes)];
    for (auto it = bucket.begin(); it != bucket.end();) {
        if (PageData live = it->lock()) {
            if (live->size() == bytes && std::memcmp(live->data(), data, bytes) == 0) return live;
            ++it;
        } else {
            it = bucket.erase(it);
            --m_entries;
        }
    }
    // Not make_shared: the bytes must go when the last store lets go, not when the pool does.
    PageData page(new std::vector<u8>(data, data + bytes));
    bucket.push_back(page);
    if (++m_entries >= m_sweep_at) Sweep();
    return page;
}

void PagePool::Sweep() {
    for (auto it = m_buckets.begin(); it != m_buckets.end();) {
        auto& b = it->second;
        b.erase(std::remove_if(b.begin(), b.end(), [](const auto& w) { return w.expired(); }), b.end());
        it = b.empty() ? m_buckets.erase(it) : std::next(it);
    }
    m_entries = LivePages();
    m_sweep_at = std::max<size_t>(1024, 2 * m_entries);
}

size_t PagePool::LivePages() const {
    size_t n = 0;
    for (const auto& [hash, bucket] : m_buckets)
        for (const auto& w : bucket) n += w.expired() ? 0 : 1;
    return n;
}

size_t PagePool::LiveBytes() const {
    size_t n = 0;
    for (const auto& [hash, bucket] : m_buckets)
        for (const auto& w : bucket)
            if (PageData p = w.lock()) n += p->size();
    return n;
}

PageStore::PageStore(std::shared_ptr<PagePool> pool, u32 rows, u32 page_bytes)
    : m_pool(std::move(pool)), m_rows(rows), m_page_bytes(page_bytes) {}

void PageStore::Read(u32 row, u8* out) const {
    auto it = m_pages.find(row);
    if (it == m_pages.end() || !it->second.data)
        std::memset(out, 0xFF, m_page_bytes);
    else
        std::memcpy(out, it->second.data->data(), m_page_bytes);
}

bool PageStore::IsErased(u32 row) const {
    auto it = m_pages.find(row);
    return it == m_pages.end() || !it->second.data;
}

u32 PageStore::Program(u32 row, const u8* data, bool counted) {
    Slot& slot = m_pages[row];
    std::vector<u8> merged(data, data + m_page_bytes);
    if (slot.data)
        for (u32 i = 0; i < m_page_bytes; ++i) merged[i] &= (*slot.data)[i];
    slot.data = m_pool->Intern(merged.data(), m_page_bytes);
    if (counted) ++slot.programs;
    if (!slot.data && slot.programs == 0) {
        m_pages.erase(row);
        return 0;
    }
    return slot.programs;
}

u32 PageStore::Programs(u32 row) const {
    auto it = m_pages.find(row);
    return it == m_pages.end() ? 0 : it->second.programs;
}

void PageStore::Erase(u32 first_row, u32 rows) {
    for (u32 r = first_row; r < first_row + rows; ++r) m_pages.erase(r);
}

}  // namespace sim
