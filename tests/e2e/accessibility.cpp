/*
 * Drives another application's user interface through its accessibility tree, using libatspi's C
 * calls. connectToBus comes first, since it sets the timeouts and switches off caching;
 * application then finds a process among the desktop's children, and the reads, searches and
 * actions start from the object it returns. A non-null Accessible owns one GObject reference,
 * while the interfaces, strings and rectangles fetched during a call are released before it
 * returns. A failed read gives an empty or false result, whereas connecting and running an action
 * also tell the reason.
 */
#include "accessibility.h"

#include <QStringList>

#include <atspi/atspi.h>

#include <memory>

namespace {

// How long a call waits for the application's answer, and for an
// application that has just started: generous, for a loaded machine.
constexpr int callTimeoutMs = 10000;
constexpr int startupTimeoutMs = 20000;

// Owns what libatspi hands over, and frees it the way it must be freed.
struct GObjectUnref
{
    void operator()(gpointer object) const { g_object_unref(object); }
};
// For plain GLib memory, such as strings and AtspiRect, which carries no reference count and must
// not go to g_object_unref.
struct GFree
{
    void operator()(gpointer memory) const { g_free(memory); }
};
template <typename T> using Owned = std::unique_ptr<T, GObjectUnref>;
template <typename T> using Allocated = std::unique_ptr<T, GFree>;

// A string libatspi hands over, or an empty one when the call failed; frees
// both.
QString taken(gchar* string, GError*& error)
{
    // Owned before anything else happens, so the string is freed on return. A null string converts
    // to a null QString.
    const Allocated<gchar> owned(string);
    // Also resets the caller's pointer to null, which GLib requires before the same variable is
    // passed to another call, as doAction does in its loop.
    g_clear_error(&error);
    return QString::fromUtf8(owned.get());
}

// A string property of object.
QString property(AtspiAccessible* object, gchar* (*get)(AtspiAccessible*, GError**))
{
    if (!object)
        return {};
    GError* error = nullptr;
    gchar* value = get(object, &error);
    return taken(value, error);
}

AtspiStateType atspiState(Accessible::State state)
{
    switch (state) {
    case Accessible::State::Active:
        return ATSPI_STATE_ACTIVE;
    case Accessible::State::Checked:
        return ATSPI_STATE_CHECKED;
    case Accessible::State::Focused:
        return ATSPI_STATE_FOCUSED;
    case Accessible::State::Pressed:
        return ATSPI_STATE_PRESSED;
    }
    // Reached only by a value outside the enumeration; without a default label, compilers can warn
    // when a new State is not mapped.
    return ATSPI_STATE_INVALID;
}

} // namespace

Accessible::Accessible(AtspiAccessible* object)
    : object(object)
{
}

// Takes a reference of its own, so that both objects can drop theirs independently.
Accessible::Accessible(const Accessible& other)
    : object(other.object ? static_cast<AtspiAccessible*>(g_object_ref(other.object)) : nullptr)
{
}

Accessible& Accessible::operator=(const Accessible& other)
{
    if (this != &other) {
        Accessible copy(other);
        // The old reference moves into copy, whose destructor releases it.
        std::swap(object, copy.object);
    }
    return *this;
}

Accessible::~Accessible()
{
    if (object)
        g_object_unref(object);
}

bool Accessible::connectToBus(QString* error)
{
    // atspi_init() answers 1 when it has run before.
    if (atspi_init() > 1) {
        *error = QStringLiteral("libatspi cannot reach the accessibility bus");
        return false;
    }
    atspi_set_timeout(callTimeoutMs, startupTimeoutMs);
    const Owned<AtspiAccessible> desktop(atspi_get_desktop(0));
    if (!desktop) {
        *error = QStringLiteral("the accessibility bus has no desktop");
        return false;
    }
    // Every application inherits this; each read then goes to the application.
    atspi_accessible_set_cache_mask(desktop.get(), ATSPI_CACHE_NONE);
    return true;
}

Accessible Accessible::application(qint64 pid)
{
    // The constructor adopts the reference that atspi_get_desktop hands over; a null desktop has
    // no children, so the search then ends with a null object.
    const Accessible desktop(atspi_get_desktop(0));
    for (const Accessible& application : desktop.children()) {
        GError* error = nullptr;
        const guint processId = atspi_accessible_get_process_id(application.object, &error);
        g_clear_error(&error);
        if (processId == pid)
            return application;
    }
    return {};
}

