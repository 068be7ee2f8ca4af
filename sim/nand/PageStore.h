// Sparse page storage of the simulated NAND parts. Only programmed pages take memory, and
// pages with the same contents are kept once: every store of a gang interns its pages in
// one shared pool, so four devices programmed with one image cost about one device.
#pragma once
#include <memory>
#include <unordered_map>
#include <vector>

#include "types.h"

namespace sim {

using PageData = std::shared_ptr<const std::vector<u8>>;

// Content-addressed page contents shared by several stores. Holds them weakly: a content
// lives as long as some store still refers to it.
class PagePool {
public:
    // The shared copy of these bytes; null for an erased (all FFh) page.
    PageData Intern(const u8* data, u32 bytes);
    size_t LivePages() const;
    size_t LiveBytes() const;

private:
    void Sweep();
    std::unordered_map<u64, std::vector<std::weak_ptr<const std::vector<u8>>>> m_buckets;
    size_t m_entries = 0;
    size_t m_sweep_at = 1024;
};

// One address space of pages (the main array or the OTP area of one device).
class PageStore {
public:
    PageStore(std::shared_ptr<PagePool> pool, u32 rows, u32 page_bytes);

    u32 Rows() const { return m_rows; }
    u32 PageBytes() const { return m_page_bytes; }
    // The page's bytes, FFh where erased.
    void Read(u32 row, u8* out) const;
    bool IsErased(u32 row) const;
    // Programs only clear bits: the page becomes old AND data. Counted programs raise the
    // page's program count (partial-page programming limit); the count is returned.
    u32 Program(u32 row, const u8* data, bool counted = true);
    u32 Programs(u32 row) const;
    void Erase(u32 first_row, u32 rows);
    size_t StoredPages() const { return m_pages.size(); }

private:
    struct Slot {
        PageData data;  // null: erased contents
        u32 programs = 0;
    };
    std::shared_ptr<PagePool> m_pool;
    u32 m_rows;
    u32 m_page_bytes;
    std::unordered_map<u32, Slot> m_pages;
};

}  // namespace sim
