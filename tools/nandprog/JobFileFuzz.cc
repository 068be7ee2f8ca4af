// libFuzzer target of the job-file parser: any text is either a job or a JobFileError
// whose error document can be written. Built only with -DNANDPROG_FUZZ=ON (see README).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/nandprog/JobFile.h"
#include "tools/nandprog/Report.h"

namespace {

// Relative paths of the inputs start in an empty folder of the fuzzer's own.
const std::string& BaseDir() {
    static const std::string dir = [] {
        char tmpl[] = "/tmp/nandprog-fuzz-XXXXXX";
        const char* d = mkdtemp(tmpl);
        if (d == nullptr) std::abort();
        return std::string(d);
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        nandprog::ParseJobText(text, BaseDir());
    } catch (const nandprog::JobFileError& e) {
        const std::string doc =
            nandprog::ErrorJson(e.key, e.what()).dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
        if (doc.size() > 4096) std::abort();  // a message quotes a bounded part of the input
    }
    return 0;
}
