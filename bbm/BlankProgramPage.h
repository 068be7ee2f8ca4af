// Pages a program operation leaves out because they hold nothing but FFh, as the erased
// page already reads.
#pragma once
#include "FlashProgAPI.h"
#include "types.h"

// True, after the debug line naming block and page, when the host's current operation is
// a program and all bytes of the page are FFh.
bool BlankProgramPage(FlashProgAPI* api, u32 blk, u32 page, const u8* data, u32 bytes);
