/*
 * Finds and compares pixels in screenshots, keeping no state between calls. One template scans an
 * area for the pixels that a predicate accepts; the search for a colour, the search for ink and
 * the cropping all rest on it. The canvas comparison works on its own: it looks up the black
 * pixels of each image in the other and words what is left over as text.
 */
#include "screenreading.h"

#include <QStringList>

#include <algorithm>

namespace {

constexpr qsizetype examplesShown = 5;

// The bounding box of the pixels of image in area for which wanted is true.
template <typename Wanted> QRect boundingBox(const QImage& image, const QRect& area, Wanted wanted)
{
    // RGB32 holds one QRgb per pixel with alpha 0xff, so rows can be read as QRgb below, and a
    // colour to compare with must be opaque too.
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    const QRect inside = area & pixels.rect();
    // Starting beyond the opposite edges lets the first match set both left and right.
    int left = pixels.width();
    int right = -1;
    int top = -1;
    int bottom = -1;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (wanted(row[x])) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = top < 0 ? y : top;
                bottom = y;
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

bool isBlack(const QImage& image, QPoint at)
{
    return (image.pixel(at) & RGB_MASK) == 0;
}

QString examples(const QList<QPoint>& points)
{
    QStringList shown;
    for (qsizetype i = 0; i < std::min(points.size(), examplesShown); ++i)
        shown += QStringLiteral("(%1, %2)").arg(points.at(i).x()).arg(points.at(i).y());
    if (points.size() > examplesShown)
        shown += QStringLiteral("...");
    return shown.join(QStringLiteral(", "));
}

} // namespace

QImage ink(const QImage& image, QRgb background)
{
    const QRect box = inkBox(image, image.rect(), background);
    // Copying a null rectangle would return the whole image, so the case without ink is told apart
    // first.
    return box.isNull() ? QImage() : image.copy(box).convertToFormat(QImage::Format_RGB32);
}

QRect boxOf(const QImage& image, QRgb colour)
{
    return boundingBox(image, image.rect(), [colour](QRgb pixel) { return pixel == colour; });
}

QRect inkBox(const QImage& image, const QRect& area, QRgb background)
{
    return boundingBox(image, area, [background](QRgb pixel) { return pixel != background; });
}

QString canvasDifference(const QImage& window, const QRect& area, const QImage& reference, int slack)
{
    // Clipping to both images keeps every pixel read in bounds; ink outside their overlap is not
    // compared.
    const QRect inside = area & window.rect() & reference.rect();
    const auto inkNear = [inside, slack](const QImage& image, QPoint at) {
        // Slack 1 searches a 3 x 3 square, slack 0 the pixel alone.
        const QRect near = QRect(at - QPoint(slack, slack), at + QPoint(slack, slack)) & inside;
        for (int y = near.top(); y <= near.bottom(); ++y) {
            for (int x = near.left(); x <= near.right(); ++x) {
                if (isBlack(image, QPoint(x, y)))
                    return true;
            }
        }
        return false;
    };
    QList<QPoint> missing;
    QList<QPoint> stray;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QPoint at(x, y);
            // With slack 1, black at (10, 10) here and (11, 11) in the window match; at (12, 10)
            // instead, one pixel is missing and one stray.
            if (isBlack(reference, at) && !inkNear(window, at))
                missing.append(at);
            if (isBlack(window, at) && !inkNear(reference, at))
                stray.append(at);
        }
    }
    QStringList differences;
    if (!missing.isEmpty())
        differences
            += QStringLiteral("%1 pixels are not painted, such as %2").arg(missing.size()).arg(examples(missing));
    if (!stray.isEmpty())
        differences += QStringLiteral("%1 pixels are painted where nothing belongs, such as %2")
                           .arg(stray.size())
                           .arg(examples(stray));
    return differences.join(QStringLiteral("; "));
}
