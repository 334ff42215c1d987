#include "widget.h"

#include "canvasreference.h"
#include "draw.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QMetaMethod>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSpacerItem>
#include <QTest>
#include <QTranslator>

#include <memory>
#include <optional>

Q_DECLARE_METATYPE(Qt::MouseButton)

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget* watched) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// Prefixes every text of the form's context, so that a test can tell which
// texts went through translation and in which context. Like a translation
// made for the form, it knows the texts only without a disambiguating comment.
class MarkingTranslator : public QTranslator
{
public:
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int) const override
    {
        const bool plain = !disambiguation || !*disambiguation;
        return plain && QLatin1String(context) == QLatin1String("Widget")
            ? QStringLiteral("tr:") + QString::fromUtf8(sourceText)
            : QString();
    }
    bool isEmpty() const override { return false; }
};

} // namespace

class tst_Widget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void formIsBuiltAsDesigned();
    void buttonColumnOrder_data();
    void buttonColumnOrder();
    void textsGoThroughTranslation();
    void slotsAreDeclaredInOrder();

    void mouseInput_data();
    void mouseInput();
    void lineIsDrawnThroughTheWindow();
    void switchingModesKeepsPointAndLine();

    void analyzeAnswers_data();
    void analyzeAnswers();
    void answerStaysUntilTheNextAnalysis();

private:
    // Opens a new main window and finds its form's objects, failing the test
    // if one is missing.
    void openWindow();
    template<typename T> void lookUp(const char* name, T*& found) const
    {
        found = window->findChild<T*>(QLatin1String(name));
        QVERIFY2(found, qPrintable(QStringLiteral("the form has no %1 named \"%2\"")
                                       .arg(QLatin1String(T::staticMetaObject.className()), QLatin1String(name))));
    }
    draw* canvas() const { return form.canvas; }
    static void clickButton(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Lets a requested repaint happen and tells how many paints there were.
    int paintsSinceLastAsked();
    QImage expectedCanvas(QPoint markCorner, QLine line) const;
    // Work the window as a user does, through its platform window.
    void drawLine(QPoint from, QPoint to);
    void placePoint(QPoint at);
    QString pressAnalyze();

    std::unique_ptr<Widget> window;
    struct Form
    {
        draw* canvas = nullptr;
        QPushButton* point = nullptr;
        QPushButton* line = nullptr;
        QLabel* answer = nullptr;
        QPushButton* analyze = nullptr;
    } form;
    std::unique_ptr<PaintCounter> paints;
};

void tst_Widget::init()
{
    // The form connects its slots by name: a slot that finds no signal, or
    // more than one, is a broken form.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^QMetaObject::connectSlotsByName: ")));
    openWindow();
}

void tst_Widget::openWindow()
{
    paints.reset();
    window = std::make_unique<Widget>();
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    lookUp("Canvas", form.canvas);
    lookUp("pushButton", form.point);
    lookUp("pushButton_2", form.line);
    lookUp("label", form.answer);
    lookUp("pushButton_3", form.analyze);
    if (QTest::currentTestFailed())
        return;
    paints = std::make_unique<PaintCounter>(canvas());
    paintsSinceLastAsked();
}

void tst_Widget::cleanup()
{
    paints.reset();
    window.reset();
    form = Form();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

int tst_Widget::paintsSinceLastAsked()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return std::exchange(paints->count, 0);
}

// Expects the mark and the line at the given window positions, painted under
// the spot where the mouse was.
QImage tst_Widget::expectedCanvas(QPoint markCorner, QLine line) const
{
    const QPoint origin = canvas()->pos();
    return referenceCanvas(canvas(), markCorner - origin, line.translated(-origin));
}

void tst_Widget::drawLine(QPoint from, QPoint to)
{
    clickButton(form.line);
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, from);
    QTest::mouseMove(window->windowHandle(), (from + to) / 2);
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, to);
}

