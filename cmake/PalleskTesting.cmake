# pallesk_add_test(NAME SOURCES... LIBRARIES... [WIDGETS])
# One GoogleTest executable per test folder; every test case is registered with CTest. WIDGETS links the
# QApplication main (offscreen) instead of the QCoreApplication one.
function(pallesk_add_test name)
    cmake_parse_arguments(ARG "WIDGETS" "" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_WIDGETS)
        set(main PalleskWidgetTestMain)
    else()
        set(main PalleskTestMain)
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} ${main} GTest::gtest GTest::gmock)
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()
