// The check every MediaTek YBL-style scheme runs on its socket maps after placing blocks: a
// chain or a region that ran into its neighbour or off the device must fail the socket, not
// program two logical blocks onto one physical block.
#pragma once
#include "FlashProgAPI.h"
#include "types.h"

namespace mtk {

const int kSockets = 4;

// For each socket s not failed[s]: the selected (program selection) logical blocks below
// progBlocks whose map entry lies past the device fail it with "Block map exceeds device:
// logical %d on DUT%d \n"; two such blocks on one physical block fail it with "Block map
// overlap: logical %d and %d on DUT%d \n" (4 - s). Every entry past the device becomes
// unmapped (0xFFFFFFFF). Marks failed sockets; true when the host answered stop.
bool MapCheck(FlashProgAPI* api, u32* const maps[kSockets], u32 devBlocks, u32 progBlocks, bool failed[kSockets]);

}  // namespace mtk
