// Helpers of the partition scheme tests: partition tables as settings, the host's selection,
// recorded call sequences and bad-block arrays.
#pragma once
#include <string>
#include <vector>

#include "support/bbm/SchemeJob.h"

namespace parttest {

const u32 kUnused = 0xFFFFFFFFu;

struct Part {
    u32 start, end, length;
};

// Start, End and Length of partitions first .. first + count - 1 ("<prefix> %d Start" ...):
// the given ones, then unused ones (all three -1).
void SetPartitions(bbmtest::RecordingHost& host, const std::vector<Part>& parts, u32 count, u32 first = 1,
                   const std::string& prefix = "QMP Partition");

// Blocks below blocks that the host's program selection (kind 1) leaves out.
std::vector<u32> Deselected(const bbmtest::RecordingHost& host, u32 blocks);
// first .. last, inclusive.
std::vector<u32> Range(u32 first, u32 last);
std::vector<u32> Join(std::vector<u32> a, const std::vector<u32>& b);

// The recorded selection calls: "-b" deselect, "+b" select, "A" apply.
std::vector<std::string> SelectionCalls(const bbmtest::RecordingHost& host);
// The names of the settings read, in order, from the scheme's Initialize on.
std::vector<std::string> SettingReads(const bbmtest::RecordingHost& host);
// The event-log lines posted by the scheme (construction's line and the bad-block summary left out).
std::vector<std::string> SchemeLogLines(const bbmtest::RecordingHost& host);

// One byte per block, bit k set for the blocks listed for DUT k.
std::vector<u8> BadArray(u32 blocks, const std::vector<std::vector<u32>>& perDut);

// Index and code of every nonzero entry of an n-entry mark array.
std::vector<std::pair<u32, u16>> MarkEntries(const u16* marks, u32 n);

}  // namespace parttest
