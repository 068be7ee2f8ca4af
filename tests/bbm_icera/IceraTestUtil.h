// What the scheme tests of this folder share: the harness, pages as a scheme hands them out,
// hex views, bad-block arrays and the recorded failures.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bbm/BadBlockMgr.h"
#include "support/SimEnv.h"
#include "support/bbm/PartitionTest.h"
#include "support/bbm/SchemeJob.h"
#include "tests/bbm_codes/CodeTestUtil.h"
#include "tests/bbm_table/TableTest.h"

namespace iceratest {

using bbmtest::SchemeGeometry;
using bbmtest::SchemeJob;
using codetest::Bytes;
using codetest::Hex;
using parttest::BadArray;
using parttest::Part;
using tbt::Failures;
using tbt::LogWith;
using tbt::PageOf;
using tbt::PageWith;
using testsupport::ExpectHostError;

// n bytes of page from off, in hex.
inline std::string HexAt(const std::vector<u8>& page, u32 off, u32 n) { return Hex(page.data() + off, n); }

}  // namespace iceratest
