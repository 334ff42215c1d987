#include "widget.h"
#include "ui_widget.h"

#include <QMouseEvent>

Widget::Widget(QWidget* parent)
    : QWidget(parent)
    , point(false)
    , line(false)
    , ui(new Ui::Widget)
{
    ui->setupUi(this);
    ui->Canvas->setPoint(&p);
    ui->Canvas->setLine(&l);
}

Widget::~Widget()
{
    delete ui;
}

// Positions arrive in this window's coordinates and are stored as they are,
// unclamped: a release dragged outside the window keeps its real position.
void Widget::mousePressEvent(QMouseEvent* e)
{
    const QPoint at = e->position().toPoint();
    if (point) {
        p.setX(at.x());
        p.setY(at.y());
        ui->Canvas->update();
    } else if (line) {
        l.setP1(Point(at.x(), at.y()));
    }
}

void Widget::mouseReleaseEvent(QMouseEvent* e)
{
    if (line) {
        const QPoint at = e->position().toPoint();
        l.setP2(Point(at.x(), at.y()));
    }
    ui->Canvas->update();
}

// The answers are the program's own words, the same in every language.
void Widget::on_pushButton_3_clicked()
{
    const int side = a.PointLine(p, l);
    const char* answer = side == 1 ? "vlevo" : side == 0 ? "vpravo" : "Na primce";
    ui->label->setText(QString::fromLatin1(answer));
}

void Widget::on_pushButton_2_clicked()
{
    line = true;
    point = false;
}

void Widget::on_pushButton_clicked()
{
    point = true;
    line = false;
}
