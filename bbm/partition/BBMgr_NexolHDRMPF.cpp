/*
 * Registers a scheme that runs wholly on the partition engine, with a compile-time copy of the
 * Qualcomm layout as its configuration.
 */
#include "bbm/partition/BBMgr_NexolHDRMPF.h"

#include "bbm/partition/BBMgr_QualcommMPF.h"

namespace {
// The closing 0 ends the engine's search through this list.
constexpr u32 kPageSizes[] = {512, 2048, 4096, 0};

constexpr PartitionLayout kLayout = [] {
    PartitionLayout l = QualcommMPFLayout("..\\BBMgr_NexolHDRMPF");
    l.page_sizes = kPageSizes;
    return l;
}();
}  // namespace

BBM_REGISTER_SCHEME(0x9a, "Nexol Multiple Partition style", BBMgr_NexolHDRMPF);

BBMgr_NexolHDRMPF::BBMgr_NexolHDRMPF(BBM_SCHEME_CTOR_PARAMS) : BBMgr_PartitionEngine(kLayout, BBM_SCHEME_CTOR_ARGS) {}

BBMgr_NexolHDRMPF::~BBMgr_NexolHDRMPF() { DebugPrint("BBMgr_NexolHDRMPF: dtor\n"); }
