/*
 * Reads six text fields into doubles and shows two side tests on them next to each other. A
 * changed field first goes through check(), which stores its reading and note, and then through
 * compare(), which needs the readings of all six. Applying uses the same stored readings, sends
 * them out by signal and refills the fields. The fields' order, x before y for the point, the
 * line's start and its end, is shared by the names, the readings and the values, so it must change
 * everywhere at once.
 */
#include "coordinatesdialog.h"

#include "analysis.h"
#include "announcer.h"
#include "answers.h"
#include "plainformula.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The nearest a double comes to zero, and the farthest it reaches from it.
const char* const nearestToZero = "5e-324";
const char* const farthest = "1.7976931348623157e+308";

QString fromStd(const std::string& text)
{
    return QString::fromStdString(text);
}

// An exact value may have hundreds of digits: beyond some forty only its
// start and its exponent are shown.
QString abbreviated(const std::string& exact)
{
    constexpr std::size_t shown = 40;
    // Without an exponent find() gives npos, which min() turns into the length, so the tail
    // appended below is empty. The exact value of 0.1 has 57 characters: its first 38 and the
    // ellipsis remain.
    const std::size_t exponentAt = std::min(exact.find('e'), exact.size());
    if (exponentAt <= shown)
        return fromStd(exact);
    return fromStd(exact.substr(0, shown - 2)) + QChar(0x2026) + fromStd(exact.substr(exponentAt));
}

// Returns an empty text for a valid reading, which check() takes as no note to show.
QString problemText(const CoordinateReading& reading, const QByteArray& typed)
{
    switch (reading.problem) {
    case CoordinateProblem::None:
        break;
    case CoordinateProblem::Empty:
        return CoordinatesDialog::tr("Type a number.");
    case CoordinateProblem::NotANumber:
        return CoordinatesDialog::tr("Not a number: type one such as 150, -2.5e3 or 0x1.8p-3.");
    case CoordinateProblem::TrailingText: {
        // The position counts UTF-8 bytes, so the cut is made before the conversion to QString.
        // For "150 km" it is 3, and trimming leaves "km".
        QString rest = QString::fromUtf8(typed.mid(static_cast<qsizetype>(reading.where))).trimmed();
        // Twelve characters are shown whole; a longer rest becomes eleven and the ellipsis, again
        // twelve.
        if (rest.size() > 12)
            rest = rest.left(11) + QChar(0x2026);
        return CoordinatesDialog::tr("\"%1\" is not part of a number.").arg(rest);
    }
    case CoordinateProblem::DecimalComma:
        return CoordinatesDialog::tr("Use a point, not a comma, before the decimals.");
    case CoordinateProblem::NotANumberValue:
        return CoordinatesDialog::tr("NaN is no position: type a finite number.");
    case CoordinateProblem::Infinite:
        return CoordinatesDialog::tr("Infinity is no position: type a finite number.");
    case CoordinateProblem::TooLarge:
        return CoordinatesDialog::tr("Too large: no double lies beyond %1.").arg(QLatin1String(farthest));
    case CoordinateProblem::TooSmall:
        return CoordinatesDialog::tr("Too near zero: it would become 0. The nearest double to zero is %1.")
            .arg(QLatin1String(nearestToZero));
    }
    return QString();
}

void setNoteColour(QLabel* note, bool isProblem)
{
    QPalette palette = note->palette();
    // The normal colour comes from the parent, because the note's own palette may still hold the
    // red of an earlier problem.
    palette.setColor(QPalette::WindowText, isProblem ? QColor(0xa4, 0x00, 0x00)
                                                     : note->parentWidget()->palette().color(QPalette::WindowText));
    note->setPalette(palette);
}

} // namespace

