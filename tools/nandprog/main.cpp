// The front end: plays the programmer's firmware, loads the module and runs a job on four
// simulated sockets.
//   nandprog schemes                         the registered schemes: 0xID<TAB>name
//   nandprog run JOB [--json] [--module M]   the job described by the JSON file JOB
//   nandprog demo [--json] [--module M]      a built-in job on four sockets
//   nandprog --help                          this usage, on standard output
// Exit code: 0 every socket passed, 1 a socket failed, 2 the job could not run.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "bbm/BadBlockMgr.h"
#include "tools/nandprog/Demo.h"
#include "tools/nandprog/JobFile.h"
#include "tools/nandprog/Report.h"

namespace {

const char* const kUsage =
    "usage: nandprog schemes\n"
    "       nandprog run JOB [--json] [--module FILE]\n"
    "       nandprog demo [--json] [--module FILE]\n"
    "       nandprog --help\n";

// Reports are JSON of names and texts from files and paths: bytes that are not UTF-8 are
// replaced, so that any report can be written.
std::string Dump(const nlohmann::json& doc) { return doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace); }

// The module file beside this program unless --module names one.
std::string DefaultModule() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ((ec ? std::filesystem::path(".") : self.parent_path()) / "nandalg.lm").string();
}

int Schemes() {
    for (int i = 0; i < BadBlockMgr::NumBBSchemesGet(); ++i) {
        BadBlockMgr::BBSchemeEntry e;
        if (BadBlockMgr::BBSchemeEntryGet(i, &e)) std::printf("0x%02X\t%s\n", e.id, e.name);
    }
    return 0;
}

// "erase     120/2048 blocks" on one terminal line, redrawn at most ten times a second
// and closed when the operation ends.
class ProgressLine {
public:
    void Show(const sim::JobProgress& p) {
        const auto now = std::chrono::steady_clock::now();
        if (!p.finished && m_open && now - m_last < std::chrono::milliseconds(100)) return;
        if (p.finished && !m_open) return;
        m_last = now;
        std::fprintf(stderr, "\r%-10s %5u/%u blocks%s", sim::JobOpName(p.op), p.done, p.total, p.finished ? "\n" : "");
        std::fflush(stderr);
        m_open = !p.finished;
    }

private:
    std::chrono::steady_clock::time_point m_last{};
    bool m_open = false;
};

// What is wrong with a command line that names no runnable command.
std::string UsageProblem(const std::vector<std::string>& words) {
    if (words.empty()) return "no command given";
    const std::string& command = words[0];
    if (command == "run")
        return words.size() < 2 ? "run needs a job file" : "run takes one job file, not also \"" + words[2] + "\"";
    if (command == "schemes" || command == "demo") return command + " takes no argument \"" + words[1] + "\"";
    return "unknown command \"" + command + "\"";
}

int Fail(bool json, const std::string& file, const std::string& key, const std::string& text) {
    std::cerr << "nandprog: " << (file.empty() ? "" : file + ": ") << (key.empty() ? "" : key + ": ") << text << "\n";
    if (json) std::cout << Dump(nandprog::ErrorJson(key, text)) << "\n";
    return 2;
}

int Run(sim::JobSpec job_spec, const std::string& module, bool json) {
    job_spec.module_path = module;
    ProgressLine progress;
    if (isatty(STDERR_FILENO)) job_spec.progress = [&](const sim::JobProgress& p) { progress.Show(p); };
    sim::JobReport report = sim::RunJob(job_spec);
    for (const std::string& w : report.warnings) std::cerr << "nandprog: warning: " << w << "\n";
    if (json)
        std::cout << Dump(nandprog::ReportJson(report)) << "\n";
    else
        nandprog::PrintReport(report, std::cout);
    return report.ExitCode();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    bool json = false;
    std::string module = DefaultModule();
    std::vector<std::string> words;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (args[i] == "--json") {
            json = true;
        } else if (args[i] == "--module") {
            if (i + 1 == args.size()) {
                std::cerr << "nandprog: --module needs a module file\n" << kUsage;
                return 2;
            }
            module = args[++i];
        } else if (args[i].rfind("--", 0) == 0) {
            std::cerr << "nandprog: unknown option " << args[i] << "\n" << kUsage;
            return 2;
        } else {
            words.push_back(args[i]);
        }
    }
    if (words.size() == 1 && words[0] == "schemes") return Schemes();
    try {
        if (words.size() == 1 && words[0] == "demo") return Run(nandprog::DemoJob(), module, json);
        if (words.size() == 2 && words[0] == "run") return Run(nandprog::ParseJobFile(words[1]), module, json);
    } catch (const nandprog::JobFileError& e) {
        return Fail(json, words[1], e.key, e.what());
    } catch (const std::exception& e) {
        return Fail(json, "", "", e.what());
    }
    std::cerr << "nandprog: " << UsageProblem(words) << "\n" << kUsage;
    return 2;
}
