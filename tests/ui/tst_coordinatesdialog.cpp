/*
 * Drives a CoordinatesDialog by text, buttons and keys, and checks what it shows, announces and
 * hands on. init() builds a new dialog for each test and each data row and collects in applied
 * what its signal carries; cleanup() destroys it again. The tests reach the widgets by object
 * name, so the names here must match those the dialog gives. Applied coordinates are compared bit
 * by bit, and the six of them keep one order throughout: point, start of the line, end of the
 * line.
 */
#include "coordinatesdialog.h"

#include "announcer.h"
#include "exactside.h"
#include "querysets.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

Q_DECLARE_METATYPE(SideQuery)

namespace {

using Values = std::array<double, 6>;

// In the order of valuesOf() and of type(); a name out of place would put a text into another
// coordinate's field.
const char* const fieldNames[] = {"pointX", "pointY", "startX", "startY", "endX", "endY"};

Values valuesOf(Point point, Line line)
{
    return {point.getX(), point.getY(), line.getP1().getX(), line.getP1().getY(), line.getP2().getX(),
            line.getP2().getY()};
}

// Compares representations because == would take 0.0 and -0.0 for the same value, and the dialog
// has to keep the sign of a zero.
bool sameBits(const Values& a, const Values& b)
{
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::bit_cast<std::uint64_t>(a[i]) != std::bit_cast<std::uint64_t>(b[i]))
            return false;
    }
    return true;
}

QString answerOf(int side)
{
    return QLatin1String(side == 1 ? "vlevo, left of the line"
                         : side == 0 ? "vpravo, right of the line"
                                     : "Na primce, on the line");
}

} // namespace

class tst_CoordinatesDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void showsTheShortestForms();
    void refusesWhatIsNoFiniteDouble_data();
    void refusesWhatIsNoFiniteDouble();
    void showsWhatADecimalBecame_data();
    void showsWhatADecimalBecame();
    void notesShowWhole();
    void appliesExactlyWhatWasTyped();
    void marksWhereThePlainFormulaErrs_data();
    void marksWhereThePlainFormulaErrs();

private:
    QLineEdit* field(const char* name) const { return dialog->findChild<QLineEdit*>(QLatin1String(name)); }
    QLabel* note(const char* name) const { return dialog->findChild<QLabel*>(QLatin1String(name) + "Note"); }
    QLabel* label(const char* name) const { return dialog->findChild<QLabel*>(QLatin1String(name)); }
    QPushButton* button(QDialogButtonBox::StandardButton which) const
    {
        return dialog->findChild<QDialogButtonBox*>()->button(which);
    }
    void type(const std::array<QString, 6>& texts) const;

    std::unique_ptr<QWidget> parent;
    // Owned by parent; it dangles from cleanup() until the next init().
    CoordinatesDialog* dialog = nullptr;
    std::vector<Values> applied;
};

void tst_CoordinatesDialog::init()
{
    parent = std::make_unique<QWidget>();
    dialog = new CoordinatesDialog(parent.get());
    applied.clear();
    connect(dialog, &CoordinatesDialog::applied, this,
            [this](Point point, Line line) { applied.push_back(valuesOf(point, line)); });
    dialog->setCoordinates(Point(150, 100), Line(Point(100, 200), Point(300, 100)));
    dialog->show();
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    // Only the active window has the focus, so without this wait the checks of
    // QApplication::focusWidget() could run too early.
    QVERIFY(QTest::qWaitFor([this] { return QApplication::activeWindow() == dialog; }));
}

