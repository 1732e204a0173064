// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Fonts.h"

#include <QByteArray>
#include <QDir>
#include <QFontDatabase>
#include <QResource>
#include <QStringList>
#include <QTemporaryFile>

namespace Fonts {
namespace {

// The rendering settings of a default Debian desktop (antialiased, slight hinting, the
// default LCD filter, no autohinter), which the window's pictures were drawn with. No <dir>:
// fontconfig scans no folders and keeps no caches, and the only faces are the program's, so
// any family asked for but the card's, the failure box's and Qt's own included, comes out
// as the built-in sans.
constexpr char PrivateConfiguration[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <match target="font">
    <edit name="antialias" mode="assign"><bool>true</bool></edit>
    <edit name="hinting" mode="assign"><bool>true</bool></edit>
    <edit name="hintstyle" mode="assign"><const>hintslight</const></edit>
    <edit name="autohint" mode="assign"><bool>false</bool></edit>
    <edit name="lcdfilter" mode="assign"><const>lcddefault</const></edit>
  </match>
  <config><rescan><int>0</int></rescan></config>
</fontconfig>
)";

const QString SansSerifFamily = QStringLiteral("Liberation Sans");
const QString HandwritingFamily = QStringLiteral("Z003");

QFont withPixelSize(const QString &family, int pixelSize)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setStyleStrategy(QFont::NoSubpixelAntialias);
#ifdef Q_OS_WASM
    // The web has no fontconfig to ask for the desktop's slight hinting, and Qt's FreeType
    // engine draws unhinted unless told: the glyphs would come out a pixel off here and there.
    font.setHintingPreference(QFont::PreferVerticalHinting);
#endif
    return font;
}

// The font files are stored uncompressed in the program, so the font database can read them
// where they lie instead of copying each one.
void addBuiltIn(const QStringList &files)
{
    for (const QString &file : files) {
        const QResource font(file);
        const auto bytes = reinterpret_cast<const char *>(font.data());
        QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(bytes, qsizetype(font.size())));
    }
}

} // namespace

// fontconfig reads its configuration from the file FONTCONFIG_FILE names, and only once
// (no rescans), so the file is needed only until the fonts are loaded. Where it cannot be
// written, the system's configuration stays: a slower start, the desktop's settings.
// Windows has no fontconfig, and its own engine (GDI) would draw the faces otherwise and
// cannot read the handwriting face's Type 1 file at all: Qt's FreeType engine draws them
// there, as on Linux. A platform named by the person (QT_QPA_PLATFORM, -platform) stands.
std::unique_ptr<QTemporaryFile> usePrivateConfiguration()
{
#ifdef Q_OS_WIN
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "windows:fontengine=freetype");
    return nullptr;
#else
    auto file =
        std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/bartkringel-fonts-XXXXXX.conf"));
    const qint64 size = sizeof PrivateConfiguration - 1;
    if (!file->open() || file->write(PrivateConfiguration, size) != size || !file->flush())
        return nullptr;
    qputenv("FONTCONFIG_FILE", QFile::encodeName(file->fileName()));
    return file;
#endif
}

void load()
{
    static const bool loaded = [] {
        addBuiltIn({":/fonts/LiberationSans-Regular.ttf", ":/fonts/LiberationSans-Bold.ttf",
                    ":/fonts/LiberationSans-Italic.ttf"});
        return true;
    }();
    Q_UNUSED(loaded);
}

QFont sansSerif(int pixelSize)
{
    return withPixelSize(SansSerifFamily, pixelSize);
}

// Only the greeting card writes by hand, and it shows long after start-up: its face is read
// the first time it is asked for.
QFont handwriting(int pixelSize)
{
    static const bool loaded = [] {
        addBuiltIn({":/fonts/Z003-MediumItalic.t1"});
        return true;
    }();
    Q_UNUSED(loaded);
    return withPixelSize(HandwritingFamily, pixelSize);
}

} // namespace Fonts
