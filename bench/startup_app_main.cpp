// kestrel-bench-startup-app: the start-up of `kestrel` (main.cpp) as it is, plus a watch that
// quits at the first paint of the login dialog. The start-up benchmark runs it as a child.
#include "app/kestrel_app.h"
#include "first_paint.h"
#include "reader/hardware_reader.h"
#include "ui/dialog_template.h"

#include <QApplication>
#include <QVariant>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    kestrel::bench::quitAtFirstPaint([](QWidget* window) {
        return window->property("templateId").toInt() == kestrel::kLoginTemplate;
    });
    kestrel::installHardwareReader();
    kestrel::CKestrelApp app;
    app.InitInstance();
    return 0;
}
