// A clone of the tree in another folder takes the objects that an earlier
// build compiled from the compiler cache. That rests on the compile settings
// (cmake/NdCompileSettings.cmake): ccache hashes the paths below the tree
// relative to it, and the objects name the tree's files by their paths in it;
// and on the batch files (cmake/NdTargets.cmake), which include each source by
// its path in the tree. A small project here uses those two helpers as the
// tree does; it is copied into two folders, and each copy is configured and
// built as the test command builds, with a private, empty cache.
#include "tests/support/BuildPaths.h"
#include "tests/support/Shell.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>

namespace {

struct CacheBuild {
    const char* name;
    // What scripts/test.sh gives scripts/setup.sh for the build.
    const char* options;
    // The compilations of a build: the batch of three files, the library of
    // one file, and in the sanitizer build the check of the batch's middle
    // file on its own.
    int compilations;
};
const CacheBuild kCacheBuilds[] = {
    {"Normal", "-DCMAKE_UNITY_BUILD=OFF -DND_UNITY=ON -DND_UNITY_REVERSED=OFF -DND_ALONE_CHECK=OFF",
     2},
    {"Sanitizer",
     "-DCMAKE_UNITY_BUILD=OFF -DND_UNITY=ON -DND_UNITY_REVERSED=ON -DND_ALONE_CHECK=ON "
     "-DND_SANITIZE=ON -DND_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug",
     3},
};

void PrintTo(const CacheBuild& build, std::ostream* out) {
    *out << build.name;
}

class SecondClone : public ::testing::TestWithParam<CacheBuild> {
protected:
    void SetUp() override {
        if (!*ND_NINJA)
            GTEST_SKIP() << "the tree was not configured for Ninja";
        int found = -1;
        Shell("command -v ccache >/dev/null 2>&1", &found);
        if (found != 0)
            GTEST_SKIP() << "ccache is not installed";
        WriteClone("one/");
        WriteClone("elsewhere/two/");
    }

    void WriteClone(const std::string& clone) {
        dir_.Write(clone + "CMakeLists.txt",
                   "cmake_minimum_required(VERSION 3.25)\n"
                   "project(Clone CXX)\n"
                   "set(CMAKE_CXX_STANDARD 20)\n"
                   "include(\"" +
                       std::string(ND_SOURCE_DIR) +
                       "/cmake/NdCompileSettings.cmake\")\n"
                       "include(\"" +
                       std::string(ND_SOURCE_DIR) +
                       "/cmake/NdTargets.cmake\")\n"
                       "add_library(parts STATIC lib/a.cpp lib/b.cpp lib/c.cpp)\n"
                       "target_include_directories(parts PRIVATE ${CMAKE_SOURCE_DIR})\n"
                       "add_library(single STATIC lib/single.cpp)\n"
                       "target_include_directories(single PRIVATE ${CMAKE_SOURCE_DIR})\n"
                       "if(ND_UNITY)\n"
                       "    nd_unity_build(${CMAKE_SOURCE_DIR})\n"
                       "endif()\n");
        dir_.Write(clone + "lib/Thing.h", "#pragma once\nstruct Thing { int n = 1; };\n");
        for (const std::string file : {"a", "b", "c", "single"})
            dir_.Write(clone + "lib/" + file + ".cpp",
                       "#include \"lib/Thing.h\"\nint " + file + "() { return Thing{}.n; }\n");
    }

    // Runs `command` with the private cache and no other ccache settings
    // from the environment than those the build itself gives.
    std::string WithCache(const std::string& command, int* status = nullptr) {
        return Shell("for v in $(env | sed -n 's/^\\(CCACHE_[A-Za-z0-9_]*\\)=.*/\\1/p'); do "
                     "unset \"$v\"; done; CCACHE_DIR='" +
                         (dir_ / "cache") + "'; export CCACHE_DIR; " + command + " 2>&1",
                     status);
    }

    // Configures the clone as scripts/setup.sh does, in its folder build/ as
    // the tree's own build folder lies in it, and builds it; answers the
    // compilations it ran.
    int Build(const std::string& clone) {
        const std::string source = dir_ / clone;
        int status = -1;
        const std::string configured =
            WithCache("'" + std::string(ND_CMAKE) + "' -S '" + source + "' -B '" + source +
                          "build' -G Ninja -DCMAKE_MAKE_PROGRAM='" + std::string(ND_NINJA) +
                          "' -DCMAKE_BUILD_TYPE=RelWithDebInfo " + GetParam().options,
                      &status);
        EXPECT_EQ(status, 0) << configured;
        const std::string built =
            WithCache("'" + std::string(ND_NINJA) + "' -C '" + source + "build'", &status);
        EXPECT_EQ(status, 0) << built;
        int compilations = 0;
        std::istringstream lines(built);
        for (std::string line; std::getline(lines, line);)
            compilations += line.find("Building CXX object") != std::string::npos;
        return compilations;
    }

    // ccache's counters for the private cache, by name.
    std::map<std::string, long> Counters() {
        std::map<std::string, long> counters;
        const std::string stats = WithCache("ccache --print-stats");
        const std::regex counter(R"((\w+)\t(\d+))");
        for (auto it = std::sregex_iterator(stats.begin(), stats.end(), counter);
             it != std::sregex_iterator(); ++it)
            counters[(*it)[1]] = std::stol((*it)[2]);
        EXPECT_TRUE(counters.count("cache_miss")) << stats;
        return counters;
    }

    TempDir dir_;
};

TEST_P(SecondClone, TakesEveryCompilationOfTheFirstFromTheCache) {
    const int compilations = GetParam().compilations;

    // The first clone compiles everything through the cache, which stores it.
    EXPECT_EQ(Build("one/"), compilations);
    std::map<std::string, long> first = Counters();
    EXPECT_EQ(first["cache_miss"], compilations) << "compilations the first clone stored";

    // The second, in another folder, compiles nothing itself.
    WithCache("ccache --zero-stats");
    EXPECT_EQ(Build("elsewhere/two/"), compilations);
    std::map<std::string, long> second = Counters();
    EXPECT_EQ(second["direct_cache_hit"] + second["preprocessed_cache_hit"], compilations)
        << "compilations the second clone took from the cache";
    EXPECT_EQ(second["cache_miss"], 0) << "compilations the second clone ran itself";
}

INSTANTIATE_TEST_SUITE_P(CompilerCache, SecondClone, ::testing::ValuesIn(kCacheBuilds),
                         [](const ::testing::TestParamInfo<CacheBuild>& info) {
                             return info.param.name;
                         });

} // namespace
