# The compiler cache and the compile flags of every build of the tree: the
# top CMakeLists.txt includes this, and so does the test that builds a small
# project in two clones and checks that the second takes its objects from the
# cache (tests/e2e/compiler_cache_test.cpp). ND_SANITIZE chooses the
# sanitizer build's flags.

find_program(ND_CCACHE ccache)
if(ND_CCACHE)
    # Without these sloppiness settings ccache refuses every compilation that
    # uses a precompiled header (the Qt widget layer), so those files would
    # never come from the cache.
    # Paths below the source tree are hashed relative to the build folder, and
    # the objects name the tree's files by their paths in it (the map below:
    # the debug information and __FILE__), so a clone in another folder takes
    # the same objects from the cache. Depend mode
    # takes the list of headers from the compiler's own dependency output: a
    # file that is not in the cache yet costs one compiler run, not a run of
    # the preprocessor first.
    find_program(ND_ENV env REQUIRED)
    set(ND_CCACHE_LAUNCHER ${ND_ENV}
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
        CCACHE_DEPEND=1
        ${ND_CCACHE})
    add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=)
    set(CMAKE_C_COMPILER_LAUNCHER ${ND_CCACHE_LAUNCHER})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${ND_CCACHE_LAUNCHER})
endif()

add_compile_options(-Wall -Wextra)
if(ND_SANITIZE)
    # Line tables are all the sanitizer reports need, at a third of the size.
    # They stay in the executables, compressed, where the sanitizers' own
    # symbolizer finds them.
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined -g1 -gz)
    add_link_options(-fsanitize=address,undefined -gz)
else()
    # The debug information stays beside each object file (.dwo), where the
    # debugger finds it: a build holds about a hundred test executables, and
    # with a copy of the libraries' debug information in each they would fill
    # gigabytes of disk and every link would spend most of its time copying it.
    add_compile_options(-gsplit-dwarf)
endif()
