/*
 * Drives a real main window by mouse, keys, typed coordinates and accessibility calls, and
 * compares what it shows with reference pictures, expected texts and an exact oracle. Before each
 * data row init opens a fresh window and caches pointers into its form; cleanup destroys it again.
 * Tests give positions in window coordinates, which are shifted by the canvas's position where the
 * canvas is addressed or pictured. One shared counter collects the canvas's paints and has to be
 * emptied before the step it should measure. A failed check inside a helper ends only the helper,
 * so callers that must stop ask currentTestFailed.
 */
#include "widget.h"

#include "canvasreference.h"
#include "coordinatesdialog.h"
#include "coordinatetext.h"
#include "draw.h"
#include "exactside.h"
#include "querysets.h"

#include <QAccessible>
#include <QApplication>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSpacerItem>
#include <QTest>
#include <QToolButton>
#include <QTranslator>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

using QuerySet = std::vector<SideQuery>;
// The ways a user chooses a mode.
enum class ModeChoice { Click, Space, Return, ToggleAction };
// Test data travels through QVariant, so a type needs this declaration before addColumn and QFETCH
// can use it.
Q_DECLARE_METATYPE(ModeChoice)
Q_DECLARE_METATYPE(Qt::MouseButton)
Q_DECLARE_METATYPE(Qt::Key)
Q_DECLARE_METATYPE(QuerySet)

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    // The counter has no parent, so whoever creates it owns it. Qt drops the filter by itself when
    // either the counter or the watched widget is destroyed.
    explicit PaintCounter(QWidget* watched) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        // Returning false passes the event on, so the watched widget still paints; true would
        // leave it undrawn.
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
        // A missing comment may arrive as a null pointer or as an empty string; both count as
        // none.
        const bool plain = !disambiguation || !*disambiguation;
        // A null string tells Qt that this translator does not know the text, and the source text
        // is then used. "Point" in the context "Widget" becomes "tr:Point"; the same text in
        // another context, or with a comment, stays "Point".
        return plain && QLatin1String(context) == QLatin1String("Widget")
            ? QStringLiteral("tr:") + QString::fromUtf8(sourceText)
            : QString();
    }
    // With no translation file loaded, the base class would call itself empty, and Qt does not
    // announce an empty translator as a language change when it is installed.
    bool isEmpty() const override { return false; }
};

// Records the accessibility events the program sends, as a screen reader
// receives them, with what the object's interface tells at that moment.
// Qt sends them only while accessibility is active, which a screen reader
// makes it; here the platform's accessibility is made active as Qt's own
// tests do.
class AccessibilityEvents
{
public:
    struct Event
    {
        QAccessible::Event type;
        // Kept to compare identities. It does not keep the object alive, so by the time the event
        // is looked at the pointer may no longer be valid to follow.
        QObject* object;
        QAccessible::Role role;
        QString name;
        QString description;
    };

    // The recorder is set before the handler is installed, because record() dereferences it with
    // the first event that arrives. Accessibility is activated last, when everything is ready to
    // receive. Only one instance may exist at a time, as they would share the static pointer.
    AccessibilityEvents()
    {
        recorder = this;
        previous = QAccessible::installUpdateHandler(record);
        platform()->setActive(true);
    }
    // Undone in reverse: no more events are asked for, the earlier handler is back in place, and
    // only then does the pointer that record() follows become null.
    ~AccessibilityEvents()
    {
        platform()->setActive(false);
        QAccessible::installUpdateHandler(previous);
        recorder = nullptr;
    }

    // Hands over what was recorded since the last call and leaves the list empty. Tests also call
    // it for that effect alone, to drop the events of their preparations.
    QList<Event> take() { return std::exchange(events, {}); }

private:
    static void record(QAccessibleEvent* event)
    {
        // Role and texts are copied here, while the event is being delivered, since a later change
        // would alter what the interface tells. An object without an interface is recorded with
        // NoRole and empty texts.
        QAccessibleInterface* target = event->accessibleInterface();
        recorder->events.append({event->type(), event->object(), target ? target->role() : QAccessible::NoRole,
                                 target ? target->text(QAccessible::Name) : QString(),
                                 target ? target->text(QAccessible::Description) : QString()});
    }

    static QPlatformAccessibility* platform()
    {
        // The platform's accessibility object is reached through Qt's private headers. It belongs
        // to the platform integration and must not be deleted here.
        QPlatformAccessibility* accessibility = QGuiApplicationPrivate::platformIntegration()->accessibility();
        Q_ASSERT(accessibility);
        return accessibility;
    }

    // Qt takes a plain function pointer as handler, with no room for a context, so the static
    // function finds its instance through this pointer.
    static inline AccessibilityEvents* recorder = nullptr;
    // The handler that was in place before, put back by the destructor.
    QAccessible::UpdateHandler previous;
    QList<Event> events;
};

// The names announced to screen readers: what a notification says as it
// is shown.
QStringList announcements(const QList<AccessibilityEvents::Event>& events)
{
    QStringList said;
    for (const AccessibilityEvents::Event& event : events) {
        // Both conditions are needed: other objects are shown too, and a notification can send
        // other events. The order of the events is kept, and a text said twice appears twice,
        // which lets a test tell one announcement from two.
        if (event.type == QAccessible::ObjectShow && event.role == QAccessible::Notification)
            said += event.name;
    }
    return said;
}

QString text(double value)
{
    // The same text function that the canvas's description is compared with; the smallest
    // subnormal double, for example, is expected there as "5e-324".
    return QString::fromStdString(shortestText(value));
}

bool sameBits(double a, double b)
{
    // Stricter than ==, which takes -0 and 0 for equal, and it also finds a NaN equal to itself
    // when the bits agree.
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The side the oracle gives, in the window's words.
QString exactAnswer(const SideQuery& q)
{
    // The oracle's 1 means left and 0 means right; any other result means that the point is on the
    // line or that the line has no direction.
    const int side = exactPointLine(q);
    return QLatin1String(side == 1 ? "vlevo" : side == 0 ? "vpravo" : "Na primce");
}

} // namespace

// Qt Test calls init and cleanup around every data row, so no row sees a mode, point, line or
// answer left by another. The order of the slots below is the order in which the tests run.
// Functions ending in _data fill the table for the test of the same name.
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

    void modeButtonsShowTheMode_data();
    void modeButtonsShowTheMode();
    void dragShowsTheLineUntilTheRelease();
    void returnPressesTheFocusedButton_data();
    void returnPressesTheFocusedButton();
    void shortcutsLeaveTheFocus_data();
    void shortcutsLeaveTheFocus();
    void toolTipsNameWhatAndHow();
    void focusStartsAtPointAndTabsInOrder();
    void canvasKeysPlaceThePoint();
    void canvasKeysDrawTheLine();
    void canvasKeysWithoutMode();

    void coordinatesButtonLiesInTheFreeSpace();
    void typedCoordinatesReachTheAnswer_data();
    void typedCoordinatesReachTheAnswer();
    void typedKeysReachTheAnswer();
    void invalidCoordinatesChangeNothing();
    void typedPositionOffTheCanvasIsReported();

    void accessibleTree();
    void canvasDescriptionFollowsTheModel();
    void answerIsAnnounced();

