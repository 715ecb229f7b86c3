# quorvane-battle as an MPI program as well (Open MPI from Debian's packages, which
# scripts/setup.sh installs when this is asked for).
option(QUORVANE_MPI "Build quorvane-battle as an MPI program for clusters" OFF)

# Compiler warnings and sanitizers shared by every target of the project.
add_library(quorvane_warnings INTERFACE)
target_compile_options(quorvane_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow
                                                   -Wnon-virtual-dtor -Wold-style-cast)
if(QUORVANE_WERROR)
    target_compile_options(quorvane_warnings INTERFACE -Werror)
endif()
# GCC 12 at -O3 (Release) reports a false -Wrestrict in the standard library's
# char_traits; char_traits_restrict.h switches it off at that one place of the
# library's header and nowhere else.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(quorvane_warnings INTERFACE
        "$<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CONFIG:Release,MinSizeRel>>:SHELL:-include ${CMAKE_CURRENT_LIST_DIR}/char_traits_restrict.h>")
endif()

if(QUORVANE_SANITIZE)
    add_compile_options(-fsanitize=${QUORVANE_SANITIZE} -fno-omit-frame-pointer
                        -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${QUORVANE_SANITIZE})
endif()
