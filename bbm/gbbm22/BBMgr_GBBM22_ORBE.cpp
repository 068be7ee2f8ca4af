// "ORBE GBBM v2.2": the GBBM engine with four control blocks at the RBA start and two at the
// device top, the XSRPARTI partition page, a second ULOCKPCH and the EPIA page; large pages
// carry two structures per page, each sector twice with its complemented code.
#include "bbm/gbbm22/BBMgr_GBBM22_ORBE.h"

#include <cstdio>
#include <cstring>

namespace {

using P = GbbmLayout::Page;
constexpr P G{P::kFFGang, 0, 0, 0};
constexpr P S{P::kFFSet, 0, 0, 0};
constexpr u8 U = BBMgr_GbbmEngine::kUnlockedHeader, X = BBMgr_GbbmEngine::kPartitionTable,
             L = BBMgr_GbbmEngine::kLockedHeader, UM = BBMgr_GbbmEngine::kUnlockedMap,
             LM = BBMgr_GbbmEngine::kLockedMap, U2 = BBMgr_GbbmEngine::kSecondUnlockedHeader,
             E = BBMgr_GbbmEngine::kEpia, F = P::kFFHalf;

// 2048 main bytes (2048 words of 8 bits; 1024 words of 16 bits write neither PCB 3 nor the EPIA).
constexpr GbbmLayout::PageTables kPages8 = {
    {{0, 1, 2, 0},
     {{G, G, G, G}, {G, G, G, G}, {{U, 0, E, 0}, {UM, 0, UM, 1}, S, S}, {{U2, 0, E, 0}, {UM, 0, UM, 1}, S, S},
      {{L, 0, X, 0}, {LM, 0, LM, 1}, S, S}, {S, S, S, S}}},
    {{0, 2, 4, 0}, {{G, G, G, G}, {G, G, G, G}, {{U, 0, 0, 0}, S, {UM, 0, 0, 0}, S}, {S, S, S, S}, {{L, 0, 0, 0}, {X, 0, 0, 0}, {LM, 0, 0, 0}, S}, {S, S, S, S}}},
    {{0, 1, 2, 4},
     {{G, G, G, G}, {G, G, G, G}, {{U, 0, 0, 0}, S, {UM, 0, 0, 0}, G}, {S, S, S, S}, {{L, 0, 0, 0}, {X, 0, 0, 0}, {LM, 0, 0, 0}, G},
      {S, S, S, S}}},
};
constexpr GbbmLayout::PageTables kPages16 = {
    {{0, 1, 2, 0},
     {{G, G, G, G}, {G, G, G, G}, {{U, 0, F, 0}, {UM, 0, UM, 1}, S, S}, {S, S, S, S}, {{L, 0, X, 0}, {LM, 0, LM, 1}, S, S},
      {S, S, S, S}}},
    kPages8.small8,
    kPages8.small16,
};

void Put32(u8* p, u32 v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}

}  // namespace

const GbbmLayout::PageTables& BBMgr_GBBM22_ORBE::Pages(bool wide) { return wide ? kPages16 : kPages8; }

GbbmLayout BBMgr_GBBM22_ORBE::Layout(const char* className, const bbm::SchemeFileNameText& file, bool wide,
                                     bool rebuildAtFirstPage) {
    GbbmLayout l{className, file, 6, GbbmLayout::kSparePattern};
    l.bottom_pcbs = 4;
    l.top_pcbs = 2;
    l.structures = 7;
    l.os_settings = false;
    l.work_space_structures = true;
    l.sector_codes = true;
    l.map_sectors = 4;
    l.map_sectors_programmed = 2;
    l.erase_device_blocks = true;
    l.rebuild_at_first_page = rebuildAtFirstPage;
    l.pages = &Pages(wide);
    l.pcb_debug_line = true;
    l.block511_debug_line = true;
    return l;
}

namespace {
constexpr bbm::SchemeFileNameText kFile = bbm::SchemeFileName(__FILE__);
const GbbmLayout kLayout8 = BBMgr_GBBM22_ORBE::Layout("BBMgr_GBBM22_ORBE", kFile, false, true);
const GbbmLayout kLayout16 = BBMgr_GBBM22_ORBE::Layout("BBMgr_GBBM22_ORBE", kFile, true, true);
}  // namespace

BBMgr_GBBM22_ORBE::BBMgr_GBBM22_ORBE(BBM_SCHEME_CTOR_PARAMS)
    : BBMgr_GBBM22_ORBE(kLayout8, kLayout16, BBM_SCHEME_CTOR_ARGS) {}

BBMgr_GBBM22_ORBE::BBMgr_GBBM22_ORBE(const GbbmLayout& narrow, const GbbmLayout& wide, BBM_SCHEME_CTOR_PARAMS)
    : BBMgr_GbbmEngine(bus_bits == 16 ? wide : narrow, BBM_SCHEME_CTOR_ARGS), m_file(narrow.file.text) {
    DebugPrint("%s::ctor\n", narrow.class_name);
}

bool BBMgr_GBBM22_ORBE::PCBBufferGenerate() {
    m_parts.StageAsGiven();
    return BBMgr_GbbmEngine::PCBBufferGenerate();
}

void BBMgr_GBBM22_ORBE::LeadingSettingsRead() {
    m_parts = XsrPartInfo();
    m_entries = Setting("NumOfPartEntry", __LINE__);
    // The partition page holds 31 entries.
    if (m_entries > XsrPartInfo::kMax) Raise(553, __LINE__, "NumOfPartEntry must be 31 or less.");
    m_parts.ReadRequired(*this, m_entries, __LINE__, m_file);
}

void BBMgr_GBBM22_ORBE::TrailingSettingsRead() {
    m_epia_id = Setting("EPIAID", __LINE__);
    m_epia_size = Setting("EPIASize", __LINE__);
    std::memset(m_epia, 0xFF, sizeof m_epia);
    const char* const names[2] = {"EPIAInf1", "EPIAInf2"};
    for (int i = 0; i < 2; ++i) {
        void* p = nullptr;
        if (m_flashapi_p->SFDataGet(names[i], &p) == 0 || p == nullptr) {
            char text[60];
            std::snprintf(text, sizeof text, "Missing parameter: %s", names[i]);
            Raise(553, __LINE__, text);
        }
        std::memcpy(m_epia + kEpiaInfBytes * i, p, kEpiaInfBytes);
    }
}

void BBMgr_GBBM22_ORBE::ExtraStructuresWrite(int s) {
    u8* x = m_struct[s][kPartitionTable];
    std::memcpy(x, "XSRPARTI", 8);
    Put32(x + 8, 0x00011000);
    Put32(x + 12, m_entries);
    std::memcpy(x + 16, m_parts.staging, XsrPartInfo::kEntryBytes * m_entries);
    u8* e = m_struct[s][kEpia];
    Put32(e, m_epia_id);
    Put32(e + 4, m_epia_size);
    std::memcpy(e + 8, m_epia, 2 * kEpiaInfBytes);
}


BBM_REGISTER_SCHEME(0x70, "ORBE GBBM v2.2", BBMgr_GBBM22_ORBE);