private:
    // Opens a new main window and finds its form's objects, failing the test
    // if one is missing.
    void openWindow();
    // T is deduced from the pointer passed in, and the failure message names that class. On
    // failure found is null and only this function returns, so the caller has to check
    // QTest::currentTestFailed() before it uses the pointer.
    template<typename T> void lookUp(const char* name, T*& found) const
    {
        found = window->findChild<T*>(QLatin1String(name));
        QVERIFY2(found, qPrintable(QStringLiteral("the form has no %1 named \"%2\"")
                                       .arg(QLatin1String(T::staticMetaObject.className()), QLatin1String(name))));
    }
    draw* canvas() const { return form.canvas; }
    // With no position given, QTest clicks the middle of the button.
    static void clickButton(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Lets a requested repaint happen and tells how many paints there were.
    int paintsSinceLastAsked();
    QImage expectedCanvas(QPoint markCorner, std::optional<QLine> line) const;
    // Work the window as a user does, through its platform window.
    void drawLine(QPoint from, QPoint to);
    void placePoint(QPoint at);
    QString pressAnalyze();
    // Keys as the user presses them, to whatever has the focus.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    QToolButton* coordinatesButton() const;
    // Opens the coordinates with their shortcut, failing if they do not show.
    CoordinatesDialog* openCoordinates() const;
    static QLineEdit* field(CoordinatesDialog* dialog, const char* name);
    // Types the six coordinates into the dialog's fields and confirms them.
    void enterCoordinates(const std::array<QString, 6>& texts);

    // Owns the form's widgets, to which the pointers in form and the filter in paints refer.
    std::unique_ptr<Widget> window;
    // Borrowed pointers into the current window. openWindow fills them, and cleanup clears them
    // once the window is gone.
    struct Form
    {
        draw* canvas = nullptr;
        QPushButton* point = nullptr;
        QPushButton* line = nullptr;
        QLabel* answer = nullptr;
        QPushButton* analyze = nullptr;
    } form;
    // Watches the canvas only, so repaints of the buttons or the answer label do not count. It is
    // null until openWindow has found all the widgets.
    std::unique_ptr<PaintCounter> paints;
};

void tst_Widget::init()
{
    // The form connects its slots by name: a slot that finds no signal, or
    // more than one, is a broken form.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^QMetaObject::connectSlotsByName: ")));
    // The warning rule has to be in place first, or a warning given while the window is being
    // built would pass unnoticed.
    openWindow();
}

void tst_Widget::openWindow()
{
    // The old counter goes first, as it watches the canvas of the window about to be replaced.
    // When a window is already open, the assignment below builds the new one before it destroys
    // the old one, and the pointers in form are stale until the lookups have run.
    paints.reset();
    window = std::make_unique<Widget>();
    window->show();
    window->activateWindow();
    // Key events in the tests go to the focus widget, and there is one only once the window is
    // active. The window system activates it with a delay, hence the wait.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    lookUp("Canvas", form.canvas);
    lookUp("pushButton", form.point);
    lookUp("pushButton_2", form.line);
    lookUp("label", form.answer);
    lookUp("pushButton_3", form.analyze);
    // Each lookup returns even when it fails, so all of them run and one check covers them.
    // Without it the counter could be set on a null canvas.
    if (QTest::currentTestFailed())
        return;
    paints = std::make_unique<PaintCounter>(canvas());
    // Drops the paints of the first showing, so that tests start counting from zero.
    paintsSinceLastAsked();
}

void tst_Widget::cleanup()
{
    // Counter, window, pointers: each step removes what refers to the next or has just become
    // stale.
    paints.reset();
    window.reset();
    form = Form();
    // A dialog or other top-level widget that outlived its window would take part in the next row,
    // for example as the active window.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

int tst_Widget::paintsSinceLastAsked()
{
    // Handling the first batch of events can post further ones, such as a repaint after a layout
    // change; the second pass delivers those. Reading the count also resets it, so each call
    // covers the time since the one before.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return std::exchange(paints->count, 0);
}

// Expects the mark and the line at the given window positions, painted under
// the spot where the mouse was.
QImage tst_Widget::expectedCanvas(QPoint markCorner, std::optional<QLine> line) const
{
    // The canvas lies at (11, 11) in a fresh window, so the window position (100, 50) becomes (89,
    // 39) on the canvas. A missing line is passed on as missing, which differs from the fresh line
    // from (0, 0) to (0, 0): it stands for a canvas on which the model's line is not drawn.
    const QPoint origin = canvas()->pos();
    return referenceCanvas(canvas(), markCorner - origin,
                           line ? std::optional(line->translated(-origin)) : std::nullopt);
}

void tst_Widget::drawLine(QPoint from, QPoint to)
{
    // Line mode stays on afterwards, so a test that goes on to place a point has to choose point
    // mode, as placePoint does.
    clickButton(form.line);
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, from);
    // One movement halfway, as in a real drag: from (100, 200) to (300, 100) it passes (200, 150).
    // When both ends are equal it stays on the spot.
    QTest::mouseMove(window->windowHandle(), (from + to) / 2);
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, to);
}

void tst_Widget::placePoint(QPoint at)
{
    // Point mode stays on afterwards; tests use this to move the point with a bare click.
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
    // Reads the label right after the click, so the answer has to be set before the click returns,
    // with no event loop in between.
    clickButton(form.analyze);
    return form.answer->text();
}

void tst_Widget::press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // The focus is looked up anew for each key, so a press that moves the focus sends the next key
    // elsewhere. The check leaves only this function; the key is then not sent.
    QWidget* focused = QApplication::focusWidget();
    QVERIFY(focused);
    QTest::keyClick(focused, key, modifiers);
}

QToolButton* tst_Widget::coordinatesButton() const
{
    // Searched by object name each time, since the button is not among the form's widgets. The
    // result is null if there is no such button.
    return window->findChild<QToolButton*>(QStringLiteral("coordinatesButton"));
}

CoordinatesDialog* tst_Widget::openCoordinates() const
{
    // Sent to whatever has the focus, so the main window has to be active. The dialog is a child
    // of the window and can be found there.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
    auto* dialog = window->findChild<CoordinatesDialog*>();
    // Activation comes from the window system and may lag behind. Waiting for it ensures that the
    // keys which follow go to the dialog. When the dialog is missing or does not become active in
    // time, the result is null, and the caller has to check it.
    if (dialog && QTest::qWaitFor([&] { return QApplication::activeWindow() == dialog; }))
        return dialog;
    return nullptr;
}

QLineEdit* tst_Widget::field(CoordinatesDialog* dialog, const char* name)
{
    // Null if the dialog has no line edit of that name; callers use the result unchecked, so the
    // names have to match the dialog's.
    return dialog->findChild<QLineEdit*>(QLatin1String(name));
}

