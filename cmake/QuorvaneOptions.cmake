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

if(QUORVANE_SANITIZE)
    add_compile_options(-fsanitize=${QUORVANE_SANITIZE} -fno-omit-frame-pointer
                        -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${QUORVANE_SANITIZE})
endif()
