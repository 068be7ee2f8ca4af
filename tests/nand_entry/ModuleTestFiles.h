// The built module file of this build and scratch copies of it.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sim/host/ModuleFile.h"

namespace testfiles {

inline std::string ModulePath() {
    const char* dir = std::getenv("NANDALG_BINARY_DIR");
    return std::string(dir ? dir : ".") + "/nandalg.lm";
}

// A module file of the test's own, removed with the object.
struct ScratchModule {
    ScratchModule(const std::string& name, const std::vector<u8>& bytes) : path(ModulePath() + "." + name + ".test") {
        sim::WriteModuleFile(path, bytes);
    }
    ~ScratchModule() { std::remove(path.c_str()); }
    std::string path;
};

}  // namespace testfiles
