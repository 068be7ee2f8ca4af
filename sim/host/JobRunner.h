// The programmer's firmware around one job: it loads the module, sets up four sockets on
// the simulated FPGA, and calls the algorithm's operations as the host does, between
// Initialize + PowerUp and PowerDown. Reused by the command-line front end, its tests and
// the benchmarks.
//
// How it plays the host:
// - Program, Verify and Read get windows of whole host sectors over the runs of sectors
//   selected for kind 1 (blocks, then the OTP pages 2048-2077 in windows of their own);
//   the window's bytes are the image in the device-address layout, image_pos all ones
//   unless the window is streamed (xfer_type 4, only when the module answers
//   IsSupported (2); the host's image stream then holds the image in that layout).
// - OpInfoGet word 0 is the operation's code: 0 identity, 1 blank check, 2 erase,
//   3 program, 4 protect, 6 read; verify is 10 in a job that programs, 13 in a job that
//   reads without programming, else 5. JobTypeGet answers 1 for a job that programs.
// - A socket with a failure leaves the job (state 4); the host answers go-on while a
//   socket is still active, or stop at the stop_at-th failure.
// - Read copies from one read socket: with a read-to folder it runs once per socket.
// - A host error ends the operation it was raised in and the job's remaining operations,
//   and so does an operation's failure result (the host answered stop); PowerDown still
//   runs.
// - Socket N is DUT 4 - N.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sim/host/SimHost.h"
#include "types.h"

namespace sim {

// The part as the host sees it.
struct JobGeometry {
    static constexpr u32 BLOCKS = 2048;
    static constexpr u32 PAGES_PER_BLOCK = 64;
    static constexpr u32 DATA_BYTES = 2048;
    static constexpr u32 PAGE_BYTES = 2048 + 224;
    static constexpr u32 OTP_PAGES = 30;
    static constexpr u32 FIRST_OTP_SECTOR = BLOCKS;
    static constexpr u32 SECTORS = BLOCKS + OTP_PAGES;
    static constexpr u32 PAGES = BLOCKS * PAGES_PER_BLOCK + OTP_PAGES;  // OTP pages last
    static constexpr u32 SOCKETS = 4;
};

enum class JobOp { IdCheck, Erase, BlankCheck, Program, Verify, Read, Protect };
const char* JobOpName(JobOp op);
std::optional<JobOp> JobOpFromName(const std::string& name);
// The failure operation codes by name ("program", "bbinfo", ...).
const char* DevOpName(AlgorithmTypes::DEV_OP_E op);

// raw: pages of 2048 data + 224 spare bytes in device-address order, the OTP pages from
// offset 11C00000h. data: 2048 data bytes per page, the spare bytes FFh.
enum class ImageLayout { Raw, Data };
u32 ImagePageBytes(ImageLayout layout);
u64 ImageDeviceBytes(ImageLayout layout);  // the whole device, OTP pages included

// The image: its own size and a reader of its bytes (offsets in its own layout).
struct JobImage {
    ImageLayout layout = ImageLayout::Raw;
    u64 size = 0;
    std::function<void(u64 offset, u8* dst, size_t n)> read;
    static JobImage FromFile(const std::string& path, ImageLayout layout);  // throws std::runtime_error
};

// The largest work space a job may ask for.
constexpr u32 MAX_JOB_WORK_SPACE = 256u << 20;

struct JobFault {
    enum class Kind { ProgramFail, EraseFail, BitFlips, GrowsBad, StuckBusy, WrongId, Empty };
    enum class BusyOp { Program, Erase, Read };
    Kind kind;
    u32 block = 0;
    std::optional<u32> page;  // program_fail: one page (else the whole block); bit_flips: the page
    u32 bits = 0;             // bit_flips: bit 0 of the page's first bits bytes reads flipped
    BusyOp busy_op = BusyOp::Program;
};

struct JobSocket {
    int socket = 0;    // 1-4
    std::string dump;  // raw dump to load; its OTP pages from the same name with .otp, if there
    std::vector<u32> bad_blocks;  // factory-bad marks
    std::vector<u8> extra_id;
    std::vector<JobFault> faults;
};

struct JobProgress {
    JobOp op;
    u32 done;
    u32 total;
    bool finished;
};

struct JobSpec {
    std::string module_path;
    std::optional<JobImage> image;
    std::vector<JobOp> operations;
    std::vector<std::pair<std::string, u32>> settings;
    std::vector<std::pair<std::string, std::string>> strings;
    std::vector<std::pair<std::string, std::vector<u8>>> data;
    // Selected sectors per kind (0 erase, 1 blank check/program/verify/read, 2 protect);
    // nullopt: the default (all blocks for 0 and 1, nothing for 2).
    std::optional<std::vector<u32>> select[3];
    std::vector<JobSocket> sockets;  // the sockets that hold a device
    u16 fpga_version = 0xF116;       // accelerated, with bit-error records
    u8 fpga_revision = 3;
    long stop_at = -1;               // stop answer at the n-th failure (-1: never)
    std::string save_dir;            // socket-N.nand and socket-N.otp after the job
    std::string read_to_dir;         // socket-N.bin, in the image's layout
    u32 window_blocks = 64;          // host sectors per window
    u32 work_space = 32u << 20;      // bytes of the host's work space (WorkSpaceGet)
    // Blocks done of blocks to do while an operation runs (counted at the module's
    // once-per-block stop check), and once more when it has ended.
    std::function<void(const JobProgress&)> progress;
};

struct JobFailure {
    AlgorithmTypes::DEV_OP_E op;
    u32 address;
    u16 value;
    std::string during;  // the host operation it was reported in
};

enum class SocketResult { NotRun, Pass, Fail, Out, Error };  // Error: a host error ended the operation
const char* SocketResultName(SocketResult r);

struct JobSocketReport {
    int socket = 0;
    bool passed = false;  // every operation of the job ran on this socket and passed
    std::vector<std::pair<std::string, SocketResult>> results;  // per host operation, in order
    std::vector<JobFailure> failures;
    std::vector<u32> bad_blocks;  // as the module's bad-block lines list them
};

struct JobOpReport {
    std::string name;  // initialize, powerup, the job's operations, powerdown
    bool ran = false;
    int result = 0;    // the operation's answer (IDCheck: 0 true, 1 false)
    u64 modelled_ns = 0;
};

struct JobReport {
    bool started = false;               // the module was loaded and started
    std::optional<std::string> run_error;  // module load, dump or file error
    std::vector<HostError> host_errors;  // the first ended the job
    std::vector<std::string> warnings;
    std::vector<std::string> event_log;
    std::vector<JobOpReport> ops;
    std::vector<JobSocketReport> sockets;
    bool AllPassed() const;
    // 0 every socket passed, 1 a socket failed, 2 the job could not run.
    int ExitCode() const;
};

// Runs the job. Throws nothing for job failures: they are in the report.
JobReport RunJob(const JobSpec& job_spec);

// The logical blocks the job's scheme programs (its NumBlocksProgGet), from a scheme
// built with the job's settings on a scratch host; nullopt when it cannot be built.
std::optional<u32> SchemeBlocksToProgram(const JobSpec& job_spec);

// Socket numbers and their bad blocks from the module's "SktN bad blocks= ..." lines
// (cut into pieces of at most 85 characters).
std::vector<std::pair<int, std::vector<u32>>> BadBlocksFromEventLog(const std::vector<std::string>& log);

}  // namespace sim
