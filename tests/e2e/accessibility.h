#ifndef ACCESSIBILITY_H
#define ACCESSIBILITY_H

#include <QList>
#include <QRect>
#include <QString>

struct _AtspiAccessible;

// An object of the accessibility tree as assistive technologies see it over
// AT-SPI, through libatspi: the library that pyatspi and dogtail wrap. Every
// read asks the application afresh, nothing is cached, so a poll sees each
// change. A null object reads as empty; so does one whose application has
// gone.
class Accessible
{
public:
    enum class State { Active, Checked, Focused, Pressed };

    Accessible() = default;
    Accessible(const Accessible& other);
    Accessible& operator=(const Accessible& other);
    ~Accessible();

    // Connects this process to the session's accessibility bus, starting
    // the bus if it is not running yet; false, with the reason in error,
    // when it cannot.
    static bool connectToBus(QString* error);
    // The application whose process is pid, once it has joined the bus.
    static Accessible application(qint64 pid);

    bool isNull() const { return object == nullptr; }
    QString name() const;
    QString description() const;
    QString roleName() const;
    // What a screen reader reads out: the object's text where it has the
    // Text interface, its name otherwise.
    QString text() const;
    bool has(State state) const;
    // Where the object lies on the screen as its application knows it, in
    // logical pixels; empty when it has no extents. A Wayland client knows
    // not where its window lies, and takes it to be at the screen's corner.
    QRect extents() const;
    QList<Accessible> children() const;

    // The first object of this one's subtree, this one included, that
    // matches, depth first; a null object when none does.
    template <typename Matches> Accessible find(Matches matches) const
    {
        if (isNull() || matches(*this))
            return *this;
        for (const Accessible& child : children()) {
            if (const Accessible found = child.find(matches); !found.isNull())
                return found;
        }
        return {};
    }
    Accessible findNamed(const QString& wanted) const
    {
        return find([&](const Accessible& object) { return object.name() == wanted; });
    }
    // Such as the "push button" named "Analyze".
    Accessible findNamed(const QString& wanted, const QString& role) const
    {
        return find([&](const Accessible& object) { return object.roleName() == role && object.name() == wanted; });
    }

    // Runs the action called action, such as "Press"; false, with the
    // reason in error, when the object has none such or it fails.
    bool doAction(const QString& action, QString* error) const;

    // The subtree, one object to a line, for failure messages.
    QString describe(int depth = 0) const;

private:
    // Takes over the reference the caller holds.
    explicit Accessible(_AtspiAccessible* object);

    _AtspiAccessible* object = nullptr;
};

#endif // ACCESSIBILITY_H
