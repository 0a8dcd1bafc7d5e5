#pragma once
// Ends a measurement at the first paint of a window: an application-wide event filter that
// notices the first Paint event of a matching top-level window and, once that paint is done
// (a queued call runs after it), calls `then` once. Both a benchmark and its floor use it, so
// they stop at the same moment.
#include <QObject>
#include <functional>

class QWidget;

namespace kestrel::bench {

class FirstPaint final : public QObject {
  public:
    FirstPaint(std::function<bool(QWidget*)> isTarget, std::function<void(QWidget*)> then);
    ~FirstPaint() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::function<bool(QWidget*)> isTarget_;
    std::function<void(QWidget*)> then_;
    bool seen_ = false;
};

// Quits the whole process's event loops (QCoreApplication::exit) after the first paint of a
// matching window. The watch lives until the application object goes.
void quitAtFirstPaint(std::function<bool(QWidget*)> isTarget);

} // namespace kestrel::bench
