// Debug-console and message formatting shared by the NANDHardwareAPI sources.
#pragma once
#include "types.h"

namespace nandhw {

extern const char* const kFile;

// Formats into a buffer of its own and writes the text to the debug console.
void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A formatted message that lives as long as the object (for error texts).
class Msg {
public:
    explicit Msg(const char* format, ...) __attribute__((format(printf, 2, 3)));
    const char* c_str() const { return m_text; }

private:
    char m_text[160];
};

}  // namespace nandhw