// Needs the main window active on entry and leaves it active, so calls can follow one another. A
// caller in a loop has to look at currentTestFailed, since a failed check here ends only this
// function.
void tst_Widget::enterCoordinates(const std::array<QString, 6>& texts)
{
    CoordinatesDialog* dialog = openCoordinates();
    QVERIFY(dialog);
    // Same order as the six values of a query: the point, then the line's start, then its end, x
    // before y.
    const char* names[] = {"pointX", "pointY", "startX", "startY", "endX", "endY"};
    for (std::size_t i = 0; i < texts.size(); ++i)
        field(dialog, names[i])->setText(texts[i]);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The dialog stays open if it refuses a coordinate, and then this wait runs out and fails the
    // test.
    QVERIFY(QTest::qWaitFor([&] { return !dialog->isVisible(); }));
    // Until the main window is active again, a following shortcut would find the wrong focus
    // widget or none.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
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
    // Two mode buttons, the answer label, the stretching gap at index 3 and "Analyze". The
    // coordinates button is not part of the layout and would raise this count if it were added.
    QCOMPARE(buttons->count(), 5);
    // With both of the layout's own stretch factors at 0, the stretch in each widget's size policy
    // decides. The canvas has 1 there, which gives it the extra width.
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
    // QRect::bottom() is the last row inside the rectangle, one less than top plus height: 400
    // high with a margin of 11 gives 388. In the same way right() + 1 is the first column beyond
    // the canvas, from which the spacing of 6 leads to the buttons.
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
    // Index 3 is left out because the gap there is a spacer and has no widget.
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
    // A layout does not become the parent of its widgets; they are children of the window even
    // inside the nested column.
    QCOMPARE(item->parentWidget(), window.get());
    // Read as a property, the text comes the same way from a button and from the label.
    QCOMPARE(item->property("text").toString(), text);
    // Compares with the layout item above, not with a widget, so it also works for "Analyze",
    // whose upper neighbour is the gap.
    if (index > 0)
        QVERIFY(item->y() > buttons->itemAt(index - 1)->geometry().y());
}

void tst_Widget::textsGoThroughTranslation()
{
    MarkingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // Takes the translator out again even when a check returns early. Declared after the
    // translator, the guard runs before the translator is destroyed.
    const auto removeTranslator = qScopeGuard([&] { QCoreApplication::removeTranslator(&translator); });
    // The window from init was built without the translator. A second one is needed whose texts
    // are looked up while it is installed.
    openWindow();
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(window->windowTitle(), QLatin1String("tr:Orvetta Position"));
    QCOMPARE(form.point->text(), QLatin1String("tr:Point"));
    QCOMPARE(form.line->text(), QLatin1String("tr:Line"));
    QCOMPARE(form.analyze->text(), QLatin1String("tr:Analyze"));
    // Had the label's empty text been sent through the translator, it would have come back as
    // "tr:".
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
    // Methods from the offset on are those the class declares itself, without the inherited ones.
    // A new signal, slot or invokable method in the window changes the count and has to be added
    // to the list above.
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
        // The press sets only the start, so the line runs from there to the old end, here (0, 0).
        // No repaint is requested for it, hence 0 paints, but a picture taken then already shows
        // the new start.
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

    // An empty name stands for the state in which no mode has been chosen yet.
    if (!modeButton.isEmpty()) {
        QPushButton* mode = nullptr;
        lookUp(modeButton.constData(), mode);
        if (QTest::currentTestFailed())
            return;
        clickButton(mode);
    }
    // Choosing the mode may repaint the canvas; those paints do not belong to the press.
    paintsSinceLastAsked();
    const QPoint origin = canvas()->pos();

    // Sent straight to the canvas, so the position is given relative to it: (100, 50) in the
    // window becomes (89, 39).
    QTest::mousePress(canvas(), button, {}, pressAt - origin);
    // Asked before the picture is taken, since taking it can paint the canvas as well. For the
    // same reason the count is dropped again before the release.
    QCOMPARE(paintsSinceLastAsked(), paintsAfterPress);
    QCOMPARE(grabCanvas(canvas()), expectedCanvas(markAfterPress, lineAfterPress));
    paintsSinceLastAsked();

    QTest::mouseRelease(canvas(), button, {}, releaseAt - origin);
    // One repaint for each row, also in point mode, where the release changes nothing, and without
    // any mode.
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
    // The mark is still where a new window has it: drawing a line does not touch the point.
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
    // Choosing the mode that already holds, then leaving it, must not reset or restart the line.
    clickButton(form.line);
    clickButton(form.point);
    QCOMPARE(grabCanvas(canvas()), expectedCanvas(QPoint(100, 50), QLine(60, 300, 250, 40)));

    QTest::mouseClick(canvas(), Qt::LeftButton, {}, QPoint(150, 100) - origin);
    clickButton(form.point);
    QCOMPARE(grabCanvas(canvas()), expectedCanvas(QPoint(150, 100), QLine(60, 300, 250, 40)));

    // A new line replaces the old one only as its endpoints are set.
    clickButton(form.line);
    QTest::mousePress(canvas(), Qt::LeftButton, {}, QPoint(20, 20) - origin);
    // The start has moved to (20, 20), while the end (250, 40) is still that of the previous line
    // until the release.
    QCOMPARE(grabCanvas(canvas()), expectedCanvas(QPoint(150, 100), QLine(20, 20, 250, 40)));
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, QPoint(200, 330) - origin);
    QCOMPARE(grabCanvas(canvas()), expectedCanvas(QPoint(150, 100), QLine(20, 20, 200, 330)));
}

void tst_Widget::analyzeAnswers_data()
{
    // An empty optional leaves that step out, so the window keeps its fresh point or line.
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
    // With x to the right and y downwards, the line climbs from (100, 200) to (300, 100) and
    // passes x = 150 at y = 175. The point at y = 100 is above it, which is left for someone going
    // from start to end. At x = 250 the line is at y = 125, so (250, 250) is below it, on the
    // right.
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

    // The line comes first, so that point mode holds when "Analyze" is pressed; either order would
    // give the same model.
    if (line)
        drawLine(line->p1(), line->p2());
    if (point)
        placePoint(*point);
    // Checks the input before the answer, so that a misplaced point or line is not taken for a
    // wrong analysis. The defaults are the fresh state: a default QLine runs from (0, 0) to (0,
    // 0).
    QCOMPARE(grabCanvas(canvas()), expectedCanvas(point.value_or(QPoint(-10, -10)), line.value_or(QLine())));
    QCOMPARE(form.answer->text(), QString());
    QCOMPARE(pressAnalyze(), answer);
    // A second press on the unchanged model must repeat the answer.
    QCOMPARE(pressAnalyze(), answer);
}

