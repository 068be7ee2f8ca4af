// A job on four simulated DUTs of this part: the FPGA model with its NAND data path,
// a gang of NAND part models, the host stand-in, and the NAND algorithm built from the
// device entry's records (copies a test may change before Create).
//
//   nandsim::NandSimJob job;
//   job.FactoryMark(1, 7, 0);        // block 7 marked bad on page 0 of DUT 1
//   NANDSIM_OK(job.Create());        // Initialize with "Bad block handling type" 1
//   NANDSIM_OK(job.Run([&] { job.alg->PowerUp(); }));
//   EXPECT_TRUE(job.alg->IsBlockBad(1, 7));
//
// An operation whose body is not in the module yet raises 33 (not supported): the test
// is skipped then, and runs once the operation is there.
//
// Busy times are short enough for the part's poll counts on the modelled bus: a read or
// reset poll is one 150 ns FPGA access and ten 100 ns idle-loop turns, an erase poll one
// access and a hundred turns.
#pragma once
#include <functional>
#include <optional>
#include <ostream>
#include <vector>

#include "nand/DevEntry.h"
#include "nand/StdNand.h"
#include "sim/nand/NandPart.h"
#include "support/SimEnv.h"

namespace sim {
// Failure records compare and print whole in test expectations.
inline bool operator==(const MisCompareRecord& a, const MisCompareRecord& b) {
    return a.op == b.op && a.dut_mask == b.dut_mask && a.address == b.address && a.value == b.value;
}
inline std::ostream& operator<<(std::ostream& os, const MisCompareRecord& r) {
    return os << "{op " << r.op << ", mask " << int(r.dut_mask) << ", addr 0x" << std::hex << r.address << ", 0x"
              << r.value << std::dec << "}";
}
}  // namespace sim

// The operation's host error, if any, ends the test.
#define NANDSIM_OK(expr)                                         \
    do {                                                         \
        std::optional<sim::HostError> nandsim_err_ = (expr);     \
        ASSERT_FALSE(nandsim_err_) << nandsim_err_->code << " " << nandsim_err_->text; \
    } while (0)

namespace nandsim {

sim::NandTiming FastTiming();

// The algorithm with the fields tests look at.
class ProbeNand : public StdNand_MT29FOTP {
public:
    using StdNand_MT29FOTP::StdNand_MT29FOTP;
    using StdNand::m_bb_mgr_p;
    using StdNand::m_DutsOff;
    using StdNand::m_PrimaryBadBlockInfo_p;
    using StdNand::m_pScanCopy;
    using StdNand::m_SecondaryBadBlockInfo_p;
};

class NandSimJob {
public:
    static const u32 PAGE_BYTES = 2272;
    static const u32 MARK_COLUMN = 2048;  // first spare byte
    // An FPGA without the engine: the processor drives every bus cycle.
    static const u16 STANDARD_FPGA = 0x0008;

    explicit NandSimJob(const sim::NandTiming& timing = FastTiming());
    ~NandSimJob();
    NandSimJob(const NandSimJob&) = delete;
    NandSimJob& operator=(const NandSimJob&) = delete;

    // Builds the algorithm in the pool, registers the host and runs Initialize.
    std::optional<sim::HostError> Create();
    // One host operation; the host error that ended it, if any.
    std::optional<sim::HostError> Run(const std::function<void()>& op) { return env.host.RunOperation(op); }

    // Writes the byte at the mark column of a page of DUT k (a factory bad-block mark).
    void FactoryMark(int dut, u32 block, u32 page, u8 value = 0x00);
    // Programs a page of DUT k with one byte value in every position.
    void FillPage(int dut, u32 block, u32 page, u8 value);
    bool PageErased(int dut, u32 block, u32 page) const;
    void EmptySocket(int dut);

    // Failures the host was told of, as {op, DUT mask, address, value}.
    std::vector<sim::MisCompareRecord> MisCompares() const { return env.host.MisCompares(); }
    // Event-log lines that start with prefix.
    std::vector<std::string> LogLines(const std::string& prefix) const;

    testsupport::SimEnv env;
    sim::NandGang gang;
    DEVPARMS parms = DevEntry::_parms;
    DEVPINS pins = DevEntry::_pins;
    StdNandParamsPins params = DevEntry::alg_paramsPins;
    NAND_OTP_Info otp = DevEntry::nandotp_info;
    ProbeNand* alg = nullptr;
};

}  // namespace nandsim
