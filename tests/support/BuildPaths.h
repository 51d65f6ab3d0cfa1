// Where a test finds the source tree (data/, scripts/), the folder its
// screenshots go to, and what the end-to-end tests start. The build hands
// these to every test in its environment (cmake/NdTargets.cmake) instead of
// compiling them in: a test compiles to the same object in every checkout, so
// a second checkout takes it from the compiler cache.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace ndtest {

// The value of the named variable; a test started without it (by hand, not
// through CTest) says which is missing and stops.
// An empty value is taken only where the build may hand one (allow_empty).
inline const char* BuildPath(const char* name, bool allow_empty = false) {
    const char* value = std::getenv(name);
    if (!value || (!*value && !allow_empty)) {
        std::fprintf(stderr, "%s is not set: start the test through ctest, which sets it.\n", name);
        std::abort();
    }
    return value;
}

} // namespace ndtest

#define ND_SOURCE_DIR (::ndtest::BuildPath("ND_SOURCE_DIR"))
#define ND_ARTIFACT_DIR (::ndtest::BuildPath("ND_ARTIFACT_DIR"))
// The folder of the built program, its libraries and data (build/bin).
#define ND_RUNTIME (::ndtest::BuildPath("ND_RUNTIME_DIR"))
// The build folder, and Ninja where it builds (empty under another generator).
#define ND_BUILD_DIR (::ndtest::BuildPath("ND_BUILD_DIR"))
#define ND_NINJA (::ndtest::BuildPath("ND_NINJA", true))
// The cmake that configured the build.
#define ND_CMAKE (::ndtest::BuildPath("ND_CMAKE"))
// The interpreter that "python3" names, found when the build was configured.
#define ND_PYTHON (::ndtest::BuildPath("ND_PYTHON"))
#define ND_NUTDESK (::ndtest::BuildPath("ND_NUTDESK"))
// The stand-in X library that the crash tests preload into the program.
#define ND_CRASH_IN_CONNECT (::ndtest::BuildPath("ND_CRASH_LIBRARY"))
