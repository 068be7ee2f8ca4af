// "Samsung GBBM2_UPCB": the three-block GBBM layout whose large control pages carry the image's
// page in their second half; both unlocked control blocks hold a ULOCKPCH naming the other,
// and the locked block's image page can come from the last block of a device-sized image.
// The control blocks are read back with the image.
#include <cstdio>
#include <cstring>
#include <vector>

#include "bbm/gbbm2/BBMgr_GbbmEngine.h"

namespace {

GbbmLayout Layout() {
    GbbmLayout l{"BBMgr_GBBM2_UPCB", bbm::SchemeFileName(__FILE__), 4, GbbmLayout::kSpareSmallPage};
    l.erase_device_blocks = true;
    l.read_covers_pcbs = true;
    return l;
}
const GbbmLayout kLayout = Layout();

}  // namespace

class BBMgr_GBBM2_UPCB : public BBMgr_GbbmEngine {
public:
    BBMgr_GBBM2_UPCB(BBM_SCHEME_CTOR_PARAMS) : BBMgr_GbbmEngine(kLayout, BBM_SCHEME_CTOR_ARGS) {}

    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override {
        const bool large = m_main_words == 1024 || m_main_words == 2048;
        if (!large || blk < m_UBAImgBlocks || blk >= NumBlocksProgGet() || page > m_pages_per_blk) {
            BBMgr_GbbmEngine::PageDataGet(blk, page, mode, data, window);
            return;
        }
        const u32 pcb = blk - m_UBAImgBlocks;
        if (page > 1) {
            mode = DATA_MODE_GANG;
            data[0] = m_ff_page;
            return;
        }
        const u8* image = nullptr;
        if (page == 0) {
            DATA_MODE_E m = DATA_MODE_GANG;
            u8* img[4] = {nullptr, nullptr, nullptr, nullptr};
            if (pcb == 2 && m_location == 1)
                PageDataGetExtra(m_dev_blocks - 1, 0, m, img, window);
            else
                BadBlockMgr::PageDataGet(blk, 0, m, img, window);
            image = img[0];
        }
        const bool swapped = m_dev_word_size == 2 && m_flashapi_p->OptionFlagGet(8) == 0;
        mode = DATA_MODE_SET;
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
            u8* a = m_assembly[s];
            // Rows without the image's page start from FFh: longer spares stay erased.
            if (image != nullptr)
                std::memcpy(a, image, m_page_sz_bytes);
            else
                std::memset(a, 0xFF, m_page_sz_bytes);
            const u8 type = page == 0 ? (pcb == 2 ? kLockedHeader : kUnlockedHeader) : (pcb == 2 ? kLockedMap : kUnlockedMap);
            const u8* st = m_struct[s][type];
            for (u32 j = 0; j < 2; ++j) {
                std::memcpy(a + 512 * j, st, 512);
                std::memcpy(a + 2048 + 16 * j, st + 2048, 16);
                if (pcb == 1 && page == 0) {
                    // UPCB#2 names UPCB#1.
                    const u8 lo = static_cast<u8>(m_pcb[s][0]), hi = static_cast<u8>(m_pcb[s][0] >> 8);
                    a[512 * j + 10] = swapped ? hi : lo;
                    a[512 * j + 11] = swapped ? lo : hi;
                }
            }
            if (page == 1)
                for (u32 j = 2; j < 4; ++j) {
                    std::memset(a + 512 * j, 0xFF, 512);
                    std::memcpy(a + 512 * j, st, 4);
                    std::memcpy(a + 2048 + 16 * j, st + 2048, 16);
                }
            data[s] = a;
        }
    }

    void PageDataGetRead(u32 blk, u32 page, u8*& dst, ImagePageInfo& window) override {
        if (m_location == 1 && blk == m_UBAImgBlocks + 2) {
            dst = WindowPlace(m_dev_blocks - 1, page, window);  // null: not in this window, not read
            return;
        }
        BadBlockMgr::PageDataGetRead(blk, page, dst, window);
    }

    // The image page of image block blk, from the window when it holds the page, else
    // from the host into a page of the scheme's own.
    virtual void PageDataGetExtra(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
        mode = DATA_MODE_GANG;
        const u64 offset = (static_cast<u64>(blk) * m_pages_per_blk + page) * m_page_sz_bytes;
        if (offset >= static_cast<u64>(m_img_blocks) * m_pages_per_blk * m_page_sz_bytes || page > m_pages_per_blk)
            Raise(40, __LINE__, nullptr);
        u8* p = WindowPlace(blk, page, window);
        if (p == nullptr) {
            m_extra.assign(m_page_sz_bytes, 0xFF);
            void* dst = m_extra.data();
            if (m_flashapi_p->ImageBufGet(static_cast<u32>(offset), &dst, m_page_sz_bytes) == 0) Raise(40, __LINE__, nullptr);
            p = m_extra.data();
        }
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = p;
    }

protected:
    void TrailingSettingsRead() override {
        const u32 v = Setting("LPCB location in image file", __LINE__);
        char line[80];
        const char* const what[3] = {"Next block after UPCB#2", "Last block of device image", "Last block of device image (DLL handle)"};
        if (v <= 2)
            std::snprintf(line, sizeof line, "m_LPCB_Location=%d, %s", static_cast<int>(v), what[v]);
        else
            std::snprintf(line, sizeof line, "Error: m_LPCB_Location = %d is larger than 2", static_cast<int>(v));
        m_flashapi_p->EvtLogPost(line);
        m_location = v == 1 ? 1 : 0;
    }

private:
    // Where the page lies in the window, or null when the window does not hold all of it.
    u8* WindowPlace(u32 blk, u32 page, const ImagePageInfo& window) const {
        if (window.beg_data_p == nullptr || window.end_data_p == nullptr) return nullptr;
        const u64 offset = (static_cast<u64>(blk) * m_pages_per_blk + page) * m_page_sz_bytes;
        const s64 rel = static_cast<s64>(offset & 0xFFFFFFFFu) - static_cast<s64>(window.beg_data_offset);
        if (rel < 0 || rel + static_cast<s64>(m_page_sz_bytes) - 1 > window.end_data_p - window.beg_data_p) return nullptr;
        return window.beg_data_p + rel;
    }

    u32 m_location = 0;
    std::vector<u8> m_extra;
};

BBM_REGISTER_SCHEME(0x1c, "Samsung GBBM2_UPCB", BBMgr_GBBM2_UPCB);