CoordinatesDialog::CoordinatesDialog(QWidget* parent)
    : QDialog(parent)
    , exactAnswer(new QLabel(this))
    , plainAnswer(new QLabel(this))
    , buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Apply | QDialogButtonBox::Cancel, this))
    , announcer(new Announcer(this))
{
    setObjectName(QStringLiteral("coordinatesDialog"));
    setWindowTitle(tr("Coordinates"));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("x"), this), 0, 1);
    grid->addWidget(new QLabel(tr("y"), this), 0, 2);
    // The row's title is no buddy of its fields: screen readers would take it
    // for the name of the first one.
    const std::array<QString, 3> rows{tr("Point"), tr("Line start"), tr("Line end")};
    const std::array<const char*, 6> names{"pointX", "pointY", "startX", "startY", "endX", "endY"};
    // Wide enough for the farthest double with a minus sign, and a little over.
    const int fieldWidth = fontMetrics().horizontalAdvance(QLatin1String(farthest) + QLatin1String("-00"));
    // Each pair of fields takes two grid rows, the edits above their notes: the line's end, row 2,
    // has its edits in grid row 5 and its notes in row 6.
    for (int row = 0; row < 3; ++row) {
        auto* title = new QLabel(rows[row], this);
        grid->addWidget(title, 1 + 2 * row, 0);
        for (int axis = 0; axis < 2; ++axis) {
            Field& field = fields[2 * row + axis];
            field.edit = new QLineEdit(this);
            field.edit->setObjectName(QLatin1String(names[2 * row + axis]));
            field.edit->setAccessibleName(tr("%1 %2").arg(rows[row], axis == 0 ? tr("x") : tr("y")));
            field.edit->setMinimumWidth(fieldWidth);
            field.note = new QLabel(this);
            field.note->setObjectName(field.edit->objectName() + QLatin1String("Note"));
            field.note->setWordWrap(true);
            field.note->setTextInteractionFlags(Qt::TextSelectableByMouse);
            field.note->hide();
            grid->addWidget(field.edit, 1 + 2 * row, 1 + axis);
            grid->addWidget(field.note, 2 + 2 * row, 1 + axis, Qt::AlignTop);
            // The captured reference stays valid because the array is a member and its elements
            // never move. The signal also comes when setText changes the text, so filled-in values
            // are checked like typed ones.
            connect(field.edit, &QLineEdit::textChanged, this, [this, &field] {
                check(field);
                compare();
            });
        }
    }

    exactAnswer->setObjectName(QStringLiteral("exactAnswer"));
    plainAnswer->setObjectName(QStringLiteral("plainAnswer"));
    for (QLabel* answer : {exactAnswer, plainAnswer})
        answer->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* answers = new QFormLayout;
    answers->addRow(tr("Exact answer:"), exactAnswer);
    answers->addRow(tr("Plain double formula:"), plainAnswer);

    // OK closes the dialog only if the coordinates could be applied; otherwise it stays open at
    // the faulty field.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (apply())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The button box emits neither accepted nor rejected for Apply, so its button is connected
    // directly; the dialog stays open either way.
    connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, &CoordinatesDialog::apply);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(fontMetrics().height() / 2);
    layout->addLayout(answers);
    layout->addWidget(buttons);

    // The empty fields have sent no textChanged yet, so their first readings and the answers'
    // first texts are made here.
    for (Field& field : fields)
        check(field);
    compare();
}

void CoordinatesDialog::setCoordinates(Point point, Line line)
{
    fill(point, line);
    fields.front().edit->setFocus();
    // Selected, so that typing replaces the value.
    fields.front().edit->selectAll();
}

void CoordinatesDialog::fill(Point point, Line line)
{
    const std::array<double, 6> values{point.getX(),        point.getY(),        line.getP1().getX(),
                                       line.getP1().getY(), line.getP2().getX(), line.getP2().getY()};
    // Each text that changes runs check() and compare() at once, so in between the answers belong
    // to a mix of old and new coordinates; the last change settles them.
    for (std::size_t i = 0; i < fields.size(); ++i)
        fields[i].edit->setText(fromStd(shortestText(values[i])));
}

void CoordinatesDialog::check(Field& field)
{
    // Kept in a variable because the view passed on points into these bytes, and the position in
    // the reading counts them.
    const QByteArray typed = field.edit->text().toUtf8();
    field.reading = readCoordinate(std::string_view(typed.constData(), static_cast<std::size_t>(typed.size())));
    const bool isProblem = field.reading.problem != CoordinateProblem::None;
    QString note = problemText(field.reading, typed);
    QString exactly;
    // A valid number gets a note only if it had to be rounded: 0.5 gets none, 0.1 does.
    if (!isProblem && !field.reading.exact) {
        const std::string exact = exactDecimalText(field.reading.value);
        note = tr("No double is exactly that: it became %1.").arg(abbreviated(exact));
        exactly = tr("Exactly %1, or %2 in hexadecimal.").arg(fromStd(exact), fromStd(hexText(field.reading.value)));
    }
    field.note->setText(note);
    field.note->setToolTip(exactly);
    field.note->setVisible(!note.isEmpty());
    setNoteColour(field.note, isProblem);
    field.edit->setAccessibleDescription(note);
    // Before the dialog is visible there is nothing to fit; showEvent() does it then.
    if (isVisible())
        fitNotes();
}

void CoordinatesDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    fitNotes();
}

// A window's layout counts a note's minimum height without the lines that
// wrapping adds, and would squeeze them; so the dialog grows to the height
// its width needs as notes appear. Shown for the first time, it takes that
// height anyway.
void CoordinatesDialog::fitNotes()
{
    const int needed = heightForWidth(width());
    // Grows only, so the dialog keeps its height when a note goes away. The -1 that stands for no
    // dependence on the width never passes this test.
    if (needed > height())
        resize(width(), needed);
}

bool CoordinatesDialog::allValid() const
{
    // Relies on the stored readings, so check() must have run for a field since its last change.
    return std::all_of(fields.begin(), fields.end(),
                       [](const Field& field) { return field.reading.problem == CoordinateProblem::None; });
}

// The answers for the coordinates as they stand, while every one is valid.
void CoordinatesDialog::compare()
{
    if (!allValid()) {
        const QString waiting = tr("None while a coordinate is not a number.");
        exactAnswer->setText(waiting);
        plainAnswer->setText(waiting);
        // An earlier disagreement may have left this label red.
        setNoteColour(plainAnswer, false);
        return;
    }

    std::array<double, 6> v;
    // Gives px, py, ax, ay, bx, by, the order in which both tests below take them.
    std::transform(fields.begin(), fields.end(), v.begin(), [](const Field& field) { return field.reading.value; });
    Point point(v[0], v[1]);
    Line line(Point(v[2], v[3]), Point(v[4], v[5]));
    const int exact = Analysis().PointLine(point, line);
    const PlainFormula plain = plainFormula(v[0], v[1], v[2], v[3], v[4], v[5]);

    exactAnswer->setText(tr("%1, %2").arg(answerText(exact), answerMeaning(exact)));
    QString shown = tr("%1, %2").arg(answerText(plain.side), answerMeaning(plain.side));
    // Both tests use the same codes, so comparing them is enough; a difference shows in words as
    // well as in colour.
    if (plain.side != exact)
        shown += tr(": not the exact answer");
    // The value is the one computed in doubles, rounding included. For the point (0, 1) and the
    // line from (0, 0) to (1, 0) it is 0 * 0 - 1 * 1 = -1.
    shown += QLatin1Char('\n')
        + tr("(px - ax)(by - ay) - (bx - ax)(py - ay) = %1 in doubles").arg(fromStd(shortestText(plain.determinant)));
    plainAnswer->setText(shown);
    setNoteColour(plainAnswer, plain.side != exact);
}

// Refused, it takes the focus to the first field that holds no number, and
// says why: the field's description tells it too, but a screen reader
// speaks that only as the focus arrives, and it may be there already.
bool CoordinatesDialog::apply()
{
    // The search follows the array, so of several faulty fields the point's come before the
    // line's.
    const auto invalid = std::find_if(fields.begin(), fields.end(), [](const Field& field) {
        return field.reading.problem != CoordinateProblem::None;
    });
    if (invalid != fields.end()) {
        invalid->edit->setFocus();
        invalid->edit->selectAll();
        announcer->announce(tr("%1: %2").arg(invalid->edit->accessibleName(), invalid->note->text()));
        return false;
    }
    const auto value = [this](std::size_t i) { return fields[i].reading.value; };
    const Point point(value(0), value(1));
    const Line line(Point(value(2), value(3)), Point(value(4), value(5)));
    // Reached only with six valid readings, so receivers never get part of a set. A typed 0x10
    // goes out as 16, and the field then reads 16.
    emit applied(point, line);
    // What was typed shows as the doubles it became.
    fill(point, line);
    // Tells the OK handler that it may close the dialog.
    return true;
}
