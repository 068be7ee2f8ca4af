/*
 * Runs a device job against simulated sockets and reports the outcome per socket. JobRun::Run sets
 * up the parts and the host, loads the algorithm module, then passes the job's steps one by one
 * through Operation, which runs a step under the host and has Account turn new failure records and
 * socket states into results. Program, verify and read work on windows of selected sectors, with
 * RawBytes giving image data in the device-address layout. Dumps are saved only if the job ran to
 * its end, and Collect builds the socket reports last, from what the steps left behind.
 */
#include "sim/host/JobRunner.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "FlashAlg64.h"
#include "LM_Phapi.h"
#include "bbm/BadBlockMgr.h"
#include "fpga_regs.h"
#include "nand/DevEntry.h"
#include "sim/bus/SimBus.h"
#include "sim/fpga/SimFpga.h"
#include "sim/host/Loader.h"
#include "sim/host/OutputFile.h"
#include "sim/nand/NandPart.h"
#include "sim/os/DebugConsole.h"

namespace sim {

using G = JobGeometry;

namespace {

const u32 kBlockBytes = G::PAGES_PER_BLOCK * G::PAGE_BYTES;
const u64 kOtpOffset = u64(G::BLOCKS) * kBlockBytes;  // 11C00000h

// JobOpName and JobOpFromName both search this table, so an operation without an entry prints as
// "?" and cannot be given by name.
struct OpEntry {
    JobOp op;
    const char* name;
};
const OpEntry kOps[] = {{JobOp::IdCheck, "idcheck"}, {JobOp::Erase, "erase"},     {JobOp::BlankCheck, "blankcheck"},
                        {JobOp::Program, "program"}, {JobOp::Verify, "verify"},   {JobOp::Read, "read"},
                        {JobOp::Protect, "protect"}};

// Sockets count from 1 and DUTs from 0, in opposite directions: socket 1 is DUT 3 and socket 4 is
// DUT 0. Masks, the gang and the read select go by DUT; reports and host socket states go by
// socket.
int DutOf(int socket) { return G::SOCKETS - socket; }

// Device-address offset of a host sector.
u64 SectorOffset(u32 sector) {
    // A host sector below BLOCKS is a whole block, and from BLOCKS on it is a single OTP page.
    // Sector BLOCKS therefore starts at kOtpOffset and sector BLOCKS + 1 lies one page further,
    // not one block.
    return sector < G::BLOCKS ? u64(sector) * kBlockBytes : kOtpOffset + u64(sector - G::BLOCKS) * G::PAGE_BYTES;
}
u32 SectorBytes(u32 sector) { return sector < G::BLOCKS ? kBlockBytes : G::PAGE_BYTES; }

// Bytes of the device-address layout from the image, FFh past its end or in its missing
// spare areas.
void RawBytes(const JobImage* image, u64 offset, u8* dst, size_t n) {
    // Filling first lets the code below skip whatever the image lacks: no image, a spare area or
    // the part past the end simply stays FFh.
    std::memset(dst, 0xFF, n);
    if (image == nullptr) return;
    if (image->layout == ImageLayout::Raw) {
        if (offset < image->size) image->read(offset, dst, static_cast<size_t>(std::min<u64>(n, image->size - offset)));
        return;
    }
    // Goes page by page, because a data-only image packs its pages without spare bytes. Device
    // offset PAGE_BYTES + 10 is column 10 of page 1 and comes from image offset DATA_BYTES + 10. A
    // column at or beyond DATA_BYTES reads nothing, but the offsets still move on to the next
    // page.
    while (n > 0) {
        u64 page = offset / G::PAGE_BYTES;
        u32 col = static_cast<u32>(offset % G::PAGE_BYTES);
        size_t chunk = std::min<size_t>(n, G::PAGE_BYTES - col);
        if (col < G::DATA_BYTES) {
            u64 src = page * G::DATA_BYTES + col;
            size_t take = std::min<size_t>(chunk, G::DATA_BYTES - col);
            if (src < image->size) image->read(src, dst, static_cast<size_t>(std::min<u64>(take, image->size - src)));
        }
        dst += chunk;
        offset += chunk;
        n -= chunk;
    }
}

// The host: the stand-in with the image behind ImageBufGet and a progress count at the
// module's once-per-block stop check.
class JobHost : public SimHost {
public:
    explicit JobHost(const JobImage* image) : m_image(image) {}

    u32 ImageBufGet(u32 offset, void** dst, u32 length) override {
        const u64 device = ImageDeviceBytes(ImageLayout::Raw);
        // The limit is the size of the device layout, not that of the image. A request past a
        // short image still gets its full count, with FFh in the gap, and 0 comes back only for a
        // null target, a zero length or an offset outside the device.
        if (dst == nullptr || *dst == nullptr || offset >= device) return 0;
        u32 n = static_cast<u32>(std::min<u64>(length, device - offset));
        RawBytes(m_image, offset, static_cast<u8*>(*dst), n);
        return n;
    }

    int SysEvtChk() override {
        ++m_checks;
        if (m_progress) m_progress(m_checks);
        return SimHost::SysEvtChk();
    }

