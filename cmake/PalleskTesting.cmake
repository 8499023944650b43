# Every CTest entry runs under the reaper (TestSupport/TestReaperMain.cpp): when the test ends, or CTest kills it at
# its time-out, whatever it started and left running (servers, displays, buses, programs) ends with it.
# Entries made with add_test() put it first in their COMMAND; pallesk_add_test() does so itself.
set(PALLESK_TEST_REAPER ${CMAKE_BINARY_DIR}/TestSupport/PalleskTestReaper)

# pallesk_add_test(NAME SOURCES... LIBRARIES... [WIDGETS] [WHOLE_ALLOCATION_STACKS] [RUNNER command...])
# One GoogleTest executable per test folder; every test case is registered with CTest, labelled with the
# executable's name (`ctest -L '^NAME$'` runs one suite, as scripts/test does in the sanitizers' builds).
# WIDGETS links the QApplication main (offscreen) instead of the QCoreApplication one. RUNNER runs each case
# (and the listing of the cases) through a command, such as a script that gives it a private D-Bus session.
# WHOLE_ALLOCATION_STACKS gives allocations their whole stack in an AddressSanitizer build, for suites whose
# leak suppressions name frames above the system's libraries (TestSupport/SanitizerOptions.h).
function(pallesk_add_test name)
    cmake_parse_arguments(ARG "WIDGETS;WHOLE_ALLOCATION_STACKS" "" "SOURCES;LIBRARIES;RUNNER" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_WIDGETS)
        set(main PalleskWidgetTestMain)
    else()
        set(main PalleskTestMain)
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} ${main} GTest::gtest GTest::gmock)
    set(runner ${ARG_RUNNER})
    if(ARG_WHOLE_ALLOCATION_STACKS AND PALLESK_SANITIZE)
        set(runner ${CMAKE_COMMAND} -E env --modify ASAN_OPTIONS=string_append::fast_unwind_on_malloc=0
            ${runner})
    endif()
    list(PREPEND runner ${PALLESK_TEST_REAPER})
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${runner}")
    add_dependencies(${name} PalleskTestReaper)
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300 LABELS ${name})
endfunction()

# pallesk_add_fuzz_target(NAME SOURCE file CORPUS folder LIBRARIES libs...
#                         [CLANG_BINARY name CLANG_SOURCES files... CLANG_INCLUDES folders...])
# The libFuzzer entry point in SOURCE replays the seeds in CORPUS on every test run as the test NAME, through the
# plain replay main of TestSupport, linked with LIBRARIES. With CLANG_BINARY, where clang is installed, the same
# entry point is also built by clang++ from CLANG_SOURCES (the few sources it needs, compiled with it) as a real
# fuzzer with ASan and UBSan, which replays the corpus too (the test NAME with "Replay" turned into "Corpus") and
# can run longer by hand: build/<folder>/<CLANG_BINARY> -max_total_time=600 CORPUS.
function(pallesk_add_fuzz_target name)
    cmake_parse_arguments(ARG "" "SOURCE;CORPUS;CLANG_BINARY" "LIBRARIES;CLANG_SOURCES;CLANG_INCLUDES" ${ARGN})
    set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_CORPUS})
    add_executable(${name} ${ARG_SOURCE} ${PROJECT_SOURCE_DIR}/TestSupport/FuzzReplayMain.cpp)
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES})
    add_dependencies(${name} PalleskTestReaper)
    add_test(NAME ${name} COMMAND ${PALLESK_TEST_REAPER} $<TARGET_FILE:${name}> ${corpus})
    if(NOT ARG_CLANG_BINARY)
        return()
    endif()
    find_program(PALLESK_CLANGXX NAMES clang++ clang++-14)
    if(NOT PALLESK_CLANGXX)
        return()
    endif()
    set(fuzzer ${CMAKE_CURRENT_BINARY_DIR}/${ARG_CLANG_BINARY})
    set(sources ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_SOURCE} ${ARG_CLANG_SOURCES})
    list(TRANSFORM ARG_CLANG_INCLUDES PREPEND "-I")
    add_custom_command(OUTPUT ${fuzzer}
        COMMAND ${PALLESK_CLANGXX} -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined
                "-I$<JOIN:$<TARGET_PROPERTY:Qt6::Core,INTERFACE_INCLUDE_DIRECTORIES>,;-I>"
                ${ARG_CLANG_INCLUDES} ${sources} $<TARGET_LINKER_FILE:Qt6::Core> -o ${fuzzer}
        DEPENDS ${sources}
        COMMAND_EXPAND_LISTS
        COMMENT "Building ${ARG_CLANG_BINARY} with clang")
    string(REPLACE "Replay" "" base ${name})
    add_custom_target(${base}Build ALL DEPENDS ${fuzzer})
    add_test(NAME ${base}Corpus COMMAND ${PALLESK_TEST_REAPER} ${fuzzer} -runs=0 ${corpus})
endfunction()
