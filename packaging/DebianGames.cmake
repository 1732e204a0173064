# Run by CPack between installing into its staging folder and making the Debian package.
# A plain install puts the program in bin/; Debian keeps the programs of section games in
# /usr/games (Debian Policy 11.11), where a desktop session's PATH finds them too.
set(staged "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(NOT EXISTS "${staged}/bin/bartkringel")
    message(FATAL_ERROR "DebianGames.cmake: no ${staged}/bin/bartkringel to move")
endif()
file(MAKE_DIRECTORY "${staged}/games")
file(RENAME "${staged}/bin/bartkringel" "${staged}/games/bartkringel")
file(GLOB left "${staged}/bin/*")
if(NOT left)
    file(REMOVE_RECURSE "${staged}/bin")
endif()
