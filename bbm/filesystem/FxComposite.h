// A device in two areas, each served by a registered scheme that the composite builds by id
// and drives as the device algorithm would: A over the whole device for the bottom area,
// B ("Datalight FlashFX Pro 4.1") seeing the FlashFX area from device block O on as a
// device of its own. B's two BMP blocks are the composite's logical blocks O + K - 2 and
// O + K - 1 (K = B's blocks to program); page 0 of them is B's, with the eight bytes
// FF FF 8A 0C 13 0F BB BB over its spare bytes 0..7, every other page A's.
#pragma once
#include "bbm/BBSchemeGlue.h"

class BBMgrDatalight_v3;

class BBMgrFxComposite : public BadBlockMgr {
public:
    using BadBlockMgr::BadBlockMgr;
    ~BBMgrFxComposite() override;

    u32 NumBlocksProgGet() override;
    u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) override;
    void PageDataGetRead(u32 blk, u32 page, u8*& dst, ImagePageInfo& window) override {
        BadBlockMgr::PageDataGetRead(blk, page, dst, window);
    }
    void NewDevicesNotify() override;
    bool BadBlocksReadNotify() override;

    // Builds the registered scheme id from params; errors go to params' host.
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params, int id);

    BadBlockMgr* A = nullptr;
    BadBlockMgr* B = nullptr;

protected:
    // A and B built (when still null) and initialised, B over blocks offset .. top - 1 of
    // the device with images blocks I - (D - top) - offset; then B's BMP blocks announced.
    void InnerSchemesInitialize(u32 offset, u32 top, u32 aId, const char* aMissing);
    // B's translation of composite block b from O on, moved to device blocks.
    void TranslateByB(u32 blk, u32 b, u32 phys[4]);
    // K + O, B's first BMP block as the composite's logical block.
    u32 BmpStart() const { return m_bmp_end - 2; }
    [[noreturn]] void Raise(u32 code, u16 line, const char* text) const { ErrorRaise(code, line, m_file, text); }

    const char* m_file = "";
    u32 m_offset = 0;
    // The device block where the FlashFX area ends.
    u32 m_top = 0;
    // O + K.
    u32 m_bmp_end = 0;

private:
    BB_SCHEME_PARAMS Params(u32 devBlocks, u32 imgBlocks) const;
};
