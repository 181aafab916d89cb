/*
 * Runs the linked tests with the program's own log quiet.
 */
#include <gtest/gtest.h>

#include "platform/Log.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  denim::Log::SetQuiet(true);
  return RUN_ALL_TESTS();
}