// Analyzing changes neither the model, the mode nor the canvas; the answer
// shows until "Analyze" is pressed again.
void tst_Widget::answerStaysUntilTheNextAnalysis()
{
    drawLine(QPoint(100, 200), QPoint(300, 100));
    placePoint(QPoint(150, 100));
    const QImage before = grabCanvas(canvas());
    // Drops the paints of the drawing and of the picture just taken; what is counted next can come
    // only from the analysis.
    paintsSinceLastAsked();

    QCOMPARE(pressAnalyze(), QLatin1String("vlevo"));
    QCOMPARE(paintsSinceLastAsked(), 0);
    QCOMPARE(grabCanvas(canvas()), before);

    // No mode button is clicked before this, so the point moves only if point mode has survived
    // the analysis.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, QPoint(250, 250));
    QCOMPARE(grabCanvas(canvas()), expectedCanvas(QPoint(250, 250), QLine(100, 200, 300, 100)));
    // Out of date on purpose: the point is now on the right, but the label still tells the last
    // analysis.
    QCOMPARE(form.answer->text(), QLatin1String("vlevo"));
    QCOMPARE(pressAnalyze(), QLatin1String("vpravo"));
}

void tst_Widget::modeButtonsShowTheMode_data()
{
    QTest::addColumn<ModeChoice>("choice");

    QTest::newRow("clicks") << ModeChoice::Click;
    QTest::newRow("Space on the focused button") << ModeChoice::Space;
    QTest::newRow("Return on the focused button") << ModeChoice::Return;
    // Qt's radio buttons offer it in place of Press; it checks the button
    // without a click.
    QTest::newRow("regression: the accessible Toggle action") << ModeChoice::ToggleAction;
}

// Checked while their mode holds, which is neither before the first choice;
// choosing the mode again keeps it, and the other mode unchecks it.
void tst_Widget::modeButtonsShowTheMode()
{
    QFETCH(ModeChoice, choice);

    // Makes the same choice in the way the row names. The checks inside leave only the lambda, but
    // a choice that failed to happen also shows in the comparisons after the call.
    const auto choose = [&](QPushButton* mode) {
        switch (choice) {
        case ModeChoice::Click:
            clickButton(mode);
            break;
        case ModeChoice::Space:
        case ModeChoice::Return:
            // A key reaches the button only with the focus. Focusing alone is not the choice; the
            // key is.
            mode->setFocus(Qt::TabFocusReason);
            press(choice == ModeChoice::Space ? Qt::Key_Space : Qt::Key_Return);
            break;
        case ModeChoice::ToggleAction: {
            QAccessibleActionInterface* actions = QAccessible::queryAccessibleInterface(mode)->actionInterface();
            QVERIFY(actions);
            QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
            // Goes past mouse and keyboard, the way an assistive tool operates the button.
            actions->doAction(QAccessibleActionInterface::toggleAction());
        }
        }
    };
    const auto checked = [&] { return std::pair(form.point->isChecked(), form.line->isChecked()); };
    QVERIFY(form.point->isCheckable());
    QVERIFY(form.line->isCheckable());
    QCOMPARE(checked(), std::pair(false, false));
    // The state told to assistive tools is checked beside the visible one, since both have to
    // follow the mode.
    QCOMPARE(QAccessible::queryAccessibleInterface(form.point)->state().checked, false);

    choose(form.line);
    QCOMPARE(checked(), std::pair(false, true));
    // A plain checkable button would be unchecked by a second click; here the mode stays.
    choose(form.line);
    QCOMPARE(checked(), std::pair(false, true));
    // The mode is what the button shows: a press starts a line.
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, QPoint(100, 200));
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, QPoint(300, 100));
    QCOMPARE(grabCanvas(canvas()), expectedCanvas(QPoint(-10, -10), QLine(100, 200, 300, 100)));

    choose(form.point);
    QCOMPARE(checked(), std::pair(true, false));
    QVERIFY(QAccessible::queryAccessibleInterface(form.point)->state().checked);
    QVERIFY(!QAccessible::queryAccessibleInterface(form.line)->state().checked);
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, QPoint(150, 100));
    QCOMPARE(grabCanvas(canvas()), expectedCanvas(QPoint(150, 100), QLine(100, 200, 300, 100)));
}

// The line follows the pointer from the first movement on, in place of the
// line it replaces; the model changes only at the press and the release.
void tst_Widget::dragShowsTheLineUntilTheRelease()
{
    placePoint(QPoint(150, 100));
    clickButton(form.line);
    paintsSinceLastAsked();
    const QPoint origin = canvas()->pos();
    QWindow* handle = window->windowHandle();
    // Tells whether anything beside the reference drawing was painted close to a position on the
    // canvas. A pixel counts when its colour differs from the background and its centre, half a
    // pixel right of and below its corner, is at most the given distance away. The tolerance
    // allows for smoothing and for the width of the stroke.
    const auto addedNear = [&](QPointF at, double within) {
        const QImage added = grabAdditions(canvas());
        const QRgb background = canvas()->palette().color(QPalette::Window).rgb();
        for (int y = 0; y < added.height(); ++y) {
            for (int x = 0; x < added.width(); ++x) {
                if (added.pixel(x, y) != background && std::hypot(x + 0.5 - at.x(), y + 0.5 - at.y()) <= within)
                    return true;
            }
        }
        return false;
    };

    // A drag is all it follows: moves without a button held never arrive.
    QVERIFY(!window->hasMouseTracking());
    QVERIFY(!canvas()->hasMouseTracking());
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(100, 200));
    // The press alone shows nothing new; the line appears with the first movement.
    QCOMPARE(paintsSinceLastAsked(), 0);
    QTest::mouseMove(handle, QPoint(200, 150));
    QVERIFY(paintsSinceLastAsked() > 0);
    // The reference has no line at all: the fresh one is hidden while the drag shows its own, and
    // only the mark is left of the model.
    QCOMPARE(grabCanvas(canvas()), expectedCanvas(QPoint(150, 100), std::nullopt));
    // Halfway between the start (100, 200) and the pointer at (200, 150), so it proves a line and
    // not just something drawn at the pointer.
    QVERIFY(addedNear(QPoint(150, 175) - origin, 2));
    QVERIFY(addedNear(QPoint(200, 150) - origin, 2));
    // Until the release the line is the model's: pressed, with the fresh end.
    QTest::keyClick(window.get(), Qt::Key_A, Qt::AltModifier);
    // Pressed by shortcut, since the mouse button is still held. The two possible lines give
    // different answers here: for the line from (100, 200) to the fresh end (0, 0) the point is on
    // the right, while for the line to the pointer at (200, 150) it would be on the left.
    QCOMPARE(form.answer->text(), exactAnswer({150, 100, 100, 200, 0, 0}));

    QTest::mouseMove(handle, QPoint(150, 300));
    QVERIFY(addedNear(QPoint(150, 300) - origin, 2));
    // The earlier position of the line has to be erased, not just drawn over.
    QVERIFY(!addedNear(QPoint(200, 150) - origin, 3));

    paintsSinceLastAsked();
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(300, 100));
    // The release asks for one repaint, which replaces the followed line by the model's.
    QCOMPARE(paintsSinceLastAsked(), 1);
    QCOMPARE(grabCanvas(canvas()), expectedCanvas(QPoint(150, 100), QLine(100, 200, 300, 100)));
    // What remains beside it is the arrowhead at its end.
    QVERIFY(addedNear(QPoint(300, 100) - origin, 3));
    // Nothing of the last dragged position is left, within a whole arrowhead's length of it.
    QVERIFY(!addedNear(QPoint(150, 300) - origin, draw::arrowheadLength));
    QTest::keyClick(window.get(), Qt::Key_A, Qt::AltModifier);
    QCOMPARE(form.answer->text(), QLatin1String("vlevo"));
}