void tst_CoordinatesDialog::cleanup()
{
    // Deletes the dialog with its parent. topLevelWidgets() lists hidden windows too, so a window
    // left behind by a test is noticed even if it was closed.
    parent.reset();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_CoordinatesDialog::type(const std::array<QString, 6>& texts) const
{
    for (std::size_t i = 0; i < texts.size(); ++i)
        field(fieldNames[i])->setText(texts[i]);
}

void tst_CoordinatesDialog::showsTheShortestForms()
{
    // 0.5 + 0x1p-53 is the double next above 0.5, where neighbours lie 2^-53 apart: it takes
    // sixteen decimals to tell it from 0.5.
    dialog->setCoordinates(Point(0.1, -0.0), Line(Point(5e-324, 1e300), Point(0.5 + 0x1p-53, 1.0 / 3)));
    const QStringList shown{"0.1", "-0", "5e-324", "1e+300", "0.5000000000000001", "0.3333333333333333"};
    for (int i = 0; i < 6; ++i)
        QCOMPARE(field(fieldNames[i])->text(), shown[i]);
    // New coordinates also take the focus to the first field and select its text, so that typing
    // replaces it.
    QCOMPARE(QApplication::focusWidget(), field("pointX"));
    QCOMPARE(field("pointX")->selectedText(), QLatin1String("0.1"));
    // Only -0 is a decimal that is exactly a double.
    QVERIFY(note("pointY")->isHidden());
    QVERIFY(note("endY")->isVisibleTo(dialog));
}

void tst_CoordinatesDialog::refusesWhatIsNoFiniteDouble_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    QTest::newRow("empty") << QByteArray("pointX") << "" << "Type a number.";
    QTest::newRow("white space") << QByteArray("pointY") << "  " << "Type a number.";
    QTest::newRow("a word") << QByteArray("startX") << "abc"
                            << "Not a number: type one such as 150, -2.5e3 or 0x1.8p-3.";
    QTest::newRow("a unit after it") << QByteArray("startY") << "12px" << "\"px\" is not part of a number.";
    QTest::newRow("space before the exponent") << QByteArray("endX") << "1.5 e3" << "\"e3\" is not part of a number.";
    QTest::newRow("decimal comma") << QByteArray("endY") << "1,5" << "Use a point, not a comma, before the decimals.";
    QTest::newRow("nan") << QByteArray("pointX") << "nan" << "NaN is no position: type a finite number.";
    QTest::newRow("infinity") << QByteArray("pointY") << "-inf" << "Infinity is no position: type a finite number.";
    QTest::newRow("too large") << QByteArray("startX") << "1e309"
                               << "Too large: no double lies beyond 1.7976931348623157e+308.";
    // 1e-330 is less than half of 5e-324, so rounding would turn it into 0. In the next row
    // 2^-1080 is likewise below 2^-1075, half the smallest subnormal.
    QTest::newRow("too near zero") << QByteArray("startY") << "1e-330"
                                   << "Too near zero: it would become 0. The nearest double to zero is 5e-324.";
    QTest::newRow("hexadecimal, too near zero") << QByteArray("endX") << "0x1p-1080"
                                                << "Too near zero: it would become 0. The nearest double to zero is "
                                                   "5e-324.";
}

// The field says why, at the field and to screen readers; nothing is
// applied until the text is a finite double. OK, Apply and Return take the
// focus to the field and say why again.
void tst_CoordinatesDialog::refusesWhatIsNoFiniteDouble()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, text);
    QFETCH(QString, message);

    QLineEdit* edit = field(name.constData());
    edit->setText(text);
    QVERIFY(note(name.constData())->isVisibleTo(dialog));
    QCOMPARE(note(name.constData())->text(), message);
    QCOMPARE(edit->accessibleDescription(), message);
    QCOMPARE(label("exactAnswer")->text(), QLatin1String("None while a coordinate is not a number."));

    auto* announcer = dialog->findChild<Announcer*>();
    QVERIFY(announcer);
    const QString refusal = edit->accessibleName() + QLatin1String(": ") + message;
    // Each way is wrapped in std::function because every lambda has a type of its own and the
    // braced list needs a single one.
    for (const auto& refuse : {std::function<void()>([&] { button(QDialogButtonBox::Ok)->click(); }),
                              std::function<void()>([&] { button(QDialogButtonBox::Apply)->click(); }),
                              std::function<void()>([&] { QTest::keyClick(field("endY"), Qt::Key_Return); })}) {
        // Starting from the last field shows that the refusal itself moves the focus. In the row
        // that spoils endY there is no move to see.
        field("endY")->setFocus();
        refuse();
        QVERIFY(dialog->isVisible());
        QVERIFY(applied.empty());
        QCOMPARE(QApplication::focusWidget(), edit);
        QCOMPARE(edit->selectedText(), edit->text());
        QCOMPARE(announcer->message(), refusal);
    }

    // 7 is exactly a double, so neither a refusal nor a rounding note may remain. The single entry
    // in applied comes from this Apply, as applied was still empty after each refusal.
    edit->setText(QStringLiteral("7"));
    QVERIFY(note(name.constData())->isHidden());
    QCOMPARE(edit->accessibleDescription(), QString());
    button(QDialogButtonBox::Apply)->click();
    QCOMPARE(applied.size(), std::size_t(1));
}

