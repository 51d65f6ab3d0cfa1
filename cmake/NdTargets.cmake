# Helpers shared by every folder's CMakeLists.txt.

# Each test case runs as a process of its own, started through env(1): a
# millisecond, where "cmake -E env" took a tenth of a second each time.
find_program(ND_ENV env REQUIRED)
# What ends the processes that carry a mark in their environment: the test
# guard (ND_TEST_GUARD, the executable that tests/CMakeLists.txt builds) runs
# it for each test case that has ended.
set(ND_MARKED ${CMAKE_CURRENT_LIST_DIR}/../scripts/marked.sh)
cmake_path(NORMAL_PATH ND_MARKED)
# The seconds CTest gives a test case before it ends it.
if(NOT DEFINED ND_TEST_TIMEOUT)
    set(ND_TEST_TIMEOUT 120)
endif()

# nd_add_test(<name> SOURCES <files...> LIBS <targets...> [ENV <VAR=value...>] [QT] [XVFB]
#             [OWN_HEADERS] [TIMEOUT <seconds>])
#   One GoogleTest executable; its cases are listed to CTest one by one. ENV
#   adds to the environment the test runs in. A widget test reads the
#   precompiled headers that the widget tests share (nd_test_headers), unless
#   OWN_HEADERS: then only the headers its files include.
#   QT:   links the Qt test main (a QApplication exists, offscreen platform).
#   XVFB: needs a real X display; CTest gives it the label "xvfb" and the
#         test command runs it under Xvfb.
#   Each case runs below the test guard (ND_TEST_GUARD, where it is set), so
#   that nothing it started is left once it has ended, however it ended; CTest
#   ends it after TIMEOUT seconds (ND_TEST_TIMEOUT unless given).
function(nd_add_test name)
    cmake_parse_arguments(T "QT;XVFB;OWN_HEADERS" "TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT ${ND_TEST_TIMEOUT})
    endif()
    add_executable(${name} ${T_SOURCES})
    # The tests' own code is compiled without optimisation, in little more
    # than half the time; the libraries under test keep the build type's.
    target_compile_options(${name} PRIVATE -O0)
    if(T_QT OR T_XVFB)
        target_link_libraries(${name} PRIVATE nd_qt_test_main)
        if(NOT T_OWN_HEADERS)
            target_precompile_headers(${name} REUSE_FROM nd_test_headers)
        endif()
    else()
        target_link_libraries(${name} PRIVATE GTest::gtest_main)
    endif()
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
    if(TARGET nd_tests)
        add_dependencies(nd_tests ${name})
    endif()
    if(ND_SANITIZE)
        # Position independent, a test executable of the sanitizer build
        # holds some two million relocations, which the loader would apply
        # anew in each of the thousands of test processes.
        target_link_options(${name} PRIVATE -no-pie)
    endif()
    # The source tree (data/, scripts/) and the screenshots' folder reach the
    # test here, not as compiled-in paths (tests/support/BuildPaths.h): the
    # same test then compiles to the same object in every checkout.
    set(env "ND_RUNTIME_DIR=${ND_RUNTIME_DIR}"
            "ND_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
            "ND_ARTIFACT_DIR=${CMAKE_BINARY_DIR}/artifacts"
            "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
            "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan.supp:print_suppressions=0"
            "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
            ${T_ENV})
    if(T_XVFB)
        # Tests on the real display share one screen and its focus: one at a
        # time, while the offscreen tests, which never touch the display, go
        # on beside them.
        set(props LABELS xvfb RESOURCE_LOCK nd_display)
    else()
        list(APPEND env "QT_QPA_PLATFORM=offscreen")
        set(props LABELS unit)
    endif()
    # The variables reach the test through env(1) around its command: a list
    # given as the ENVIRONMENT property does not survive the discovery step
    # (only its first item would arrive).
    set(guard)
    if(ND_TEST_GUARD)
        set(guard ${ND_TEST_GUARD} ${ND_MARKED})
        if(TARGET nd_test_guard)
            add_dependencies(${name} nd_test_guard)
        endif()
    endif()
    set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR ${ND_ENV} ${env} ${guard})
    # A case whose output says it failed fails, whatever status reaches CTest
    # through the guard.
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES ${props} TIMEOUT ${T_TIMEOUT} FAIL_REGULAR_EXPRESSION "\\[  FAILED  \\]")
endfunction()

# nd_add_bench(<name> SOURCES <files...> LIBS <targets...>)
function(nd_add_bench name)
    cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${B_SOURCES})
    target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
endfunction()