void tst_Widget::placePoint(QPoint at)
{
    clickButton(form.point);
    // QTest takes the null point for the window's centre: a click on the
    // window's own corner goes to the canvas, which leaves it to the window.
    if (at.isNull())
        QTest::mouseClick(canvas(), Qt::LeftButton, {}, at - canvas()->pos());
    else
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
}

QString tst_Widget::pressAnalyze()
{
    clickButton(form.analyze);
    return form.answer->text();
}

void tst_Widget::formIsBuiltAsDesigned()
{
    QCOMPARE(window->objectName(), QLatin1String("Widget"));
    QCOMPARE(window->windowTitle(), QLatin1String("Orvetta Position"));
    QCOMPARE(window->size(), QSize(600, 400));

    auto* columns = qobject_cast<QHBoxLayout*>(window->layout());
    QVERIFY(columns);
    QCOMPARE(columns->objectName(), QLatin1String("horizontalLayout"));
    QCOMPARE(columns->contentsMargins(), QMargins(11, 11, 11, 11));
    QCOMPARE(columns->spacing(), 6);
    QCOMPARE(columns->count(), 2);
    QCOMPARE(columns->itemAt(0)->widget(), canvas());
    auto* buttons = qobject_cast<QVBoxLayout*>(columns->itemAt(1)->layout());
    QVERIFY(buttons);
    QCOMPARE(buttons->objectName(), QLatin1String("verticalLayout"));
    QCOMPARE(buttons->spacing(), 6);
    QCOMPARE(buttons->contentsMargins(), QMargins());
    QCOMPARE(buttons->count(), 5);
    QCOMPARE(columns->stretch(0), 0);
    QCOMPARE(columns->stretch(1), 0);

    const QSizePolicy policy = canvas()->sizePolicy();
    QCOMPARE(policy.horizontalPolicy(), QSizePolicy::Preferred);
    QCOMPARE(policy.verticalPolicy(), QSizePolicy::Preferred);
    QCOMPARE(policy.horizontalStretch(), 1);
    QCOMPARE(policy.verticalStretch(), 1);

    QSpacerItem* gap = buttons->itemAt(3)->spacerItem();
    QVERIFY(gap);
    QCOMPARE(gap->sizeHint(), QSize(20, 40));
    QCOMPARE(gap->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    QCOMPARE(gap->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);

    // The canvas takes all the room the column leaves, inside the margins;
    // "Analyze" sits at the bottom.
    const QRect canvasArea = canvas()->geometry();
    QCOMPARE(canvasArea.topLeft(), QPoint(11, 11));
    QCOMPARE(canvasArea.bottom(), 400 - 11 - 1);
    QCOMPARE(canvasArea.right() + 1 + 6, form.point->x());
    QCOMPARE(form.analyze->geometry().bottom(), 400 - 11 - 1);
}

void tst_Widget::buttonColumnOrder_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("text");

    QTest::newRow("Point") << 0 << "pushButton" << "Point";
    QTest::newRow("Line") << 1 << "pushButton_2" << "Line";
    QTest::newRow("result label, empty") << 2 << "label" << "";
    QTest::newRow("Analyze, below the gap") << 4 << "pushButton_3" << "Analyze";
}

void tst_Widget::buttonColumnOrder()
{
    QFETCH(int, index);
    QFETCH(QString, objectName);
    QFETCH(QString, text);

    QLayoutItem* column = window->layout()->itemAt(1);
    QVERIFY(column && column->layout());
    QLayout* buttons = column->layout();
    QCOMPARE(buttons->count(), 5);
    QWidget* item = buttons->itemAt(index)->widget();
    QVERIFY(item);
    QCOMPARE(item->objectName(), objectName);
    QCOMPARE(item->parentWidget(), window.get());
    QCOMPARE(item->property("text").toString(), text);
    if (index > 0)
        QVERIFY(item->y() > buttons->itemAt(index - 1)->geometry().y());
}

