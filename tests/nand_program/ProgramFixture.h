// The NAND algorithm on the simulated programmer with a scheme the test controls: the
// object as the device entry builds it, its fields reachable, the host registered.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "bbm/BadBlockMgr.h"
#include "nand/DevEntry.h"
#include "nand/StdNand.h"
#include "support/SimEnv.h"

namespace progtest {

// Exposes the algorithm's fields and protected helpers to the tests.
class ProbeNand : public StdNand_MT29FOTP {
public:
    using StdNand_MT29FOTP::StdNand_MT29FOTP;
    using StdNand::m_bb_mgr_p;
    using StdNand::m_bCheckBBMarkInData;
    using StdNand::m_bSkipFreePages;
    using StdNand::m_bSkipLastFreeSpace;
    using StdNand::m_bStdProgPassDone;
    using StdNand::m_BitErrorHistogram;
    using StdNand::m_BadBlkmarkOffset;
    using StdNand::m_bUse8BitBadBlockMarking;
    using StdNand::m_BBMarkCompMask;
    using StdNand::m_DataWidth;
    using StdNand::m_ErrorBitsAllowedInPage;
    using StdNand::m_ImgBlocks;
    using StdNand::m_MainWords;
    using StdNand::m_PageBytes;
    using StdNand::m_PageErrorBitsAllowed;
    using StdNand::m_PagesPerBlk;
    using StdNand::m_pBlockLastFreeSpaceBgnPage;
    using StdNand::m_pdwErrorBitsAllowLeftInBlock;
    using StdNand::m_pErrorBitsAllowLeftPerChip;
    using StdNand::m_pPageFreeStatus;
};

// A scheme whose pages the test decides; by default the identity mapping of the base.
class FakeScheme : public BadBlockMgr {
public:
    using PageFn = std::function<void(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& w)>;

    FakeScheme(u32 blocks, u32 pagesPerBlk, u32 mainWords, u32 spareWords, FlashProgAPI* api)
        : BadBlockMgr(blocks, blocks, pagesPerBlk, 40, mainWords, spareWords, api, 8, 0, 0, 0, 0, 0, 0),
          m_blocks(blocks) {
        m_spare_prog = 1;
    }
    void BlockNumTranslate(u32 logical, u32 phys[4]) override {
        for (int k = 0; k < 4; ++k) phys[k] = logical;
    }
    u32 NumBlocksProgGet() override { return m_blocks; }
    u32 NumBlocksReadGet() override { return m_blocks; }
    void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& w) override {
        ++page_calls;
        if (pages)
            pages(blk, page, mode, data, w);
        else
            BadBlockMgr::PageDataGet(blk, page, mode, data, w);
    }

    u32 TotallyErrorBitsAllowedInBlock(int) override { return block_budget; }

    PageFn pages;
    int page_calls = 0;
    u32 block_budget = 0xFFFFFFFF;

private:
    u32 m_blocks;
};

class NandFixture : public ::testing::Test {
protected:
    static constexpr u32 kBlocks = 16;

    void SetUp() override {
        env.Register();
        void* block = LM_Phapi::AlignedBufGet(sizeof(ProbeNand));
        nand = new (block) ProbeNand(&parms, &pins, DevEntry::IntKovSectorGroups, &params, &DevEntry::nandotp_info,
                                     nullptr, &DevEntry::devparams, AlgorithmTypes::ALGO_TYPE_STDNAND, 0, 0, 0, 0, 0,
                                     false);
        nand->ProgApiPtrSet(&env.host);
        // Not a pool object: the algorithm lets go of it before it is destroyed.
        scheme.emplace(kBlocks, nand->m_PagesPerBlk, nand->m_MainWords, 224, &env.host);
        nand->m_bb_mgr_p = &*scheme;
        env.fpga.SetSocketCtrl(0xF000);  // all four DUTs in the job
    }
    void TearDown() override {
        nand->m_bb_mgr_p = nullptr;
        QXAlgorithm::AlgorithmDestruct(nand);
    }

    testsupport::SimEnv env;
    DEVPARMS parms = DevEntry::_parms;
    DEVPINS pins = DevEntry::_pins;
    StdNandParamsPins params = DevEntry::alg_paramsPins;
    ProbeNand* nand = nullptr;
    std::optional<FakeScheme> scheme;
};

}  // namespace progtest
