// nandbench: the same full-device job on the standard, engine and streaming paths.
//
//   nandbench [--blocks N] [--module FILE]
//
// Each path programs and verifies an image of N blocks (2048 by default) on four sockets
// with a few factory bad blocks, in a process of its own (so its CPU time and peak memory
// are its own), and prints:
// - modelled_s: the modelled hardware time of the program and verify operations;
// - floor_s: the NAND's own floor for the same pages, one page at a time: its busy time
//   (program, or read) plus one bus cycle for every command, address and data byte;
// - ratio: modelled / floor; cpu_s: the host CPU time of the run; peak_mb: its peak memory.
// A human-readable table first, then one line per path:
//   path NAME modelled_s X floor_s Y ratio R cpu_s C peak_mb M
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bbm/BadBlockMgr.h"
#include "sim/fpga/SimFpga.h"
#include "sim/host/JobRunner.h"
#include "sim/nand/NandGeometry.h"

namespace {

using G = sim::JobGeometry;

struct PathSpec {
    const char* name;
    u16 fpga_version;
    u8 fpga_revision;
};
// The processor drives every cycle; the SM engine; the SM engine fed by the host's stream.
const PathSpec kPaths[] = {{"standard", 0x0008, 0}, {"engine", 0xF116, 4}, {"streaming", 0xF117, 4}};

// The fastest bus cycle the programmer drives: two clocks of the engine's 48 MHz.
const double kBusCycleNs = 2 * 1000.0 / 48.0;
const u32 kCommandAddressCycles = 1 + 5 + 1;  // command, five address cycles, confirm

struct Outcome {
    int exit_code = 2;
    double modelled_s = 0;
    double cpu_s = 0;
    double peak_mb = 0;
    u32 blocks = 0;  // logical blocks programmed: the image's, as far as the scheme places them
    char error[160] = "";
};

u32 SchemeId(const char* name) {
    for (int i = 0; i < BadBlockMgr::NumBBSchemesGet(); ++i) {
        BadBlockMgr::BBSchemeEntry e;
        if (BadBlockMgr::BBSchemeEntryGet(i, &e) && std::strcmp(e.name, name) == 0) return e.id;
    }
    return 1;
}

u8 PatternByte(u64 offset) {
    const u64 page = offset / G::DATA_BYTES;
    return static_cast<u8>((offset * 7 + page * 13 + (offset >> 8)) ^ 0x5A);
}

sim::JobSpec BenchJob(const PathSpec& path, u32 blocks, const std::string& module) {
    sim::JobSpec job_spec;
    job_spec.module_path = module;
    job_spec.settings.emplace_back("Bad block handling type", SchemeId("Skip Bad Blocks"));
    sim::JobImage image;
    image.layout = sim::ImageLayout::Data;
    image.size = u64(blocks) * G::PAGES_PER_BLOCK * G::DATA_BYTES;
    image.read = [](u64 offset, u8* dst, size_t n) {
        for (size_t i = 0; i < n; ++i) dst[i] = PatternByte(offset + i);
    };
    job_spec.image = image;
    job_spec.operations = {sim::JobOp::Program, sim::JobOp::Verify};
    std::vector<u32> selected(blocks);
    for (u32 b = 0; b < blocks; ++b) selected[b] = b;
    job_spec.select[1] = selected;
    const std::vector<u32> bad[4] = {{7, 1000}, {33}, {512, 1500, 2047}, {90, 91}};
    for (int socket = 1; socket <= 4; ++socket) {
        sim::JobSocket s;
        s.socket = socket;
        for (u32 b : bad[socket - 1])
            if (b < blocks) s.bad_blocks.push_back(b);
        job_spec.sockets.push_back(s);
    }
    job_spec.fpga_version = path.fpga_version;
    job_spec.fpga_revision = path.fpga_revision;
    return job_spec;
}

// The part's floor for programming and verifying 'blocks' logical blocks in gang.
double FloorSeconds(u32 blocks) {
    const sim::NandTiming t;
    const double pages = double(blocks) * G::PAGES_PER_BLOCK;
    const double transfer_ns = (kCommandAddressCycles + G::PAGE_BYTES) * kBusCycleNs;
    const double program_ns = double(t.program_ns) + transfer_ns + 2 * kBusCycleNs;  // status read
    const double verify_ns = double(t.read_ns) + transfer_ns;
    return pages * (program_ns + verify_ns) * 1e-9;
}

Outcome RunPath(const PathSpec& path, u32 blocks, const std::string& module) {
    Outcome o;
    const sim::JobSpec job_spec = BenchJob(path, blocks, module);
    {
        // The scheme is built on a scratch host that needs a programmer on the bus.
        sim::SimFpga fpga;
        o.blocks = std::min(blocks, sim::SchemeBlocksToProgram(job_spec).value_or(blocks));
    }
    const sim::JobReport report = sim::RunJob(job_spec);
    o.exit_code = report.ExitCode();
    u64 ns = 0;
    for (const sim::JobOpReport& op : report.ops)
        if (op.name == "program" || op.name == "verify") ns += op.modelled_ns;
    o.modelled_s = ns * 1e-9;
    if (report.run_error) std::snprintf(o.error, sizeof o.error, "%s", report.run_error->c_str());
    else if (!report.host_errors.empty())
        std::snprintf(o.error, sizeof o.error, "host error %u %s", report.host_errors[0].code,
                      report.host_errors[0].text.c_str());
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    o.cpu_s = ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
    o.peak_mb = ru.ru_maxrss / 1024.0;  // kilobytes on Linux
    return o;
}

// The path's run in a child process: CPU time and peak memory belong to that run alone.
std::optional<Outcome> RunIsolated(const PathSpec& path, u32 blocks, const std::string& module) {
    int fd[2];
    if (pipe(fd) != 0) return std::nullopt;
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
        close(fd[0]);
        const Outcome o = RunPath(path, blocks, module);
        const ssize_t n = write(fd[1], &o, sizeof o);
        _exit(n == static_cast<ssize_t>(sizeof o) ? 0 : 1);
    }
    close(fd[1]);
    Outcome o;
    const ssize_t n = read(fd[0], &o, sizeof o);
    close(fd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (n != static_cast<ssize_t>(sizeof o)) return std::nullopt;
    return o;
}

std::string DefaultModule() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ((ec ? std::filesystem::path(".") : self.parent_path()) / "nandalg.lm").string();
}

}  // namespace

