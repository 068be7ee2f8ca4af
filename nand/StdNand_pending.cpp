// Operations of StdNand whose implementation is not in yet. Each raises 33 (not
// supported) so that the module links and a host call fails clearly. An operation
// leaves this file when its own source file implements it.
#include "hardware/NANDHardwareAPI.h"
#include "nand/StdNand.h"

#define PENDING() Unsupported(__LINE__, FILE_NAME)

// ---- StdNand_program.cpp
int StdNand::Program(ImagePageInfo&) { PENDING(); return 2; }
int StdNand::ProgStatusCheck() { PENDING(); return 6; }
int StdNand::GetProgResult(u32, u32*, u32) { PENDING(); return 6; }
int StdNand::ProgramBlock_Std(ImagePageInfo&, u32, u32*) { PENDING(); return 2; }
int StdNand::Program_Std(ImagePageInfo&) { PENDING(); return 6; }
u8 StdNand::CheckDutlife(BadBlockMgr::DATA_MODE_E, u8**) { PENDING(); return 0; }
void StdNand::CheckBlockFreePages(ImagePageInfo&, u32) { PENDING(); }
void StdNand::CheckImageBadBlkmark(u32, u8**, BadBlockMgr::DATA_MODE_E, u32, u32, const u16*) { PENDING(); }

// ---- StdNand_verify.cpp
int StdNand::Verify(ImagePageInfo&) { PENDING(); return 2; }
int StdNand::VerifyBlock_Std(ImagePageInfo&, u32, u32*) { PENDING(); return 2; }
int StdNand::Verify_Std(ImagePageInfo&) { PENDING(); return 11; }
int StdNand::PageVerifyGang(u32, u32, const u8*, u32) { PENDING(); return 11; }
int StdNand::PageVerifySet(u32, u32, u8**, u32) { PENDING(); return 11; }
u16 StdNand::ProcessVerifyBitFail(u32, u32, u16 mask, int*) { PENDING(); return mask; }

// ---- StdNand_read.cpp
int StdNand::Read(ImagePageInfo&) { PENDING(); return 2; }
int StdNand::BlankCheck() { PENDING(); return 2; }
int StdNand::BlankCheck_Std() { PENDING(); return 3; }

// ---- StdNand_mark.cpp
int StdNand::PreProgVeriBlocks() { PENDING(); return 6; }
void StdNand::PreProgVeriBlocksFlagRestore() { PENDING(); }
void StdNand::WriteNewBadBlocks() { PENDING(); }
void StdNand::FillBadBlock() { PENDING(); }
void StdNand::MarkBadBlock() { PENDING(); }

// ---- StdNand_engine.cpp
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


// ---- engine set-up of the hardware layer, not in yet: an accelerated FPGA stops here
void NANDHardwareAPI::SetFPGADefaults() { ExceptionThrow(33, __LINE__, StdNand::FILE_NAME, "SetFPGADefaults"); }
void NANDHardwareAPI::SM_InitNandParameters(NAND_API_PARMS*) {
    ExceptionThrow(33, __LINE__, StdNand::FILE_NAME, "SM_InitNandParameters");
}
