#include "widgets/accessibility.h"

#include "widgets/clickable_label.h"
#include "widgets/focus_ring.h"
#include "widgets/notice_label.h"
#include "widgets/tab_strip.h"
#include "widgets/value_label.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFrame>
#include <QStringList>

namespace {

// A label that acts when pressed, as a click or a key would make it act.
class PressableLabel : public QAccessibleWidget {
public:
    PressableLabel(ClickableLabel *label, QAccessible::Role role) : QAccessibleWidget(label, role) {}

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        if (name == pressAction())
            emit label()->clicked();
    }

protected:
    ClickableLabel *label() const { return static_cast<ClickableLabel *>(widget()); }
};

// The caption of a control: the label whose buddy it is.
QLabel *captionOf(const QWidget *control)
{
    if (!control->parentWidget())
        return nullptr;
    for (QLabel *label : control->parentWidget()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        if (label->buddy() == control)
            return label;
    }
    return nullptr;
}

// A link label: named by what it says, and described by its caption when it has one (the news line is
// "Информация:" and then the news); an empty link is named by its caption.
class LinkAccessible : public PressableLabel {
public:
    explicit LinkAccessible(ClickableLabel *label) : PressableLabel(label, QAccessible::Link) {}

    QString text(QAccessible::Text t) const override
    {
        const QLabel *caption = captionOf(label());
        if (t == QAccessible::Name && label()->accessibleName().isEmpty()) {
            if (!label()->text().isEmpty() || !caption)
                return label()->text();
            return caption->text();
        }
        if (t == QAccessible::Description && label()->accessibleDescription().isEmpty() && caption &&
            !label()->text().isEmpty())
            return caption->text();
        return QAccessibleWidget::text(t);
    }
};

// A label that says something of its own: a value beside its caption, read as one ("Участников в списке: 3"),
// or a window's notice, an alert named by its text.
class SayingLabel : public QAccessibleWidget {
public:
    SayingLabel(QLabel *label, QAccessible::Role role) : QAccessibleWidget(label, role) {}

    QString text(QAccessible::Text t) const override
    {
        const auto *label = static_cast<QLabel *>(widget());
        if (t != QAccessible::Name || !label->accessibleName().isEmpty())
            return QAccessibleWidget::text(t);
        const QLabel *caption = role() == QAccessible::StaticText ? captionOf(label) : nullptr;
        return caption ? caption->text().trimmed() + u' ' + label->text() : label->text();
    }
};

// One tab of a tab strip: its text, and whether it is the selected one.
class TabAccessible : public PressableLabel {
public:
    explicit TabAccessible(ClickableLabel *label) : PressableLabel(label, QAccessible::PageTab) {}

    QString text(QAccessible::Text t) const override
    {
        const QString s = QAccessibleWidget::text(t);
        return t == QAccessible::Name && s.isEmpty() ? label()->text() : s;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        s.selected = strip()->tab(strip()->current()) == label();
        return s;
    }

private:
    TabStrip *strip() const { return static_cast<TabStrip *>(widget()->parentWidget()); }
};

// The strip holds the focus for its selected tab.
class TabStripAccessible : public QAccessibleWidget {
public:
    explicit TabStripAccessible(TabStrip *strip) : QAccessibleWidget(strip, QAccessible::PageTabList) {}

    QAccessibleInterface *focusChild() const override
    {
        const TabStrip *strip = static_cast<TabStrip *>(widget());
        if (!strip->hasFocus() || !strip->tab(strip->current()))
            return nullptr;
        return QAccessible::queryAccessibleInterface(strip->tab(strip->current()));
    }
};

QStringList &windowClasses()
{
    static QStringList classes;
    return classes;
}

// Decides by the class name before touching the object: it is also asked about the web engine's objects,
// whose classes carry no type information, so a build that checks dynamic types rejects any call on them.
QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (!object)
        return nullptr;
    if (className == u"ClickableLabel") {
        auto *label = static_cast<ClickableLabel *>(object);
        if (qobject_cast<TabStrip *>(label->parentWidget()))
            return new TabAccessible(label);
        if (label->focusPolicy() != Qt::NoFocus)
            return new LinkAccessible(label);
        return nullptr; // a label like any other
    }
    if (className == u"TabStrip")
        return new TabStripAccessible(static_cast<TabStrip *>(object));
    if (className == u"ValueLabel")
        return new SayingLabel(static_cast<ValueLabel *>(object), QAccessible::StaticText);
    if (className == u"NoticeLabel")
        return new SayingLabel(static_cast<NoticeLabel *>(object), QAccessible::AlertMessage);
    if (className == u"QFrame") {
        // The windows' lines are separators, not frames around nothing.
        auto *frame = static_cast<QFrame *>(object);
        if (frame->frameShape() == QFrame::HLine || frame->frameShape() == QFrame::VLine)
            return new QAccessibleWidget(frame, QAccessible::Separator);
    }
    if (windowClasses().contains(className)) {
        auto *window = static_cast<QWidget *>(object);
        if (window->isWindow())
            return new QAccessibleWidget(window, QAccessible::Window);
    }
    return nullptr;
}

} // namespace

namespace Accessibility {

void install()
{
    static const bool installed = [] {
        QAccessible::installFactory(&factory);
        return true;
    }();
    (void)installed;
    FocusRing::install();
}

void presentAsWindow(const QMetaObject &windowClass)
{
    const QString name = QString::fromLatin1(windowClass.className());
    if (!windowClasses().contains(name))
        windowClasses().append(name);
}

} // namespace Accessibility
