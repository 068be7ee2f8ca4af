// The device entry's algorithm until the NAND algorithm exists: a FlashAlg64 that
// lives in the aligned pool (type 8 with the pool bit, so AlgorithmDestruct releases
// it as the real one) and answers the record accessors. Every job operation is the
// base's "not supported".
#pragma once
#include "DevRecords.h"
#include "FlashAlg64.h"

class DevEntryAlg : public FlashAlg64 {
public:
    DevEntryAlg(DEVPARMS* parms, DEVPINS* pins, DEVSECTORGROUPS* groups, StdNandParamsPins* params,
                NAND_OTP_Info* otp, NandDieInfo* dies, DEVPARMS_64* parms64, ALGO_TYPE_E type, u64 a, u64 b, u64 c,
                u64 d, u64 e, bool flag);

    static DevEntryAlg* CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORGROUPS* groups, StdNandParamsPins* params,
                                  NAND_OTP_Info* otp, NandDieInfo* dies, DEVPARMS_64* parms64, ALGO_TYPE_E type,
                                  u64 a, u64 b, u64 c, u64 d, u64 e, bool flag);

    // The kind only; the pool bit stays in the type word.
    ALGO_TYPE_E AlgoTypeGet() override { return static_cast<ALGO_TYPE_E>(m_algo_type & 0xFFFFu); }
};
