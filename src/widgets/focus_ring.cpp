#include "widgets/focus_ring.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegion>

namespace {

constexpr int kGap = 1;   // between the control and the ring
constexpr int kWidth = 2; // of the ring

QPointer<FocusRing> &ring()
{
    static QPointer<FocusRing> r;
    return r;
}

// The control that holds the focus for `focus`: the outermost widget whose focus proxy leads to it (the web
// view for the page inside it), or `focus` itself. A button is a control of its own, although the button box
// of a message box hands its focus to it.
QWidget *holderOf(QWidget *focus)
{
    QWidget *holder = focus;
    if (qobject_cast<QAbstractButton *>(focus))
        return holder;
    for (QWidget *w = focus->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        QWidget *proxy = w;
        while (proxy->focusProxy())
            proxy = proxy->focusProxy();
        if (proxy == focus)
            holder = w;
    }
    return holder;
}

bool wantsRing(QWidget *holder, QWidget *focus)
{
    if (holder != focus)
        return true;
    if (qobject_cast<QAbstractScrollArea *>(focus) || qobject_cast<QAbstractButton *>(focus))
        return true;
    const auto *box = qobject_cast<QLineEdit *>(focus);
    return box && !box->hasFrame();
}

} // namespace

FocusRing::FocusRing(QWidget *parent) : QFocusFrame(parent)
{
    setObjectName(QStringLiteral("focusRing"));
}

void FocusRing::install()
{
    static const bool installed = [] {
        QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget *, QWidget *now) { follow(now); });
        return true;
    }();
    (void)installed;
}

void FocusRing::follow(QWidget *focus)
{
    if (focus) {
        // The style shows the focus however it came (a window opening with it, a click), not only after Tab.
        focus->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    }
    QWidget *holder = focus ? holderOf(focus) : nullptr;
    if (!holder || !holder->parentWidget() || !wantsRing(holder, focus)) {
        if (ring())
            ring()->surround(nullptr);
        return;
    }
    if (!ring())
        ring() = new FocusRing(holder->parentWidget());
    ring()->surround(holder);
}

void FocusRing::surround(QWidget *target)
{
    if (m_target)
        m_target->removeEventFilter(this);
    m_target = target;
    if (!target) {
        hide();
        return;
    }
    if (parentWidget() != target->parentWidget())
        setParent(target->parentWidget());
    target->installEventFilter(this);
    place();
}

void FocusRing::place()
{
    if (!m_target || !m_target->isVisible()) {
        hide();
        return;
    }
    const int out = kGap + kWidth;
    const QRect around = m_target->geometry().adjusted(-out, -out, out, out);
    setGeometry(around);
    // Only the ring itself covers anything: never the control, whatever lies in between.
    setMask(QRegion(rect()) - QRegion(rect().adjusted(kWidth, kWidth, -kWidth, -kWidth)));
    raise();
    show();
    update();
}

bool FocusRing::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide: place(); break;
        default: break;
        }
    }
    return false;
}

void FocusRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor color = m_target ? m_target->palette().color(QPalette::Active, QPalette::Highlight)
                                  : palette().color(QPalette::Active, QPalette::Highlight);
    painter.fillRect(rect(), color);
}
