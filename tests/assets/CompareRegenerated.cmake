# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the picture generator into an empty folder and compares its output byte for byte with
# the committed pictures: the frames the program embeds, at both sizes, and the rendered icons
# the build installs. Expects RENDER, EXPECTED (the frames' folder), ICONS (the icons' folder)
# and WORK.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/pictures" "${WORK}/icons")

function(compare generated committed regenerate)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${generated}" "${committed}"
        RESULT_VARIABLE different)
    if(different)
        get_filename_component(name "${committed}" NAME)
        message(FATAL_ERROR "${name} differs from the generator's output; regenerate with: "
            "santa_render ${regenerate}")
    endif()
endfunction()

execute_process(COMMAND "${RENDER}" "${WORK}/pictures" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "santa_render failed: ${status}")
endif()
foreach(n RANGE 1 8)
    foreach(name image${n}.bmp image${n}@2x.bmp)
        compare("${WORK}/pictures/${name}" "${EXPECTED}/${name}" "${EXPECTED}")
    endforeach()
endforeach()
message(STATUS "all eight frames at both sizes match the generator")

execute_process(COMMAND "${RENDER}" --icons "${WORK}/icons" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "santa_render --icons failed: ${status}")
endif()
foreach(size 16 22 24 32 48 64 128 256 192 512)
    compare("${WORK}/icons/santa-${size}.png" "${ICONS}/santa-${size}.png" "--icons ${ICONS}")
endforeach()
message(STATUS "the icons at every size, 16 to 512 pixels, match the generator")
