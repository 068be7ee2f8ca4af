// Build step: checks the sizes of the module file's two records, then writes the file's
// digest into its signature record. A record of another size (a compiler flag that pads or
// splits a section) fails the build here instead of every job at load time.
#include <cstdio>
#include <string>

#include "nand/LmRecords.h"
#include "sim/host/ModuleFile.h"

namespace {

void CheckRecordSize(const std::vector<u8>& file, const char* section, u64 bytes) {
    const sim::ElfSection s = sim::FindSection(file, section);
    if (s.size != bytes)
        throw sim::LoadError(std::string("its ") + section + " record has " + std::to_string(s.size) + " bytes, not " +
                             std::to_string(bytes));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: lmsign <module file>\n");
        return 2;
    }
    try {
        std::vector<u8> file = sim::ReadModuleFile(argv[1]);
        CheckRecordSize(file, ".lmcon", sizeof(LmConfiguration));
        CheckRecordSize(file, ".algo_sig", ALGO_SIG_SECTION_BYTES);
        sim::SignModule(file);
        sim::WriteModuleFile(argv[1], file);
    } catch (const sim::LoadError& e) {
        std::fprintf(stderr, "lmsign: %s: %s\n", argv[1], e.what());
        return 1;
    }
    return 0;
}