void tst_CoordinatesDialog::showsWhatADecimalBecame_data()
{
    // An empty became means that the text is exactly a double and must bring up no note.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("became");
    QTest::addColumn<QString>("shownAfterwards");
    QTest::addColumn<QString>("hexadecimal");

    // Where the exact value of the double is long, it is cut off with an ellipsis; what 1e23
    // became has 23 digits and is shown whole.
    QTest::newRow("0.1") << "0.1" << QString::fromUtf8("0.100000000000000005551115123125782702\u2026") << "0.1"
                         << "0x1.999999999999ap-4";
    QTest::newRow("more digits than a double holds")
        << "0.30000000000000001" << QString::fromUtf8("0.299999999999999988897769753748434595\u2026") << "0.3"
        << "0x1.3333333333333p-2";
    QTest::newRow("1e23 is below it") << "1e23" << "9.9999999999999991611392e+22" << "1e+23"
                                      << "0x1.52d02c7e14af6p+76";
    QTest::newRow("1e300") << "1e300" << QString::fromUtf8("1.000000000000000052504760255204420248\u2026e+300")
                           << "1e+300" << "0x1.7e43c8800759cp+996";
    QTest::newRow("exact decimal") << "0.5" << "" << "0.5" << "";
    QTest::newRow("exact, with zeros") << "150.000" << "" << "150" << "";
    QTest::newRow("hexadecimal") << "0x1.8p-3" << "" << "0.1875" << "";
}

// A decimal that is no double says which double it became; applied, every
// field shows the shortest form of its double.
void tst_CoordinatesDialog::showsWhatADecimalBecame()
{
    QFETCH(QString, text);
    QFETCH(QString, became);
    QFETCH(QString, shownAfterwards);
    QFETCH(QString, hexadecimal);

    field("startY")->setText(text);
    QLabel* shown = note("startY");
    if (became.isEmpty()) {
        QVERIFY(shown->isHidden());
    } else {
        QVERIFY(shown->isVisibleTo(dialog));
        QCOMPARE(shown->text(), QStringLiteral("No double is exactly that: it became %1.").arg(became));
        QVERIFY(shown->toolTip().contains(hexadecimal));
        QCOMPARE(field("startY")->accessibleDescription(), shown->text());
    }
    button(QDialogButtonBox::Apply)->click();
    QCOMPARE(applied.size(), std::size_t(1));
    QCOMPARE(field("startY")->text(), shownAfterwards);
    QVERIFY(dialog->isVisible());
}

// A note wraps within its field's column. As notes appear while the user
// types, the dialog grows so that each shows all its lines, clear of the row
// below it.
void tst_CoordinatesDialog::notesShowWhole()
{
    // heightForWidth() is the height the wrapped text needs at the label's present width; a lower
    // label would cut lines off. Comparing the geometries counts on the note and the widget below
    // having the same parent, as geometry() is relative to it.
    const auto whole = [this](const char* name, QWidget* below) {
        const QLabel* shown = note(name);
        return shown->isVisible() && shown->height() >= shown->heightForWidth(shown->width())
            && shown->geometry().bottom() < below->geometry().top();
    };
    const int lineHeight = note("pointX")->fontMetrics().height();
    field("pointX")->setText(QStringLiteral("0.5000000000000001"));
    field("endX")->setText(QStringLiteral("1e400"));
    // The note must need more than one line, or the checks below would say nothing about wrapping.
    QVERIFY(note("pointX")->heightForWidth(note("pointX")->width()) > lineHeight);
    // Layouts settle in the event loop, so these checks are repeated until they hold or time runs
    // out.
    QTRY_VERIFY(whole("pointX", field("startX")));
    QTRY_VERIFY(whole("endX", label("exactAnswer")));
}

