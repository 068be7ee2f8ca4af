// The window of image data that one host Program, Verify or Read call covers.
// Shared with the host: native layout.
//
// Other names in use for the same members (scheme notes written elsewhere use them):
//
//   num_sectors  ->  num_blks
#pragma once
#include "types.h"

struct ImagePageInfo {
    u8* beg_data_p;          // first byte of the window in host memory
    u8* end_data_p;          // last valid byte of the window
    u32 beg_data_offset;     // low word of the image byte offset of beg_data_p
    u32 first_blk;           // first host sector of the call
    u32 num_blks;            // sectors of the call
    u8 host_field0;          // host fields, not read by the module
    u8 host_field1;
    u16 host_field2;
    u16 host_field3;
    u8 host_field4;
    u32 beg_data_offset_hi;  // high word of the image byte offset
    u32 xfer_type;           // 4 = streamed by the host
    u64 image_pos;           // all ones = not given

    static const u32 XFER_STREAM = 4;
};
