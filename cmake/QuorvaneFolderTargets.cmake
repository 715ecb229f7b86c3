# Folders shared by several units name their programs by convention, so that
# adding a test or a benchmark never means editing a shared list:
#   tests: every *_test.cpp is one GoogleTest program linked with the engine;
#          *_threading_test.cpp ones carry the label "threading".
#   bench: every *_bench.cpp is one Google Benchmark program linked with the engine.

function(quorvane_tests_from_folder prefix)
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp")
    foreach(source IN LISTS sources)
        get_filename_component(stem "${source}" NAME_WE)
        set(labels "")
        if(stem MATCHES "_threading_test$")
            set(labels threading)
        endif()
        quorvane_add_test(${prefix}_${stem} SOURCES "${source}" LIBS quorvane_engine
                          LABELS ${labels})
    endforeach()
endfunction()

function(quorvane_benchmarks_from_folder prefix)
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_bench.cpp")
    foreach(source IN LISTS sources)
        get_filename_component(stem "${source}" NAME_WE)
        add_executable(${prefix}_${stem} "${source}")
        target_link_libraries(${prefix}_${stem} PRIVATE quorvane_engine benchmark::benchmark
                                                        benchmark::benchmark_main quorvane_warnings)
    endforeach()
endfunction()
