#ifndef WIDGET_H
#define WIDGET_H

#include <QPoint>
#include <QWidget>

#include <optional>

#include "analysis.h"
#include "draw.h"
#include "line.h"
#include "point.h"

QT_BEGIN_NAMESPACE
namespace Ui {
class Widget;
}
QT_END_NAMESPACE

class Announcer;
class CoordinatesDialog;
class QKeyEvent;
class QMouseEvent;
class QToolButton;

// The main window: owns the user's point and line, switches between point and
// line input, and tells on which side of the line the point lies.
//
// Beside the mouse it takes the keyboard: shortcuts for the modes, for
// Analyze and for the exact coordinates, Return on a focused button, and a
// cursor on the canvas. Screen readers hear each answer.
class Widget : public QWidget
{
    Q_OBJECT

public:
    explicit Widget(QWidget* parent = nullptr);
    ~Widget() override;

    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void on_pushButton_3_clicked();
    void on_pushButton_2_clicked();
    void on_pushButton_clicked();

private:
    void setUpKeyboard();
    void setUpCoordinatesButton();
    void setUpToolTips();
    // What a press and a release of the mouse do at a position of the window.
    void pressAt(QPoint at);
    void releaseAt(QPoint at);
    bool canvasKeyPressed(QKeyEvent* key);
    void moveKeyboardCursor(QPoint by);
    QPoint onCanvas(QPoint at) const;
    void openCoordinates();
    void applyCoordinates(Point typedPoint, Line typedLine);
    void placeCoordinatesButton();
    void describeCanvas();
    QString describe(Point position) const;
    QString describe(QPoint position) const;

    bool point;
    bool line;
    Point p;
    Line l;
    Analysis a;
    Ui::Widget* ui;

    // The positions last set by typing them, not with the mouse or keys.
    draw::Positions typed;
    // Where the line being dragged with the mouse started.
    std::optional<QPoint> dragStart;
    // The canvas's keyboard cursor, once it has had the focus, and where a
    // line drawn with keys starts.
    std::optional<QPoint> keyboardCursor;
    std::optional<QPoint> keyboardLineStart;
    QToolButton* coordinatesButton = nullptr;
    CoordinatesDialog* coordinatesDialog = nullptr;
    Announcer* announcer = nullptr;
};

#endif // WIDGET_H
