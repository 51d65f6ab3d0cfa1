# Helpers shared by every folder's CMakeLists.txt.

# Each test case runs as a process of its own, started through env(1): a
# millisecond, where "cmake -E env" took a tenth of a second each time.
find_program(ND_ENV env REQUIRED)

# nd_add_test(<name> SOURCES <files...> LIBS <targets...> [QT] [XVFB])
#   One GoogleTest executable; its cases are listed to CTest one by one.
#   QT:   links the Qt test main (a QApplication exists, offscreen platform).
#   XVFB: needs a real X display; CTest gives it the label "xvfb" and the
#         test command runs it under Xvfb.
function(nd_add_test name)
    cmake_parse_arguments(T "QT;XVFB" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    # The tests' own code is compiled without optimisation, in little more
    # than half the time; the libraries under test keep the build type's.
    target_compile_options(${name} PRIVATE -O0)
    if(T_QT OR T_XVFB)
        target_link_libraries(${name} PRIVATE nd_qt_test_main)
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
    set(env "ND_RUNTIME_DIR=${ND_RUNTIME_DIR}"
            "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
            "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan.supp:print_suppressions=0"
            "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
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
    set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR ${ND_ENV} ${env})
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES ${props} TIMEOUT 120)
endfunction()

# nd_add_bench(<name> SOURCES <files...> LIBS <targets...>)
function(nd_add_bench name)
    cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${B_SOURCES})
    target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
endfunction()
