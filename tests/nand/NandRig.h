// The simulated programmer with this part in all four sockets, and the device entry's
// algorithm on it: FPGA with its data path, four NAND part models, the host.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "hardware/NANDHardwareAPI.h"
#include "nand/DevEntry.h"
#include "nand/StdNand.h"
#include "sim/nand/NandPart.h"
#include "support/SimEnv.h"

namespace nandtest {

// The algorithm with its protected parts reachable from tests.
class Probe : public StdNand_MT29FOTP {
public:
    using StdNand_MT29FOTP::StdNand_MT29FOTP;
    using StdNand::AddrCyclesBuild;
    using StdNand::CmdWrite;
    using StdNand::m_DutsPastDevice;
    using StdNand::CEHigh;
    using StdNand::CELow;
    using StdNand::CompareDataSet;
    using StdNand::CompareMaskSet;
    using StdNand::GangRead;
    using StdNand::m_BadBlkmarkOffset;
    using StdNand::m_bb_mgr_p;
    using StdNand::m_BBHandlingType;
    using StdNand::m_BBMarkCompMask;
    using StdNand::m_BBMarkStyle;
    using StdNand::m_bCheckBBMarkInData;
    using StdNand::m_bHardwareECC;
    using StdNand::m_bInitialized;
    using StdNand::m_BlkBadMax;
    using StdNand::m_bNoSafetyIDCheck;
    using StdNand::m_bVerifyAfterProg;
    using StdNand::m_ChipECCState;
    using StdNand::m_DevBlocks;
    using StdNand::m_DutsOff;
    using StdNand::m_ErrorBitsAllowedInPage;
    using StdNand::m_ErrorBitsAllowedPerChip;
    using StdNand::m_ExtraIDs;
    using StdNand::m_nandapi_p;
    using StdNand::m_NumExtraIDs;
    using StdNand::m_PageErrorBitsAllowed;
    using StdNand::m_pDieInfo;
    using StdNand::m_pMarkPageBuf;
    using StdNand::m_pPageFreeStatus;
    using StdNand::m_pBlockLastFreeSpaceBgnPage;
    using StdNand::m_pPreProgTable;
    using StdNand::m_PrimaryBadBlockInfo_p;
    using StdNand::m_ReadyBit;
    using StdNand::m_uSdelayBusyPoll;
    using StdNand::m_VerifyLevelDiv;
};

class NandRig {
public:
    // A standard FPGA: the processor drives every cycle. edit changes the part's records
    // (copies) before the algorithm is built.
    explicit NandRig(u16 fpgaVersion = 0x0008, u8 revision = 0,
                     const std::function<void(DEVPARMS&, StdNandParamsPins&)>& edit = nullptr,
                     NandDieInfo* dies = nullptr) {
        StdNand::ResetForNewLoad();
        if (edit) edit(parms, params);
        env.fpga.SetVersion(fpgaVersion, revision);
        for (int k = 0; k < sim::NandGang::DUTS; ++k) env.fpga.AttachDut(k, &gang.Dut(k));
        env.host.SetValue("Bad block handling type", 1);
        // Built as the device entry builds it, from the part's records.
        using namespace DevEntry;
        alg = AlignedBufCreate<Probe>(&parms, &_pins, IntKovSectorGroups, &params, &nandotp_info,
                                      dies, &devparams,
                                      AlgorithmTypes::ALGO_TYPE_STDNAND, u64(0), u64(0), u64(0), u64(0), u64(0),
                                      false);
        q = alg;
        q->ProgApiPtrSet(&env.host);
    }
    ~NandRig() { QXAlgorithm::AlgorithmDestruct(q); }
    NandRig(const NandRig&) = delete;
    NandRig& operator=(const NandRig&) = delete;

    sim::SimHost& host() { return env.host; }
    void Initialize() { q->Initialize(); }
    bool LogHas(const std::string& line) const {
        for (const std::string& l : env.host.EventLog())
            if (l == line) return true;
        return false;
    }
    static bool ConsoleHas(const std::string& text) { return sim::DebugConsole::Get().Contains(text); }

    DEVPARMS parms = DevEntry::_parms;
    StdNandParamsPins params = DevEntry::alg_paramsPins;
    testsupport::SimEnv env;
    sim::NandGang gang;
    QXAlgorithm* q = nullptr;
    Probe* alg = nullptr;
};

}  // namespace nandtest