void tst_Widget::returnPressesTheFocusedButton_data()
{
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<Qt::Key>("key");

    for (const auto& [name, key] : {std::pair{"Return", Qt::Key_Return}, std::pair{"Enter", Qt::Key_Enter}}) {
        QTest::addRow("%s on Point", name) << QByteArray("pushButton") << key;
        QTest::addRow("%s on Line", name) << QByteArray("pushButton_2") << key;
        QTest::addRow("%s on Analyze", name) << QByteArray("pushButton_3") << key;
        QTest::addRow("%s on the coordinates", name) << QByteArray("coordinatesButton") << key;
    }
}

void tst_Widget::returnPressesTheFocusedButton()
{
    QFETCH(QByteArray, button);
    QFETCH(Qt::Key, key);

    // The common base class, because the coordinates button is a tool button and the others are
    // push buttons.
    QAbstractButton* focused = nullptr;
    lookUp(button.constData(), focused);
    if (QTest::currentTestFailed())
        return;
    int clicks = 0;
    connect(focused, &QAbstractButton::clicked, this, [&] { ++clicks; });
    focused->setFocus(Qt::TabFocusReason);
    QTest::keyClick(focused, key);
    // Exactly one click: the key is neither ignored nor handled twice, by the button and again by
    // the window.
    QCOMPARE(clicks, 1);
    // The window is fresh, so its line has no direction and the answer is the one for a point on
    // the line.
    if (focused == form.analyze)
        QCOMPARE(form.answer->text(), QLatin1String("Na primce"));
    if (focused == coordinatesButton()) {
        auto* dialog = window->findChild<CoordinatesDialog*>();
        QVERIFY(dialog && dialog->isVisible());
    }
}

void tst_Widget::shortcutsLeaveTheFocus_data()
{
    QTest::addColumn<Qt::Key>("key");

    QTest::newRow("Alt+P: Point") << Qt::Key_P;
    QTest::newRow("Alt+L: Line") << Qt::Key_L;
    QTest::newRow("Alt+A: Analyze") << Qt::Key_A;
    QTest::newRow("Alt+C: the coordinates") << Qt::Key_C;
}

// A shortcut acts wherever the focus is, and leaves it there: on the
// canvas, its cursor stays in use.
void tst_Widget::shortcutsLeaveTheFocus()
{
    QFETCH(Qt::Key, key);

    canvas()->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), canvas());
    // Goes to the canvas as the focus widget, so this also shows that the canvas does not swallow
    // the shortcut.
    press(key, Qt::AltModifier);
    switch (key) {
    case Qt::Key_P:
        QVERIFY(form.point->isChecked());
        break;
    case Qt::Key_L:
        QVERIFY(form.line->isChecked());
        break;
    case Qt::Key_A:
        QCOMPARE(form.answer->text(), QLatin1String("Na primce"));
        break;
    default: {
        auto* dialog = window->findChild<CoordinatesDialog*>();
        QVERIFY(dialog && dialog->isVisible());
        // Closing the dialog gives the focus back only once the main window is active again, so
        // the comparison below has to wait for that.
        dialog->reject();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }
    }
    QCOMPARE(QApplication::focusWidget(), canvas());
}

void tst_Widget::toolTipsNameWhatAndHow()
{
    const struct
    {
        QWidget* widget;
        QStringList says;
    } tips[] = {
        {form.point, {"Point mode", "Alt+P", "places the point"}},
        {form.line, {"Line mode", "Alt+L", "starts", "ends"}},
        {form.analyze, {"Alt+A", "which side"}},
        {coordinatesButton(), {"Alt+C", "exact coordinates"}},
        {form.answer, {"vlevo", "left", "vpravo", "right", "Na primce", "on it", "from its start to its end"}},
    };
    // Looks for parts of the text, so the wording around them may change. On failure the widget's
    // name and its whole tool tip are printed.
    for (const auto& [widget, says] : tips) {
        for (const QString& part : says)
            QVERIFY2(widget->toolTip().contains(part), qPrintable(widget->objectName() + ": " + widget->toolTip()));
    }
}

// The focus starts on the first choice to make; Tab then runs down the
// column and on to the canvas. The two modes are one stop, as radio buttons
// are: the arrow keys move between them, and choose the one they reach once
// a mode is chosen.
void tst_Widget::focusStartsAtPointAndTabsInOrder()
{
    QCOMPARE(QApplication::focusWidget(), form.point);
    // The casts give the list one element type. Line is missing from it because Tab passes over
    // it, and the last step closes the circle at Point.
    for (QWidget* next : {static_cast<QWidget*>(coordinatesButton()), static_cast<QWidget*>(form.analyze),
                          static_cast<QWidget*>(canvas()), static_cast<QWidget*>(form.point)}) {
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    press(Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), form.line);
    // With no mode chosen yet, the arrow key moves the focus without choosing.
    QVERIFY(!form.line->isChecked());
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), coordinatesButton());
    press(Qt::Key_Backtab);
    // Going back returns to Line, where the focus was, although neither mode is checked.
    QCOMPARE(QApplication::focusWidget(), form.line);

    press(Qt::Key_Space);
    QVERIFY(form.line->isChecked());
    press(Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), form.point);
    // Now that a mode holds, the same kind of arrow key both moves the focus and changes the mode.
    QVERIFY(form.point->isChecked());
    press(Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), canvas());
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form.point);
}