    // Setting a callback, even a null one, restarts the count at 0. Checks must therefore be read
    // before the callback is taken away.
    void CountProgress(std::function<void(u32)> f) {
        m_checks = 0;
        m_progress = std::move(f);
    }
    u32 Checks() const { return m_checks; }

private:
    const JobImage* m_image;
    std::function<void(u32)> m_progress;
    u32 m_checks = 0;
};

// Replaces the extension, so "a/socket-1.nand" pairs with "a/socket-1.otp". SaveDumps writes such
// pairs, and a saved dump can be given to a later job together with its OTP area.
std::string OtpPathOf(const std::string& dump) {
    return std::filesystem::path(dump).replace_extension(".otp").string();
}

// Adds a fault to those the part already has. The sets, the list and the or-ed flags let several
// faults of a socket build up, while a wrong identity is simply assigned.
void ApplyFault(NandPart& part, const JobFault& f) {
    NandFaults& faults = part.Faults();
    switch (f.kind) {
        case JobFault::Kind::ProgramFail:
            // With a page the fault covers one row, numbered through the whole device: block 2,
            // page 5 is row 2 * PAGES_PER_BLOCK + 5. Without a page it covers the block.
            if (f.page)
                faults.program_fail_rows.insert(f.block * G::PAGES_PER_BLOCK + *f.page);
            else
                faults.program_fail.blocks.insert(f.block);
            break;
        case JobFault::Kind::EraseFail: faults.erase_fail.blocks.insert(f.block); break;
        case JobFault::Kind::BitFlips:
            // Pushes one entry for each requested flip, numbered 0 to bits - 1, so that they
            // differ from each other. Without a page they go to the block's first page.
            for (u32 i = 0; i < f.bits; ++i)
                faults.read_flips.push_back(NandBitFlip{f.block * G::PAGES_PER_BLOCK + f.page.value_or(0), i, 0x01});
            break;
        case JobFault::Kind::GrowsBad: faults.goes_bad_after[f.block] = 0; break;
        case JobFault::Kind::StuckBusy:
            // Or-ed with the old value, so a second stuck-busy fault for another operation does
            // not clear the first.
            faults.stuck_busy_on_program = faults.stuck_busy_on_program || f.busy_op == JobFault::BusyOp::Program;
            faults.stuck_busy_on_erase = faults.stuck_busy_on_erase || f.busy_op == JobFault::BusyOp::Erase;
            faults.stuck_busy_on_read = faults.stuck_busy_on_read || f.busy_op == JobFault::BusyOp::Read;
            break;
        case JobFault::Kind::WrongId: faults.identity = std::vector<u8>{0x01, 0xF1}; break;
        case JobFault::Kind::Empty: faults.empty_socket = true; break;
    }
}

// Writes a read window into a socket's read-back file, in the image's layout.
void WriteReadBack(std::fstream& out, ImageLayout layout, u64 raw_offset, const std::vector<u8>& buf) {
    if (layout == ImageLayout::Raw) {
        out.seekp(static_cast<std::streamoff>(raw_offset));
        out.write(reinterpret_cast<const char*>(buf.data()), static_cast<std::streamsize>(buf.size()));
        return;
    }
    // Drops the spare bytes: device page 3 lands at file offset 3 * DATA_BYTES. The buffer has to
    // start on a page boundary and hold whole pages, which windows made of sectors do.
    for (size_t pos = 0; pos < buf.size(); pos += G::PAGE_BYTES) {
        out.seekp(static_cast<std::streamoff>((raw_offset + pos) / G::PAGE_BYTES * G::DATA_BYTES));
        out.write(reinterpret_cast<const char*>(buf.data() + pos), G::DATA_BYTES);
    }
}

// One job from the sockets' set-up to the saved dumps.
class JobRun {
public:
    // Keeps a reference to the job and a pointer to the image inside it, so the job must outlive
    // the run. m_image is declared before m_host and is therefore set when the host takes it.
    explicit JobRun(const JobSpec& job_spec)
        : m_spec(job_spec), m_image(job_spec.image ? &*job_spec.image : nullptr), m_host(m_image) {}

    JobReport Run();

private:
    // A run of consecutive host sectors handed to the module in one call; count is at least 1.
    struct Window {
        u32 first;
        u32 count;
    };
    // The state before an operation: the number of failure records and the state of each socket.
    // Account compares it with the state afterwards to see what the operation itself caused.
    struct Mark {
        size_t records;
        int states[G::SOCKETS];
    };

    bool Has(JobOp op) const {
        return std::find(m_spec.operations.begin(), m_spec.operations.end(), op) != m_spec.operations.end();
    }
    bool Present(int socket) const { return m_present[socket - 1]; }
    void SetUpDevices();
    void SetUpHost();
    void DefaultSelection();
    // Runs one host operation with its accounting; false when the job ends with it.
    bool Operation(const std::string& name, u32 opcode, JobOp progress_op, int kind, const std::function<int()>& call);
    int Windowed(const std::function<int(ImagePageInfo&)>& call);
    int ReadPasses();
    std::vector<Window> Windows() const;
    std::vector<u8> WindowBytes(const Window& w, bool from_image) const;
    ImagePageInfo WindowInfo(const Window& w, std::vector<u8>& buf, bool streamed) const;
    void SelectReadSocket(int socket);
    u32 SelectedBlocks(int kind) const;
    Mark MarkNow() const;
    void Account(const std::string& name, const Mark& before, bool host_error);
    void Collect();
    void SaveDumps();
    // Warns of every job setting the module never asked for (a misspelt name, say).
    void WarnUnread();
    // Looks only at which operations the job contains, not at their order. A job with both a
    // program and a read takes the program's code, and a verify listed before the program takes it
    // as well.
    u32 VerifyCode() const {
        if (Has(JobOp::Program)) return 10;
        if (Has(JobOp::Read)) return 13;
        return AlgorithmTypes::DEV_OP_VERIFY;
    }

