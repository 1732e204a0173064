# SPDX-License-Identifier: GPL-3.0-or-later
# The Qt the program uses: an initial cache for configuring Debian's qt6-base source, shared
# by the cross builds that build their own static Qt (scripts/build-windows, scripts/build-web):
#   cmake -S <qt source> -DBARTKRINGEL_QT_FOR=windows|web -C packaging/qt/Features.cmake ...
# Every optional feature of Qt Core, Gui and Widgets is turned off unless a line below keeps
# it and says why. So a class the program starts to use later, say QFileDialog, does not
# compile there: its header requires its feature (QT_REQUIRE_CONFIG), or the class is not
# declared. A kept feature that Qt cannot build stops Qt's configure.
#
# The optional features are those Qt lists for leaving out (a SECTION in its configure.cmake
# files), and the components: Qt's modules, styles, image plugins, graphics interfaces and
# data tables (OptionalComponents below).

# Read before Qt's own cmake_minimum_required: IN_LIST needs its policy set here.
cmake_policy(SET CMP0057 NEW)
if(NOT BARTKRINGEL_QT_FOR MATCHES "^(windows|web)$")
    message(FATAL_ERROR "set BARTKRINGEL_QT_FOR to windows or web before this file")
endif()

set(kept "")
# keep(FEATURE WHERE WHY): FEATURE stays in the Qt built for WHERE (windows, web or both).
function(keep feature where why)
    if(where STREQUAL "both" OR where STREQUAL BARTKRINGEL_QT_FOR)
        set(kept ${kept} ${feature} PARENT_SCOPE)
    endif()
endfunction()

# The program and its window.
keep(gui               both    "the window, painting, fonts and input")
keep(widgets           both    "the window is a QWidget with push buttons and a card")
keep(style-windows     both    "the buttons are drawn by ButtonStyle over Qt's Windows style")
keep(freetype          both    "the built-in typefaces are drawn by Qt's FreeType engine")
keep(harfbuzz          both    "the captions' and the card's text is shaped by HarfBuzz")
keep(highdpiscaling    both    "crisp on screens of every density: the 2x pictures and scaled glyphs")
keep(accessibility     both    "screen readers read Santa's words and the buttons")
keep(tabletevent       both    "children draw with pens: Windows Ink, Wintab and the web's pointer events")
keep(wheelevent        both    "the card scrolls with the wheel, and the pictures ignore it")
keep(cursor            both    "the pointer's shapes: the card's I-beam and the buttons' arrow")
keep(regularexpression both    "app/NoWindow.cpp reads what Qt said when it found no window system")
keep(pcre2             both    "QRegularExpression's engine")
keep(temporaryfile     both    "ui/Fonts.cpp hands the typefaces' settings to FreeType in a temporary file")
# The failure box (app/Failure.cpp): a QMessageBox and what it is made of.
keep(messagebox        both    "the failure box")
keep(dialog            both    "QMessageBox is a QDialog")
keep(dialogbuttonbox   both    "the failure box's OK button")
keep(label             both    "the failure box's text")
keep(checkbox          both    "QMessageBox needs it (its don't-ask-again box)")
keep(abstractbutton    both    "the push buttons")
keep(pushbutton        both    "the four step buttons and the loudspeaker")
# The card (a QPlainTextEdit): a child may type on it, scroll it and use its context menu.
keep(textedit          both    "the greeting card is a QPlainTextEdit")
keep(widgettextcontrol both    "the card's text editing")
keep(scrollarea        both    "the card scrolls its text")
keep(scrollbar         both    "QAbstractScrollArea needs it, though the card's bars are hidden")
keep(abstractslider    both    "QScrollBar is a QAbstractSlider")
keep(slider            both    "QScrollBar needs it")
keep(menu              both    "the card's context menu")
keep(contextmenu       both    "the card's context menu")
keep(action            both    "the entries of the card's context menu")
keep(shortcut          both    "the card's editing keys (Ctrl+C, Ctrl+Z, ...) and the buttons' Enter")
keep(clipboard         both    "cutting, copying and pasting on the card")
keep(draganddrop       both    "dragging text onto and off the card")
keep(imageformat_xpm   both    "Qt's drag and drop needs it (its drag cursors are XPM pictures)")
keep(im                both    "typing on the card through input methods and the touch keyboard")
keep(library           both    "Qt's input methods need it")
# What Qt itself does not build without (Qt 6.4).
keep(settings          both    "Qt 6.4 does not build without QSettings")
keep(toolbar           both    "Qt 6.4 does not build without QToolBar")
keep(mainwindow        both    "QToolBar needs it")
keep(toolbutton        both    "QToolBar needs it")
keep(resizehandler     both    "QMainWindow needs it")
keep(menubar           both    "Qt 6.4 does not build without QMenuBar")
keep(buttongroup       both    "Qt 6.4 does not build without QButtonGroup")
keep(groupbox          both    "QButtonGroup needs it")
keep(itemviews         both    "Qt 6.4's styles do not build without the item views")
keep(itemmodel         both    "the item views need it")
keep(imageformat_png   both    "Qt 6.4's styles do not build without it; the icon tool writes PNG images")
keep(png               both    "Qt's PNG format needs it")
keep(cborstreamreader  both    "Qt reads its built-in plugins' metadata as CBOR")
keep(textdate          both    "Qt 6.4 does not build without QDateTime's text forms")
keep(datestring        both    "Qt 6.4 does not build without QDateTime's text forms")
# Only where the platform or the tests need it.
keep(thread            windows "real locks, where Windows may call in from threads of its own, and QtTest's watchdog (90 KB)")
keep(opengl            web     "Qt 6.4's backing store for the web draws through WebGL")
keep(testlib           windows "the unit tests run under Wine")
keep(imageformat_bmp   windows "the tests check the program's own BMP reader (assets/Bmp.cpp) against Qt's")
keep(process           windows "the unit tests start the program (QProcess)")
keep(processenvironment windows "QProcess needs it")
keep(mimetype          web     "Qt 6.4's platform for the web does not build without it (its drag and drop)")
keep(filesystemmodel   web     "Qt 6.4's OpenGL widgets (built with OpenGL) do not build without it")

