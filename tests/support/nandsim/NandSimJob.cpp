/*
 * Puts four simulated NAND parts behind the FPGA model and runs the real algorithm against them.
 * The constructor wires bus and host, Create then builds the algorithm and initializes it, and the
 * destructor ends it. The page helpers work on a part's main array directly, without going through
 * the algorithm.
 */
#include "support/nandsim/NandSimJob.h"

#include "LM_Phapi.h"

namespace nandsim {

sim::NandTiming FastTiming() {
    sim::NandTiming t;
    t.read_ns = 1000;
    t.program_ns = 20000;
    t.erase_ns = 50000;
    t.reset_ns = 500;
    return t;
}

NandSimJob::NandSimJob(const sim::NandTiming& timing) : gang(sim::NandGeometry(), timing) {
    StdNand::ResetForNewLoad();
    env.fpga.SetVersion(STANDARD_FPGA, 0);
    for (int k = 0; k < sim::NandGang::DUTS; ++k) env.fpga.AttachDut(k, &gang.Dut(k));
    env.fpga.ConnectHost(env.host);
    env.host.SetValue("Bad block handling type", 1);
}

NandSimJob::~NandSimJob() {
    // Null when Create was never called.
    if (alg != nullptr) QXAlgorithm::AlgorithmDestruct(alg);
}

std::optional<sim::HostError> NandSimJob::Create() {
    void* block = LM_Phapi::AlignedBufGet(sizeof(ProbeNand));
    // alg is set before Initialize runs, so the destructor still destroys the object when
    // Initialize ends in a host error.
    alg = new (block) ProbeNand(&parms, &pins, DevEntry::IntKovSectorGroups, &params, &otp, nullptr,
                                &DevEntry::devparams, AlgorithmTypes::ALGO_TYPE_STDNAND, 0, 0, 0, 0, 0, false);
    alg->ProgApiPtrSet(&env.host);
    return Run([&] { alg->Initialize(); });
}

void NandSimJob::FactoryMark(int dut, u32 block, u32 page, u8 value) {
    std::vector<u8> data(PAGE_BYTES, 0xFF);
    // The other bytes stay FFh, which programs no bits. FactoryMark(1, 7, 0) clears byte 2048 of
    // row 7 * 64 + 0 = 448.
    data[MARK_COLUMN] = value;
    gang.Dut(dut).Main().Program(block * 64 + page, data.data(), false);
}

void NandSimJob::FillPage(int dut, u32 block, u32 page, u8 value) {
    std::vector<u8> data(PAGE_BYTES, value);
    gang.Dut(dut).Main().Program(block * 64 + page, data.data(), false);
}

bool NandSimJob::PageErased(int dut, u32 block, u32 page) const { return gang.Dut(dut).Main().IsErased(block * 64 + page); }

void NandSimJob::EmptySocket(int dut) { gang.Dut(dut).Faults().empty_socket = true; }

// Keeps log order; an empty prefix returns every line.
std::vector<std::string> NandSimJob::LogLines(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& line : env.host.EventLog())
        if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
    return out;
}

}  // namespace nandsim
