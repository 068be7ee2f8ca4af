// What the scheme tests of this folder share: the harness, hex views and bad-block arrays.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "bbm/BadBlockMgr.h"
#include "support/bbm/SchemeJob.h"
#include "tests/bbm_codes/CodeTestUtil.h"
#include "tests/bbm_skip/SkipTestUtil.h"

namespace mpbbttest {

using bbmtest::SchemeGeometry;
using bbmtest::SchemeJob;
using codetest::Bytes;
using codetest::Hex;
using skiptest::Bad;
using skiptest::Listed;
using testsupport::ExpectHostError;

}  // namespace mpbbttest
