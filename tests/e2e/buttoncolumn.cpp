#include "buttoncolumn.h"

#include <QList>

#include <algorithm>
#include <utility>

namespace {

constexpr int buttonCount = 3;
// The layout's spacing between the canvas and the column. The answer area
// starts this far left of what the buttons paint, so that it holds the label
// even where the label's text starts left of a button's visible frame.
constexpr int columnSpacing = 6;

bool rowHasContent(const QImage& image, int y, QRgb background)
{
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
        if (row[x] != background)
            return true;
    }
    return false;
}

// The bounding box of what differs from the background in the given rows.
QRect contentOfRows(const QImage& image, int top, int bottom, QRgb background)
{
    int left = image.width();
    int right = -1;
    for (int y = top; y <= bottom; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (row[x] != background) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

std::optional<ButtonColumn> ButtonColumn::find(const QImage& window, QString* why)
{
    // The top-left corner lies in the window's margin.
    const QRgb background = window.pixel(0, 0);

    QList<std::pair<int, int>> bands;
    for (int y = 0; y < window.height(); ++y) {
        if (!rowHasContent(window, y, background))
            continue;
        if (!bands.isEmpty() && bands.last().second == y - 1)
            bands.last().second = y;
        else
            bands.append({y, y});
    }
    if (bands.size() != buttonCount) {
        QStringList seen;
        for (const auto& [top, bottom] : bands)
            seen += QStringLiteral("%1..%2").arg(top).arg(bottom);
        *why = QStringLiteral("expected the three buttons alone to stand out of the window's "
                              "background, found %1 bands of content at rows [%2]")
                   .arg(bands.size())
                   .arg(seen.join(QStringLiteral(", ")));
        return std::nullopt;
    }

    ButtonColumn column;
    column.background = background;
    column.point = contentOfRows(window, bands[0].first, bands[0].second, background);
    column.line = contentOfRows(window, bands[1].first, bands[1].second, background);
    column.analyze = contentOfRows(window, bands[2].first, bands[2].second, background);
    const int columnLeft = std::min({column.point.left(), column.line.left(), column.analyze.left()});
    column.answerArea = QRect(QPoint(columnLeft - columnSpacing, column.line.bottom() + 1),
                              QPoint(window.width() - 1, column.analyze.top() - 1));
    column.canvasArea = QRect(QPoint(0, 0), QPoint(column.answerArea.left() - 1, window.height() - 1));
    return column;
}
