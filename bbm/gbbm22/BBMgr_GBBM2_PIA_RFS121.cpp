// "Samsung GBBM2.2 For PIA File": the six control blocks of v2.2 carrying the five GBBM2
// structures (PCB 2 the unlocked header and map, PCB 4 the locked header, the XSRPARTI page
// and the locked map; the others FFh), single-sector maps, and on large pages each chunk's
// code with its parity byte. A read-back covers the control blocks too.
#include "bbm/gbbm2/BBMgr_GbbmEngine.h"
#include "bbm/gbbm2/XsrPartInfo.h"

namespace {

using P = GbbmLayout::Page;
constexpr P S{P::kFFSet, 0, 0, 0};
constexpr u8 U = BBMgr_GbbmEngine::kUnlockedHeader, X = BBMgr_GbbmEngine::kPartitionTable,
             L = BBMgr_GbbmEngine::kLockedHeader, UM = BBMgr_GbbmEngine::kUnlockedMap,
             LM = BBMgr_GbbmEngine::kLockedMap, F = P::kFFHalf, H = P::kHeadOnly;

constexpr GbbmLayout::PageTables kPages = {
    {{0, 1, 2, 0},
     {{S, S, S, S}, {S, S, S, S}, {{U, 0, F, 0}, {UM, 0, UM, H}, S, S}, {S, S, S, S}, {{L, 0, X, 0}, {LM, 0, LM, H}, S, S},
      {S, S, S, S}}},
    {{0, 2, 4, 0},
     {{S, S, S, S}, {S, S, S, S}, {{U, 0, 0, 0}, S, {UM, 0, 0, 0}, S}, {S, S, S, S}, {{L, 0, 0, 0}, {X, 0, 0, 0}, {LM, 0, 0, 0}, S},
      {S, S, S, S}}},
    {{0, 1, 2, 4},
     {{S, S, S, S}, {S, S, S, S}, {{U, 0, 0, 0}, S, {UM, 0, 0, 0}, S}, {S, S, S, S}, {{L, 0, 0, 0}, {X, 0, 0, 0}, {LM, 0, 0, 0}, S},
      {S, S, S, S}}},
};

GbbmLayout Layout() {
    GbbmLayout l{"BBMgr_GBBM2_PIA_RFS121", bbm::SchemeFileName(__FILE__), 4, GbbmLayout::kSparePattern};
    l.bottom_pcbs = 4;
    l.top_pcbs = 2;
    l.os_settings = false;
    l.sector_codes = true;
    l.parity_codes = true;
    // Kind 0 by device block from the RBA start; kind 1 by the control blocks' logical blocks.
    l.erase_device_blocks = true;
    l.pages = &kPages;
    l.pcb_debug_line = true;
    l.block511_debug_line = true;
    l.locked_header_pcb = 4;
    l.read_covers_pcbs = true;
    return l;
}
const GbbmLayout kLayout = Layout();

}  // namespace

class BBMgr_GBBM2_PIA_RFS121 : public BBMgr_GbbmEngine {
public:
    BBMgr_GBBM2_PIA_RFS121(BBM_SCHEME_CTOR_PARAMS) : BBMgr_GbbmEngine(kLayout, BBM_SCHEME_CTOR_ARGS) {
        DebugPrint("BBMgr_GBBM2_PIA_RFS121::ctor\n");
    }

    bool PCBBufferGenerate() override {
        m_parts.StageConverted(*this, m_pages_per_blk * m_main_words * m_dev_word_size, __LINE__, kLayout.file.text);
        return BBMgr_GbbmEngine::PCBBufferGenerate();
    }

protected:
    void LeadingSettingsRead() override {
        m_parts = XsrPartInfo();
        m_parts.Probe(*m_flashapi_p);
    }

    void ExtraStructuresWrite(int s) override { m_parts.XsrPartiWrite(m_struct[s][kPartitionTable], 0x00011000); }

private:
    XsrPartInfo m_parts;
};

BBM_REGISTER_SCHEME(0x4d, "Samsung GBBM2.2 For PIA File", BBMgr_GBBM2_PIA_RFS121);
