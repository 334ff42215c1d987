#include "widget.h"
#include "ui_widget.h"

#include "accessibleinterfaces.h"
#include "announcer.h"
#include "answers.h"
#include "coordinatesdialog.h"
#include "coordinatetext.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QShortcut>
#include <QToolButton>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>

namespace {

const QKeySequence pointKeys(Qt::ALT | Qt::Key_P);
const QKeySequence lineKeys(Qt::ALT | Qt::Key_L);
const QKeySequence analyzeKeys(Qt::ALT | Qt::Key_A);
const QKeySequence coordinatesKeys(Qt::ALT | Qt::Key_C);

bool sameBits(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

bool samePosition(Point a, Point b)
{
    return sameBits(a.getX(), b.getX()) && sameBits(a.getY(), b.getY());
}

bool isReturn(const QKeyEvent* key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

Widget::Widget(QWidget* parent)
    : QWidget(parent)
    , point(false)
    , line(false)
    , ui(new Ui::Widget)
{
    installAccessibleInterfaces();
    ui->setupUi(this);
    ui->Canvas->setPoint(&p);
    ui->Canvas->setLine(&l);

    // The modes show which one holds; none does before the first choice.
    for (QPushButton* mode : {ui->pushButton, ui->pushButton_2}) {
        mode->setCheckable(true);
        mode->setAutoExclusive(true);
    }
    // A button may be checked without a click: assistive technologies check
    // a radio button by its Toggle action, which sends no clicked(). The mode
    // follows what the button shows all the same.
    const auto followChecked = [this](QPushButton* mode, void (Widget::*choose)()) {
        connect(mode, &QAbstractButton::toggled, this, [this, choose](bool checked) {
            if (checked)
                (this->*choose)();
        });
    };
    followChecked(ui->pushButton, &Widget::on_pushButton_clicked);
    followChecked(ui->pushButton_2, &Widget::on_pushButton_2_clicked);
    announcer = new Announcer(this);
    setUpCoordinatesButton();
    setUpKeyboard();
    setUpToolTips();
    ui->Canvas->setAccessibleName(tr("Canvas"));
    describeCanvas();
}

Widget::~Widget()
{
    delete ui;
}

// Positions arrive in this window's coordinates and are stored as they are,
// unclamped: a release dragged outside the window keeps its real position.
void Widget::mousePressEvent(QMouseEvent* e)
{
    keyboardLineStart.reset();
    pressAt(e->position().toPoint());
}

void Widget::mouseReleaseEvent(QMouseEvent* e)
{
    releaseAt(e->position().toPoint());
}

// Moves reach the window only while a button is down, so this follows a
// drag; the line itself changes only when the drag ends.
void Widget::mouseMoveEvent(QMouseEvent* e)
{
    if (!line || !dragStart)
        return;
    ui->Canvas->setPreview(QLine(*dragStart, e->position().toPoint()));
    ui->Canvas->update();
}

void Widget::pressAt(QPoint at)
{
    if (point) {
        p.setX(at.x());
        p.setY(at.y());
        typed.setFlag(draw::PointPosition, false);
        ui->Canvas->update();
    } else if (line) {
        l.setP1(Point(at.x(), at.y()));
        typed.setFlag(draw::LineStart, false);
        dragStart = at;
    }
    ui->Canvas->setReportedOffCanvas(typed);
    describeCanvas();
}

void Widget::releaseAt(QPoint at)
{
    if (line) {
        l.setP2(Point(at.x(), at.y()));
        typed.setFlag(draw::LineEnd, false);
    }
    dragStart.reset();
    ui->Canvas->setPreview(std::nullopt);
    ui->Canvas->setReportedOffCanvas(typed);
    ui->Canvas->update();
    describeCanvas();
}

// The answers are the program's own words, the same in every language.
void Widget::on_pushButton_3_clicked()
{
    const int side = a.PointLine(p, l);
    ui->label->setText(answerText(side));
    announcer->announce(ui->label->text());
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

// Shortcuts act where the focus is, so that the canvas's cursor keeps it;
// Return presses a focused button, as Space does; the canvas, reached with
// Tab, takes arrow keys and Space like a mouse.
void Widget::setUpKeyboard()
{
    const auto chooseMode = [this](QPushButton* mode, const QString& announcement) {
        mode->click();
        announcer->announce(announcement);
    };
    new QShortcut(pointKeys, this, [=, this] { chooseMode(ui->pushButton, tr("Point mode")); });
    new QShortcut(lineKeys, this, [=, this] { chooseMode(ui->pushButton_2, tr("Line mode")); });
    new QShortcut(analyzeKeys, this, [this] { ui->pushButton_3->click(); });
    new QShortcut(coordinatesKeys, this, [this] { coordinatesButton->click(); });

    for (QAbstractButton* button : {static_cast<QAbstractButton*>(ui->pushButton),
                                    static_cast<QAbstractButton*>(ui->pushButton_2),
                                    static_cast<QAbstractButton*>(coordinatesButton),
                                    static_cast<QAbstractButton*>(ui->pushButton_3)})
        button->installEventFilter(this);

    ui->Canvas->setFocusPolicy(Qt::TabFocus);
    ui->Canvas->installEventFilter(this);

    setTabOrder(ui->Canvas, ui->pushButton);
    setTabOrder(ui->pushButton, ui->pushButton_2);
    setTabOrder(ui->pushButton_2, coordinatesButton);
    setTabOrder(coordinatesButton, ui->pushButton_3);
    ui->pushButton->setFocus();
}

// Placed by hand in the free space above "Analyze", outside the layout, so
// that every other widget keeps its place.
void Widget::setUpCoordinatesButton()
{
    coordinatesButton = new QToolButton(this);
    coordinatesButton->setObjectName(QStringLiteral("coordinatesButton"));
    coordinatesButton->setText(tr("x, y\u2026"));
    coordinatesButton->setAccessibleName(tr("Coordinates"));
    connect(coordinatesButton, &QToolButton::clicked, this, &Widget::openCoordinates);
    ui->label->installEventFilter(this);
    placeCoordinatesButton();
}

// Each names its shortcut, which screen readers speak with the description.
void Widget::setUpToolTips()
{
    const auto keys = [](const QKeySequence& sequence) { return sequence.toString(QKeySequence::NativeText); };
    ui->pushButton->setToolTip(tr("Point mode (%1): a click on the canvas places the point. On the canvas, the "
                                  "arrow keys move its cursor, and Space places the point there.")
                                   .arg(keys(pointKeys)));
    ui->pushButton_2->setToolTip(tr("Line mode (%1): press on the canvas where the line starts, drag, and release "
                                    "where it ends. On the canvas, Space at its start and again at its end draws it.")
                                     .arg(keys(lineKeys)));
    ui->pushButton_3->setToolTip(tr("Analyze (%1): tells on which side of the line the point lies.")
                                     .arg(keys(analyzeKeys)));
    coordinatesButton->setToolTip(tr("Coordinates (%1): see and type the exact coordinates of the point and of the "
                                     "line's ends.")
                                      .arg(keys(coordinatesKeys)));
    ui->label->setToolTip(tr("The answer, for the line walked from its start to its end: vlevo, the point lies "
                             "left of it; vpravo, right of it; Na primce, on it (on the whole straight line), or "
                             "the line has no direction."));
}

bool Widget::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == ui->Canvas) {
        if (type == QEvent::KeyPress)
            return canvasKeyPressed(static_cast<QKeyEvent*>(event));
        // The canvas repaints itself as it gains or loses the focus.
        if (type == QEvent::FocusIn) {
            if (!keyboardCursor)
                keyboardCursor = ui->Canvas->geometry().center();
            ui->Canvas->setKeyboardCursor(keyboardCursor);
        } else if (type == QEvent::FocusOut) {
            if (std::exchange(keyboardLineStart, std::nullopt))
                ui->Canvas->setPreview(std::nullopt);
            ui->Canvas->setKeyboardCursor(std::nullopt);
        }
        return false;
    }
    if (watched == ui->label || watched == ui->pushButton_3) {
        if (type == QEvent::Move || type == QEvent::Resize)
            placeCoordinatesButton();
    }
    if (type == QEvent::KeyPress && isReturn(static_cast<QKeyEvent*>(event))) {
        if (auto* button = qobject_cast<QAbstractButton*>(watched)) {
            button->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool Widget::canvasKeyPressed(QKeyEvent* key)
{
    const int step = key->modifiers() & Qt::ShiftModifier ? 10 : 1;
    switch (key->key()) {
    case Qt::Key_Left:
        moveKeyboardCursor(QPoint(-step, 0));
        return true;
    case Qt::Key_Right:
        moveKeyboardCursor(QPoint(step, 0));
        return true;
    case Qt::Key_Up:
        moveKeyboardCursor(QPoint(0, -step));
        return true;
    case Qt::Key_Down:
        moveKeyboardCursor(QPoint(0, step));
        return true;
    case Qt::Key_Escape:
        if (!keyboardLineStart)
            return false;
        keyboardLineStart.reset();
        ui->Canvas->setPreview(std::nullopt);
        ui->Canvas->update();
        announcer->announce(tr("No line drawn."));
        return true;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        break;
    default:
        return false;
    }

    // Space acts at the cursor as a click does there; in line mode the
    // first one marks the start, and the second one presses there and
    // releases at the cursor, as a drag does.
    const QPoint at = keyboardCursor.value_or(ui->Canvas->geometry().center());
    if (line && !keyboardLineStart) {
        keyboardLineStart = at;
        ui->Canvas->setPreview(QLine(at, at));
        ui->Canvas->update();
        announcer->announce(tr("The line starts at %1. Move to its end and press Space.").arg(describe(at)));
        return true;
    }
    pressAt(std::exchange(keyboardLineStart, std::nullopt).value_or(at));
    releaseAt(at);
    if (point)
        announcer->announce(tr("Point at %1.").arg(describe(p)));
    else if (line)
        announcer->announce(tr("Line from %1 to %2.").arg(describe(l.getP1()), describe(l.getP2())));
    else
        announcer->announce(tr("Choose Point or Line first."));
    return true;
}

// The cursor stays on the canvas; it is kept in the window's coordinates,
// like the positions it sets.
void Widget::moveKeyboardCursor(QPoint by)
{
    const QPoint at = keyboardCursor.value_or(ui->Canvas->geometry().center()) + by;
    keyboardCursor = onCanvas(at);
    ui->Canvas->setKeyboardCursor(keyboardCursor);
    if (keyboardLineStart)
        ui->Canvas->setPreview(QLine(*keyboardLineStart, *keyboardCursor));
    ui->Canvas->update();
    announcer->announce(describe(*keyboardCursor));
}

QPoint Widget::onCanvas(QPoint at) const
{
    const QRect canvas = ui->Canvas->geometry();
    return QPoint(std::clamp(at.x(), canvas.left(), canvas.right()), std::clamp(at.y(), canvas.top(), canvas.bottom()));
}

void Widget::openCoordinates()
{
    if (!coordinatesDialog) {
        coordinatesDialog = new CoordinatesDialog(this);
        connect(coordinatesDialog, &CoordinatesDialog::applied, this, &Widget::applyCoordinates);
        connect(coordinatesDialog, &QDialog::finished, this, [this] { activateWindow(); });
    }
    coordinatesDialog->setCoordinates(p, l);
    coordinatesDialog->open();
    // Without a window manager, as on a bare X server, nothing else would.
    coordinatesDialog->activateWindow();
}

void Widget::applyCoordinates(Point typedPoint, Line typedLine)
{
    // A position counts as typed where the dialog changed it.
    if (!samePosition(typedPoint, p))
        typed |= draw::PointPosition;
    if (!samePosition(typedLine.getP1(), l.getP1()))
        typed |= draw::LineStart;
    if (!samePosition(typedLine.getP2(), l.getP2()))
        typed |= draw::LineEnd;
    p = typedPoint;
    l = typedLine;
    ui->Canvas->setReportedOffCanvas(typed);
    ui->Canvas->update();
    describeCanvas();
}

void Widget::placeCoordinatesButton()
{
    const QRect analyze = ui->pushButton_3->geometry();
    const int spacing = ui->verticalLayout->spacing();
    const QRect place(analyze.left(), analyze.top() - spacing - analyze.height(), analyze.width(), analyze.height());
    coordinatesButton->setGeometry(place);
    // Where the free space has no room for it, the shortcut stays.
    coordinatesButton->setVisible(place.top() > ui->label->geometry().bottom() + spacing);
    if (keyboardCursor)
        keyboardCursor = onCanvas(*keyboardCursor);
    describeCanvas();
}

QString Widget::describe(QPoint position) const
{
    return describe(Point(position.x(), position.y()));
}

QString Widget::describe(Point position) const
{
    return tr("x %1, y %2")
        .arg(QString::fromStdString(shortestText(position.getX())),
             QString::fromStdString(shortestText(position.getY())));
}

// Where the point and the line are, and which of them the canvas does not show.
void Widget::describeCanvas()
{
    QString description = ui->Canvas->shows(p) ? tr("Point at %1.").arg(describe(p))
                                               : tr("Point at %1, off the canvas.").arg(describe(p));
    description += QLatin1Char(' ') + tr("Line from %1 to %2.").arg(describe(l.getP1()), describe(l.getP2()));
    const bool startShown = ui->Canvas->shows(l.getP1());
    const bool endShown = ui->Canvas->shows(l.getP2());
    if (!startShown && !endShown)
        description += QLatin1Char(' ') + tr("Both its ends lie off the canvas.");
    else if (!startShown)
        description += QLatin1Char(' ') + tr("Its start lies off the canvas.");
    else if (!endShown)
        description += QLatin1Char(' ') + tr("Its end lies off the canvas.");
    ui->Canvas->setAccessibleDescription(description);
}
