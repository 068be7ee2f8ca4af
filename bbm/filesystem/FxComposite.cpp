#include "bbm/filesystem/FxComposite.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <string>

#include "LM_Phapi.h"
#include "bbm/filesystem/BBMgr_Datalight_v3.h"

namespace {

constexpr bbm::SchemeFileNameText kFile = bbm::SchemeFileName(__FILE__);

const u8 kBmpSpare[8] = {0xFF, 0xFF, 0x8A, 0x0C, 0x13, 0x0F, 0xBB, 0xBB};

}  // namespace

BBMgrFxComposite::~BBMgrFxComposite() {
    if (A != nullptr) A->DeleteObj();
    if (B != nullptr) B->DeleteObj();
    A = B = nullptr;
}

BadBlockMgr* BBMgrFxComposite::Construct(BB_SCHEME_PARAMS* params, int id) {
    FlashProgAPI* api = params->prog_api_p;
    const auto fail = [&](u16 line, const char* text) {
        api->ExceptionThrow(553, line, kFile.text, text);
        ExcErrorMsg(553, line, kFile.text, text);
        std::abort();
    };
    QueryFn query = nullptr;
    if (!GetBBSchemeCallBack(id, &query)) {
        char text[48];
        std::snprintf(text, sizeof text, "%s ID=0x%2X", "Unsupported ", static_cast<unsigned>(id));
        fail(__LINE__, text);
    }
    const char* name = nullptr;
    if (!BBSchemeGetName(query, &name)) fail(__LINE__, "Error, BBM not contructed");
    api->EvtLogPost((std::string("Bad blocking scheme = ") + name).c_str());
    BadBlockMgr* scheme = nullptr;
    if (!BBSchemeContruct(query, params, &scheme) || scheme == nullptr) fail(__LINE__, "Error, BBM not contructed");
    return scheme;
}

BadBlockMgr::BB_SCHEME_PARAMS BBMgrFxComposite::Params(u32 devBlocks, u32 imgBlocks) const {
    return BB_SCHEME_PARAMS{devBlocks,    imgBlocks,       m_pages_per_blk, m_blk_bad_max,
                            m_main_words, m_spare_words,   m_flashapi_p,    static_cast<u8>(m_bus_bits),
                            m_die_start,  m_die_img_start, m_die_end,       m_die_img_end,
                            m_whole_max};
}

void BBMgrFxComposite::InnerSchemesInitialize(u32 offset, u32 top, u32 aId, const char* aMissing) {
    // A FlashFX area that starts at or past its end would wrap B's device size.
    if (offset >= top) Raise(553, __LINE__, "FlashFX area start exceeds device size.");
    m_offset = offset;
    m_top = top;
    BB_SCHEME_PARAMS a = Params(m_dev_blocks, m_img_blocks);
    const u32 cut = m_dev_blocks - top + offset;
    BB_SCHEME_PARAMS b = Params(top - offset, m_img_blocks > cut ? m_img_blocks - cut : 0);
    if (A == nullptr) A = Construct(&a, static_cast<int>(aId));
    if (B == nullptr) B = Construct(&b, 0xd2);
    if (A == nullptr) Raise(553, __LINE__, aMissing);
    A->Initialize();
    A->NewImageDataNotify();
    auto* fx = dynamic_cast<BBMgrDatalight_v3*>(B);
    if (fx == nullptr) Raise(553, __LINE__, "FX41 not contructed");
    fx->m_select_offset = offset;
    fx->m_inner_of_composite = true;
    B->Initialize();
    B->NewImageDataNotify();
    m_bmp_end = B->NumBlocksProgGet() + offset;
    m_flashapi_p->SectorSelectSet(1, m_bmp_end - 2, 1);
    m_flashapi_p->SectorSelectSet(1, m_bmp_end - 1, 1);
    m_flashapi_p->SectorSelectApply();
}

u32 BBMgrFxComposite::NumBlocksProgGet() { return std::min({m_bmp_end, m_dev_blocks, m_img_blocks}); }

void BBMgrFxComposite::TranslateByB(u32 blk, u32 b, u32 phys[4]) {
    B->BlockNumTranslate(b - m_offset, phys);
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] += m_offset;
    if (b >= BmpStart())
        DebugPrint("BlockNumTranslate blk = %d translated_block_nums[0] = %d\n", static_cast<int>(blk),
                   static_cast<int>(phys[0]));
}

void BBMgrFxComposite::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    if (blk >= NumBlocksProgGet() || page >= m_pages_per_blk) Raise(40, __LINE__, nullptr);
    mode = DATA_MODE_GANG;
    BadBlockMgr::PageDataGet(blk, page, mode, data, window);
    if (blk < BmpStart() || page != 0) {
        A->PageDataGet(blk, page, mode, data, window);
        return;
    }
    if (blk >= m_top) Raise(553, __LINE__, "PageDataGet() block_num over range!");
    B->PageDataGet(blk - m_offset, 0, mode, data, window);
    for (int s = 0; s < MAX_SOCKET_NUM; ++s)
        if (data[s] != nullptr)
            for (u32 k = 0; k < 8; ++k) data[s][m_mainarea_sz_bytes + k] = kBmpSpare[k];
}

void BBMgrFxComposite::NewDevicesNotify() {
    BadBlockMgr::NewDevicesNotify();
    A->NewDevicesNotify();
    B->NewDevicesNotify();
}

bool BBMgrFxComposite::BadBlocksReadNotify() {
    if (BadBlockMgr::BadBlocksReadNotify()) return true;
    if (A->BadBlocksReadNotify()) return true;
    return B->BadBlocksReadNotify();
}