void tst_Widget::textsGoThroughTranslation()
{
    MarkingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    const auto removeTranslator = qScopeGuard([&] { QCoreApplication::removeTranslator(&translator); });
    openWindow();
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(window->windowTitle(), QLatin1String("tr:Orvetta Position"));
    QCOMPARE(form.point->text(), QLatin1String("tr:Point"));
    QCOMPARE(form.line->text(), QLatin1String("tr:Line"));
    QCOMPARE(form.analyze->text(), QLatin1String("tr:Analyze"));
    QCOMPARE(form.answer->text(), QString());

    // The answers are the program's own words, in every language.
    drawLine(QPoint(100, 200), QPoint(300, 100));
    placePoint(QPoint(150, 100));
    QCOMPARE(pressAnalyze(), QLatin1String("vlevo"));
    placePoint(QPoint(250, 250));
    QCOMPARE(pressAnalyze(), QLatin1String("vpravo"));
    placePoint(QPoint(200, 150));
    QCOMPARE(pressAnalyze(), QLatin1String("Na primce"));
}

// The form connects the buttons to these slots by name alone, and their order
// in the meta-object is part of the window's interface.
void tst_Widget::slotsAreDeclaredInOrder()
{
    const QMetaObject* meta = window->metaObject();
    QCOMPARE(meta->className(), "Widget");
    const QList<QByteArray> expected{"on_pushButton_3_clicked()", "on_pushButton_2_clicked()",
                                     "on_pushButton_clicked()"};
    QCOMPARE(meta->methodCount() - meta->methodOffset(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const QMetaMethod slot = meta->method(meta->methodOffset() + i);
        QCOMPARE(slot.methodSignature(), expected.at(i));
        QCOMPARE(slot.methodType(), QMetaMethod::Slot);
        QCOMPARE(slot.access(), QMetaMethod::Private);
    }
}

void tst_Widget::mouseInput_data()
{
    QTest::addColumn<QByteArray>("modeButton");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QPoint>("pressAt");
    QTest::addColumn<QPoint>("releaseAt");
    QTest::addColumn<int>("paintsAfterPress");
    QTest::addColumn<QPoint>("markAfterPress");
    QTest::addColumn<QLine>("lineAfterPress");
    QTest::addColumn<QPoint>("markAfterRelease");
    QTest::addColumn<QLine>("lineAfterRelease");

    // All positions in window coordinates.
    const QPoint freshMark(-10, -10);
    const QLine freshLine(0, 0, 0, 0);
    QTest::newRow("no mode: nothing changes, release still repaints")
        << QByteArray() << Qt::LeftButton << QPoint(100, 50) << QPoint(120, 60)
        << 0 << freshMark << freshLine << freshMark << freshLine;

    for (const auto& [name, button] : {std::pair{"left", Qt::LeftButton},
                                       std::pair{"right", Qt::RightButton},
                                       std::pair{"middle", Qt::MiddleButton}}) {
        QTest::addRow("point mode, %s button: press moves the mark", name)
            << QByteArray("pushButton") << button << QPoint(100, 50) << QPoint(100, 50)
            << 1 << QPoint(100, 50) << freshLine << QPoint(100, 50) << freshLine;
        QTest::addRow("line mode, %s button: press starts, release ends", name)
            << QByteArray("pushButton_2") << button << QPoint(100, 200) << QPoint(300, 100)
            << 0 << freshMark << QLine(100, 200, 0, 0) << freshMark << QLine(100, 200, 300, 100);
    }

    QTest::newRow("point mode: a release elsewhere keeps the pressed position")
        << QByteArray("pushButton") << Qt::LeftButton << QPoint(100, 50) << QPoint(150, 90)
        << 1 << QPoint(100, 50) << freshLine << QPoint(100, 50) << freshLine;
    QTest::newRow("line mode: a click without dragging gives a zero-length line")
        << QByteArray("pushButton_2") << Qt::LeftButton << QPoint(120, 80) << QPoint(120, 80)
        << 0 << freshMark << QLine(120, 80, 0, 0) << freshMark << QLine(120, 80, 120, 80);
    QTest::newRow("line mode: a release dragged out of the window is kept as it is")
        << QByteArray("pushButton_2") << Qt::LeftButton << QPoint(100, 200) << QPoint(-40, 700)
        << 0 << freshMark << QLine(100, 200, 0, 0) << freshMark << QLine(100, 200, -40, 700);
}

// Presses and releases go to the canvas, which leaves them to the window.
void tst_Widget::mouseInput()
{
    QFETCH(QByteArray, modeButton);
    QFETCH(Qt::MouseButton, button);
    QFETCH(QPoint, pressAt);
    QFETCH(QPoint, releaseAt);
    QFETCH(int, paintsAfterPress);
    QFETCH(QPoint, markAfterPress);
    QFETCH(QLine, lineAfterPress);
    QFETCH(QPoint, markAfterRelease);
    QFETCH(QLine, lineAfterRelease);

    if (!modeButton.isEmpty()) {
        QPushButton* mode = nullptr;
        lookUp(modeButton.constData(), mode);
        if (QTest::currentTestFailed())
            return;
        clickButton(mode);
    }
    paintsSinceLastAsked();
    const QPoint origin = canvas()->pos();

    QTest::mousePress(canvas(), button, {}, pressAt - origin);
    QCOMPARE(paintsSinceLastAsked(), paintsAfterPress);
    QCOMPARE(grabCanvas(canvas()), expectedCanvas(markAfterPress, lineAfterPress));
    paintsSinceLastAsked();

    QTest::mouseRelease(canvas(), button, {}, releaseAt - origin);
    QCOMPARE(paintsSinceLastAsked(), 1);
    QCOMPARE(grabCanvas(canvas()), expectedCanvas(markAfterRelease, lineAfterRelease));
}

// The whole way a real drag takes: from the platform window to the canvas
// under the pointer, and from there to the main window.
void tst_Widget::lineIsDrawnThroughTheWindow()
{
    clickButton(form.line);
    QWindow* handle = window->windowHandle();
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(100, 200));
    QTest::mouseMove(handle, QPoint(200, 150));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(300, 100));
    QCOMPARE(grabCanvas(canvas()), expectedCanvas(QPoint(-10, -10), QLine(100, 200, 300, 100)));

    clickButton(form.point);
    QTest::mouseClick(handle, Qt::LeftButton, {}, QPoint(150, 100));
    QCOMPARE(grabCanvas(canvas()), expectedCanvas(QPoint(150, 100), QLine(100, 200, 300, 100)));
}

