// Operations of StdNand whose implementation is not in yet. Each raises 33 (not
// supported) so that the module links and a host call fails clearly. An operation
// leaves this file when its own source file implements it.
#include "hardware/NANDHardwareAPI.h"
#include "nand/StdNand.h"

#define PENDING() Unsupported(__LINE__, FILE_NAME)

// ---- StdNand_engine.cpp
// The engine's page result and bit-error counts (the FPGA's engine operations).
u8 StdNand::EngineProgResult() { PENDING(); return 0xFF; }
u32 StdNand::EngineBitErrors(u8 (*)[NUM_DUTS], u32) { PENDING(); return 0; }
int StdNand::ProgramBlock_SM(ImagePageInfo&, u32, u32*) { PENDING(); return 2; }
int StdNand::VerifyBlock_SM(ImagePageInfo&, u32, u32*) { PENDING(); return 2; }
int StdNand::Program_SM(ImagePageInfo&) { PENDING(); return 6; }
int StdNand::Verify_SM(ImagePageInfo&) { PENDING(); return 11; }
int StdNand::BlankCheck_SM() { PENDING(); return 3; }

// ---- StdNand_stream.cpp
int StdNand::PV_TS(ImagePageInfo&, DEV_OP_E) { PENDING(); return 6; }
void StdNand::TS_Seek(u64, u32&, u32&, u32&) { PENDING(); }
void StdNand::CreatePseudoImagePageInfo(ImagePageInfo&, u32, u32) { PENDING(); }
void StdNand::DestroyPseudoImagePageInfo(ImagePageInfo&) { PENDING(); }


