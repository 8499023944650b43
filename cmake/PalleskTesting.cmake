# pallesk_add_test(NAME SOURCES... LIBRARIES... [WIDGETS] [RUNNER command...])
# One GoogleTest executable per test folder; every test case is registered with CTest. WIDGETS links the
# QApplication main (offscreen) instead of the QCoreApplication one. RUNNER runs each case (and the listing
# of the cases) through a command, such as a script that gives it a private D-Bus session.
function(pallesk_add_test name)
    cmake_parse_arguments(ARG "WIDGETS" "" "SOURCES;LIBRARIES;RUNNER" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_WIDGETS)
        set(main PalleskWidgetTestMain)
    else()
        set(main PalleskTestMain)
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} ${main} GTest::gtest GTest::gmock)
    if(ARG_RUNNER)
        set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${ARG_RUNNER}")
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()