void tst_Widget::switchingModesKeepsPointAndLine()
{
    const QPoint origin = canvas()->pos();
    clickButton(form.point);
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, QPoint(100, 50) - origin);
    clickButton(form.line);
    QCOMPARE(grabCanvas(canvas()), expectedCanvas(QPoint(100, 50), QLine(0, 0, 0, 0)));

    QTest::mousePress(canvas(), Qt::LeftButton, {}, QPoint(60, 300) - origin);
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, QPoint(250, 40) - origin);
    clickButton(form.line);
    clickButton(form.point);
    QCOMPARE(grabCanvas(canvas()), expectedCanvas(QPoint(100, 50), QLine(60, 300, 250, 40)));

    QTest::mouseClick(canvas(), Qt::LeftButton, {}, QPoint(150, 100) - origin);
    clickButton(form.point);
    QCOMPARE(grabCanvas(canvas()), expectedCanvas(QPoint(150, 100), QLine(60, 300, 250, 40)));

    // A new line replaces the old one only as its endpoints are set.
    clickButton(form.line);
    QTest::mousePress(canvas(), Qt::LeftButton, {}, QPoint(20, 20) - origin);
    QCOMPARE(grabCanvas(canvas()), expectedCanvas(QPoint(150, 100), QLine(20, 20, 250, 40)));
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, QPoint(200, 330) - origin);
    QCOMPARE(grabCanvas(canvas()), expectedCanvas(QPoint(150, 100), QLine(20, 20, 200, 330)));
}