# Components: what Qt builds beyond its classes, which configure.cmake does not list in a
# SECTION.
set(OptionalComponents
    gui widgets network sql printsupport dbus concurrent xml testlib # modules
    style-fusion style-windows style-windowsvista style-mac style-android # styles
    png gif ico jpeg # image formats (BMP, XPM and the others are in a SECTION)
    opengl vulkan direct2d # graphics interfaces
    mimetype-database harfbuzz freetype pcre2) # data tables and third-party libraries

# Each optional feature, from Qt's own configure files.
set(optional ${OptionalComponents})
foreach(file configure.cmake src/corelib/configure.cmake src/gui/configure.cmake
             src/widgets/configure.cmake)
    file(READ "${CMAKE_SOURCE_DIR}/${file}" text)
    # One qt_feature(...) call to its closing parenthesis at the start of a line.
    string(REGEX MATCHALL "qt_feature\\(\"[^\"]+\"[^\n]*\n([^)][^\n]*\n)*\\)" calls "${text}")
    foreach(call IN LISTS calls)
        if(call MATCHES "\n *SECTION " AND call MATCHES "^qt_feature\\(\"([^\"]+)\"")
            list(APPEND optional ${CMAKE_MATCH_1}) # the match last made
        endif()
    endforeach()
endforeach()
foreach(feature IN LISTS kept)
    if(NOT feature IN_LIST optional)
        message(FATAL_ERROR "kept feature '${feature}' is not an optional feature of this Qt")
    endif()
endforeach()
list(REMOVE_DUPLICATES optional)
foreach(feature IN LISTS optional)
    string(REPLACE "-" "_" name "${feature}")
    if(feature IN_LIST kept)
        set(FEATURE_${name} ON CACHE BOOL "")
    else()
        set(FEATURE_${name} OFF CACHE BOOL "")
    endif()
endforeach()

# Built for size, but for the raster painting, which -Os made measurably slower
# (packaging/qt/patches/raster-painting-at-full-speed.patch, bench/run-wine-benchmarks.sh).
set(FEATURE_optimize_size ON CACHE BOOL "")
