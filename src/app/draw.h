#ifndef DRAW_H
#define DRAW_H

#include <QFlags>
#include <QLine>
#include <QPoint>
#include <QWidget>

#include <optional>

class Point;
class Line;

// The canvas: paints the main window's point and line, which it reads through
// pointers and never owns. It handles no input, so mouse presses on it pass on
// to the main window.
//
// Beside them it shows what the main window asks for: the line's direction,
// the line being dragged, the keyboard's cursor, and which positions lie off
// the canvas. These are painted first and never in black, so that they
// neither hide nor move a pixel of the mark and the line.
class draw : public QWidget
{
public:
    // The point's mark is the circle inscribed in a square of this side, whose
    // top-left corner is the point.
    static constexpr int markSize = 5;
    // The arrowhead at the line's end reaches this far back along the line.
    static constexpr int arrowheadLength = 9;

    // The positions of the model that the canvas reports when they lie off it.
    enum Position { PointPosition = 0x1, LineStart = 0x2, LineEnd = 0x4 };
    using Positions = QFlags<Position>;

    explicit draw(QWidget* parent);

    void setPoint(Point* p) { this->p = p; }
    void setLine(Line* l) { this->l = l; }

    // Like the model, these are in the parent window's coordinates, and none
    // triggers a repaint.
    // The line being dragged, shown in place of the line until it is cleared.
    void setPreview(std::optional<QLine> preview) { this->preview = preview; }
    void setKeyboardCursor(std::optional<QPoint> at) { keyboardCursor = at; }
    void setReportedOffCanvas(Positions positions) { reported = positions; }

    // Whether a position of the model is painted within the canvas.
    bool shows(Point position) const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void paintOffCanvasNotices(QPainter& painter) const;

    Point* p = nullptr;
    Line* l = nullptr;
    std::optional<QLine> preview;
    std::optional<QPoint> keyboardCursor;
    Positions reported;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(draw::Positions)

#endif // DRAW_H