void tst_Widget::analyzeAnswers_data()
{
    QTest::addColumn<std::optional<QLine>>("line");
    QTest::addColumn<std::optional<QPoint>>("point");
    QTest::addColumn<QString>("answer");

    using NoLine = std::optional<QLine>;
    using NoPoint = std::optional<QPoint>;
    const QLine drawn(100, 200, 300, 100);
    QTest::newRow("right after start") << NoLine() << NoPoint() << "Na primce";
    QTest::newRow("point but no line yet") << NoLine() << NoPoint(QPoint(150, 100)) << "Na primce";
    // The window's own top-left pixel, with the fresh line: all six
    // coordinates are zero.
    QTest::newRow("all zero: point at window pixel (0, 0), no line yet")
        << NoLine() << NoPoint(QPoint(0, 0)) << "Na primce";
    QTest::newRow("line made by a click has no direction")
        << NoLine(QLine(120, 80, 120, 80)) << NoPoint(QPoint(150, 100)) << "Na primce";
    QTest::newRow("left of the line") << NoLine(drawn) << NoPoint(QPoint(150, 100)) << "vlevo";
    QTest::newRow("right of the line") << NoLine(drawn) << NoPoint(QPoint(250, 250)) << "vpravo";
    QTest::newRow("reversed line swaps the sides")
        << NoLine(QLine(300, 100, 100, 200)) << NoPoint(QPoint(150, 100)) << "vpravo";
    QTest::newRow("on the segment") << NoLine(drawn) << NoPoint(QPoint(200, 150)) << "Na primce";
    // Off the canvas, in the window's top margin, yet on the straight line.
    QTest::newRow("on the line beyond the segment") << NoLine(drawn) << NoPoint(QPoint(500, 0)) << "Na primce";
    QTest::newRow("the line's start point") << NoLine(drawn) << NoPoint(QPoint(100, 200)) << "Na primce";
}

void tst_Widget::analyzeAnswers()
{
    QFETCH(std::optional<QLine>, line);
    QFETCH(std::optional<QPoint>, point);
    QFETCH(QString, answer);

    if (line)
        drawLine(line->p1(), line->p2());
    if (point)
        placePoint(*point);
    QCOMPARE(grabCanvas(canvas()), expectedCanvas(point.value_or(QPoint(-10, -10)), line.value_or(QLine())));
    QCOMPARE(form.answer->text(), QString());
    QCOMPARE(pressAnalyze(), answer);
    QCOMPARE(pressAnalyze(), answer);
}

// Analyzing changes neither the model, the mode nor the canvas; the answer
// shows until "Analyze" is pressed again.
void tst_Widget::answerStaysUntilTheNextAnalysis()
{
    drawLine(QPoint(100, 200), QPoint(300, 100));
    placePoint(QPoint(150, 100));
    const QImage before = grabCanvas(canvas());
    paintsSinceLastAsked();

    QCOMPARE(pressAnalyze(), QLatin1String("vlevo"));
    QCOMPARE(paintsSinceLastAsked(), 0);
    QCOMPARE(grabCanvas(canvas()), before);

    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, QPoint(250, 250));
    QCOMPARE(grabCanvas(canvas()), expectedCanvas(QPoint(250, 250), QLine(100, 200, 300, 100)));
    QCOMPARE(form.answer->text(), QLatin1String("vlevo"));
    QCOMPARE(pressAnalyze(), QLatin1String("vpravo"));
}

QTEST_MAIN(tst_Widget)
#include "tst_widget.moc"
