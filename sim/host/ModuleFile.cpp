#include "sim/host/ModuleFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "sim/host/Sha256.h"

namespace sim {

namespace {

const char* const kSigSection = ".algo_sig";
const char kSigKey[] = "Signature=";

// off + size <= limit, without the sum wrapping.
bool Within(u64 off, u64 size, u64 limit) { return off <= limit && size <= limit - off; }

// a + b, or LoadError when it wraps.
u64 Add(u64 a, u64 b) {
    if (a > ~u64(0) - b) throw LoadError("ELF file truncated");
    return a + b;
}

// Reads little- or big-endian words from the file, bounds-checked.
class ElfReader {
public:
    explicit ElfReader(const std::vector<u8>& f) : m_f(f) {
        if (f.size() < 0x34 || std::memcmp(f.data(), "\x7F" "ELF", 4) != 0) throw LoadError("not an ELF file");
        if (f[4] != 1 && f[4] != 2) throw LoadError("unknown ELF class");
        if (f[5] != 1 && f[5] != 2) throw LoadError("unknown ELF byte order");
        m_64 = f[4] == 2;
        m_be = f[5] == 2;
    }
    bool Is64() const { return m_64; }
    u64 Get(u64 off, int bytes) const {
        if (!Within(off, static_cast<u64>(bytes), m_f.size())) throw LoadError("ELF file truncated");
        u64 v = 0;
        for (int i = 0; i < bytes; ++i) {
            u64 b = m_f[off + (m_be ? i : bytes - 1 - i)];
            v = (v << 8) | b;
        }
        return v;
    }
    u64 Word(u64 off) const { return Get(off, m_64 ? 8 : 4); }

private:
    const std::vector<u8>& m_f;
    bool m_64;
    bool m_be;
};

std::string Hex(const u8* p, int n) {
    std::string s;
    char b[3];
    for (int i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, "%02X", p[i]);
        s += b;
    }
    return s;
}

}  // namespace

std::vector<u8> ReadModuleFile(const std::string& path, int* keep_fd) {
    // Non-blocking, so that a FIFO does not wait for a writer; only a regular file is read.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw LoadError("cannot read " + path + ": " + std::strerror(errno));
    std::vector<u8> bytes;
    std::string problem;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        problem = path + " is not a regular file";
    } else if (static_cast<u64>(st.st_size) > MAX_MODULE_BYTES) {
        problem = path + " has " + std::to_string(st.st_size) + " bytes, more than the " +
                  std::to_string(MAX_MODULE_BYTES) + " a module file may have";
    } else {
        bytes.resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        if (got != bytes.size()) problem = "read error in " + path;
    }
    if (!problem.empty() || keep_fd == nullptr)
        close(fd);
    else
        *keep_fd = fd;
    if (!problem.empty()) throw LoadError(problem);
    return bytes;
}

void WriteModuleFile(const std::string& path, const std::vector<u8>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw LoadError("cannot write " + path);
}

std::vector<ElfSection> ElfSections(const std::vector<u8>& file) {
    ElfReader r(file);
    const bool w64 = r.Is64();
    u64 shoff = r.Word(w64 ? 0x28 : 0x20);
    u64 shentsize = r.Get(w64 ? 0x3A : 0x2E, 2);
    u64 shnum = r.Get(w64 ? 0x3C : 0x30, 2);
    u64 shstrndx = r.Get(w64 ? 0x3E : 0x32, 2);
    if (shnum == 0 || shstrndx >= shnum) throw LoadError("ELF file has no section names");
    // shnum and shentsize are 16-bit: the product cannot wrap, the sum is checked.
    auto header = [&](u64 i) { return Add(shoff, i * shentsize); };
    // sh_offset and sh_size follow sh_name, sh_type, sh_flags and sh_addr.
    auto offset = [&](u64 i) { return r.Word(Add(header(i), w64 ? 24 : 16)); };
    auto size = [&](u64 i) { return r.Word(Add(header(i), w64 ? 32 : 20)); };
    u64 names = offset(shstrndx);
    u64 names_size = size(shstrndx);
    if (!Within(names, names_size, file.size())) throw LoadError("ELF section names lie outside the file");
    std::vector<ElfSection> out;
    for (u64 i = 0; i < shnum; ++i) {
        u64 name_off = r.Get(header(i), 4);
        std::string name;
        for (u64 p = name_off; p < names_size && r.Get(names + p, 1) != 0; ++p) name += static_cast<char>(r.Get(names + p, 1));
        u64 type = r.Get(Add(header(i), 4), 4);
        const u64 SHT_NOBITS = 8;
        ElfSection s{name, offset(i), type == SHT_NOBITS ? 0 : size(i)};
        if (!Within(s.offset, s.size, file.size())) throw LoadError("ELF section " + name + " lies outside the file");
        out.push_back(s);
    }
    return out;
}

ElfSection FindSection(const std::vector<u8>& file, const std::string& name) {
    for (const ElfSection& s : ElfSections(file))
        if (s.name == name) return s;
    throw LoadError("no " + name + " section");
}

std::string ModuleDigest(const std::vector<u8>& file) {
    ElfSection sig = FindSection(file, kSigSection);
    Sha256 h;
    h.Update(file.data(), sig.offset);
    h.Update(file.data() + sig.offset + sig.size, file.size() - sig.offset - sig.size);
    std::array<u8, 32> d = h.Final();
    return Hex(d.data(), DIGEST_HEX_DIGITS / 2);
}

u64 SignatureDigitsOffset(const std::vector<u8>& file) {
    ElfSection sig = FindSection(file, kSigSection);
    const u8* begin = file.data() + sig.offset;
    const u8* end = begin + sig.size;
    const u8* at = std::search(begin, end, kSigKey, kSigKey + sizeof kSigKey - 1);
    if (at == end || end - at < static_cast<long>(sizeof kSigKey - 1 + DIGEST_HEX_DIGITS))
        throw LoadError("no Signature= line in the signature record");
    return static_cast<u64>(at - file.data()) + sizeof kSigKey - 1;
}

void SignModule(std::vector<u8>& file) {
    std::string digest = ModuleDigest(file);
    std::memcpy(file.data() + SignatureDigitsOffset(file), digest.data(), digest.size());
}

}  // namespace sim
