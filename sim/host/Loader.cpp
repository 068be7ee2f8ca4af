#include "sim/host/Loader.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <optional>

#include "nand/LmAlgMain.h"
#include "sim/os/Os.h"

#if !NANDALG_LINKED_MODULE
#include <dlfcn.h>
#endif

namespace sim {

namespace {

const u32 kConfigBytes = 4164;
const u32 kConfigMagic = 0x2BAD4ADAu;
const u32 kConfigTextOffset = 68;
const u32 kConfigTextSize = 4096;
const u32 kKindOffset = 36;
const u32 kSigBytes = 1052;
const u32 kVendorBytes = 40;
const u32 kSigTextBytes = 1000;
const char* const kVendor = "Morvanta Corporation Algorithm";
const char* const kSigKeys[] = {"OS=", "Compiler=", "Builddate=", "Encryption=", "Signature="};

u32 Be32At(const std::vector<u8>& f, u64 off) {
    return (static_cast<u32>(f[off]) << 24) | (static_cast<u32>(f[off + 1]) << 16) | (static_cast<u32>(f[off + 2]) << 8) |
           f[off + 3];
}

// The NUL-terminated text at off within max bytes; nullopt when it fills them all.
std::optional<std::string> CString(const std::vector<u8>& f, u64 off, u32 max) {
    const char* p = reinterpret_cast<const char*>(f.data() + off);
    std::size_t n = strnlen(p, max);
    if (n == max) return std::nullopt;
    return std::string(p, n);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) nl = text.size();
        out.push_back(text.substr(pos, nl - pos));
        pos = nl + 1;
    }
    return out;
}

std::string Hex32(u32 v) {
    char b[9];
    std::snprintf(b, sizeof b, "%08X", v);
    return b;
}

bool IsUpperHex(const std::string& s) {
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

}  // namespace

Loader::Loader(const std::string& path, const std::string& identity, u32 timeout_ms)
    : m_path(path), m_timeout_ms(timeout_ms) {
    std::vector<u8> file = Checked([&] { return ReadModuleFile(path, &m_fd); });
    try {
        CheckConfiguration(file, identity);
        CheckSignature(file);
    } catch (...) {
        close(m_fd);
        throw;
    }
}

Loader::~Loader() {
    try {
        Unload();
    } catch (...) {
        // Unload has ended the process and closed the module whatever the destroy did.
    }
    if (m_fd >= 0) close(m_fd);
}

void Loader::Fail(const std::string& why) const { throw LoadError("module " + m_path + ": " + why); }

void Loader::CheckConfiguration(const std::vector<u8>& file, const std::string& identity) {
    ElfSection s = Checked([&] { return FindSection(file, ".lmcon"); });
    if (s.size != kConfigBytes)
        Fail("its .lmcon record has " + std::to_string(s.size) + " bytes, not " + std::to_string(kConfigBytes));
    u32 magic = Be32At(file, s.offset);
    if (magic != kConfigMagic) Fail("wrong magic " + Hex32(magic) + " in its .lmcon record (expected " + Hex32(kConfigMagic) + ")");
    std::optional<std::string> kind = CString(file, s.offset + kKindOffset, kConfigTextOffset - kKindOffset);
    if (!kind || *kind != "OSE load module") Fail("its .lmcon record is not an OSE load module");
    u32 size = Be32At(file, s.offset + 4);
    u32 len = Be32At(file, s.offset + 8);
    std::optional<std::string> text = CString(file, s.offset + kConfigTextOffset, kConfigTextSize);
    if (size != kConfigTextSize || !text || len != text->size())
        Fail("text length " + std::to_string(len) + " in its .lmcon record does not match its configuration text (" +
             std::to_string(text ? text->size() : kConfigTextSize) + " bytes)");
    m_config_text = *text;
    std::string found_identity;
    for (const std::string& line : Lines(m_config_text)) {
        std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = line.substr(0, eq);
        if (key == "OSE_LM_IDENTITY") found_identity = line.substr(eq + 1);
        if (key == "OSE_LM_MAIN_NAME") m_main_name = line.substr(eq + 1);
    }
    if (found_identity != identity)
        Fail("wrong identity \"" + found_identity + "\" in its .lmcon record (expected \"" + identity + "\")");
    if (m_main_name.empty()) Fail("no main process name in its .lmcon record");
}

