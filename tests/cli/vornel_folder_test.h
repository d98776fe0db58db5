#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/cli/vornel_process.h"
#include "tests/support/temporary_folder.h"

namespace vornel::test_support {

// A test with a temporary folder of its own, in which the vornel binary runs.
class VornelFolderTest : public ::testing::Test {
 protected:
  // Runs vornel in the folder with the given standard input and LC_ALL.
  VornelOutcome Run(const std::vector<std::string>& arguments, std::string standardInput = "",
                    std::string locale = "C.UTF-8") const {
    VornelRun run;
    run.workingDirectory = folder_.path();
    run.standardInput = std::move(standardInput);
    run.locale = std::move(locale);
    return RunVornelBinary(arguments, run);
  }

  TemporaryFolder folder_;
};

}  // namespace vornel::test_support
