// "Samsung GBBM2 XSR": the three-block GBBM layout with the PARTI partition page in the locked
// control block, read from the partition settings until the first absent one; 1024-word
// pages carry each sector's 16-bit code in its spare chunk.
#include <cstring>

#include "bbm/gbbm2/BBMgr_GbbmEngine.h"
#include "bbm/gbbm2/XsrPartInfo.h"

namespace {

using P = GbbmLayout::Page;
constexpr P S{P::kFFSet, 0, 0, 0};
constexpr P U{BBMgr_GbbmEngine::kUnlockedHeader, 0, 0, 0}, X{BBMgr_GbbmEngine::kPartitionTable, 0, 0, 0},
    L{BBMgr_GbbmEngine::kLockedHeader, 0, 0, 0}, UM{BBMgr_GbbmEngine::kUnlockedMap, 0, 0, 0},
    LM{BBMgr_GbbmEngine::kLockedMap, 0, 0, 0};

constexpr GbbmLayout::PageTables kPages = {
    {},
    {{0, 2, 4, 0}, {{U, S, UM, S}, {S, S, S, S}, {L, X, LM, S}}},
    {{0, 1, 2, 4}, {{U, S, UM, S}, {S, S, S, S}, {L, X, LM, S}}},
};

GbbmLayout Layout() {
    GbbmLayout l{"BBMgr_Samsung_GBBM2_XSR", bbm::SchemeFileName(__FILE__), 4, GbbmLayout::kSparePattern};
    l.os_settings = false;
    l.pages = &kPages;
    l.large_from_table = false;
    l.block511_debug_line = true;
    l.locked_map_version = 0;
    l.large_partition_page = true;
    return l;
}
const GbbmLayout kLayout = Layout();

void Put32(u8* p, u32 v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}

}  // namespace

class BBMgr_Samsung_GBBM2_XSR : public BBMgr_GbbmEngine {
public:
    BBMgr_Samsung_GBBM2_XSR(BBM_SCHEME_CTOR_PARAMS) : BBMgr_GbbmEngine(kLayout, BBM_SCHEME_CTOR_ARGS) {
        DebugPrint("BBMgr_Samsung_GBBM2_XSR::ctor\n");
    }

    bool PCBBufferGenerate() override {
        m_parts.StageConverted(*this, m_pages_per_blk * m_main_words * m_dev_word_size, __LINE__, kLayout.file.text);
        return BBMgr_GbbmEngine::PCBBufferGenerate();
    }

protected:
    void LeadingSettingsRead() override {
        DebugPrint("OK1\n");
        m_parts = XsrPartInfo();
        m_parts.Probe(*m_flashapi_p);
        DebugPrint("OK1\n");
    }

    // PARTI: its main area 00 around the signature, version, count and entries.
    void ExtraStructuresWrite(int s) override {
        u8* x = m_struct[s][kPartitionTable];
        std::memset(x, 0, m_mainarea_sz_bytes);
        std::memcpy(x, "PARTI", 5);
        Put32(x + 8, 0x00011000);
        Put32(x + 12, m_parts.m_partition_num);
        std::memcpy(x + 16, m_parts.staging, m_parts.TableBytes());
    }

private:
    XsrPartInfo m_parts;
};

BBM_REGISTER_SCHEME(0x106, "Samsung GBBM2 XSR", BBMgr_Samsung_GBBM2_XSR);
