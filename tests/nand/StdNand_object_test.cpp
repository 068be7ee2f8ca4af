// Construction, CtorInit and destruction of the NAND algorithm object.
#include <gtest/gtest.h>

#include "nand/DevEntry.h"
#include "nand/StdNand.h"
#include "support/SimEnv.h"

using testsupport::SimEnv;

namespace {

// Exposes the fields the constructor sets.
class ProbeNand : public StdNand_MT29FOTP {
public:
    using StdNand_MT29FOTP::StdNand_MT29FOTP;
    using StdNand::m_BadBlkmarkOffset;
    using StdNand::m_bLegacyPins;
    using StdNand::m_ChipECCState;
    using StdNand::m_CompMask;
    using StdNand::m_PageBytes;
    using StdNand::m_PageWords;
    using StdNand::m_pinSE;
    using StdNand::m_pinWE;
    using StdNand::m_bResetBeforeProg;
    using StdNand::m_bResetBeforeRead;
    using StdNand::m_ErrorBitsAllowedPerChip;
    u32 TypeWord() const { return m_algo_type; }
};

// A plain StdNand built from the obsolete record.
class ProbeOld : public StdNand {
public:
    using StdNand::StdNand;
    using StdNand::m_pinALE;
    using StdNand::m_pinCE;
    using StdNand::m_pinCLE;
    using StdNand::m_pinRE;
    using StdNand::m_pinSE;
    using StdNand::m_pinWE;
    u32 TypeWord() const { return m_algo_type; }
};

class StdNandObjectTest : public ::testing::Test {
protected:
    void SetUp() override { env.Register(); }

    ProbeNand* Build(bool use8BitMark = false) {
        void* block = LM_Phapi::AlignedBufGet(sizeof(ProbeNand));
        return new (block) ProbeNand(&parms, &pins, DevEntry::IntKovSectorGroups, &params, &DevEntry::nandotp_info,
                                     nullptr, &DevEntry::devparams, AlgorithmTypes::ALGO_TYPE_STDNAND, 0, 0, 0, 0, 0,
                                     use8BitMark);
    }
    static void Destroy(StdNand* p) { QXAlgorithm::AlgorithmDestruct(p); }

