// The GBBM v2.2 scheme class: six control blocks, the XSRPARTI partition page, a second
// ULOCKPCH and the EPIA page. Schemes of the same layout under other names build it with
// layouts of their own (Layout gives the v2.2 one for a class and file name).
#pragma once
#include "bbm/gbbm2/BBMgr_GbbmEngine.h"
#include "bbm/gbbm2/XsrPartInfo.h"

class BBMgr_GBBM22_ORBE : public BBMgr_GbbmEngine {
public:
    BBMgr_GBBM22_ORBE(BBM_SCHEME_CTOR_PARAMS);

    // The v2.2 layout; wide: a 16-bit bus. rebuildAtFirstPage: the control pages are built
    // again when logical block 0 page 0 is asked for.
    static GbbmLayout Layout(const char* className, const bbm::SchemeFileNameText& file, bool wide, bool rebuildAtFirstPage);
    // The v2.2 page tables (constant-initialised, so usable by other layouts' initialisers).
    static const GbbmLayout::PageTables& Pages(bool wide);

    bool PCBBufferGenerate() override;

protected:
    // narrow and wide must outlive the scheme.
    BBMgr_GBBM22_ORBE(const GbbmLayout& narrow, const GbbmLayout& wide, BBM_SCHEME_CTOR_PARAMS);
    void LeadingSettingsRead() override;
    void TrailingSettingsRead() override;
    void ExtraStructuresWrite(int s) override;

private:
    static constexpr u32 kEpiaInfBytes = 252;
    const char* m_file;
    XsrPartInfo m_parts;
    u32 m_entries = 0;
    u32 m_epia_id = 0, m_epia_size = 0;
    u8 m_epia[512] = {};
};
