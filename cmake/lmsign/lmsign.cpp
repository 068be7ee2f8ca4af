// Build step: writes the module file's digest into its signature record.
#include <cstdio>

#include "sim/host/ModuleFile.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: lmsign <module file>\n");
        return 2;
    }
    try {
        std::vector<u8> file = sim::ReadModuleFile(argv[1]);
        sim::SignModule(file);
        sim::WriteModuleFile(argv[1], file);
    } catch (const sim::LoadError& e) {
        std::fprintf(stderr, "lmsign: %s: %s\n", argv[1], e.what());
        return 1;
    }
    return 0;
}
