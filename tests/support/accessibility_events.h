#pragma once

#include <QAccessible>
#include <QMetaEnum>
#include <QObject>
#include <QPointer>
#include <QStringList>

// For calls on the web engine's accessible objects, whose classes carry no type information: a build that
// checks dynamic types (UBSan's vptr check) would reject any call on them.
#if defined(__clang__)
#define VESKO_NO_VPTR_CHECK __attribute__((no_sanitize("vptr")))
#else
#define VESKO_NO_VPTR_CHECK
#endif

#ifdef VESKO_HAVE_QT_GUI_PRIVATE
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#endif

// Qt's accessibility switched on for the life of the object, as it is when an assistive technology asks for
// it, and what it would tell the assistive technology recorded: one line per event, "<event>: <name>", the
// accessible name of the object at that moment ("NameChanged: Загрузка...").
class AccessibilityEvents {
public:
    AccessibilityEvents()
    {
        events().clear();
        QAccessible::installUpdateHandler(&record);
        activate(true);
    }
    ~AccessibilityEvents()
    {
        activate(false);
        QAccessible::installUpdateHandler(nullptr);
        events().clear();
    }
    AccessibilityEvents(const AccessibilityEvents &) = delete;
    AccessibilityEvents &operator=(const AccessibilityEvents &) = delete;

    // False where Qt's private headers were missing at build time: the test must skip.
    static bool available()
    {
#ifdef VESKO_HAVE_QT_GUI_PRIVATE
        return QGuiApplicationPrivate::platformIntegration()->accessibility() != nullptr;
#else
        return false;
#endif
    }

    // The events of one object (not those of its children), oldest first; of the given kinds when asked.
    QStringList of(const QObject *object, const QList<QAccessible::Event> &kinds = {}) const
    {
        QStringList out;
        for (const Event &e : events())
            if (e.object == object && (kinds.isEmpty() || kinds.contains(e.kind)))
                out.append(e.line);
        return out;
    }
    void clear()
    {
        events().clear();
    }

private:
    struct Event {
        QPointer<QObject> object;
        QAccessible::Event kind;
        QString line;
    };
    static QList<Event> &events()
    {
        static QList<Event> list;
        return list;
    }
    VESKO_NO_VPTR_CHECK static void record(QAccessibleEvent *event)
    {
        QAccessibleInterface *iface = event->accessibleInterface();
        if (!iface || event->child() >= 0)
            return;
        const char *kind = QMetaEnum::fromType<QAccessible::Event>().valueToKey(event->type());
        events().append(
            {event->object(), event->type(),
             QString::fromLatin1(kind ? kind : "?") + QStringLiteral(": ") + iface->text(QAccessible::Name)});
    }
    // What the platform's bridge does when an assistive technology comes or goes.
    static void activate(bool on)
    {
#ifdef VESKO_HAVE_QT_GUI_PRIVATE
        if (QPlatformAccessibility *a = QGuiApplicationPrivate::platformIntegration()->accessibility())
            a->setActive(on);
#else
        (void)on;
#endif
    }
};
