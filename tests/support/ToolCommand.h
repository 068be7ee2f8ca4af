// The command line that runs a program of this build from a test: its path in the build
// folder, through qemu-ppc-static on the PowerPC build as the tests themselves run.
#pragma once
#include <cstdlib>
#include <string>

namespace testsupport {

inline std::string ToolCommand(const std::string& program) {
    const char* dir = std::getenv("NANDALG_BINARY_DIR");
    const std::string path = std::string(dir ? dir : ".") + "/" + program;
#if defined(__powerpc__)
    return "qemu-ppc-static " + path;
#else
    return path;
#endif
}

}  // namespace testsupport
