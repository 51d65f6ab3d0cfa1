// The test command's builds compile each target's sources as one batch
// (cmake/NdTargets.cmake). A file in a batch sees what the files before it
// included, so a file that uses a header it does not include compiles there
// and fails in a plain build, which compiles each file on its own. The normal
// build batches in the files' order, the sanitizer build in the opposite one
// and checks on its own every file that neither batch compiles first: between
// them, each such file fails one of the two builds. A small project here uses
// the tree's own cmake helpers; in each of its libraries one file (or none)
// uses a header it does not include; one more keeps a file out of its batch.
#include "tests/support/BuildPaths.h"
#include "tests/support/Shell.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

namespace {

// Each library's three files, in their order; `missing` names the one that
// uses Thing.h without including it (the other two include it).
struct Library {
    const char* name;
    const char* missing; // "a", "b", "c" or ""
};
const Library kLibraries[] = {
    {"complete", ""},
    {"first", "a"},
    {"middle", "b"},
    {"last", "c"},
};

class BatchBuild : public ::testing::Test {
protected:
    void SetUp() override {
        if (!*ND_NINJA)
            GTEST_SKIP() << "the tree was not configured for Ninja";
        std::string lists = "cmake_minimum_required(VERSION 3.25)\n"
                            "project(Batches CXX)\n"
                            "set(CMAKE_CXX_STANDARD 20)\n"
                            "include(\"" +
                            std::string(ND_SOURCE_DIR) + "/cmake/NdTargets.cmake\")\n";
        dir_.Write("src/Thing.h", "#pragma once\nstruct Thing { int n = 1; };\n");
        for (const Library& library : kLibraries) {
            const std::string name = library.name;
            lists += "add_library(" + name + " STATIC " + name + "/a.cpp " + name + "/b.cpp " +
                     name + "/c.cpp)\n";
            lists += "target_include_directories(" + name + " PRIVATE ${CMAKE_SOURCE_DIR})\n";
            for (const std::string file : {"a", "b", "c"}) {
                const bool missing = file == library.missing;
                std::string text = missing ? "" : "#include \"Thing.h\"\n";
                text += "int " + name + "_" + file + "() { Thing t; return t.n; }\n";
                dir_.Write("src/" + name + "/" + file + ".cpp", text);
            }
        }
        // A file kept out of the batch, whose macro would break the files
        // after it there.
        lists +=
            "add_library(own STATIC own/a.cpp own/b.cpp own/c.cpp)\n"
            "target_include_directories(own PRIVATE ${CMAKE_SOURCE_DIR})\n"
            "set_source_files_properties(own/b.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)\n";
        for (const std::string file : {"a", "b", "c"})
            dir_.Write("src/own/" + file + ".cpp", "#include \"Thing.h\"\nint own_" + file +
                                                       "() { Thing t; return t.n; }\n" +
                                                       (file == "b" ? "#define Thing int\n" : ""));
        // The test command builds the target nd_tests, which the checks join.
        lists += "add_custom_target(nd_tests)\n"
                 "add_dependencies(nd_tests complete first middle last own)\n"
                 "nd_unity_build(${CMAKE_SOURCE_DIR})\n";
        dir_.Write("src/CMakeLists.txt", lists);
    }

    // What a build refused: the source files the compiler found at fault,
    // and the steps that failed.
    struct Refused {
        std::set<std::string> files;
        std::set<std::string> steps;
    };

    // Configures and builds the project in build-<name> with `options`, going
    // on past failures.
    Refused Build(const std::string& name, const std::string& options,
                  std::string* output = nullptr) {
        const std::string build = dir_ / ("build-" + name);
        int configured = -1;
        const std::string configure =
            Shell("'" + std::string(ND_CMAKE) + "' -S '" + dir_.Dir() + "src' -B '" + build +
                      "' -G Ninja -DCMAKE_MAKE_PROGRAM='" + std::string(ND_NINJA) + "' " + options +
                      " 2>&1",
                  &configured);
        EXPECT_EQ(configured, 0) << configure;
        const std::string built =
            Shell("'" + std::string(ND_NINJA) + "' -C '" + build + "' -k 0 nd_tests 2>&1", &built_);
        if (output)
            *output = built;
        Refused refused;
        const std::regex error(R"(([a-z]+/[abc])\.cpp:\d+:\d+: error:)");
        for (auto it = std::sregex_iterator(built.begin(), built.end(), error);
             it != std::sregex_iterator(); ++it)
            refused.files.insert((*it)[1]);
        const std::regex failed(R"(FAILED: (\S+))");
        for (auto it = std::sregex_iterator(built.begin(), built.end(), failed);
             it != std::sregex_iterator(); ++it)
            refused.steps.insert((*it)[1]);
        return refused;
    }

    TempDir dir_;
    int built_ = -1;
};

TEST_F(BatchBuild, EachFileThatLacksAnIncludeFailsOneOfTheTwoBuilds) {
    const std::string forward = "-DND_UNITY=ON";
    const std::string reversed = "-DND_UNITY=ON -DND_UNITY_REVERSED=ON -DND_ALONE_CHECK=ON";

    // The normal build refuses the first file, which nothing before it
    // covers; the middle and last files compile in its batches.
    std::string output;
    Refused normal = Build("normal", forward, &output);
    EXPECT_EQ(normal.files, (std::set<std::string>{"first/a"})) << output;
    EXPECT_EQ(normal.steps, (std::set<std::string>{"CMakeFiles/first.dir/first_batch.cpp.o"}));
    EXPECT_NE(built_, 0);

    // The sanitizer build's batch compiles the last file first, and its
    // check the middle one on its own; the first file comes after the
    // others there, which include the header.
    Refused asan = Build("asan", reversed, &output);
    EXPECT_EQ(asan.files, (std::set<std::string>{"middle/b", "last/c"})) << output;
    EXPECT_EQ(asan.steps,
              (std::set<std::string>{"CMakeFiles/last.dir/last_batch.cpp.o",
                                     "CMakeFiles/middle_alone.dir/middle_alone/middle/b.cpp.o"}));
    EXPECT_NE(built_, 0);
}

TEST_F(BatchBuild, ACheckedFileIsNotCheckedAgainUntilItOrAHeaderChanges) {
    // Every file whole: the check passes and is done once.
    dir_.Write("src/middle/b.cpp", "#include \"Thing.h\"\nint middle_b() { return Thing{}.n; }\n");
    dir_.Write("src/last/c.cpp", "#include \"Thing.h\"\nint last_c() { return Thing{}.n; }\n");
    dir_.Write("src/first/a.cpp", "#include \"Thing.h\"\nint first_a() { return Thing{}.n; }\n");
    const std::string reversed = "-DND_UNITY=ON -DND_UNITY_REVERSED=ON -DND_ALONE_CHECK=ON";
    std::string output;
    EXPECT_TRUE(Build("asan", reversed, &output).files.empty()) << output;
    EXPECT_EQ(built_, 0) << output;
    EXPECT_NE(output.find("middle_alone"), std::string::npos) << output;

    EXPECT_TRUE(Build("asan", reversed, &output).files.empty());
    EXPECT_NE(output.find("no work to do"), std::string::npos) << output;

    // A header the middle file includes changes: it is checked again.
    dir_.Write("src/Thing.h", "#pragma once\nstruct Thing { int n = 2; };\n");
    EXPECT_TRUE(Build("asan", reversed, &output).files.empty());
    EXPECT_NE(output.find("middle_alone/middle/b.cpp.o"), std::string::npos) << output;
}

} // namespace
