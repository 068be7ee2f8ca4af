/*
 * Constructs a FlashAlg64-based object in an aligned-pool block and marks its type word to match;
 * the NAND, OTP, die and numeric arguments go unused.
 */
#include "nand/DevEntryAlg.h"

#include "LM_Phapi.h"

DevEntryAlg::DevEntryAlg(DEVPARMS* parms, DEVPINS* pins, DEVSECTORGROUPS* groups, StdNandParamsPins*,
                         NAND_OTP_Info*, NandDieInfo*, DEVPARMS_64* parms64, ALGO_TYPE_E type, u64, u64, u64, u64,
                         u64, bool)
    : FlashAlg64(parms, pins, nullptr, groups, parms64) {
    // The base constructor is given no type, so the kind and pool bit are set here, before any
    // caller holds the object.
    m_algo_type = static_cast<ALGO_TYPE_E>(type | ALGO_TYPE_POOL_BIT);
}

DevEntryAlg* DevEntryAlg::CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORGROUPS* groups,
                                    StdNandParamsPins* params, NAND_OTP_Info* otp, NandDieInfo* dies,
                                    DEVPARMS_64* parms64, ALGO_TYPE_E type, u64 a, u64 b, u64 c, u64 d, u64 e,
                                    bool flag) {
    return AlignedBufCreate<DevEntryAlg>(parms, pins, groups, params, otp, dies, parms64, type, a, b, c, d, e, flag);
}
