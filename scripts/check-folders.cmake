# SPDX-License-Identifier: GPL-3.0-or-later
# The folder rule: each folder of the program includes only from the folders below it, in the
# order of docs/design.md's folder table; folders side by side include neither from the other.
# An include that runs upward or sideways fails, and with it any cycle, which needs one.
#   cmake -DSOURCE_DIR=<the project's root> -P scripts/check-folders.cmake
# Tests, benchmarks, tools and packaging may include anything of the program.

# From the top down; a line with two folders holds them side by side.
set(layers
    "app"
    "drawing animation"
    "flow"
    "ui"
    "engine assets"
)

if(NOT SOURCE_DIR)
    message(FATAL_ERROR "check-folders: give -DSOURCE_DIR=<the project's root>")
endif()

set(rank 0)
foreach(layer IN LISTS layers)
    string(REPLACE " " ";" side_by_side "${layer}")
    foreach(folder IN LISTS side_by_side)
        set(rank_of_${folder} ${rank})
        list(APPEND folders ${folder})
    endforeach()
    math(EXPR rank "${rank} + 1")
endforeach()
string(REPLACE ";" "|" known "${folders}")

set(wrong "")
set(checked 0)
foreach(folder IN LISTS folders)
    file(GLOB sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.h")
    foreach(source IN LISTS sources)
        math(EXPR checked "${checked} + 1")
        file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"(${known})/")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([a-z]+)/.*" "\\1" target "${line}")
            if(NOT target STREQUAL folder AND NOT rank_of_${target} GREATER rank_of_${folder})
                string(STRIP "${line}" line)
                string(APPEND wrong "  ${source}: ${line}: ${target}/ is not below ${folder}/\n")
            endif()
        endforeach()
    endforeach()
endforeach()

if(wrong)
    message(FATAL_ERROR "check-folders: includes against the folder rule:\n${wrong}")
endif()
message(STATUS "check-folders: ${checked} files, every include runs downward")
