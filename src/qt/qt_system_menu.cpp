// The About item on Linux (qt_system_menu.h).
#include "qt/qt_system_menu.h"

#include "ui/system_menu.h"

#include <QAction>
#include <QWidget>

namespace kestrel {

void setupSystemMenu(QWidget* window, const QString& aboutText,
                     std::function<void(int)> onSysCommand) {
    // The window's right-click menu now lists the actions added to the window, so the items
    // appended below appear there; this policy is set even when the text is empty.
    window->setContextMenuPolicy(Qt::ActionsContextMenu);
    if (aboutText.isEmpty())
        return;
    auto* separator = new QAction(window);
    separator->setSeparator(true);
    window->addAction(separator);
    auto* about = new QAction(aboutText, window);
    about->setData(kAboutCommand);
    // The lambda keeps its own copy of onSysCommand; because window is the context object, the
    // connection ends when the window is destroyed.
    QObject::connect(about, &QAction::triggered, window,
                     [onSysCommand] { onSysCommand(kAboutCommand); });
    window->addAction(about);
}

} // namespace kestrel
