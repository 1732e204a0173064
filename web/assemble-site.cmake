# SPDX-License-Identifier: GPL-3.0-or-later
# Puts the web version together: a folder of static files that any web server can serve.
#
#   cmake -DPROGRAM_DIR=<folder with bartkringel.js and bartkringel.wasm>
#         -DICONS_DIR=<folder with santa-192.png and santa-512.png>
#         -DSOURCE_DIR=<this folder, web/> -DSITE_DIR=<the site, made anew>
#         [-DOPTIPNG=<optipng, which packs the icons>] [-DBROTLI=<brotli, for .br copies>]
#         -P assemble-site.cmake
#
# It writes into the page the program's size (for the loading screen's progress) and into
# the service worker the list of the site's files and a version, a hash of them all: a new
# build is a new version, which replaces the old offline copy whole.
cmake_minimum_required(VERSION 3.25)

foreach(variable PROGRAM_DIR ICONS_DIR SOURCE_DIR SITE_DIR)
    if(NOT DEFINED ${variable} OR "${${variable}}" STREQUAL "")
        message(FATAL_ERROR "assemble-site: -D${variable}=<folder> is missing")
    endif()
    get_filename_component(${variable} "${${variable}}" ABSOLUTE)
endforeach()

set(page_files index.html page.css page.js manifest.webmanifest service-worker.js)
set(program_files bartkringel.js bartkringel.wasm)
set(icon_files santa-192.png santa-512.png)

foreach(file IN LISTS page_files)
    if(NOT EXISTS "${SOURCE_DIR}/${file}")
        message(FATAL_ERROR "assemble-site: ${SOURCE_DIR}/${file} does not exist")
    endif()
endforeach()
foreach(file IN LISTS program_files)
    if(NOT EXISTS "${PROGRAM_DIR}/${file}")
        message(FATAL_ERROR "assemble-site: ${PROGRAM_DIR}/${file} does not exist")
    endif()
endforeach()
foreach(file IN LISTS icon_files)
    if(NOT EXISTS "${ICONS_DIR}/${file}")
        message(FATAL_ERROR "assemble-site: ${ICONS_DIR}/${file} does not exist")
    endif()
endforeach()
# The site is made anew: a removed file must not linger in it, or in the offline copy.
foreach(folder SOURCE_DIR PROGRAM_DIR ICONS_DIR)
    cmake_path(IS_PREFIX SITE_DIR "${${folder}}" NORMALIZE inside)
    if(inside)
        message(FATAL_ERROR "assemble-site: SITE_DIR ${SITE_DIR} would remove ${folder} ${${folder}}")
    endif()
endforeach()

file(REMOVE_RECURSE "${SITE_DIR}")
file(MAKE_DIRECTORY "${SITE_DIR}/icons")
foreach(file IN LISTS page_files)
    file(COPY_FILE "${SOURCE_DIR}/${file}" "${SITE_DIR}/${file}")
endforeach()
foreach(file IN LISTS program_files)
    file(COPY_FILE "${PROGRAM_DIR}/${file}" "${SITE_DIR}/${file}")
endforeach()
foreach(file IN LISTS icon_files)
    file(COPY_FILE "${ICONS_DIR}/${file}" "${SITE_DIR}/icons/${file}")
    # The generator stores its icons uncompressed; a page's are packed (with -DOPTIPNG=...).
    if(OPTIPNG)
        execute_process(COMMAND "${OPTIPNG}" -quiet -o2 "${SITE_DIR}/icons/${file}" COMMAND_ERROR_IS_FATAL ANY)
    endif()
endforeach()

# Replaces a placeholder that must be there exactly once (a page that lost it would count
# against nothing, or cache nothing).
function(substitute file placeholder value)
    file(READ "${SITE_DIR}/${file}" text)
    string(FIND "${text}" "${placeholder}" first)
    string(FIND "${text}" "${placeholder}" last REVERSE)
    if(first EQUAL -1 OR NOT first EQUAL last)
        message(FATAL_ERROR "assemble-site: ${file} must hold ${placeholder} once")
    endif()
    string(REPLACE "${placeholder}" "${value}" text "${text}")
    file(WRITE "${SITE_DIR}/${file}" "${text}")
endfunction()

# The program at brotli's best, beside it, for hosts that serve such copies (nginx's
# brotli_static, Caddy's precompressed; scripts/serve-web does too): a server compressing
# as it sends takes a faster, larger setting (with -DBROTLI=...).
if(BROTLI)
    foreach(file IN LISTS program_files)
        execute_process(COMMAND "${BROTLI}" --quality=11 --force --output=${SITE_DIR}/${file}.br ${SITE_DIR}/${file}
            COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
endif()

file(SIZE "${SITE_DIR}/bartkringel.wasm" wasm_bytes)
substitute(page.js "@WASM_BYTES@" "${wasm_bytes}")

# Every file the page can ask for, in a fixed order; "./" is the page as a visit asks for it.
set(cached index.html page.css page.js manifest.webmanifest ${program_files})
foreach(file IN LISTS icon_files)
    list(APPEND cached "icons/${file}")
endforeach()

set(files_literal "[\"./\"")
set(hashes "")
foreach(file IN LISTS cached)
    string(APPEND files_literal ", \"${file}\"")
    # The hash of the hashes: CMake cannot hold a binary file in a string.
    file(SHA256 "${SITE_DIR}/${file}" hash)
    string(APPEND hashes "${file} ${hash}\n")
endforeach()
string(APPEND files_literal "]")
string(SHA256 version "${hashes}")
string(SUBSTRING "${version}" 0 16 version)

substitute(service-worker.js "@FILES@" "${files_literal}")
substitute(service-worker.js "@VERSION@" "${version}")

message(STATUS "assemble-site: ${SITE_DIR}, version ${version}, bartkringel.wasm ${wasm_bytes} bytes")
