// The debug console and the C-runtime clock of the OS stand-in.
#pragma once
#include <string>
#include <vector>

#include "types.h"

namespace sim {

// Everything the module printed on its debug console, in order. Echoed to stderr when
// NANDALG_DEBUG_CONSOLE is set in the environment.
class DebugConsole {
public:
    static DebugConsole& Get();
    void Write(const char* text);
    std::string Text() const;
    void Clear();
    bool Contains(const std::string& needle) const;

private:
    std::string m_text;
    bool m_echo = false;
    DebugConsole();
};

// Modelled time of the simulated platform, in nanoseconds.
class ModelClock {
public:
    // Inline and constant-initialised: every bus access reads the clock.
    static ModelClock& Get() { return s_clock; }
    u64 NowNs() const { return m_ns; }
    void Advance(u64 ns) { m_ns += ns; }
    void Reset() {
        m_ns = 0;
        ++m_resets;
    }
    // Resets so far: what was true of "from now on" before a reset may not hold after it.
    u64 Resets() const { return m_resets; }

private:
    static ModelClock s_clock;
    u64 m_ns = 0;
    u64 m_resets = 0;
};

}  // namespace sim
