#include "ui/Fonts.h"

#include <QByteArray>
#include <QFontDatabase>
#include <QResource>
#include <QStringList>

namespace Fonts {
namespace {

const QString SansSerifFamily = QStringLiteral("Liberation Sans");
const QString HandwritingFamily = QStringLiteral("Z003");

QFont withPixelSize(const QString &family, int pixelSize)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setStyleStrategy(QFont::NoSubpixelAntialias);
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
        addBuiltIn({":/fonts/Z003-MediumItalic.otf"});
        return true;
    }();
    Q_UNUSED(loaded);
    return withPixelSize(HandwritingFamily, pixelSize);
}

} // namespace Fonts
