#include "nand/DevEntry.h"

#include <cstddef>

#include "nand/StdNand.h"

// The layouts the host reads.
static_assert(sizeof(DEVPARMS) == 84, "DEVPARMS layout");
static_assert(offsetof(DEVPARMS, dev_size) == 16 && offsetof(DEVPARMS, supply_a) == 26 &&
                  offsetof(DEVPARMS, bbmark_cfg) == 48 && offsetof(DEVPARMS, flags_c) == 60,
              "DEVPARMS field offsets");
static_assert(sizeof(DEVPINS) == 504, "DEVPINS layout");
static_assert(sizeof(DEVPARMS_64) == 24, "DEVPARMS_64 layout");

namespace DevEntry {

namespace {

struct UsedBall {
    int position;  // counted from 1
    u32 pin;
    u32 func;
};

// Every ball of the package: the used ones, the rest {1Fh, 0}.
constexpr DEVPINS MakePins() {
    const UsedBall used[] = {
        {1, 12, 1},      {2, 0xA5, 1},   {4, 0x100A0, 4}, {5, 0xA6, 4},   {6, 0xF, 1},    {8, 0xA7, 4},
        {9, 0xA4, 1},    {32, 0x20, 4},  {36, 1, 10},     {38, 0x21, 4},  {40, 1, 10},    {41, 0x25, 4},
        {42, 0x27, 4},   {43, 3, 11},    {44, 0x22, 4},   {45, 0x23, 4},  {46, 0x24, 4},  {47, 0x26, 4},
        {48, 3, 11},
    };
    DEVPINS p{};
    for (auto& ball : p.pins) ball = {0x1F, 0};
    for (const UsedBall& u : used) p.pins[u.position - 1] = {u.pin, u.func};
    return p;
}

const u32 kFirstOtpSector = 2048;
const u32 kOtpSectors = 30;
const u32 kFirstOtpPage = 2;

constexpr std::array<NAND_OTP_Sector, 31> MakeOtpSectors() {
    std::array<NAND_OTP_Sector, 31> t{};
    for (u32 i = 0; i < kOtpSectors; ++i) t[i] = {kFirstOtpSector + i, 0, kFirstOtpPage + i, 0};
    return t;
}

}  // namespace

DEVPARMS _parms = {
    1,           // host
    55,          // adapter_no
    0x6400,      // host
    0x2C,        // mfr_id
    0xDA,        // dev_id
    8,           // bus_width
    0,           // host
    0x11C10A40,  // dev_size: 2048 x 64 x 2272 + 30 x 2272
    2078,        // num_sectors: 2048 blocks and 30 OTP pages
    0x3F,        // host
    330,         // supply_a
    800,         // supply_b
    300,         // supply_c
    0,           // host
    10000,       // erase_polls
    1000,        // prog_polls
    3,           // host
    0x8000,      // bbmark_cfg: the mark is spare word 0
    0x1,         // flags_a: two-command page read
    0x1,         // flags_b: reset before every page program
    0x0,         // flags_c
    {0, 0, 0, 0, 0},
};

constinit DEVPINS _pins = MakePins();

DEVSECTORGROUPS IntKovSectorGroups[3] = {
    {0, 0x23800, 2048},     // the blocks: 64 pages of 2272 bytes
    {0x11C00000, 0x8E0, 30},  // the OTP pages
    {0, 0, 0},
};

DEVPARMS_64 devparams = {0x11C10A40, {}};

StdNandParamsPins alg_paramsPins = {
    2048,     // dev_blocks
    2048,     // img_blocks
    64,       // pages_per_blk
    40,       // blk_bad_max
    2048,     // main_words
    224,      // spare_words
    3,        // ale_style: five address cycles
    25,       // read_timeout
    1000,     // reset_timeout
    0xA6,     // pinWE
    0xA7,     // pinRE
    0xA5,     // pinALE
    0xA4,     // pinCLE
    8,        // pinCE
    0xA9,     // pinSE
    nullptr,  // bbm_name: the default setting name
    0,        // first_sector
    0,        // host
    0,        // wait_states
};

constinit std::array<NAND_OTP_Sector, 31> samOTPSectors = MakeOtpSectors();

NAND_OTP_Info nandotp_info = {
    kOtpSectors,  // num_otp_sectors
    2,            // entry_cmd_len
    {0x30, 0x65},  // entry_cmds
    0x02,         // otp_flags: prog_confirm follows program data
    0x30,         // read_confirm
    0x10,         // prog_confirm
    {},
    samOTPSectors.data(),
};

}  // namespace DevEntry

extern "C" QXAlgorithm* AlgoCreate() {
    using namespace DevEntry;
    StdNand_MT29FOTP* alg = StdNand_MT29FOTP::CreateObj(&_parms, &_pins, IntKovSectorGroups, &alg_paramsPins,
                                                        &nandotp_info, nullptr, &devparams,
                                                        AlgorithmTypes::ALGO_TYPE_STDNAND, 0, 0, 0, 0, 0, false);
    return alg;
}
