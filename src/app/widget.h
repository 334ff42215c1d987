#ifndef WIDGET_H
#define WIDGET_H

#include <QWidget>

#include "analysis.h"
#include "line.h"
#include "point.h"

QT_BEGIN_NAMESPACE
namespace Ui {
class Widget;
}
QT_END_NAMESPACE

class QMouseEvent;

// The main window: owns the user's point and line, switches between point and
// line input, and tells on which side of the line the point lies.
class Widget : public QWidget
{
    Q_OBJECT

public:
    explicit Widget(QWidget* parent = nullptr);
    ~Widget() override;

    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private slots:
    void on_pushButton_3_clicked();
    void on_pushButton_2_clicked();
    void on_pushButton_clicked();

private:
    bool point;
    bool line;
    Point p;
    Line l;
    Analysis a;
    Ui::Widget* ui;
};

#endif // WIDGET_H