// On the canvas the arrow keys move a cursor, by ten pixels with Shift, and
// Space places the point there, as a click would.
void tst_Widget::canvasKeysPlaceThePoint()
{
    press(Qt::Key_P, Qt::AltModifier);
    canvas()->setFocus(Qt::TabFocusReason);
    // The cursor starts in the middle of the canvas. The geometry is relative to the window, so
    // positions derived from it are window coordinates, like those of the mouse.
    const QPoint start = canvas()->geometry().center();
    press(Qt::Key_Right);
    press(Qt::Key_Right, Qt::ShiftModifier);
    press(Qt::Key_Down);
    press(Qt::Key_Up, Qt::ShiftModifier);
    paintsSinceLastAsked();
    press(Qt::Key_Space);
    QVERIFY(paintsSinceLastAsked() > 0);
    // Right 1 and 10 make 11; down 1 and up 10 make -9, as y grows downwards.
    const QPoint placed = start + QPoint(11, -9);
    QCOMPARE(grabCanvas(canvas()), expectedCanvas(placed, QLine()));
    // The line is still the fresh one without a direction, so the oracle answers "Na primce"
    // wherever the point is.
    QCOMPARE(pressAnalyze(), exactAnswer({double(placed.x()), double(placed.y()), 0, 0, 0, 0}));

    // The cursor stays on the canvas.
    canvas()->setFocus(Qt::TabFocusReason);
    // 80 steps of 10 pixels are more than the 600 of the whole window, so the cursor has to stop
    // at the canvas's left edge. Its height stays that of the point placed before, which shows
    // that it kept its place while the focus was elsewhere.
    for (int i = 0; i < 80; ++i)
        press(Qt::Key_Left, Qt::ShiftModifier);
    // Return places the point just as Space does.
    press(Qt::Key_Return);
    QCOMPARE(grabCanvas(canvas()), expectedCanvas(QPoint(canvas()->x(), placed.y()), QLine()));
}

// Space marks where the line starts, and Space again draws it to the cursor;
// until then nothing changes but what the canvas shows, and Escape or
// leaving the canvas gives the line up.
void tst_Widget::canvasKeysDrawTheLine()
{
    press(Qt::Key_L, Qt::AltModifier);
    canvas()->setFocus(Qt::TabFocusReason);
    const QPoint start = canvas()->geometry().center();
    const QString description = canvas()->accessibleDescription();
    press(Qt::Key_Space);
    for (int i = 0; i < 3; ++i)
        press(Qt::Key_Right, Qt::ShiftModifier);
    // The description follows the model, so its staying the same shows that the started line is
    // not yet part of it.
    QCOMPARE(canvas()->accessibleDescription(), description);
    // As in a mouse drag, the model's own line is hidden while another is being drawn.
    QCOMPARE(grabCanvas(canvas()), expectedCanvas(QPoint(-10, -10), std::nullopt));
    press(Qt::Key_Escape);
    // Escape gives the line up and brings the model's line back. It does not move the cursor,
    // which is still 30 pixels right of the centre, where the next line starts.
    QCOMPARE(grabCanvas(canvas()), expectedCanvas(QPoint(-10, -10), QLine()));
    press(Qt::Key_Enter);
    press(Qt::Key_Down, Qt::ShiftModifier);
    press(Qt::Key_Enter);
    const QPoint end = start + QPoint(30, 10);
    QCOMPARE(grabCanvas(canvas()), expectedCanvas(QPoint(-10, -10), QLine(start + QPoint(30, 0), end)));

    const QString drawn = canvas()->accessibleDescription();
    QVERIFY(drawn.contains(QStringLiteral("Line from x %1, y %2 to x %3, y %4.")
                               .arg(start.x() + 30).arg(start.y()).arg(end.x()).arg(end.y())));
    press(Qt::Key_Space);
    press(Qt::Key_Left);
    // Moving the focus off the canvas in the middle of a line has to give it up, without a further
    // key.
    form.analyze->setFocus(Qt::TabFocusReason);
    QCOMPARE(grabCanvas(canvas()), expectedCanvas(QPoint(-10, -10), QLine(start + QPoint(30, 0), end)));
    QCOMPARE(canvas()->accessibleDescription(), drawn);
}

void tst_Widget::canvasKeysWithoutMode()
{
    // Created before the keys, or their announcements would be missed. As a local object it turns
    // accessibility off again before cleanup closes the window.
    AccessibilityEvents events;
    canvas()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Right);
    press(Qt::Key_Space);
    QCOMPARE(grabCanvas(canvas()), expectedCanvas(QPoint(-10, -10), QLine()));
    QVERIFY(announcements(events.take()).contains(QLatin1String("Choose Point or Line first.")));
}

// Beside the form's column, in its free space above "Analyze": every widget
// of the form keeps its place, and a press in the rest of the free space
// still reaches the window.
void tst_Widget::coordinatesButtonLiesInTheFreeSpace()
{
    QToolButton* button = coordinatesButton();
    QVERIFY(button);
    // The outer layout does not hold the button. That the column does not hold it either shows in
    // its count of five, checked in formIsBuiltAsDesigned. Its place therefore has to be kept up
    // outside the layout, whenever the window changes.
    QCOMPARE(window->layout()->indexOf(button), -1);
    // Checks the place against the current geometry, not fixed numbers, so it holds for each size
    // and direction tried below. The button ends 6 pixels above "Analyze", the column's spacing,
    // and keeps more than 6 from the answer above it.
    const auto inFreeSpace = [&] {
        QVERIFY(button->isVisible());
        const QRect place = button->geometry();
        QCOMPARE(place.left(), form.analyze->x());
        QCOMPARE(place.width(), form.analyze->width());
        QCOMPARE(place.bottom() + 1 + 6, form.analyze->y());
        QVERIFY(place.top() > form.answer->geometry().bottom() + 6);
        for (QWidget* formWidget : {static_cast<QWidget*>(canvas()), static_cast<QWidget*>(form.point),
                                   static_cast<QWidget*>(form.line), static_cast<QWidget*>(form.answer),
                                   static_cast<QWidget*>(form.analyze)})
            QVERIFY2(!place.intersects(formWidget->geometry()), qPrintable(formWidget->objectName()));
    };
    inFreeSpace();

    // Below the answer and above the button, in the middle of the column, where no widget lies.
    const QPoint freeSpace(form.analyze->geometry().center().x(), form.answer->geometry().bottom() + 20);
    placePoint(freeSpace);
    QCOMPARE(grabCanvas(canvas()), expectedCanvas(freeSpace, QLine()));

    window->resize(800, 600);
    // The layout follows a resize with a delay, so the wait is for its result: with a height of
    // 600, "Analyze" ends at row 588.
    QVERIFY(QTest::qWaitFor([&] { return form.analyze->geometry().bottom() == 600 - 11 - 1; }));
    inFreeSpace();
    window->setLayoutDirection(Qt::RightToLeft);
    // From right to left the column changes sides, and "Analyze" starts right at the left margin
    // of 11.
    QVERIFY(QTest::qWaitFor([&] { return form.analyze->x() == 11; }));
    inFreeSpace();

    // Where the column has no free space, it gives way; its shortcut stays.
    window->resize(600, window->minimumSizeHint().height());
    // At its smallest height the column has nothing between the answer and "Analyze", and the
    // button would cover one of them.
    QVERIFY(QTest::qWaitFor([&] { return !button->isVisible(); }));
    QVERIFY(openCoordinates());
}