# nd_unity_build(<directory>)
#   With ND_UNITY on, every library and executable defined in <directory> and
#   below compiles its C++ sources as one batch: one source file that includes
#   them all, in their order, so the headers are read once per target. The
#   batch names its files by their paths in the source tree, found through
#   the tree's own include folder, where CMake's own unity build names them by
#   absolute paths: the batch, and so its object, is then the same in a clone
#   in another folder, which takes it from the compiler cache.
#   ND_UNITY_REVERSED includes them in the opposite order. A source with the
#   property SKIP_UNITY_BUILD_INCLUSION is compiled on its own, out of the batch.
#   ND_ALONE_CHECK: a file in a batch sees every header the files before it
#   included, so a file that uses a header it does not include compiles there
#   and fails where it is compiled on its own (a plain build). The first file of
#   a batch has nothing before it: a build in the given order and a build in
#   the opposite one compile the first and the last file of each target as if
#   alone, and this check compiles every other one on its own, without
#   generating code (a target <target>_alone, part of nd_tests).
function(nd_unity_build dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub ${subdirs})
        nd_unity_build(${sub})
    endforeach()
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
            continue()
        endif()
        get_target_property(sources ${target} SOURCES)
        get_target_property(source_dir ${target} SOURCE_DIR)
        get_target_property(binary_dir ${target} BINARY_DIR)
        set(cxx)
        foreach(source ${sources})
            if(NOT source MATCHES "\\.(cpp|cc|cxx)$")
                continue()
            endif()
            get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
            get_source_file_property(skip ${path} TARGET_DIRECTORY ${target}
                SKIP_UNITY_BUILD_INCLUSION)
            if(NOT skip)
                list(APPEND cxx ${path})
            endif()
        endforeach()
        list(LENGTH cxx count)
        if(count LESS 2)
            continue()
        endif()
        if(ND_UNITY_REVERSED)
            list(REVERSE cxx)
        endif()
        if(ND_ALONE_CHECK AND count GREATER 2)
            set(alone ${cxx})
            list(REMOVE_AT alone 0 -1)
            nd_alone_check(${target} ${alone})
        endif()
        set(content "// Made by the build: every C++ source of ${target}, in one batch.\n")
        foreach(path ${cxx})
            file(RELATIVE_PATH in_tree ${CMAKE_SOURCE_DIR} ${path})
            string(APPEND content "#include \"${in_tree}\"\n")
        endforeach()
        set(batch ${binary_dir}/${target}_batch.cpp)
        file(CONFIGURE OUTPUT ${batch} CONTENT "${content}" @ONLY)
        set_source_files_properties(${cxx} TARGET_DIRECTORY ${target}
            PROPERTIES HEADER_FILE_ONLY ON)
        target_sources(${target} PRIVATE ${batch})
        target_include_directories(${target} BEFORE PRIVATE ${CMAKE_SOURCE_DIR})
    endforeach()
endfunction()

# nd_alone_check(<target> <files...>)
#   Compiles <files> each on their own as <target> compiles its sources, its
#   precompiled headers included, but only as far as the compiler's checks
#   (cmake/check_only.sh): no code is generated. Each file is compiled through
#   a file of one line that includes it (the file itself is the batch's).
function(nd_alone_check target)
    set(check ${target}_alone)
    get_target_property(binary_dir ${target} BINARY_DIR)
    set(wrappers)
    foreach(path ${ARGN})
        file(RELATIVE_PATH in_tree ${CMAKE_SOURCE_DIR} ${path})
        set(wrapper ${binary_dir}/${check}/${in_tree})
        file(CONFIGURE OUTPUT ${wrapper} CONTENT "#include \"${in_tree}\"\n" @ONLY)
        list(APPEND wrappers ${wrapper})
    endforeach()
    add_library(${check} OBJECT ${wrappers})
    target_include_directories(${check} BEFORE PRIVATE ${CMAKE_SOURCE_DIR})
    foreach(property INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS LINK_LIBRARIES)
        get_target_property(value ${target} ${property})
        if(value)
            set_property(TARGET ${check} APPEND PROPERTY ${property} ${value})
        endif()
    endforeach()
    get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    get_target_property(own ${target} PRECOMPILE_HEADERS)
    if(reused)
        target_precompile_headers(${check} REUSE_FROM ${reused})
    elseif(own)
        target_precompile_headers(${check} REUSE_FROM ${target})
    endif()
    set(launcher ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/check_only.sh ${CMAKE_CXX_COMPILER_LAUNCHER})
    set_target_properties(${check} PROPERTIES CXX_COMPILER_LAUNCHER "${launcher}")
    if(TARGET nd_tests)
        add_dependencies(nd_tests ${check})
    endif()
endfunction()
