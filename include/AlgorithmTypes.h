// Operation codes and small enumerations shared by every algorithm and the host.
#pragma once
#include "types.h"

class AlgorithmTypes {
public:
    enum DEV_OP_E {
        DEV_OP_IDCHECK = 0,
        DEV_OP_BLANKCHECK = 1,
        DEV_OP_ERASE = 2,
        DEV_OP_PROGRAM = 3,
        DEV_OP_PROTECT = 4,
        DEV_OP_VERIFY = 5,
        DEV_OP_READ = 6,
        DEV_OP_BBINFO = 7,
        DEV_OP_NONE = 23
    };

    // Kind of algorithm object; bit 31 of the type word marks an object in the aligned pool.
    // The whole 32-bit type word travels in this type, so it is fixed at u32.
    enum ALGO_TYPE_E : u32 {
        ALGO_TYPE_QXALG = 1,
        ALGO_TYPE_FLASHALG = 2,
        ALGO_TYPE_3 = 3,
        ALGO_TYPE_4 = 4,
        ALGO_TYPE_STDNAND_OLD = 5,
        ALGO_TYPE_6 = 6,
        ALGO_TYPE_STDNAND = 8,
        ALGO_TYPE_9 = 9
    };
    static const u32 ALGO_TYPE_POOL_BIT = 0x80000000u;

    // The host may ask any value; a fixed type keeps every value representable.
    enum ALG_SUPPORT_QUERY_E : u32 {
        ALG_SUPPORT_IMAGE_PAGING = 0,
        ALG_SUPPORT_TS = 2
    };

    typedef u8 OSC_FREQ_E;
};

enum PROG_API_TYPE_E {
    PROG_API_TYPE_PROGAPI = 1,
    PROG_API_TYPE_FLASHPROGAPI = 2
};
