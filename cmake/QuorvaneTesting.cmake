# quorvane_add_test(NAME SOURCES file... [LIBS lib...] [LABELS label...])
#
# One GoogleTest executable; every test in it becomes a ctest case. Tests that
# exercise threads carry the label "threading" so that they can also be run
# under ThreadSanitizer on their own.
find_package(GTest REQUIRED)
include(GoogleTest)

set(QUORVANE_SHARED_DIR "${CMAKE_SOURCE_DIR}/../shared"
    CACHE PATH "Folder with the published warriors (redcode/), read by some tests")

function(quorvane_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main
                                          quorvane_warnings)
    target_compile_definitions(${name} PRIVATE
        QUORVANE_SHARED_DIR="${QUORVANE_SHARED_DIR}"
        QUORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        QUORVANE_BINARY_DIR="${CMAKE_BINARY_DIR}")
    set(properties TIMEOUT 300)
    if(ARG_LABELS)
        list(APPEND properties LABELS "${ARG_LABELS}")
    endif()
    if("threading" IN_LIST ARG_LABELS)
        quorvane_mark_threading_test(${name})
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES ${properties})
endfunction()

# Test programs whose cases carry the label "threading" are collected into the target
# threading_tests, so that the ThreadSanitizer run builds only what it runs.
function(quorvane_mark_threading_test target)
    set_property(GLOBAL APPEND PROPERTY QUORVANE_THREADING_TEST_TARGETS ${target})
endfunction()

# quorvane_assembler_beside(TARGET)
#
# Tests that compile warriors through the editor use the tollwick95 beside the program,
# as Quorvane does (never one on the search path): this keeps a fresh copy beside the
# test program TARGET, which must lie in the current binary folder.
function(quorvane_assembler_beside target)
    if(NOT TARGET tollwick95)
        return()
    endif()
    string(MAKE_C_IDENTIFIER "assembler_beside_${CMAKE_CURRENT_BINARY_DIR}" copy_target)
    if(NOT TARGET ${copy_target})
        set(copy "${CMAKE_CURRENT_BINARY_DIR}/tollwick95")
        add_custom_command(OUTPUT "${copy}"
            COMMAND "${CMAKE_COMMAND}" -E copy "$<TARGET_FILE:tollwick95>" "${copy}"
            DEPENDS tollwick95 VERBATIM)
        add_custom_target(${copy_target} DEPENDS "${copy}")
    endif()
    add_dependencies(${target} ${copy_target})
endfunction()
