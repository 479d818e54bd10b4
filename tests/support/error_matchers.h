#pragma once

#include <gtest/gtest.h>

#include "base/error.h"

// Expects the statement to raise the numbered error.
#define EXPECT_RAISES(statement, expectedCode)                                    \
  do {                                                                            \
    try {                                                                         \
      statement;                                                                  \
      ADD_FAILURE() << #statement " raised nothing, expected " << (expectedCode); \
    } catch (const ::mosswick::NumberedError& raised) {                           \
      EXPECT_EQ(raised.code(), (expectedCode)) << #statement;                     \
    }                                                                             \
  } while (false)
