#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

// Whether every tool and font that the tests check against must be there:
// continuous integration sets CI=true, so that a missing one fails the run
// there instead of passing unnoticed as a skipped test.
inline bool toolsRequired() {
  const char *ci = std::getenv("CI");
  return ci != nullptr && std::string_view(ci) == "true";
}

// Ends the test when something it needs is missing: as skipped, or as failed
// where tools are required. In a helper it ends the helper, so its caller
// checks HasFatalFailure().
//   LIGREX_REQUIRE_TOOL(commandAvailable("hb-shape"), "hb-shape");
#define LIGREX_REQUIRE_TOOL(available, what)                          \
  do {                                                                \
    if (!(available)) {                                               \
      if (toolsRequired()) FAIL() << "missing " << what << " (CI=true)"; \
      GTEST_SKIP() << "missing " << what;                             \
    }                                                                 \
  } while (false)
