# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows program and its installer, included from packaging/CMakeLists.txt when building
# for Windows: the icon and version built into bartkringel.exe, and Bartkringel-Setup.exe,
# which NSIS makes (target bartkringel_installer).
set(name Bartkringel)
set(vendor ${CPACK_PACKAGE_VENDOR})
set(description ${CPACK_PACKAGE_DESCRIPTION_SUMMARY})

# --- The icon, drawn by bartkringel_icons with the menu icons, and the version.
configure_file(${CMAKE_CURRENT_LIST_DIR}/bartkringel.rc.in bartkringel.rc @ONLY)
set(rc ${CMAKE_CURRENT_BINARY_DIR}/bartkringel.rc)
target_sources(bartkringel PRIVATE ${rc})
set_source_files_properties(${rc} TARGET_DIRECTORY bartkringel PROPERTIES OBJECT_DEPENDS ${windows_icon})
add_custom_target(bartkringel_windows_icon DEPENDS ${windows_icon})
add_dependencies(bartkringel bartkringel_windows_icon)

# --- The installer: Bartkringel-Setup.exe in the build folder.
find_program(MAKENSIS makensis)
add_feature_info("Windows installer" MAKENSIS "Bartkringel-Setup.exe, made by NSIS (needs nsis)")
if(MAKENSIS)
    set(setup ${PROJECT_BINARY_DIR}/Bartkringel-Setup.exe)
    set(script ${CMAKE_CURRENT_LIST_DIR}/installer.nsi)
    add_custom_command(OUTPUT ${setup}
        COMMAND ${MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} -DID=${BARTKRINGEL_APP_ID}
                -DPROGRAM=$<TARGET_FILE:bartkringel> -DICON=${windows_icon} -DOUTFILE=${setup} ${script}
        DEPENDS bartkringel ${script} ${windows_icon}
        COMMENT "Making the installer"
        VERBATIM)
    add_custom_target(bartkringel_installer ALL DEPENDS ${setup})
endif()
