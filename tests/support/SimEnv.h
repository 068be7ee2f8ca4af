// A simulated programmer for tests: the FPGA's registers on the bus, a host, and the
// platform services reset as after a fresh load of the module. The host's CE pin and
// delays reach the FPGA model. Initialize on an accelerated FPGA runs the short form of
// the block-RAM test (one pass of each step) unless the test asks for the full one.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "LM_Phapi.h"
#include "hardware/NANDHardwareAPI.h"
#include "sim/fpga/SimFpga.h"
#include "sim/host/SimHost.h"
#include "sim/os/DebugConsole.h"

namespace testsupport {

class SimEnv {
public:
    SimEnv() : m_short_bram_before(NANDHardwareAPI::s_short_bram_test) {
        LM_Phapi::ResetForNewLoad();
        sim::DebugConsole::Get().Clear();
        sim::TheBus().ClearUnmapped();
        fpga.ConnectHost(host);
        NANDHardwareAPI::s_short_bram_test = true;
    }
    ~SimEnv() { NANDHardwareAPI::s_short_bram_test = m_short_bram_before; }
    SimEnv(const SimEnv&) = delete;
    SimEnv& operator=(const SimEnv&) = delete;

    // The block-RAM test as a loaded module runs it (1000 fill and 100 copy passes): for
    // the tests of that test.
    void FullBramTest() { NANDHardwareAPI::s_short_bram_test = false; }
    // Registers the host with the platform services, as the start signal does.
    void Register() { theLM_Phapi.LMRegisterAPI(&host); }

    sim::SimFpga fpga;
    sim::SimHost host;

private:
    bool m_short_bram_before;
};

// Waits (bounded) until the debug console holds needle: the module's own process
// prints on its own thread, and a loaded machine can lag behind a time-out.
inline bool WaitForConsole(const std::string& needle, int ms = 5000) {
    for (int waited = 0;; waited += 10) {
        if (sim::DebugConsole::Get().Contains(needle)) return true;
        if (waited >= ms) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Runs f and returns the host error it raised; fails the test when none was raised.
template <class F>
sim::HostError ExpectHostError(F&& f) {
    try {
        f();
    } catch (const sim::HostError& e) {
        return e;
    }
    ADD_FAILURE() << "expected a host error";
    return sim::HostError(0, 0, "", nullptr);
}

}  // namespace testsupport
