#ifndef ANNOUNCER_H
#define ANNOUNCER_H

#include <QString>
#include <QWidget>

// Tells screen readers of something that happened, such as a new answer.
// Qt 6.4 has no announcement event, and AT-SPI screen readers drop most
// changes of objects that do not have the focus; they do speak a
// notification as it is shown. So this widget, which has no size and paints
// nothing, is a notification to accessibility whose name is the message, and
// it is shown anew with every message. Focus stays where it is.
class Announcer : public QWidget
{
    Q_OBJECT

public:
    explicit Announcer(QWidget* parent);

    void announce(const QString& message);
    QString message() const { return lastMessage; }

private:
    QString lastMessage;
};

#endif // ANNOUNCER_H
