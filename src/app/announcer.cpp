/*
 * Turns a message into the showing of a widget that accessibility clients can notice. The
 * constructor installs a factory for the widget's interface, which reads the stored message back
 * as its name.
 */
#include "announcer.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

class AccessibleAnnouncer : public QAccessibleWidget
{
public:
    explicit AccessibleAnnouncer(Announcer* announcer)
        : QAccessibleWidget(announcer, QAccessible::Notification)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<const Announcer*>(widget())->message();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* accessibleAnnouncer(const QString& className, QObject* object)
{
    if (className == QLatin1String(Announcer::staticMetaObject.className()))
        return new AccessibleAnnouncer(static_cast<Announcer*>(object));
    return nullptr;
}

} // namespace

Announcer::Announcer(QWidget* parent)
    : QWidget(parent)
{
    QAccessible::installFactory(accessibleAnnouncer);
    setObjectName(QStringLiteral("announcer"));
    setGeometry(0, 0, 0, 0);
    hide();
}

void Announcer::announce(const QString& message)
{
    // Stored before show(), as the name is read from it; hide() makes show() a change even if the
    // widget is already visible.
    lastMessage = message;
    hide();
    show();
}
