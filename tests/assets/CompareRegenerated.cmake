# Runs the frame generator into an empty folder and compares its output byte for byte with
# the pictures the program embeds, at both sizes. Expects RENDER, EXPECTED and WORK.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${RENDER}" "${WORK}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "santa_render failed: ${status}")
endif()
foreach(n RANGE 1 8)
    foreach(name image${n}.bmp image${n}@2x.bmp)
        execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
            "${WORK}/${name}" "${EXPECTED}/${name}" RESULT_VARIABLE different)
        if(different)
            message(FATAL_ERROR "${name} differs from the generator's output; regenerate "
                "with: santa_render ${EXPECTED}")
        endif()
    endforeach()
endforeach()
message(STATUS "all eight frames at both sizes match the generator")
