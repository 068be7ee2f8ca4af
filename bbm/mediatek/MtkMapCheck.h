// The check every MediaTek YBL-style scheme runs on its socket maps after placing blocks: a
// chain or a region that ran into its neighbour or off the device must fail the socket, not
// program two logical blocks onto one physical block.
#pragma once
#include "FlashProgAPI.h"
#include "bbm/BadBlockMgr.h"
#include "types.h"

namespace mtk {

const int kSockets = 4;

// For each socket s not failed[s]: the selected (program selection) logical blocks below
// progBlocks whose map entry lies past the device fail it with "Block map exceeds device:
// logical %d on DUT%d \n"; two such blocks on one physical block fail it with "Block map
// overlap: logical %d and %d on DUT%d \n" (4 - s). Every entry past the device becomes
// unmapped (0xFFFFFFFF). Marks failed sockets; true when the host answered stop.
bool MapCheck(FlashProgAPI* api, u32* const maps[kSockets], u32 devBlocks, u32 progBlocks, bool failed[kSockets]);

// The i-th good block (from 0) at or after physical block base among a socket's listed bad
// blocks; past the device yet never the unmapped value, so that the map check fails it.
u32 SkipGood(const BadBlockMgr::BadBlkTable* list, u32 listed, u32 i, u32 base);
// Listed bad blocks in lo .. hi.
u32 BadBetween(const BadBlockMgr::BadBlkTable* list, u32 listed, u32 lo, u32 hi);
// Posts text and fails socket s at the scan; true when the host said stop.
bool FailSocket(FlashProgAPI* api, int s, const char* text);
// A block that a socket has no place for gets no data there.
void DropUnmapped(u32* const maps[kSockets], u32 blk, u32 devBlocks, BadBlockMgr::DATA_MODE_E& mode, u8* data[kSockets]);

}  // namespace mtk
