#pragma once
// Seams for GUI tests: a message service that records every box and answers from a script,
// a sleeper that records pauses and returns at once, and helpers that act inside modal runs.
#include "qt/qt_window_system.h"
#include "qt_u16.h"
#include "ui/message_service.h"
#include "ui/sleeper.h"

#include <QApplication>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtTest>
#include <functional>

class QWidget;

namespace kestrel {

class CDialog;

struct RecordedBox {
    enum Kind { Framework, Window } kind;
    QString text;
    QString caption; // window boxes only
    BoxIcon icon;    // framework boxes only
    BoxButtons buttons;
};

// Installs itself for its lifetime. OK/Cancel boxes take their answers from `answers` in
// order (IDOK once the script is used up); `onBox` runs inside each box, if set.
class MessageRecorder final : public MessageService {
  public:
    MessageRecorder();
    ~MessageRecorder() override;

    QList<RecordedBox> boxes;
    QList<int> answers;
    std::function<void(const RecordedBox&)> onBox;

    QStringList texts() const;
    void frameworkBox(const CDialog* owner, std::u16string_view text, BoxIcon icon) override;
    int windowBox(const CDialog* owner, std::u16string_view text, std::u16string_view caption,
                  BoxButtons buttons) override;
};

// Installs itself for its lifetime; records each pause and returns at once.
class RecordingSleeper final : public Sleeper {
  public:
    RecordingSleeper();
    ~RecordingSleeper() override;
    QList<int> pauses;
    std::function<void(int)> onPause;
    void pause(int milliseconds) override;
};

// A box as one line, so that a _data() table can name the boxes it expects:
// "framework:warning|<text>", "framework:stop|<text>", or "<caption>|<text>" with "|OK/Cancel"
// for a confirmation.
QString describe(const RecordedBox& box);
QStringList describe(const QList<RecordedBox>& boxes);

// How long a helper waits for a window or box before it fails the running test.
inline constexpr int kWaitLimitMs = 10000;

// Polls every few milliseconds, from the event loop, until `found` returns a widget, then runs
// `steps` with it. After kWaitLimitMs it gives up: the running test fails with a message
// naming `what`, and every modal window still open is closed, so that nothing waits for ever.
void whenShown(const QString& what, std::function<QWidget*()> found,
               std::function<void(QWidget*)> steps);

// Runs `steps` inside the next modal run of a dialog built from templateId, once its window
// is the active modal one (whenShown; *ran says whether the steps ran).
void whenDialogShown(int templateId, std::function<void(QWidget* window)> steps,
                     bool* ran = nullptr);

// Runs the dialog modally with `steps` inside the run. If the dialog is still open after the
// steps, it is ended with Cancel, so that a failed check never leaves the test hanging.
int runModal(CDialog& dialog, const std::function<void()>& steps);

// The control with that id in a dialog window.
QWidget* controlIn(QWidget* window, int id);

// The window system and services of the Linux program, as its executables install them.
void installTestPlatform();

} // namespace kestrel

// QTEST_MAIN for tests of windows: the application, then the program's platform.
#define KESTREL_GUI_TEST_MAIN(TestObject)                                                          \
    int main(int argc, char* argv[]) {                                                             \
        QApplication app(argc, argv);                                                              \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        kestrel::installTestPlatform();                                                            \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
