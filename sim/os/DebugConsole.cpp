#include "sim/os/DebugConsole.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "os.h"

namespace sim {

namespace {
std::mutex& ConsoleMutex() {
    static std::mutex m;
    return m;
}
}  // namespace

DebugConsole::DebugConsole() : m_echo(std::getenv("NANDALG_DEBUG_CONSOLE") != nullptr) {}

DebugConsole& DebugConsole::Get() {
    static DebugConsole c;
    return c;
}

void DebugConsole::Write(const char* text) {
    std::lock_guard<std::mutex> lock(ConsoleMutex());
    m_text += text;
    if (m_echo) std::fputs(text, stderr);
}

std::string DebugConsole::Text() const {
    std::lock_guard<std::mutex> lock(ConsoleMutex());
    return m_text;
}

void DebugConsole::Clear() {
    std::lock_guard<std::mutex> lock(ConsoleMutex());
    m_text.clear();
}

bool DebugConsole::Contains(const std::string& needle) const { return Text().find(needle) != std::string::npos; }

constinit ModelClock ModelClock::s_clock;

}  // namespace sim

void OsDebugPuts(const char* text) { sim::DebugConsole::Get().Write(text ? text : "(null)"); }

u32 OsClockUs() { return static_cast<u32>(sim::ModelClock::Get().NowNs() / 1000); }
