#include "first_paint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

namespace kestrel::bench {

FirstPaint::FirstPaint(std::function<bool(QWidget*)> isTarget, std::function<void(QWidget*)> then)
    : isTarget_(std::move(isTarget)), then_(std::move(then)) {
    QCoreApplication::instance()->installEventFilter(this);
}

FirstPaint::~FirstPaint() {
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeEventFilter(this);
}

// The Paint event reaches the filter before the window paints itself; the queued call runs
// once the whole paint (children and flush included) has returned to the event loop.
bool FirstPaint::eventFilter(QObject* watched, QEvent* event) {
    if (seen_ || event->type() != QEvent::Paint || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (!widget->isWindow() || !isTarget_(widget))
        return false;
    seen_ = true;
    QPointer<QWidget> painted(widget);
    QMetaObject::invokeMethod(
        this,
        [this, painted] {
            if (painted)
                then_(painted.data());
        },
        Qt::QueuedConnection);
    return false;
}

void quitAtFirstPaint(std::function<bool(QWidget*)> isTarget) {
    auto* watch = new FirstPaint(std::move(isTarget), [](QWidget*) { QCoreApplication::exit(0); });
    watch->setParent(QCoreApplication::instance());
}

} // namespace kestrel::bench
