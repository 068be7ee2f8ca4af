// A NANDHardwareAPI on the simulated programmer, initialized for a chosen FPGA.
#pragma once
#include <gtest/gtest.h>

#include "fpga_regs.h"
#include "hardware/NANDHardwareAPI.h"
#include "support/FakeNandPort.h"
#include "support/SimEnv.h"

namespace hwtest {

const u32 D = sim::SimLayout::ENGINE_BASE;
const PIN_NAME_E WE = PIN_LEGACY_WE, RE = PIN_LEGACY_RE, ALE = PIN_LEGACY_ALE, CLE = PIN_LEGACY_CLE;

inline PIN_NAME_E Pin(int n) { return static_cast<PIN_NAME_E>(n); }

class HwFixture : public ::testing::Test {
protected:
    void SetUp() override {
        env.Register();
        pool_before = LM_Phapi::AlignedBufCount();
        api = NANDHardwareAPI::CreateObj();
        ASSERT_NE(api, nullptr);
    }
    void TearDown() override {
        if (api) api->DeleteObj();
        EXPECT_EQ(LM_Phapi::AlignedBufCount(), pool_before);
    }
    // A standard FPGA (no engine, no self tests) unless the test names another.
    void Init(u16 version = 0x0008, u8 revision = 0, bool legacy = true) {
        env.fpga.SetVersion(version, revision);
        ASSERT_EQ(api->Initialize(&env.host, legacy), 0);
    }
    u32 Reg(int block) { return env.fpga.Reg(block); }
    sim::SimBus& bus() { return sim::TheBus(); }

    testsupport::SimEnv env;
    NANDHardwareAPI* api = nullptr;
    int pool_before = 0;
};

}  // namespace hwtest