void tst_Widget::typedCoordinatesReachTheAnswer_data()
{
    QTest::addColumn<QuerySet>("queries");
    // Chooses the notation in which the values are typed, so that both ways of writing a double
    // are read back.
    QTest::addColumn<bool>("inHexadecimal");

    const QuerySet grid = nearDegenerateGrid();
    QuerySet sample;
    QuerySet plainFails;
    for (std::size_t i = 0; i < grid.size(); ++i) {
        // Takes the queries at 0, 997, 1994 and so on. Typing the whole grid through the dialog
        // would take far too long.
        if (i % 997 == 0)
            sample.push_back(grid[i]);
        // The first queries, at most 32, on which the plain formula and the exact test disagree.
        // Only on such queries does a right answer prove that the window does not use the plain
        // formula.
        if (plainFails.size() < 32 && naivePointLine(grid[i]) != exactPointLine(grid[i]))
            plainFails.push_back(grid[i]);
    }
    QTest::newRow("Kettner's grid, a sample") << sample << false;
    QTest::newRow("Kettner's grid, where the plain formula fails") << plainFails << true;
    QTest::newRow("one ulp off lines near 1e300") << pointsOneUlpOffLines(16, 15, Magnitude::Huge) << false;
    QTest::newRow("one ulp off lines, subnormal") << pointsOneUlpOffLines(16, 15, Magnitude::Subnormal) << true;
    QTest::newRow("one ulp off lines, rounded differences")
        << pointsOneUlpOffLinesWithRoundedDifferences(16, 15) << false;
}

// Typed in the dialog, the six doubles reach the side-of-line test bit for
// bit: "Analyze" answers as the exact oracle does, the canvas's description
// and the dialog show them back exactly.
void tst_Widget::typedCoordinatesReachTheAnswer()
{
    QFETCH(QuerySet, queries);
    QFETCH(bool, inHexadecimal);

    // Either notation has to give the same double when it is read; a text rounded to fewer digits
    // could move the point to the other side of the line.
    const auto written = [&](double value) {
        return QString::fromStdString(inHexadecimal ? hexText(value) : shortestText(value));
    };
    for (std::size_t i = 0; i < queries.size(); ++i) {
        const SideQuery& q = queries[i];
        const std::array<double, 6> values{q.px, q.py, q.ax, q.ay, q.bx, q.by};
        enterCoordinates({written(q.px), written(q.py), written(q.ax), written(q.ay), written(q.bx), written(q.by)});
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(pressAnalyze() == exactAnswer(q), describe(q).c_str());
        // The description uses the shortest notation even when the values were typed in
        // hexadecimal.
        QVERIFY2(canvas()->accessibleDescription().contains(
                     QStringLiteral("Line from x %1, y %2 to x %3, y %4").arg(text(q.ax), text(q.ay), text(q.bx), text(q.by))),
                 describe(q).c_str());
        // Reopening the dialog is slow, so only every fourth query is also read back from it.
        if (i % 4 != 0)
            continue;
        CoordinatesDialog* dialog = openCoordinates();
        QVERIFY(dialog);
        const char* names[] = {"pointX", "pointY", "startX", "startY", "endX", "endY"};
        for (std::size_t k = 0; k < values.size(); ++k) {
            // The shown text is parsed again instead of compared, so the dialog is free in its
            // notation as long as the value survives to the last bit, including the sign of a
            // zero.
            const CoordinateReading shown = readCoordinate(field(dialog, names[k])->text().toStdString());
            QVERIFY2(shown.problem == CoordinateProblem::None && sameBits(shown.value, values[k]), describe(q).c_str());
        }
        // Closes without applying, and waits, since the next round opens the dialog through the
        // focus of the main window.
        dialog->reject();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }
}

// The way a mouse user finds them, typed key by key: a point of Kettner's
// grid on which the plain formula errs.
void tst_Widget::typedKeysReachTheAnswer()
{
    const QuerySet grid = nearDegenerateGrid();
    // The first such query is enough; the check after it guards the dereference, should the grid
    // contain none.
    const auto fails = std::find_if(grid.begin(), grid.end(),
                                    [](const SideQuery& q) { return naivePointLine(q) != exactPointLine(q); });
    QVERIFY(fails != grid.end());
    const SideQuery q = *fails;

    QTest::mouseClick(coordinatesButton(), Qt::LeftButton);
    auto* dialog = window->findChild<CoordinatesDialog*>();
    QVERIFY(dialog && QTest::qWaitFor([&] { return QApplication::activeWindow() == dialog; }));
    // Mixes notations on purpose: hexadecimal, the full decimal expansion and the shortest form.
    // The appended "e0" multiplies by one and leaves the value as it is.
    const std::array<QString, 6> texts{QString::fromStdString(hexText(q.px)), QString::fromStdString(exactDecimalText(q.py)),
                                       text(q.ax) + QLatin1String("e0"), text(q.ay), text(q.bx), text(q.by)};
    for (const QString& typed : texts) {
        // Selects what the field holds, so that the typed text replaces it instead of being added
        // to it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), typed);
        // Moves to the next field, so the order of the texts has to be the tab order, and the
        // first field must have the focus when the dialog opens.
        press(Qt::Key_Tab);
    }
    auto* plain = dialog->findChild<QLabel*>(QStringLiteral("plainAnswer"));
    QVERIFY(plain->text().contains(QLatin1String("not the exact answer")));
    // The last Tab has left the fields; Return is to confirm from a field and not press whatever
    // has the focus by then.
    field(dialog, "pointX")->setFocus();
    press(Qt::Key_Return);
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QCOMPARE(pressAnalyze(), exactAnswer(q));
}

// Nothing is applied while any coordinate is no finite double: neither by
// OK, nor by Return, and the window stays as it was.
void tst_Widget::invalidCoordinatesChangeNothing()
{
    drawLine(QPoint(100, 200), QPoint(300, 100));
    placePoint(QPoint(150, 100));
    const QImage before = grabCanvas(canvas());
    const QString description = canvas()->accessibleDescription();

    CoordinatesDialog* dialog = openCoordinates();
    QVERIFY(dialog);
    // A valid change beside the invalid one. If it were applied on its own, the description would
    // show x 250 afterwards.
    field(dialog, "pointX")->setText(QStringLiteral("250"));
    // Well formed, but beyond the largest double of about 1.8e308, so it has no finite value.
    field(dialog, "startY")->setText(QStringLiteral("1e400"));
    press(Qt::Key_Return);
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    QVERIFY(dialog->isVisible());
    // The focus goes to the field that has to be corrected, not to the one changed first.
    QCOMPARE(QApplication::focusWidget(), field(dialog, "startY"));
    press(Qt::Key_Escape);
    QVERIFY(QTest::qWaitForWindowActive(window.get()));

    QCOMPARE(grabCanvas(canvas()), before);
    QCOMPARE(canvas()->accessibleDescription(), description);
    QCOMPARE(pressAnalyze(), QLatin1String("vlevo"));
}

