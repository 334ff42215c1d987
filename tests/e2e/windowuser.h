#ifndef WINDOWUSER_H
#define WINDOWUSER_H

#include "applicationwindow.h"
#include "buttoncolumn.h"

#include <QImage>
#include <QLine>
#include <QPoint>
#include <QString>

#include <functional>
#include <optional>

class AnswerReader;

// A person at the application's window: opens it, finds its controls on the
// screen, works them with the mouse, and after each action waits until the
// screen shows its effect. Positions are in window coordinates. A failure
// tells what was expected and what the screen showed, and keeps that
// screenshot in the file failureShot.
class WindowUser
{
public:
    WindowUser(const QString& program, const AnswerReader& reader, const QString& failureShot);

    // Starts the program and waits until its window shows its controls.
    bool open();
    // Clicks "Line" and drags the line on the canvas; waits for the canvas
    // to show it.
    bool drawLine(QLine line);
    // Clicks "Point" and clicks on the canvas; waits for the canvas to show
    // the mark with its top-left corner there.
    bool placePoint(QPoint corner);
    // Clicks "Analyze" and waits for the label to show one of the answers.
    std::optional<QString> analyze();

    QRect windowGeometry() const { return window.geometry(); }
    const ButtonColumn& controls() const { return *column; }
    QImage screenshot() const { return window.screenshot(); }
    QString error() const { return failure; }

private:
    // Takes screenshots until one passes check or the deadline has passed;
    // returns the last one.
    QImage waitFor(const std::function<bool(const QImage&)>& check) const;
    bool waitForCanvas(const QString& shown);
    bool fail(const QString& what, const QImage& shot);

    ApplicationWindow window;
    const AnswerReader& reader;
    QString failureShot;
    std::optional<ButtonColumn> column;
    std::optional<QPoint> mark;
    std::optional<QLine> line;
    QString failure;
};

#endif // WINDOWUSER_H
