/*
 * Collects the black pixels of a screenshot and compares them with those of a picture that
 * QPainter draws from the expected shapes. Both lists come from blackPixels(), which gives them
 * the same clipping and the same order, and describeDifference() needs that order to compare them.
 */
#include "canvasink.h"

#include <QPainter>
#include <QPen>
#include <QStringList>

#include <algorithm>
#include <iterator>

namespace {

constexpr int markSize = 5;
constexpr qsizetype examplesShown = 5;

// Must match the order in which blackPixels() scans, as std::set_difference needs both lists
// sorted by it: (9, 1) comes before (0, 2).
bool rowThenColumn(QPoint a, QPoint b)
{
    return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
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

QList<QPoint> blackPixels(const QImage& window, const QRect& area)
{
    QList<QPoint> black;
    // Clipping keeps pixel() within the image; an area wholly outside leaves an empty rectangle,
    // for which the loops do not run.
    const QRect inside = area & window.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            // The mask drops the alpha byte, so 0xff000000 counts as black while 0xff010101 does
            // not.
            if ((window.pixel(x, y) & RGB_MASK) == 0)
                black.append(QPoint(x, y));
        }
    }
    return black;
}

QList<QPoint> expectedBlackPixels(QSize windowSize, const QRect& area, std::optional<QPoint> markCorner,
                                  std::optional<QLine> line)
{
    QImage image(windowSize, QImage::Format_RGB32);
    // A new QImage holds uninitialised data, which could pass for black pixels.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    if (markCorner)
        painter.drawEllipse(QRect(*markCorner, QSize(markSize, markSize)));
    if (line)
        painter.drawLine(*line);
    painter.end();
    return blackPixels(image, area);
}

QString describeDifference(const QList<QPoint>& seen, const QList<QPoint>& expected)
{
    QList<QPoint> missing;
    QList<QPoint> extra;
    std::set_difference(expected.begin(), expected.end(), seen.begin(), seen.end(),
                        std::back_inserter(missing), rowThenColumn);
    std::set_difference(seen.begin(), seen.end(), expected.begin(), expected.end(),
                        std::back_inserter(extra), rowThenColumn);
    QStringList parts;
    if (!missing.isEmpty())
        parts += QStringLiteral("%1 black pixels missing: %2").arg(missing.size()).arg(examples(missing));
    if (!extra.isEmpty())
        parts += QStringLiteral("%1 black pixels too many: %2").arg(extra.size()).arg(examples(extra));
    // Equal lists leave no parts, so the text is empty exactly when nothing differs.
    return parts.join(QStringLiteral("; "));
}