// Typed, a position beyond the canvas is reported there; placed with the
// mouse it is not, as before.
void tst_Widget::typedPositionOffTheCanvasIsReported()
{
    // A canvas with neither mark nor line, to compare with what is drawn beside the reference
    // drawing.
    const QImage nothing = referenceCanvas(canvas(), std::nullopt, std::nullopt);
    enterCoordinates({QStringLiteral("1e300"), QStringLiteral("50"), QStringLiteral("100"), QStringLiteral("200"),
                      QStringLiteral("300"), QStringLiteral("100")});
    QVERIFY(grabAdditions(canvas()) != nothing);
    QVERIFY(canvas()->accessibleDescription().startsWith(QLatin1String("Point at x 1e+300, y 50, off the canvas.")));

    placePoint(QPoint(150, 100));
    enterCoordinates({QStringLiteral("150"), QStringLiteral("100"), QStringLiteral("100"), QStringLiteral("200"),
                      QStringLiteral("300"), QStringLiteral("100")});
    QCOMPARE(grabCanvas(canvas()), expectedCanvas(QPoint(150, 100), QLine(100, 200, 300, 100)));
    // Released in the window's margin, beside the canvas.
    drawLine(QPoint(100, 200), QPoint(5, 300));
    QCOMPARE(grabAdditions(canvas()), nothing);
    // The description still tells of it, though the canvas shows no report.
    QVERIFY(canvas()->accessibleDescription().endsWith(QLatin1String("Its end lies off the canvas.")));
}

void tst_Widget::accessibleTree()
{
    const auto interfaceOf = [](QObject* object) { return QAccessible::queryAccessibleInterface(object); };
    QAccessibleInterface* top = interfaceOf(window.get());
    QCOMPARE(top->role(), QAccessible::Window);
    QCOMPARE(top->text(QAccessible::Name), QLatin1String("Orvetta Position"));

    QAccessibleInterface* drawing = interfaceOf(canvas());
    QCOMPARE(drawing->role(), QAccessible::Canvas);
    QCOMPARE(drawing->text(QAccessible::Name), QLatin1String("Canvas"));
    // The fresh line's ends are both the window's corner (0, 0), which is outside the canvas at
    // (11, 11).
    QCOMPARE(drawing->text(QAccessible::Description),
             QLatin1String("Point at x -10, y -10, off the canvas. Line from x 0, y 0 to x 0, y 0. "
                           "Both its ends lie off the canvas."));
    QVERIFY(drawing->state().focusable);

    for (QPushButton* mode : {form.point, form.line}) {
        // They are push buttons by class, but their role says that one choice excludes the other.
        QCOMPARE(interfaceOf(mode)->role(), QAccessible::RadioButton);
        QVERIFY(interfaceOf(mode)->state().checkable);
    }
    QCOMPARE(interfaceOf(form.analyze)->role(), QAccessible::Button);
    QCOMPARE(interfaceOf(coordinatesButton())->role(), QAccessible::Button);
    QCOMPARE(interfaceOf(coordinatesButton())->text(QAccessible::Name), QLatin1String("Coordinates"));

    QAccessibleInterface* answer = interfaceOf(form.answer);
    QCOMPARE(answer->role(), QAccessible::StaticText);
    QAccessibleTextInterface* answerText = answer->textInterface();
    QVERIFY(answerText);
    QCOMPARE(answerText->characterCount(), 0);
    pressAnalyze();
    QCOMPARE(answer->text(QAccessible::Name), QLatin1String("Na primce"));
    // "Na primce" has nine characters, counting the space.
    QCOMPARE(answerText->characterCount(), 9);
    QCOMPARE(answerText->text(0, 9), QLatin1String("Na primce"));
    // Character rectangles are in screen coordinates, so the label's area is mapped there before
    // the two are compared.
    const QRect shown(form.answer->mapToGlobal(QPoint(0, 0)), form.answer->size());
    QVERIFY(shown.contains(answerText->characterRect(0)));
    // Position and character have to agree in both directions: the middle of character 3, the "p",
    // leads back to 3.
    QCOMPARE(answerText->offsetAtPoint(answerText->characterRect(3).center()), 3);
}

// A screen reader is told of every change to the point and the line, however
// it is made.
void tst_Widget::canvasDescriptionFollowsTheModel()
{
    AccessibilityEvents events;
    // What the last change made the description.
    const auto describedAs = [&](const QString& expected) {
        QString described;
        for (const AccessibilityEvents::Event& event : events.take()) {
            if (event.object == canvas() && event.type == QAccessible::DescriptionChanged)
                described = event.description;
        }
        return described.contains(expected);
    };

    placePoint(QPoint(150, 100));
    QVERIFY(describedAs(QLatin1String("Point at x 150, y 100.")));
    drawLine(QPoint(100, 200), QPoint(300, 100));
    QVERIFY(describedAs(QLatin1String("Line from x 100, y 200 to x 300, y 100.")));
    // Values that a careless conversion would lose: the minus sign of a zero, and 2 to the power
    // -1074, the smallest positive double, shown as 5e-324.
    enterCoordinates({QStringLiteral("0.1"), QStringLiteral("-0"), QStringLiteral("0x1p-1074"),
                      QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    QVERIFY(describedAs(QLatin1String("Point at x 0.1, y -0, off the canvas. Line from x 5e-324, y 2 to x 3, y 4.")));
    press(Qt::Key_P, Qt::AltModifier);
    canvas()->setFocus(Qt::TabFocusReason);
    // Drops the events of the shortcut and the focus change, so that what follows comes from the
    // key alone.
    events.take();
    press(Qt::Key_Space);
    // No arrow key has been pressed in this window, so the cursor is still in the middle of the
    // canvas.
    const QPoint centre = canvas()->geometry().center();
    QVERIFY(describedAs(QStringLiteral("Point at x %1, y %2.").arg(centre.x()).arg(centre.y())));
}

// Each answer is announced as "Analyze" sets it, the same answer again too,
// and the focus stays on "Analyze" to press it again.
void tst_Widget::answerIsAnnounced()
{
    AccessibilityEvents events;
    form.analyze->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    // The whole list is compared, so a missing announcement fails as well as a doubled one.
    QCOMPARE(announcements(events.take()), QStringList{QStringLiteral("Na primce")});
    press(Qt::Key_Space);
    QCOMPARE(announcements(events.take()), QStringList{QStringLiteral("Na primce")});
    QCOMPARE(QApplication::focusWidget(), form.analyze);

    drawLine(QPoint(100, 200), QPoint(300, 100));
    placePoint(QPoint(150, 100));
    // Drops what drawing and placing caused; only the shortcut's own announcement is to remain.
    events.take();
    press(Qt::Key_A, Qt::AltModifier);
    QCOMPARE(announcements(events.take()), QStringList{QStringLiteral("vlevo")});
    placePoint(QPoint(250, 250));
    form.analyze->setFocus(Qt::TabFocusReason);
    events.take();
    press(Qt::Key_Return);
    QCOMPARE(announcements(events.take()), QStringList{QStringLiteral("vpravo")});
    QCOMPARE(form.answer->text(), QLatin1String("vpravo"));
}

// Widgets need a QApplication, which this macro creates before it runs the tests. The moc output
// is included below because the test class with Q_OBJECT is defined in a source file.
QTEST_MAIN(tst_Widget)
#include "tst_widget.moc"
