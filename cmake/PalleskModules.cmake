# pallesk_add_module(NAME [WIDGETS] [AREAS] [OWN_TESTS] SOURCES files... [INCLUDE_DIRS folders...]
#                    [LIBRARIES libs...] [PRIVATE_LIBRARIES libs...])
# A module's library, set up as every module of the tree is: its SOURCES; its folder as the public
# include folder (or INCLUDE_DIRS, relative to it: includes are flat by file name); Qt Core (and Qt Widgets
# with WIDGETS, whose package the module's list finds first) and LIBRARIES linked publicly, PRIVATE_LIBRARIES
# privately; moc runs on it as on every target (CMAKE_AUTOMOC). With AREAS every subfolder that has a
# CMakeLists.txt adds its own sources with target_sources(), in name order. Then the module's tests/ folder,
# when the tests are built and it has one: targets that its tests look for with if(TARGET) come before the
# call (the library itself may be linked before it is defined). With OWN_TESTS the caller adds its tests/
# folder itself, after what they need of its folder (the application's, after its feature areas).
function(pallesk_add_module name)
    cmake_parse_arguments(ARG "WIDGETS;AREAS;OWN_TESTS" ""
                          "SOURCES;INCLUDE_DIRS;LIBRARIES;PRIVATE_LIBRARIES" ${ARGN})
    add_library(${name} ${PALLESK_LIBRARY_TYPE} ${ARG_SOURCES})
    if(PALLESK_LIBRARY_TYPE STREQUAL "SHARED")
        install(TARGETS ${name} LIBRARY DESTINATION lib)
    endif()
    if(ARG_INCLUDE_DIRS)
        list(TRANSFORM ARG_INCLUDE_DIRS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
        target_include_directories(${name} PUBLIC ${ARG_INCLUDE_DIRS})
    else()
        target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    target_link_libraries(${name} PUBLIC ${ARG_LIBRARIES} Qt6::Core)
    if(ARG_WIDGETS)
        target_link_libraries(${name} PUBLIC Qt6::Widgets)
    endif()
    if(ARG_PRIVATE_LIBRARIES)
        target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_LIBRARIES})
        pallesk_link_onward(${name} ${ARG_PRIVATE_LIBRARIES})
    endif()
    if(ARG_AREAS)
        pallesk_add_area_folders(EXCEPT tests)
    endif()
    if(NOT ARG_OWN_TESTS AND PALLESK_BUILD_TESTS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests/CMakeLists.txt)
        add_subdirectory(tests)
    endif()
endfunction()

# pallesk_add_area_folders([EXCEPT folders...])
# Adds every subfolder of the current folder that has a CMakeLists.txt, in name order, but those named.
function(pallesk_add_area_folders)
    cmake_parse_arguments(ARG "" "" "EXCEPT" ${ARGN})
    file(GLOB areas LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT areas)
    foreach(area ${areas})
        if(NOT area IN_LIST ARG_EXCEPT AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${area}/CMakeLists.txt)
            add_subdirectory(${area})
        endif()
    endforeach()
endfunction()


# pallesk_link_onward(TARGET libs...)
# A static library hands its private links on to whatever links it; a shared one does not, and test programs
# call some of those libraries directly (libcurl's texts, OpenSSL's digests). This hands a module's private
# links on as links only, without their include folders, as a static module does. Call it in the folder that
# found the libraries (imported targets are seen in their own folder).
function(pallesk_link_onward name)
    if(PALLESK_LIBRARY_TYPE STREQUAL "SHARED")
        foreach(library ${ARGN})
            target_link_libraries(${name} INTERFACE "$<LINK_ONLY:${library}>")
        endforeach()
    endif()
endfunction()