    SimEnv env;
    DEVPARMS parms = DevEntry::_parms;
    DEVPINS pins = DevEntry::_pins;
    StdNandParamsPins params = DevEntry::alg_paramsPins;
};

TEST_F(StdNandObjectTest, MarkPositionAndCompareMaskFollowTheRecordAndBusWidth) {
    struct Case {
        u8 bus;
        u32 bbmark_cfg;
        bool use8Bit;
        u32 offset;
        u16 mask;
    } cases[] = {
        {8, 0x8000, false, 0, 0xFF00},   // this part: spare word 0
        {8, 0x8003, false, 3, 0xFF00},
        {16, 0x8004, false, 4, 0},
        {8, 0, false, 5, 0xFF00},
        {16, 0, true, 2, 0},
        {16, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        parms.bus_width = c.bus;
        parms.bbmark_cfg = c.bbmark_cfg;
        ProbeNand* n = Build(c.use8Bit);
        EXPECT_EQ(n->m_BadBlkmarkOffset, c.offset) << int(c.bus) << " " << c.bbmark_cfg;
        EXPECT_EQ(n->m_CompMask, c.mask) << int(c.bus) << " " << c.bbmark_cfg;
        EXPECT_EQ(n->m_PageWords, 2272u);
        EXPECT_EQ(n->m_PageBytes, 2272u * c.bus / 8);
        Destroy(n);
    }
}

TEST_F(StdNandObjectTest, StartValuesOfThisPart) {
    ProbeNand* n = Build();
    EXPECT_EQ(n->AlgoTypeGet(), AlgorithmTypes::ALGO_TYPE_STDNAND);
    EXPECT_EQ(n->TypeWord(), 0x80000008u);
    EXPECT_EQ(n->APITypeGet(), PROG_API_TYPE_FLASHPROGAPI);
    EXPECT_EQ(n->m_bLegacyPins, 1);  // adapter 55
    EXPECT_EQ(n->m_ChipECCState, StdNand::CHIP_ECC_UNKNOWN);
    EXPECT_EQ(n->m_bResetBeforeProg, 1);
    EXPECT_EQ(n->m_bResetBeforeRead, 0);
    EXPECT_EQ(n->m_ErrorBitsAllowedPerChip, 0x0FFFFFFFu);
    EXPECT_EQ(n->GetDevSectorGroups(), DevEntry::IntKovSectorGroups);
    EXPECT_EQ(n->GetDevSectors(), nullptr);
    EXPECT_TRUE(sim::DebugConsole::Get().Contains("StdNand CtorInit\n"));
    Destroy(n);
}

TEST_F(StdNandObjectTest, SEPinIsCheckedOnAdapter54Only) {
    struct Case {
        u32 adapter;
        u32 pinSE;
        bool error;
    } cases[] = {{54, 0xA8, true}, {54, 0xA9, false}, {55, 0xA8, false}};
    for (const Case& c : cases) {
        // Built before the host exists, as the device entry does: the error is printed.
        LM_Phapi::ResetForNewLoad();
        sim::DebugConsole::Get().Clear();
        parms.adapter_no = c.adapter;
        params.pinSE = c.pinSE;
        ProbeNand* n = Build();
        EXPECT_EQ(sim::DebugConsole::Get().Contains("m_pinSE must be A9 on adapter Q317"), c.error) << c.adapter;
        EXPECT_EQ(n->m_pinSE, c.pinSE);
        n->~ProbeNand();
        LM_Phapi::AlignedBufFree(n);
    }
}

TEST_F(StdNandObjectTest, ObsoleteFormTakesTheLegacyPinsOrReportsTheForm) {
    LM_Phapi::ResetForNewLoad();
    StdNandParams old = {2048, 2048, 64, 40, 2048, 224, 3, 25, 1000};
    for (u32 adapter : {55u, 531u}) {
        sim::DebugConsole::Get().Clear();
        parms.adapter_no = adapter;
        void* block = LM_Phapi::AlignedBufGet(sizeof(ProbeOld));
        ProbeOld* n = new (block) ProbeOld(&parms, &pins, nullptr, &old, false);
        EXPECT_EQ(n->TypeWord(), 0x80000005u);
        EXPECT_EQ(n->m_pinCE, 8u);
        bool legacy = adapter == 55;
        EXPECT_EQ(sim::DebugConsole::Get().Contains("Obsolete ctor used; please use Parameterset with Pins"), !legacy);
        if (legacy) {
            EXPECT_EQ(n->m_pinWE, 0xA6u);
            EXPECT_EQ(n->m_pinRE, 0xA7u);
            EXPECT_EQ(n->m_pinALE, 0xA5u);
            EXPECT_EQ(n->m_pinCLE, 0xA4u);
            EXPECT_EQ(n->m_pinSE, 0xA9u);
        }
        n->~ProbeOld();
        LM_Phapi::AlignedBufFree(n);
    }
}

TEST_F(StdNandObjectTest, DeviceEntryBuildsTheOtpVariantAndDestroyReleasesItsBlock) {
    LM_Phapi::ResetForNewLoad();
    QXAlgorithm* q = AlgoCreate();
    ASSERT_NE(q, nullptr);
    EXPECT_NE(dynamic_cast<StdNand_MT29FOTP*>(q), nullptr);
    EXPECT_EQ(q->AlgoTypeGet(), AlgorithmTypes::ALGO_TYPE_STDNAND);
    EXPECT_EQ(LM_Phapi::AlignedBufCount(), 1);
    // The host pointer is the QXAlgorithm part, the image-paging part's size into the block.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(q) - LM_Phapi::AlignedBufBoundary(0), sizeof(AlgImagePaging));
    sim::DebugConsole::Get().Clear();
    QXAlgorithm::AlgorithmDestruct(q);
    EXPECT_EQ(LM_Phapi::AlignedBufCount(), 0);
    EXPECT_TRUE(sim::DebugConsole::Get().Contains("StdNand dtor\n"));
}

TEST_F(StdNandObjectTest, CreateObjWithoutAPoolBlockAnswersNull) {
    LM_Phapi::ResetForNewLoad();
    for (int i = 0; i < LM_Phapi::POOL_MAX_BLOCKS; ++i) LM_Phapi::AlignedBufGet(4);
    EXPECT_EQ(StdNand_MT29FOTP::CreateObj(&parms, &pins, nullptr, &params, &DevEntry::nandotp_info, 0, 0, 0, 0, 0,
                                          false),
              nullptr);
}

}  // namespace
