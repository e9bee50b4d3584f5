#pragma once
// A folder of the running test's own under the system's temporary folder,
// <temp>/armory-<what>-<pid>-<test name>, emptied: tests that run the program or its store
// in parallel never share one.

#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace test_support {

inline std::filesystem::path ScratchDir(const std::string& what) {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
        if (c == '/') c = '_';  // parameterised tests are named "Suite/Name/N"
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("armory-" + what + "-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(dir);
    return dir;
}

}  // namespace test_support