void Loader::CheckSignature(const std::vector<u8>& file) {
    ElfSection s = Checked([&] { return FindSection(file, ".algo_sig"); });
    if (s.size != kSigBytes)
        Fail("its .algo_sig record has " + std::to_string(s.size) + " bytes, not " + std::to_string(kSigBytes));
    std::optional<std::string> vendor = CString(file, s.offset, kVendorBytes);
    if (!vendor || *vendor != kVendor) Fail("unknown vendor in its .algo_sig record");
    std::optional<std::string> text = CString(file, s.offset + kVendorBytes, kSigTextBytes);
    if (!text) Fail("unterminated signature text in its .algo_sig record");
    m_sig_text = *text;
    std::vector<std::string> lines = Lines(m_sig_text);
    const std::size_t n = sizeof kSigKeys / sizeof kSigKeys[0];
    bool ok = lines.size() == n && m_sig_text.back() != '\n';
    for (std::size_t i = 0; ok && i < n; ++i) ok = lines[i].rfind(kSigKeys[i], 0) == 0;
    if (!ok) Fail("malformed signature text in its .algo_sig record");
    std::string sig = lines[n - 1].substr(std::strlen(kSigKeys[n - 1]));
    if (sig.size() != static_cast<std::size_t>(DIGEST_HEX_DIGITS) || !IsUpperHex(sig))
        Fail("malformed Signature= line in its .algo_sig record");
    std::string digest = Checked([&] { return ModuleDigest(file); });
    if (sig != digest) Fail("digest mismatch: the signature record holds " + sig + ", the file's digest is " + digest);
}

QXAlgorithm* Loader::Start(FlashProgAPI* host) {
    if (m_pid != 0) Fail("already started");
    void (*entry)() = nullptr;
#if NANDALG_LINKED_MODULE
    entry = &lm_alg_main;
#else
    // The file checked, through its open descriptor: no library path search, no other
    // file of the same name.
    const std::string checked = "/proc/self/fd/" + std::to_string(m_fd);
    m_handle = dlopen(checked.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_handle == nullptr) Fail(std::string("cannot be opened: ") + dlerror());
    entry = reinterpret_cast<void (*)()>(dlsym(m_handle, "lm_alg_main"));
    if (entry == nullptr) Fail("has no lm_alg_main");
#endif
    m_pid = os::Start(m_main_name, entry);
    OsSignal* sig = OsSigAlloc(sizeof(LmPtrSignal), LM_SIG_START);
    reinterpret_cast<LmPtrSignal*>(sig)->ptr = static_cast<ProgAPI*>(host);
    OsSigSend(&sig, m_pid);
    OsSignal* reply = Await(LM_SIG_START, "start");
    bool complete = os::SigSize(reply) >= sizeof(LmPtrSignal);
    QXAlgorithm* alg = complete ? static_cast<QXAlgorithm*>(reinterpret_cast<LmPtrSignal*>(reply)->ptr) : nullptr;
    OsSigFree(&reply);
    if (alg == nullptr) Fail("its start reply carries no algorithm");
    m_alg = alg;
    return m_alg;
}

void Loader::Destroy() {
    if (m_pid == 0) Fail("not started");
    OsSignal* sig = OsSigAlloc(sizeof(OsSigNo), LM_SIG_DESTROY);
    OsSigSend(&sig, m_pid);
    m_alg = nullptr;
    OsSignal* reply = Await(LM_SIG_DESTROY, "destroy");
    OsSigFree(&reply);
}

void Loader::Unload() {
    std::optional<LoadError> error;
    if (m_alg != nullptr) {
        try {
            Destroy();
        } catch (const LoadError& e) {
            error = e;
        }
    }
    if (m_pid != 0) os::Kill(m_pid);
    m_pid = 0;
#if !NANDALG_LINKED_MODULE
    if (m_handle != nullptr) {
        // The programmer discards a module's image with its process; a dlclose need not
        // unmap it, so clear its module-wide state as a fresh load would find it.
        auto* reset = reinterpret_cast<void (*)()>(dlsym(m_handle, "_ZN8LM_Phapi15ResetForNewLoadEv"));
        if (reset != nullptr) reset();
        dlclose(m_handle);
    }
#endif
    m_handle = nullptr;
    if (error) throw *error;
}

OsSignal* Loader::Await(OsSigNo sig_no, const char* what) {
    const OsSigNo selection[] = {1, sig_no};
    OsSignal* reply = os::ReceiveWithin(m_timeout_ms, selection, m_pid);
    if (reply != nullptr) return reply;
    os::ProcessStatus st = os::Status(m_pid);
    std::string signal = std::string("the ") + what + " signal";
    if (st.state == os::ProcessStatus::FAILED)
        Fail("its main process failed before it answered " + signal + ": error " + std::to_string(st.code) +
             (st.text.empty() ? "" : ": " + st.text));
    if (st.state != os::ProcessStatus::RUNNING) Fail("its main process ended before it answered " + signal);
    Fail("no answer to " + signal + " within " + std::to_string(m_timeout_ms) + " ms");
}

}  // namespace sim
