#ifndef COORDINATESDIALOG_H
#define COORDINATESDIALOG_H

#include "coordinatetext.h"
#include "line.h"
#include "point.h"

#include <QDialog>

#include <array>

class Announcer;
class QDialogButtonBox;
class QLabel;
class QLineEdit;

// The exact coordinates of the point and of the line's two ends, shown and
// set as text. A field takes any finite double, in decimal or hexadecimal,
// and says beside it what a decimal became where it is no double; it says
// why when it holds something else, and nothing is applied while one does:
// the dialog then takes the focus to that field.
// Below the coordinates it shows the exact answer for them and what the
// plain double formula answers, marked where the two differ.
class CoordinatesDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CoordinatesDialog(QWidget* parent);

    // Shows each coordinate in the shortest form that reads back as it.
    void setCoordinates(Point point, Line line);

signals:
    void applied(Point point, Line line);

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Field
    {
        QLineEdit* edit = nullptr;
        QLabel* note = nullptr;
        CoordinateReading reading;
    };

    void fill(Point point, Line line);
    void check(Field& field);
    void fitNotes();
    void compare();
    bool allValid() const;
    bool apply();

    // The point's x and y, the line's start's, and its end's.
    std::array<Field, 6> fields;
    QLabel* exactAnswer;
    QLabel* plainAnswer;
    QDialogButtonBox* buttons;
    Announcer* announcer;
};

#endif // COORDINATESDIALOG_H
