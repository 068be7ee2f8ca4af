// The part's parameter records handed to the host. They are shared with the host, so
// they keep the controller's native layout and byte order; fields marked host are
// never read by the module and carry the host's values unchanged.
#pragma once
#include "types.h"

// The part's fixed parameters (84 bytes).
struct DEVPARMS {
    u32 host_0;
    u32 adapter_no;   // socket adapter number
    u16 host_8;
    u16 mfr_id;       // expected manufacturer identity byte
    u16 dev_id;       // expected device identity byte (rewritten per die on multi-die parts)
    u8 bus_width;     // 8 or 16
    u8 host_15;
    u32 dev_size;     // bytes including spare areas and OTP pages
    u32 num_sectors;  // host sectors
    u16 host_24;
    u16 supply_a;
    u16 supply_b;
    u16 supply_c;
    u32 host_32;
    u32 erase_polls;  // busy polls of a block erase
    u32 prog_polls;   // busy polls of a page program and of status waits
    u32 host_44;
    u32 bbmark_cfg;   // bit 15 set: bits 0-14 are the mark's spare word offset
    u32 flags_a;      // protocol options
    u32 flags_b;      // reset and timing options
    u32 flags_c;      // device options
    u32 host_64[5];
};

// The part's pin list: one {programmer pin, function} pair per package ball (504 bytes).
struct DEVPINS {
    static const int NUM_BALLS = 63;
    struct Pin {
        u32 pin;
        u32 func;
    };
    Pin pins[NUM_BALLS];
};

// Device address range of one host sector, the end inclusive.
struct DEVSECTORS {
    u32 start;
    u32 end;
};

// A run of equal sectors; a list ends at an entry whose size or count is 0.
struct DEVSECTORGROUPS {
    u64 start;
    u32 sector_size;
    u32 sector_count;
};

// 64-bit device size (24 bytes).
struct DEVPARMS_64 {
    u64 dev_size;
    u8 host[16];
};

// NAND geometry and control pins.
struct StdNandParamsPins {
    u32 dev_blocks;     // device blocks (per die set)
    u32 img_blocks;     // logical blocks of an image
    u32 pages_per_blk;
    u32 blk_bad_max;    // maximum bad blocks per device
    u32 main_words;     // main-area words per page
    u32 spare_words;    // spare-area words per page
    u32 ale_style;      // address cycle style
    u32 read_timeout;   // busy polls of a page read
    u32 reset_timeout;  // busy polls of a reset
    u32 pinWE;
    u32 pinRE;
    u32 pinALE;
    u32 pinCLE;
    u32 pinCE;
    u32 pinSE;
    const char* bbm_name;  // setting that selects the scheme; null: the default name
    u32 first_sector;      // host sector number of logical block 0
    u8 host_u8;
    u8 wait_states;        // FPGA sequencer wait states
};

// One OTP page: host sector, block, page and column in the OTP area; a table ends
// at an all-zero entry.
struct NAND_OTP_Sector {
    u32 sector;
    u32 block;
    u32 page;
    u32 column;
};

struct NAND_OTP_Info {
    u32 num_otp_sectors;
    u8 entry_cmd_len;  // bytes used in entry_cmds
    u8 entry_cmds[14];
    u8 otp_flags;      // bit 0: read_confirm after a read address; bit 1: prog_confirm after data
    u8 read_confirm;
    u8 prog_confirm;
    u8 host[14];
    const NAND_OTP_Sector* sectors_p;
};

// One die of a multi-die part; its block range lies inside the device's blocks.
struct NandDieInfo {
    u32 dev_id;
    u32 pinCE;
    u32 first_blk;
    u32 last_blk;
    u32 host[4];
};
