#include "assets/Artwork.h"

#include <QPainter>

// Placeholder pictures until Santa's artwork is in: plain green frames that differ only in
// the mouth rectangle, so the frame on screen can be told.
namespace Artwork {

QImage frame(int number)
{
    QImage image(500, 375, QImage::Format_Indexed8);
    image.setColorTable({qRgb(0, 131, 0), qRgb(8 * number, 8 * number, 8 * number)});
    image.fill(0);
    for (int y = 226; y <= 252; ++y)
        for (int x = 264; x <= 326; ++x)
            image.setPixel(x, y, 1);
    return image;
}

QImage glyph(int number)
{
    QImage image(25, 25, QImage::Format_ARGB32);
    image.fill(number == 1 ? Qt::yellow : Qt::darkBlue);
    return image;
}

QIcon icon()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return QIcon(QPixmap::fromImage(image));
}

} // namespace Artwork
