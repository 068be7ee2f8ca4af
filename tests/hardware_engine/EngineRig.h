// A NANDHardwareAPI with its engine set up on the simulated programmer, four NAND parts
// in the sockets, and the engine's page steps as the NAND algorithm drives them.
//
// Initialize runs the FPGA self tests (slow under emulation), so a suite builds one rig
// and each test starts from fresh parts and an idle engine.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "fpga_regs.h"
#include "hardware/NANDHardwareAPI.h"
#include "sim/nand/NandPart.h"
#include "support/SimEnv.h"

namespace enginetest {

const u32 D = sim::SimLayout::ENGINE_BASE;
const u32 PAGE = 2272;  // bus words (bytes) of a page
const PIN_NAME_E WE = static_cast<PIN_NAME_E>(186), RE = static_cast<PIN_NAME_E>(187),
                 ALE = static_cast<PIN_NAME_E>(178), CLE = static_cast<PIN_NAME_E>(177);

// The five address-cycle words of a row, the same on every DUT.
inline void RowAddress(u32 row, u32 words[5]) {
    const u32 each = 0x01010101u;
    words[0] = words[1] = 0;
    for (int i = 0; i < 3; ++i) words[2 + i] = ((row >> (8 * i)) & 0xFF) * each;
}

inline std::vector<u8> Pattern(u32 seed, u32 n = PAGE) {
    std::vector<u8> v(n);
    for (u32 i = 0; i < n; ++i) v[i] = static_cast<u8>((i * 7 + seed * 13 + (i >> 8)) & 0xFF);
    return v;
}

struct Rig {
    Rig(u16 version, u8 revision) {
        env.Register();
        env.host.SetValue("Error bits allowed per sector", 2);
        env.fpga.SetVersion(version, revision);
        api = NANDHardwareAPI::CreateObj();
        EXPECT_EQ(api->Initialize(&env.host, false), 0);
        api->InitPins(PIN_CE, WE, RE, ALE, CLE);
        api->PinSet(PIN_CE, PIN_LEVEL_LOW);
        NAND_API_PARMS p{PAGE, 5, 8, 0, 1, 0};
        api->SetFPGADefaults();
        api->SM_InitNandParameters(&p);
    }
    ~Rig() { api->DeleteObj(); }

    // Fresh parts, an idle engine with the processor on the bus, nothing injected.
    void Fresh() {
        env.fpga.ClearStuckBits();
        env.fpga.StopTimer(false);
        gang = std::make_unique<sim::NandGang>();
        for (int k = 0; k < 4; ++k) env.fpga.AttachDut(k, &gang->Dut(k));
        env.fpga.SetSocketCtrl(0xF000);
        env.fpga.MassStorage().InjectBusy(0, 0);
        env.fpga.MassStorage().InjectErrors(0);
        api->SM_ResetSwitchMask();
        api->SM_Clear();
        api->SM_SetInterleavedVerify(false);
        sim::TheBus().Write16(sim::SimLayout::COMPARE_MASK, 0);
        env.fpga.DataPath().ClearFaults();
        sim::DebugConsole::Get().Clear();
    }

    // The engine's page steps: address and data into the slot and buffer, start, result.
    void Load(u32 row, const std::vector<u8>& data, bool buffer1) {
        u32 a[5];
        RowAddress(row, a);
        api->SM_SetNandAddr(a, buffer1);
        api->CopyData2BRAM(data.data(), buffer1, static_cast<u32>(data.size()));
    }
    u8 EngineProgram(u32 row, const std::vector<u8>& data) {
        api->SM_SetSwitchMask(2, 1);
        Load(row, data, false);
        api->SM_DataWriteBuff8(static_cast<u32>(data.size()), false);
        u8 r = api->SM_ProgData_GetResult();
        api->SM_ResetSwitchMask();
        return r;
    }
    u8 EngineCompare(u32 row, const std::vector<u8>& data) {
        api->SM_SetSwitchMask(2, 1);
        Load(row, data, false);
        api->SM_DataCompareBuff8(static_cast<u32>(data.size()), false, true);
        u8 r = api->SM_VerData_GetResult();
        api->SM_ResetSwitchMask();
        return r;
    }

    // The processor's page program through the gang window, waited for with status polls.
    void ProcessorProgram(u32 row, const std::vector<u8>& data) {
        Command(0x80);
        for (u32 c = 0; c < 5; ++c) {
            u16 b = c < 2 ? 0 : static_cast<u16>((row >> (8 * (c - 2))) & 0xFF);
            api->AddrWriteSet(b, b, b, b);
        }
        api->DataWriteBuff8(data.data(), static_cast<u32>(data.size()));
        Command(0x10);
        Command(0x70);
        // Ready, write protect and fail compared.
        sim::TheBus().Write16(sim::SimLayout::COMPARE_MASK, 0xFF3E);
        api->m_compare_data_p.Write(0xC0);
        while (api->m_gang_data_p.Read() != 0) {
        }
    }
    void Command(u8 cmd) {
        api->SetCLE(true);
        api->m_gang_data_p.Write(cmd);
        api->SetCLE(false);
    }

    u32 Ctrl() { return env.fpga.EngineReg(fpga::ENG_CTRL); }
    const std::vector<std::string>& Faults() { return env.fpga.DataPath().Faults(); }

    testsupport::SimEnv env;
    NANDHardwareAPI* api = nullptr;
    std::unique_ptr<sim::NandGang> gang;
};

// A suite with one rig for the FPGA it names.
template <u16 VERSION, u8 REVISION>
class RigTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_rig = new Rig(VERSION, REVISION); }
    static void TearDownTestSuite() {
        delete s_rig;
        s_rig = nullptr;
    }
    void SetUp() override { rig().Fresh(); }
    void TearDown() override {
        for (int k = 0; k < 4; ++k) EXPECT_EQ(rig().gang->Dut(k).ProtocolFaultCount(), 0u) << "DUT " << k;
        for (const std::string& f : rig().Faults()) ADD_FAILURE() << f;
        rig().env.fpga.DataPath().ClearFaults();
        for (int k = 0; k < 4; ++k) rig().env.fpga.DetachDut(k);
    }
    Rig& rig() { return *s_rig; }
    NANDHardwareAPI& api() { return *s_rig->api; }
    sim::SimBus& bus() { return sim::TheBus(); }

    static inline Rig* s_rig = nullptr;
};

}  // namespace enginetest
