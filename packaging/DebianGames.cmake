# SPDX-License-Identifier: GPL-3.0-or-later
# Run by CPack between installing into its staging folder and making the Debian package.
# A plain install puts the program in bin/; Debian keeps the programs of section games in
# /usr/games (Debian Policy 11.11). The menu entry then names the program by its place, so
# that it starts whatever PATH a session has (root's, for one, has no /usr/games), and the
# session bus starts it from there.
set(staged "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(program "${CPACK_PACKAGING_INSTALL_PREFIX}/games/bartkringel")
if(NOT EXISTS "${staged}/bin/bartkringel")
    message(FATAL_ERROR "DebianGames.cmake: no ${staged}/bin/bartkringel to move")
endif()
file(MAKE_DIRECTORY "${staged}/games")
file(RENAME "${staged}/bin/bartkringel" "${staged}/games/bartkringel")
file(GLOB left "${staged}/bin/*")
if(NOT left)
    file(REMOVE_RECURSE "${staged}/bin")
endif()

# The program's Exec= lines in the menu entry and the D-Bus service file name its new place.
function(exec_from_games pattern)
    file(GLOB files "${staged}/${pattern}")
    foreach(file IN LISTS files)
        file(READ "${file}" text)
        string(REGEX REPLACE "\nExec=[^\n]*bartkringel\n" "\nExec=${program}\n" changed "${text}")
        if(changed STREQUAL text)
            message(FATAL_ERROR "DebianGames.cmake: no line Exec=...bartkringel in ${file}")
        endif()
        file(WRITE "${file}" "${changed}")
    endforeach()
endfunction()
exec_from_games(share/applications/*.desktop)
exec_from_games(share/dbus-1/services/*.service)