void tst_CoordinatesDialog::appliesExactlyWhatWasTyped()
{
    type({"0x1.0000000000001p-1", "0.5", "12", "12", "24", "2.4e1"});
    button(QDialogButtonBox::Apply)->click();
    const Values typed{0.5 + 0x1p-53, 0.5, 12, 12, 24, 24};
    QCOMPARE(applied.size(), std::size_t(1));
    QVERIFY(sameBits(applied.back(), typed));
    QCOMPARE(field("pointX")->text(), QLatin1String("0.5000000000000001"));
    QCOMPARE(field("endY")->text(), QLatin1String("24"));

    type({"-0", "5e-324", "-1.7976931348623157e308", "1e-300", "3", "4"});
    QTest::keyClick(field("endY"), Qt::Key_Return);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(applied.size(), std::size_t(2));
    // The first value checks that the sign of -0 gets through, which == could not show.
    QVERIFY(sameBits(applied.back(), {-0.0, 5e-324, -1.7976931348623157e308, 1e-300, 3, 4}));

    dialog->show();
    type({"1", "2", "3", "4", "5", "6"});
    // Escape closes without applying: the six new texts are dropped and applied stays at two
    // entries.
    QTest::keyClick(field("pointX"), Qt::Key_Escape);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(applied.size(), std::size_t(2));
}

void tst_CoordinatesDialog::marksWhereThePlainFormulaErrs_data()
{
    QTest::addColumn<SideQuery>("query");
    QTest::addColumn<bool>("plainErrs");

    QTest::newRow("the window's own example") << SideQuery{150, 100, 100, 200, 300, 100} << false;
    // Looks for the first query on which the two formulas disagree; one is enough. If none did,
    // the row would be missing.
    for (const SideQuery& q : nearDegenerateGrid()) {
        if (naivePointLine(q) != exactPointLine(q)) {
            QTest::newRow("Kettner's grid, where the plain formula errs") << q << true;
            break;
        }
    }
    // Coordinates near 1e300 multiply to about 1e600, far beyond the largest double of about
    // 1.8e308, so the plain formula cannot hold its products.
    for (const SideQuery& q : pointsOneUlpOffLines(64, 3, Magnitude::Huge)) {
        if (naivePointLine(q) != exactPointLine(q)) {
            QTest::newRow("one ulp off a line near 1e300, where the products overflow") << q << true;
            break;
        }
    }
}

void tst_CoordinatesDialog::marksWhereThePlainFormulaErrs()
{
    QFETCH(SideQuery, query);
    QFETCH(bool, plainErrs);

    // %a writes a double exactly, so the dialog reads the very query that the expected answers are
    // computed from. The longest finite result, such as -0x1.fffffffffffffp+1023, has 24
    // characters and fits.
    const auto written = [](double value) {
        char text[40];
        std::snprintf(text, sizeof text, "%a", value);
        return QString::fromLatin1(text);
    };
    type({written(query.px), written(query.py), written(query.ax), written(query.ay), written(query.bx),
          written(query.by)});
    QCOMPARE(label("exactAnswer")->text(), answerOf(exactPointLine(query)));
    const QString plain = label("plainAnswer")->text();
    QVERIFY2(plain.startsWith(answerOf(naivePointLine(query))), qPrintable(plain));
    // The remark has to appear where the plain formula errs and stay away where it does not; one
    // comparison covers both.
    QCOMPARE(plain.contains(QLatin1String("not the exact answer")), plainErrs);
    QVERIFY(plain.contains(QLatin1String("(px - ax)(by - ay) - (bx - ax)(py - ay) = ")));
}

// Widgets need a QApplication, which QTEST_MAIN creates. The .moc file is included because the
// class with Q_OBJECT is defined in a source file.
QTEST_MAIN(tst_CoordinatesDialog)
#include "tst_coordinatesdialog.moc"
