#ifndef DRAW_H
#define DRAW_H

#include <QWidget>

class Point;
class Line;

// The canvas: paints the main window's point and line, which it reads through
// pointers and never owns. It handles no input, so mouse presses on it pass on
// to the main window.
class draw : public QWidget
{
public:
    // The point's mark is the circle inscribed in a square of this side, whose
    // top-left corner is the point.
    static constexpr int markSize = 5;

    explicit draw(QWidget* parent);

    void setPoint(Point* p) { this->p = p; }
    void setLine(Line* l) { this->l = l; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    Point* p = nullptr;
    Line* l = nullptr;
};

#endif // DRAW_H
