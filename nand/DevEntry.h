// The device entry: this part's parameter records and the function that builds the
// algorithm from them.
#pragma once
#include <array>

#include "DevRecords.h"
#include "QXAlgorithm.h"

namespace DevEntry {

extern DEVPARMS _parms;
extern DEVPINS _pins;
extern DEVSECTORGROUPS IntKovSectorGroups[3];
extern DEVPARMS_64 devparams;
extern StdNandParamsPins alg_paramsPins;
// Sectors 2048 to 2077 are pages 2 to 31 of OTP block 0; an all-zero entry ends it.
extern std::array<NAND_OTP_Sector, 31> samOTPSectors;
extern NAND_OTP_Info nandotp_info;

}  // namespace DevEntry

// Builds the algorithm in the aligned pool; answers its QXAlgorithm part, or null.
extern "C" QXAlgorithm* AlgoCreate();
