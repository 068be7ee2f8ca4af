/*
 * Formats printf-style text into fixed buffers, 256 bytes for the console and 160 in a Msg;
 * vsnprintf cuts longer text and still terminates it.
 */
#include "hardware/NandHwDebug.h"

#include <cstdarg>
#include <cstdio>

#include "os.h"

namespace nandhw {

const char* const kFile = "NANDHardwareAPI";

void DebugPrintf(const char* format, ...) {
    char buf[256];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    OsDebugPuts(buf);
}

Msg::Msg(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(m_text, sizeof m_text, format, ap);
    va_end(ap);
}

}  // namespace nandhw
