// The host's side of loading the module: read and check the module file's records,
// start its main process, hand over the host API with the start signal and receive the
// algorithm, and at the end ask the module to destroy it.
//
// Natively the module file is a shared object, opened with dlopen through the descriptor
// it was read and checked from (no library path search); the module's platform symbols
// (bus, OS services) resolve against the loading program, which exports them.
// On the static target there is no dynamic loading: the loader reads and checks the
// module file's records the same way and starts the module linked into the program.
#pragma once
#include <string>
#include <vector>

#include "FlashProgAPI.h"
#include "QXAlgorithm.h"
#include "os.h"
#include "sim/host/ModuleFile.h"

namespace sim {

class Loader {
public:
    static constexpr const char* kIdentity = "5E09B7D1";

    // Reads the file and checks its records; LoadError names what is wrong.
    explicit Loader(const std::string& path, const std::string& identity = kIdentity, u32 timeout_ms = 5000);
    ~Loader();
    Loader(const Loader&) = delete;
    Loader& operator=(const Loader&) = delete;

    // Starts the main process and performs the start-up handshake; LoadError when the
    // module gives no answer within the time limit or its process fails.
    QXAlgorithm* Start(FlashProgAPI* host);
    // Sends the destroy signal and waits for its answer.
    void Destroy();
    // Destroys a live algorithm, ends the main process and unloads the module.
    void Unload();

    const std::string& ConfigText() const { return m_config_text; }
    const std::string& MainName() const { return m_main_name; }
    const std::string& SignatureText() const { return m_sig_text; }
    QXAlgorithm* Algorithm() const { return m_alg; }
    OsPid MainProcess() const { return m_pid; }

private:
    void CheckConfiguration(const std::vector<u8>& file, const std::string& identity);
    void CheckSignature(const std::vector<u8>& file);
    OsSignal* Await(OsSigNo sig_no, const char* what);
    [[noreturn]] void Fail(const std::string& why) const;
    // Runs f; its LoadError comes back naming this module.
    template <class F>
    auto Checked(F f) const {
        try {
            return f();
        } catch (const LoadError& e) {
            Fail(e.what());
        }
    }

    std::string m_path;
    u32 m_timeout_ms;
    std::string m_config_text;
    std::string m_main_name;
    std::string m_sig_text;
    int m_fd = -1;  // the module file as it was read and checked
    void* m_handle = nullptr;
    OsPid m_pid = 0;
    QXAlgorithm* m_alg = nullptr;
};

}  // namespace sim