int main(int argc, char** argv) {
    u32 blocks = G::BLOCKS;
    std::string module = DefaultModule();
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--blocks" && i + 1 < argc) {
            blocks = static_cast<u32>(std::strtoul(argv[++i], nullptr, 0));
        } else if (a == "--module" && i + 1 < argc) {
            module = argv[++i];
        } else {
            std::fprintf(stderr, "usage: nandbench [--blocks N] [--module FILE]\n");
            return 2;
        }
    }
    if (blocks == 0 || blocks > G::BLOCKS) {
        std::fprintf(stderr, "nandbench: --blocks must be 1 to %u\n", G::BLOCKS);
        return 2;
    }

    struct Row {
        const PathSpec* path;
        Outcome o;
        double floor_s;
    };
    std::vector<Row> rows;
    int exit_code = 0;
    for (const PathSpec& p : kPaths) {
        std::optional<Outcome> o = RunIsolated(p, blocks, module);
        if (!o) {
            std::fprintf(stderr, "nandbench: the %s run did not report\n", p.name);
            return 2;
        }
        if (o->exit_code != 0) {
            std::fprintf(stderr, "nandbench: the %s job did not pass (%d) %s\n", p.name, o->exit_code, o->error);
            exit_code = 1;
        }
        rows.push_back({&p, *o, FloorSeconds(o->blocks)});
    }

    std::printf("Program and verify of a %u-block image on four sockets (%u blocks programmed)\n", blocks,
                rows.front().o.blocks);
    std::printf("%-10s %12s %10s %7s %9s %9s\n", "path", "modelled s", "floor s", "ratio", "cpu s", "peak MB");
    for (const Row& r : rows)
        std::printf("%-10s %12.3f %10.3f %7.3f %9.2f %9.1f\n", r.path->name, r.o.modelled_s, r.floor_s,
                    r.o.modelled_s / r.floor_s, r.o.cpu_s, r.o.peak_mb);
    for (const Row& r : rows)
        std::printf("path %s modelled_s %.3f floor_s %.3f ratio %.3f cpu_s %.2f peak_mb %.1f\n", r.path->name,
                    r.o.modelled_s, r.floor_s, r.o.modelled_s / r.floor_s, r.o.cpu_s, r.o.peak_mb);
    return exit_code;
}