QString Accessible::name() const
{
    return property(object, atspi_accessible_get_name);
}

QString Accessible::description() const
{
    return property(object, atspi_accessible_get_description);
}

QString Accessible::roleName() const
{
    return property(object, atspi_accessible_get_role_name);
}

QString Accessible::text() const
{
    if (isNull())
        return {};
    const Owned<AtspiText> text(atspi_accessible_get_text_iface(object));
    // An object without the Text interface falls back to its name, but a failed count below gives
    // an empty string instead.
    if (!text)
        return name();
    GError* error = nullptr;
    const gint length = atspi_text_get_character_count(text.get(), &error);
    if (error) {
        g_clear_error(&error);
        return {};
    }
    gchar* characters = atspi_text_get_text(text.get(), 0, length, &error);
    return taken(characters, error);
}

bool Accessible::has(State state) const
{
    if (isNull())
        return false;
    const Owned<AtspiStateSet> states(atspi_accessible_get_state_set(object));
    return states && atspi_state_set_contains(states.get(), atspiState(state));
}

QRect Accessible::extents() const
{
    if (isNull())
        return {};
    const Owned<AtspiComponent> component(atspi_accessible_get_component_iface(object));
    if (!component)
        return {};
    GError* error = nullptr;
    const Allocated<AtspiRect> rect(atspi_component_get_extents(component.get(), ATSPI_COORD_TYPE_SCREEN, &error));
    g_clear_error(&error);
    return rect ? QRect(rect->x, rect->y, rect->width, rect->height) : QRect();
}

QList<Accessible> Accessible::children() const
{
    QList<Accessible> children;
    if (isNull())
        return children;
    GError* error = nullptr;
    const gint count = atspi_accessible_get_child_count(object, &error);
    g_clear_error(&error);
    for (gint i = 0; i < count; ++i) {
        Accessible child(atspi_accessible_get_child_at_index(object, i, &error));
        g_clear_error(&error);
        // A child that could not be fetched, such as one removed since the count, is skipped, so
        // positions in the list may differ from the child indices on the bus.
        if (!child.isNull())
            children.append(child);
    }
    return children;
}

bool Accessible::doAction(const QString& action, QString* error) const
{
    const Owned<AtspiAction> actions(isNull() ? nullptr : atspi_accessible_get_action_iface(object));
    if (!actions) {
        *error = QStringLiteral("\"%1\" has no actions").arg(name());
        return false;
    }
    GError* failure = nullptr;
    const gint count = atspi_action_get_n_actions(actions.get(), &failure);
    g_clear_error(&failure);
    // Collects the names up to the match; when nothing matches it holds all of them, for the error
    // message at the end.
    QStringList offered;
    for (gint i = 0; i < count; ++i) {
        gchar* offeredName = atspi_action_get_action_name(actions.get(), i, &failure);
        offered += taken(offeredName, failure);
        if (offered.last() != action)
            continue;
        // Actions are run by index, so the name is looked up first and i is the position where it
        // matched.
        if (atspi_action_do_action(actions.get(), i, &failure))
            return true;
        *error = QStringLiteral("the action \"%1\" of \"%2\" failed: %3")
                     .arg(action, name(), failure ? QString::fromUtf8(failure->message) : QString());
        g_clear_error(&failure);
        return false;
    }
    *error = QStringLiteral("\"%1\" has no action \"%2\", only \"%3\"")
                 .arg(name(), action, offered.join(QStringLiteral("\", \"")));
    return false;
}

QString Accessible::describe(int depth) const
{
    const QRect at = extents();
    QString description = QStringLiteral("%1%2 \"%3\" at (%4, %5) %6 x %7\n")
                              .arg(QString(depth * 2, QLatin1Char(' ')), roleName(), name())
                              .arg(at.x())
                              .arg(at.y())
                              .arg(at.width())
                              .arg(at.height());
    // Children follow their parent, indented two more spaces per level: a grandchild of the
    // starting object, at depth 2, gets four.
    for (const Accessible& child : children())
        description += child.describe(depth + 1);
    return description;
}