    const JobSpec& m_spec;
    const JobImage* m_image;
    JobReport m_report;
    // The declaration order matters. Members are destroyed in reverse, so the loader goes before
    // the host that was passed to Start, and the FPGA goes before the gang whose parts are
    // attached to it by address.
    NandGang m_gang;
    SimFpga m_fpga;
    JobHost m_host;
    std::unique_ptr<Loader> m_loader;
    FlashAlg64* m_alg = nullptr;
    bool m_present[G::SOCKETS] = {false, false, false, false};
    std::vector<std::pair<std::string, std::vector<SocketResult>>> m_results;  // per op: socket 1-4
    // Runs parallel to the host's failure records: entry i names the operation of record i.
    // Account has to run once for every operation, or the indexes in Collect no longer match.
    std::vector<std::string> m_failure_ops;  // the host operation of each failure record
};

// Returns early, without socket reports, when a dump, the module or an output folder fails;
// run_error then holds the reason. Once the first operation has run, the later steps are gone
// through even if one fails, so that the device is powered down and the report is complete.
JobReport JobRun::Run() {
    try {
        SetUpDevices();
    } catch (const NandDumpError& e) {
        m_report.run_error = e.what();
        return m_report;
    }
    SetUpHost();
    if (m_image && Has(JobOp::Program)) {
        const u64 block_bytes = u64(ImagePageBytes(m_image->layout)) * G::PAGES_PER_BLOCK;
        // Rounds up, so a single byte past a block boundary counts as another block.
        const u64 blocks = (m_image->size + block_bytes - 1) / block_bytes;
        // Asked before the module is loaded, since SchemeBlocksToProgram uses the module's API
        // state and resets it at its end. With 10 image blocks and a scheme that programs 8, the
        // warning names blocks 8 to 9.
        if (std::optional<u32> n = SchemeBlocksToProgram(m_spec); n && blocks > *n)
            m_report.warnings.push_back("the image holds " + std::to_string(blocks) + " blocks; the scheme programs " +
                                        std::to_string(*n) + ": blocks " + std::to_string(*n) + " to " +
                                        std::to_string(blocks - 1) + " of the image are not programmed");
    }
    try {
        m_loader = std::make_unique<Loader>(m_spec.module_path);
        QXAlgorithm* q = m_loader->Start(&m_host);
        // Only the low 16 bits are compared. The check has to come before the casts below, because
        // static_cast does not test at run time whether the object really is a FlashAlg64.
        const u32 kind = q->AlgoTypeGet() & 0xFFFFu;
        if (kind != AlgorithmTypes::ALGO_TYPE_STDNAND_OLD && kind != AlgorithmTypes::ALGO_TYPE_STDNAND &&
            kind != AlgorithmTypes::ALGO_TYPE_9)
            throw LoadError("module " + m_spec.module_path + ": its algorithm (type " + std::to_string(kind) +
                            ") is not an image-paging flash algorithm");
        m_alg = static_cast<FlashAlg64*>(static_cast<FlashAlg*>(q));
    } catch (const LoadError& e) {
        m_report.run_error = e.what();
        return m_report;
    }
    m_report.started = true;
    // Outputs that cannot be kept are found before the devices are touched.
    const std::pair<const char*, std::string> outputs[] = {{"save", m_spec.save_dir}, {"read_to", m_spec.read_to_dir}};
    for (const auto& [key, dir] : outputs) {
        if (dir.empty()) continue;
        try {
            EnsureWritableFolder(dir);
        } catch (const std::runtime_error& e) {
            m_report.run_error = std::string(key) + ": " + e.what();
            return m_report;
        }
    }

    // Kind -1 means that no sector selection belongs to the step, which also turns progress off.
    // The IdCheck passed here is only a filler and is not reported.
    bool ok = Operation("initialize", AlgorithmTypes::DEV_OP_NONE, JobOp::IdCheck, -1, [&] {
        m_alg->Initialize();
        return 0;
    });
    ok = ok && Operation("powerup", AlgorithmTypes::DEV_OP_NONE, JobOp::IdCheck, -1, [&] {
        m_alg->PowerUp();
        return 0;
    });
    for (JobOp op : m_spec.operations) {
        const char* name = JobOpName(op);
        // These columns keep a shortened job from passing: Collect wants Pass in each column of a
        // socket, and NotRun is not Pass.
        if (!ok) {
            // The job ended before this operation: it ran on no socket.
            m_results.emplace_back(name, std::vector<SocketResult>(G::SOCKETS, SocketResult::NotRun));
            continue;
        }
        switch (op) {
            case JobOp::IdCheck:
                // IDCheck answers true for success, while Operation takes 0 as success, so the
                // answer is turned round.
                ok = Operation(name, AlgorithmTypes::DEV_OP_IDCHECK, op, -1, [&] { return m_alg->IDCheck() ? 0 : 1; });
                break;
            // The number after the operation is the selection it works on: erase uses kind 0,
            // while blank check, program, verify and read use kind 1.
            case JobOp::Erase: ok = Operation(name, AlgorithmTypes::DEV_OP_ERASE, op, 0, [&] { return m_alg->Erase(); }); break;
            case JobOp::BlankCheck:
                ok = Operation(name, AlgorithmTypes::DEV_OP_BLANKCHECK, op, 1, [&] { return m_alg->BlankCheck(); });
                break;
            case JobOp::Program:
                ok = Operation(name, AlgorithmTypes::DEV_OP_PROGRAM, op, 1, [&] {
                    return Windowed([&](ImagePageInfo& w) { return m_alg->Program(w); });
                });
                break;
            case JobOp::Verify:
                ok = Operation(name, VerifyCode(), op, 1, [&] {
                    return Windowed([&](ImagePageInfo& w) { return m_alg->Verify(w); });
                });
                break;
            case JobOp::Read: ok = Operation(name, AlgorithmTypes::DEV_OP_READ, op, 1, [&] { return ReadPasses(); }); break;
            case JobOp::Protect:
                ok = Operation(name, AlgorithmTypes::DEV_OP_PROTECT, op, -1, [&] { return m_alg->Protect(); });
                break;
        }
    }
    // Not tied to ok, so the device is powered down after a failed step too. The return value is
    // dropped, but errors and failure records still go into the report and can keep the dumps from
    // being saved.
    Operation("powerdown", AlgorithmTypes::DEV_OP_NONE, JobOp::IdCheck, -1, [&] {
        m_alg->PowerDown();
        return 0;
    });
    try {
        m_loader->Unload();
    } catch (const LoadError& e) {
        m_report.warnings.push_back(e.what());
    }
    // A job that could not run to its end leaves every dump as it was.
    if (!m_report.run_error && m_report.host_errors.empty())
        SaveDumps();
    else if (!m_spec.save_dir.empty())
        m_report.warnings.push_back("no dumps saved: the job could not run to its end");
    WarnUnread();
    // Comes last because SaveDumps can still set run_error, and a job with a run error must not
    // show a passed socket.
    Collect();
    return m_report;
}

void JobRun::WarnUnread() {
    // Only reads made through the job's own host count. SchemeBlocksToProgram looks at the
    // settings through a separate host, so its reads do not hide a name that the module ignores.
    const std::vector<std::string> reads = m_host.ValueReads();
    auto warn = [&](const char* what, const std::string& name) {
        if (std::find(reads.begin(), reads.end(), name) == reads.end())
            m_report.warnings.push_back(std::string(what) + " \"" + name + "\" was never read by the module");
    };
    for (const auto& e : m_spec.settings) warn("setting", e.first);
    for (const auto& e : m_spec.strings) warn("string", e.first);
    for (const auto& e : m_spec.data) warn("data setting", e.first);
}

void JobRun::SetUpDevices() {
    for (const JobSocket& s : m_spec.sockets) {
        m_present[s.socket - 1] = true;
        NandPart& part = m_gang.Dut(DutOf(s.socket));
        if (!s.dump.empty()) {
            // The OTP file is optional: if there is none beside the dump, an empty path is passed.
            // Bad-block marks, ID bytes and faults follow the load, so they are applied on top of
            // the dump.
            const std::string otp = OtpPathOf(s.dump);
            part.LoadDump(s.dump, std::filesystem::exists(otp) ? otp : "");
        }
        for (u32 b : s.bad_blocks) part.MarkFactoryBad(b);
        if (!s.extra_id.empty()) part.SetExtraIdBytes(s.extra_id);
        for (const JobFault& f : s.faults) ApplyFault(part, f);
    }
    for (int socket = 1; socket <= static_cast<int>(G::SOCKETS); ++socket)
        if (Present(socket)) m_fpga.AttachDut(DutOf(socket), &m_gang.Dut(DutOf(socket)));
}

void JobRun::SetUpHost() {
    m_fpga.SetVersion(m_spec.fpga_version, m_spec.fpga_revision);
    m_fpga.ConnectHost(m_host);
    m_host.SetWorkSpace(m_spec.work_space);
    for (const auto& [name, v] : m_spec.settings) m_host.SetValue(name, v);
    for (const auto& [name, s] : m_spec.strings) m_host.SetString(name, s);
    for (const auto& [name, bytes] : m_spec.data) m_host.SetData(name, bytes);
    // The size of the image as given, not of the device layout; for a data-only image it leaves
    // out the spare bytes.
    m_host.SetImageSizeText(std::to_string(m_image ? m_image->size : 0));
    m_host.SetJobType(Has(JobOp::Program) ? 1 : 0);
    m_host.StopAtMisCompare(m_spec.stop_at);
    m_host.SetTakeFailedSocketsOut(true);
    // The image streams in the device-address layout; every positioning preloads the
    // mass-storage controller from there.
    m_host.stream.SetSource([this](u64 pos, u8* dst, u32 n) { RawBytes(m_image, pos, dst, n); },
                            ImageDeviceBytes(ImageLayout::Raw));
    for (int socket = 1; socket <= static_cast<int>(G::SOCKETS); ++socket)
        m_host.SocketStateSet(Present(socket) ? 1 : 4, socket);
    DefaultSelection();
}

// A list in the job replaces the default for its kind, and an empty list selects nothing. Without
// a list, kinds 0 and 1 take the main blocks and kind 2 stays empty, so OTP sectors take part only
// when they are listed.
void JobRun::DefaultSelection() {
    for (int kind = 0; kind < 3; ++kind) {
        if (m_spec.select[kind]) {
            for (u32 s : *m_spec.select[kind]) m_host.Select(kind, s, true);
        } else if (kind < 2) {
            m_host.SelectRange(kind, 0, G::BLOCKS, true);
        }
    }
}

// Counts main blocks only. Selected OTP sectors are left out of the progress total, which is one
// reason why Operation caps the count it shows.
u32 JobRun::SelectedBlocks(int kind) const {
    u32 n = 0;
    for (u32 b = 0; b < G::BLOCKS; ++b) n += m_host.Selected(kind, b) ? 1 : 0;
    return n;
}

JobRun::Mark JobRun::MarkNow() const {
    Mark m{m_host.MisCompares().size(), {}};
    for (int s = 1; s <= static_cast<int>(G::SOCKETS); ++s) m.states[s - 1] = m_host.SocketState(s);
    return m;
}

// Carries out one step: tells the host the opcode, notes the state, runs the call under the host,
// then records result, modelled time and errors. The job may go on only if there was no host
// error, no run error and a result of 0. A socket that fails while the call returns 0 does not end
// the job for the others.
bool JobRun::Operation(const std::string& name, u32 opcode, JobOp progress_op, int kind,
                       const std::function<int()>& call) {
    m_host.SetOperation(opcode);
    const bool show = m_spec.progress && kind >= 0;
    const u32 total = show ? SelectedBlocks(kind) : 0;
    m_host.CountProgress(nullptr);
    // Progress follows the module's stop checks, which may outnumber the selected blocks. With a
    // total of 10, the twelfth check is still shown as 10.
    if (show)
        m_host.CountProgress([this, progress_op, total](u32 checks) {
            m_spec.progress(JobProgress{progress_op, std::min(checks, total), total, false});
        });
    const Mark before = MarkNow();
    const u64 t0 = ModelClock::Get().NowNs();
    int result = 0;
    std::optional<HostError> err;
    try {
        // A host error comes back as a value and is kept with its details; other runtime errors,
        // such as a failed image read, arrive as exceptions and become the run error.
        err = m_host.RunOperation([&] { result = call(); });
    } catch (const std::runtime_error& e) {
        m_report.run_error = std::string(name) + ": " + e.what();
    }
    // The closing report has to come before the callback is removed, since CountProgress sets the
    // count back to 0.
    if (show) m_spec.progress(JobProgress{progress_op, std::min(m_host.Checks(), total), total, true});
    m_host.CountProgress(nullptr);
    m_report.ops.push_back(JobOpReport{name, true, result, ModelClock::Get().NowNs() - t0});
    if (err) m_report.host_errors.push_back(*err);
    // Called after an error too, so that the step still gets its column and its failure records
    // get their operation name.
    Account(name, before, err.has_value());
    // A failure result means the host stopped the operation: the job ends there.
    return !err && !m_report.run_error && result == 0;
}

// Judges each present socket by the change since the mark. A socket whose state was not 1
// beforehand is Out, whatever happens later. Otherwise a lost state or a new record naming its DUT
// gives Fail, which wins over Error because the fault can be pinned on that socket; Error is left
// for sockets that were fine when the host stopped the step.
void JobRun::Account(const std::string& name, const Mark& before, bool host_error) {
    std::vector<SocketResult> r(G::SOCKETS, SocketResult::NotRun);
    const auto& records = m_host.MisCompares();
    for (int s = 1; s <= static_cast<int>(G::SOCKETS); ++s) {
        if (!Present(s)) continue;
        if (before.states[s - 1] != 1) {
            r[s - 1] = SocketResult::Out;
            continue;
        }
        bool failed = m_host.SocketState(s) != 1;
        // Bit n of the mask stands for DUT n, so a mask of 8 is DUT 3 and marks socket 1 as
        // failed.
        for (size_t i = before.records; i < records.size(); ++i) failed = failed || (records[i].dut_mask >> DutOf(s)) & 1;
        r[s - 1] = failed ? SocketResult::Fail : host_error ? SocketResult::Error : SocketResult::Pass;
    }
    for (size_t i = before.records; i < records.size(); ++i) m_failure_ops.push_back(name);
    // Initialize touches no device: no column of its own.
    if (name != "initialize") m_results.emplace_back(name, r);
}

// Joins neighbouring selected sectors. With window_blocks 4 and sectors 0 to 5 selected, the
// result is {0, 4} and {4, 2}. OTP sectors join without that limit, and a window does not cross
// from main blocks into OTP, where the sector size changes. A limit of 0 acts like 1, since a new
// window already holds its first sector.
std::vector<JobRun::Window> JobRun::Windows() const {
    std::vector<Window> out;
    for (u32 s = 0; s < G::SECTORS; ++s) {
        if (!m_host.Selected(1, s)) continue;
        const bool otp = s >= G::FIRST_OTP_SECTOR;
        if (!out.empty()) {
            Window& last = out.back();
            const bool same_area = (last.first >= G::FIRST_OTP_SECTOR) == otp;
            if (same_area && last.first + last.count == s && (otp || last.count < m_spec.window_blocks)) {
                ++last.count;
                continue;
            }
        }
        out.push_back(Window{s, 1});
    }
    return out;
}

std::vector<u8> JobRun::WindowBytes(const Window& w, bool from_image) const {
    const u64 offset = SectorOffset(w.first);
    // The length runs from the start of the first sector to the end of the last one, which works
    // for blocks and OTP pages alike. Without the image the buffer is all FFh, so whatever a read
    // leaves unfilled looks erased.
    std::vector<u8> buf(static_cast<size_t>(SectorOffset(w.first + w.count - 1) + SectorBytes(w.first + w.count - 1) - offset));
    RawBytes(from_image ? m_image : nullptr, offset, buf.data(), buf.size());
    return buf;
}

// The result points into buf, which must stay alive and unresized while the module uses it.
// end_data_p is the last byte itself, not one past it. An image_pos of all ones marks a window
// that is not streamed.
ImagePageInfo JobRun::WindowInfo(const Window& w, std::vector<u8>& buf, bool streamed) const {
    const u64 offset = SectorOffset(w.first);
    ImagePageInfo info{};
    info.beg_data_p = buf.data();
    info.end_data_p = buf.data() + buf.size() - 1;
    info.beg_data_offset = static_cast<u32>(offset);
    info.beg_data_offset_hi = static_cast<u32>(offset >> 32);
    info.first_blk = w.first;
    info.num_blks = w.count;
    info.xfer_type = streamed ? ImagePageInfo::XFER_STREAM : 0;
    info.image_pos = streamed ? offset : ~u64(0);
    return info;
}

// Hands the selected windows to the module in rising order and stops at the first result that is
// not 0. The buffer is filled from the image for streamed windows too.
int JobRun::Windowed(const std::function<int(ImagePageInfo&)>& call) {
    const bool streamed = m_alg->IsSupported(AlgorithmTypes::ALG_SUPPORT_TS, nullptr);
    for (const Window& w : Windows()) {
        std::vector<u8> buf = WindowBytes(w, true);
        ImagePageInfo info = WindowInfo(w, buf, streamed);
        // The firmware's preload from where the stream stands, just before it hands over a
        // streamed window (nothing else may have used the page RAM since).
        if (streamed) m_fpga.MassStorage().Preload(m_host.stream.Position());
        if (int r = call(info); r != 0) return r;
    }
    return 0;
}

void JobRun::SelectReadSocket(int socket) {
    // Replaces only the read-select field and writes the other bits back as they were, so the rest
    // of the socket control register keeps its setting.
    const u32 addr = m_host.HWRegAddrGet(fpga::REG_SOCKET_CTRL);
    const u32 v = TheBus().Peek(addr, 2) & ~u32(fpga::SKTCTRL_READSEL_MASK);
    TheBus().Poke(addr, 2, v | (u32(DutOf(socket)) << fpga::SKTCTRL_READSEL_SHIFT));
}

// Makes one pass over all windows for each present socket whose state is still 1. Without a folder
// to read to, nothing is kept, and a single pass with the first such socket is enough.
int JobRun::ReadPasses() {
    std::vector<int> sockets;
    for (int s = 1; s <= static_cast<int>(G::SOCKETS); ++s)
        if (Present(s) && m_host.SocketState(s) == 1) sockets.push_back(s);
    // Has to come before the resize below, which would turn an empty list into one holding socket
    // 0.
    if (sockets.empty()) return 0;
    if (m_spec.read_to_dir.empty()) sockets.resize(1);
    const ImageLayout layout = m_image ? m_image->layout : ImageLayout::Raw;
    for (int socket : sockets) {
        // Each read-back file replaces its old one only once its pass has ended.
        std::unique_ptr<OutputFile> out;
        if (!m_spec.read_to_dir.empty()) {
            std::filesystem::create_directories(m_spec.read_to_dir);
            out = std::make_unique<OutputFile>(m_spec.read_to_dir + "/socket-" + std::to_string(socket) + ".bin");
        }
        SelectReadSocket(socket);
        int r = 0;
        for (const Window& w : Windows()) {
            std::vector<u8> buf = WindowBytes(w, false);
            ImagePageInfo info = WindowInfo(w, buf, false);
            r = m_alg->Read(info);
            // Written before the result is looked at, so the window in which a read failed is in
            // the file as well.
            if (out) WriteReadBack(out->Stream(), layout, SectorOffset(w.first), buf);
            if (r != 0) break;
        }
        // Reached after a failure result too, so the file then holds the windows up to that point.
        // An exception skips it, and the old file stays.
        if (out) out->Commit();
        if (r != 0) return r;
    }
    return 0;
}

// Builds a report for each present socket; empty sockets get none. The event log is copied first
// because the bad-block lists are parsed from that copy.
void JobRun::Collect() {
    for (const std::string& line : m_host.EventLog()) m_report.event_log.push_back(line);
    std::vector<std::pair<int, std::vector<u32>>> bad = BadBlocksFromEventLog(m_report.event_log);
    const auto& records = m_host.MisCompares();
    for (int s = 1; s <= static_cast<int>(G::SOCKETS); ++s) {
        if (!Present(s)) continue;
        JobSocketReport r;
        r.socket = s;
        for (const auto& [name, results] : m_results) r.results.emplace_back(name, results[s - 1]);
        for (size_t i = 0; i < records.size(); ++i)
            if ((records[i].dut_mask >> DutOf(s)) & 1)
                r.failures.push_back(JobFailure{records[i].op, records[i].address, records[i].value, m_failure_ops[i]});
        for (const auto& [socket, blocks] : bad)
            if (socket == s) r.bad_blocks = blocks;
        // Passed: every operation of the job ran on the socket and passed.
        const bool all_passed = std::all_of(r.results.begin(), r.results.end(),
                                            [](const auto& e) { return e.second == SocketResult::Pass; });
        // Host errors and a run error belong to the whole job, so either one keeps all its sockets
        // from passing, even those with clean columns.
        r.passed = all_passed && r.failures.empty() && m_host.SocketState(s) == 1 && m_report.host_errors.empty() &&
                   !m_report.run_error;
        m_report.sockets.push_back(r);
    }
}

// An error here ends the saving but keeps the files already written for lower socket numbers. It
// becomes the run error, which makes ExitCode return 2.
void JobRun::SaveDumps() {
    if (m_spec.save_dir.empty()) return;
    try {
        std::filesystem::create_directories(m_spec.save_dir);
        for (int s = 1; s <= static_cast<int>(G::SOCKETS); ++s) {
            if (!Present(s)) continue;
            const std::string base = m_spec.save_dir + "/socket-" + std::to_string(s);
            m_gang.Dut(DutOf(s)).SaveDump(base + ".nand", base + ".otp");
        }
    } catch (const std::exception& e) {
        m_report.run_error = std::string("saving the dumps: ") + e.what();
    }
}

}  // namespace

const char* JobOpName(JobOp op) {
    for (const OpEntry& e : kOps)
        if (e.op == op) return e.name;
    return "?";
}

std::optional<JobOp> JobOpFromName(const std::string& name) {
    for (const OpEntry& e : kOps)
        if (name == e.name) return e.op;
    return std::nullopt;
}

const char* DevOpName(AlgorithmTypes::DEV_OP_E op) {
    switch (op) {
        case AlgorithmTypes::DEV_OP_IDCHECK: return "idcheck";
        case AlgorithmTypes::DEV_OP_BLANKCHECK: return "blankcheck";
        case AlgorithmTypes::DEV_OP_ERASE: return "erase";
        case AlgorithmTypes::DEV_OP_PROGRAM: return "program";
        case AlgorithmTypes::DEV_OP_PROTECT: return "protect";
        case AlgorithmTypes::DEV_OP_VERIFY: return "verify";
        case AlgorithmTypes::DEV_OP_READ: return "read";
        case AlgorithmTypes::DEV_OP_BBINFO: return "bbinfo";
        case AlgorithmTypes::DEV_OP_NONE: return "none";
    }
    return "?";
}

const char* SocketResultName(SocketResult r) {
    switch (r) {
        case SocketResult::NotRun: return "not run";
        case SocketResult::Pass: return "pass";
        case SocketResult::Fail: return "FAIL";
        case SocketResult::Out: return "out";
        case SocketResult::Error: return "ERROR";
    }
    return "?";
}

u32 ImagePageBytes(ImageLayout layout) { return layout == ImageLayout::Raw ? G::PAGE_BYTES : G::DATA_BYTES; }

// Widened to 64 bits before the multiplication, so the product is not cut to 32 bits.
u64 ImageDeviceBytes(ImageLayout layout) { return u64(G::PAGES) * ImagePageBytes(layout); }

JobImage JobImage::FromFile(const std::string& path, ImageLayout layout) {
    // Shared with the read function, so the file stays open as long as a copy of the image exists.
    // Copies also share one file position, and their reads must not overlap in time.
    auto file = std::make_shared<std::ifstream>(path, std::ios::binary);
    if (!*file) throw std::runtime_error("cannot read '" + path + "'");
    JobImage image;
    image.layout = layout;
    image.size = std::filesystem::file_size(path);
    image.read = [file, path](u64 offset, u8* dst, size_t n) {
        // A read that ran short leaves the stream in a failed state, in which later reads would
        // fail too; clearing it makes each read independent.
        file->clear();
        file->seekg(static_cast<std::streamoff>(offset));
        file->read(reinterpret_cast<char*>(dst), static_cast<std::streamsize>(n));
        // A short read is an error, not a partial result, so callers have to cut n to the image
        // size first, as RawBytes does.
        if (static_cast<size_t>(file->gcount()) != n) throw std::runtime_error("read error in '" + path + "'");
    };
    return image;
}

// True for a job without sockets, since there is none that failed.
bool JobReport::AllPassed() const {
    for (const JobSocketReport& s : sockets)
        if (!s.passed) return false;
    return true;
}

// 2 means that the job did not start or could not run to its end, and it takes precedence over 1,
// which means that it ran but a socket did not pass. 0 is a full pass.
int JobReport::ExitCode() const {
    if (run_error || !host_errors.empty() || !started) return 2;
    return AllPassed() ? 0 : 1;
}

JobReport RunJob(const JobSpec& job_spec) {
    JobRun run(job_spec);
    return run.Run();
}

// Builds the bad-block scheme on its own, against a scratch host holding the job's settings, just
// to ask how many blocks it programs. The answer is empty when Construct yields no scheme or the
// host raises an error on the way.
std::optional<u32> SchemeBlocksToProgram(const JobSpec& job_spec) {
    SimHost scratch;
    for (const auto& [name, v] : job_spec.settings) scratch.SetValue(name, v);
    for (const auto& [name, s] : job_spec.strings) scratch.SetString(name, s);
    for (const auto& [name, bytes] : job_spec.data) scratch.SetData(name, bytes);
    const StdNandParamsPins& p = DevEntry::alg_paramsPins;
    BadBlockMgr::BB_SCHEME_PARAMS params = {p.dev_blocks, p.img_blocks, p.pages_per_blk, p.blk_bad_max,
                                            p.main_words, p.spare_words, &scratch, DevEntry::_parms.bus_width,
                                            0, 0, 0, 0, 0};
    std::optional<u32> blocks;
    BadBlockMgr* scheme = nullptr;
    // Registered before Construct, so host calls made while the scheme is built and initialized
    // find the scratch host and the job's settings.
    theLM_Phapi.LMRegisterAPI(&scratch);
    try {
        scheme = BadBlockMgr::Construct(&params, p.bbm_name);
        if (scheme != nullptr) {
            scheme->Initialize();
            blocks = scheme->NumBlocksProgGet();
        }
    } catch (const HostError&) {
        blocks.reset();
    }
    // Has its own try block, so an error while the scheme is deleted does not discard a block
    // count already obtained.
    try {
        if (scheme != nullptr) scheme->DeleteObj();
    } catch (const HostError&) {
    }
    // On the static target this is the module's own state: leave it as a fresh load.
    LM_Phapi::ResetForNewLoad();
    return blocks;
}

// Gathers the bad blocks of each socket from log text that may be cut over several lines. "Skt2
// bad blocks= <3>5,17," followed by "40," gives socket 2 with 5, 17 and 40. Sockets appear in the
// order in which the log first names them.
std::vector<std::pair<int, std::vector<u32>>> BadBlocksFromEventLog(const std::vector<std::string>& log) {
    static const std::string kHead = " bad blocks= ";
    // The numbers followed by a comma; the count in <..> and "found(only ..)" are skipped.
    auto take = [](const std::string& text, size_t pos, std::vector<u32>& blocks) {
        while (pos < text.size()) {
            const char c = text[pos];
            // Skips to the closing bracket, so that numbers inside are not taken for blocks; if
            // there is no closing bracket, the rest of the line is dropped.
            if (c == '<' || text.compare(pos, 6, "found(") == 0) {
                const size_t close = text.find(c == '<' ? '>' : ')', pos);
                pos = close == std::string::npos ? text.size() : close + 1;
            } else if (c >= '0' && c <= '9') {
                size_t end = pos;
                while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
                // Only a number directly followed by a comma counts: "5,17" yields 5 alone.
                if (end < text.size() && text[end] == ',') blocks.push_back(static_cast<u32>(std::stoul(text.substr(pos, end - pos))));
                pos = end;
            } else {
                ++pos;
            }
        }
    };
    // A later piece of a cut text: blocks and commas only.
    auto continuation = [](const std::string& line) {
        // The comma at the end is required, so a line with a bare number is not taken for a list
        // of blocks.
        return !line.empty() && line.back() == ',' && line.find_first_not_of(" 0123456789,") == std::string::npos;
    };
    std::vector<std::pair<int, std::vector<u32>>> out;
    const size_t none = ~size_t(0);
    size_t current = none;  // index into out of the text being continued
    for (std::string line : log) {
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        const bool head = line.size() >= 4 + kHead.size() && line.compare(0, 3, "Skt") == 0 && line[3] >= '1' &&
                          line[3] <= '4' && line.compare(4, kHead.size(), kHead) == 0;
        if (head) {
            const int socket = line[3] - '0';
            auto it = std::find_if(out.begin(), out.end(), [&](const auto& e) { return e.first == socket; });
            if (it == out.end()) it = out.emplace(out.end(), socket, std::vector<u32>());
            // Kept as an index because a later emplace can move the elements of out and leave an
            // iterator or pointer dangling.
            current = static_cast<size_t>(it - out.begin());
            // A new heading for a known socket starts its list afresh, so the last text in the log
            // counts and blocks are not listed twice.
            out[current].second.clear();
            take(line, 4 + kHead.size(), out[current].second);
        } else if (current != none && continuation(line)) {
            take(line, 0, out[current].second);
        } else {
            // Any other line ends the list, so digits and commas further down are not added to the
            // socket by mistake.
            current = none;
        }
    }
    return out;
}

}  // namespace sim
