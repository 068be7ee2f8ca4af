// The module file as the loader and the build's signing step see it: its ELF sections
// and its digest, the value of the signature record's "Signature=" line.
#pragma once
#include <stdexcept>
#include <string>
#include <vector>

#include "types.h"

namespace sim {

// A module file that cannot be loaded, with the reason.
struct LoadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct ElfSection {
    std::string name;
    u64 offset;  // in the file
    u64 size;
};

// A module file is read only from a regular file of at most this size.
const u64 MAX_MODULE_BYTES = u64(256) << 20;
// The file's bytes; with keep_fd, the file stays open there (the caller closes it), so
// that exactly the file read can be opened again.
std::vector<u8> ReadModuleFile(const std::string& path, int* keep_fd = nullptr);
void WriteModuleFile(const std::string& path, const std::vector<u8>& bytes);

// Sections of an ELF file of either word size and byte order.
std::vector<ElfSection> ElfSections(const std::vector<u8>& file);
// The named section; LoadError when the file has none.
ElfSection FindSection(const std::vector<u8>& file, const std::string& name);

const int DIGEST_HEX_DIGITS = 58;
// SHA-256 over the file's bytes with the signature section's bytes left out, cut to its
// first 29 bytes, as upper-case hexadecimal.
std::string ModuleDigest(const std::vector<u8>& file);
// File offset of the digits that follow "Signature=" in the signature section.
u64 SignatureDigitsOffset(const std::vector<u8>& file);
// Writes the file's digest into its signature record.
void SignModule(std::vector<u8>& file);

}  // namespace sim
