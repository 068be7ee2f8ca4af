// The two records that describe the module to the OS's loader and to the host: the
// load-module configuration (section .lmcon) and the algorithm signature (.algo_sig).
// Both have fixed byte layouts; the configuration's words are big-endian on any build.
#pragma once
#include "types.h"

// A big-endian 32-bit word as it lies in the record.
struct Be32 {
    u8 b[4];
    constexpr u32 Value() const {
        return (static_cast<u32>(b[0]) << 24) | (static_cast<u32>(b[1]) << 16) | (static_cast<u32>(b[2]) << 8) | b[3];
    }
};

constexpr Be32 ToBe32(u32 v) {
    return Be32{{static_cast<u8>(v >> 24), static_cast<u8>(v >> 16), static_cast<u8>(v >> 8), static_cast<u8>(v)}};
}

struct LmConfiguration;

// The record's own address. On the 32-bit big-endian controller it is a plain pointer
// that the loader relocates; elsewhere the module writes the address's low 32 bits,
// big-endian, when it is loaded.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ && __SIZEOF_POINTER__ == 4
#define LM_SELF_ADDR_RELOCATED 1
typedef LmConfiguration* LmSelfAddr;
#else
#define LM_SELF_ADDR_RELOCATED 0
typedef Be32 LmSelfAddr;
#endif

struct LmConfiguration {
    Be32 magic;
    Be32 text_size;
    Be32 text_len;
    u8 zero0[8];
    LmSelfAddr self;
    u8 zero1[12];
    char kind[32];
    char text[4096];
};
static_assert(sizeof(LmConfiguration) == 4164, "load-module configuration layout");
static_assert(sizeof(LmSelfAddr) == 4, "address field of the configuration record");

const u32 LM_CONFIG_MAGIC = 0x2BAD4ADAu;

struct AlgoSignature {
    char vendor[40];
    char text[1000];
};
static_assert(sizeof(AlgoSignature) == 1040, "algorithm signature layout");

// The section holds the record and a zero tail, as one object: nothing the compiler or the
// link does can pad or reorder the two apart.
const u32 ALGO_SIG_SECTION_BYTES = 1052;
struct AlgoSignatureSection {
    AlgoSignature record;
    char tail[12];
};
static_assert(sizeof(AlgoSignatureSection) == 1052, "algorithm signature section");

extern LmConfiguration lm_configuration;
extern const AlgoSignature& algo_signature;
