#pragma once
// A window system: builds dialog windows from their templates and hosts them, shows the two
// kinds of message box, pauses with the windows painted, and names the application. Each
// platform supplies one (src/qt, src/win32) and installs it at start-up.
#include <memory>
#include <string>

namespace kestrel {

class CDialog;
class DialogHost;
class MessageService;
class Sleeper;
struct DialogTemplate;

class WindowSystem {
  public:
    virtual ~WindowSystem() = default;
    // A host for one modal run of owner's window, built from tmpl.
    virtual std::unique_ptr<DialogHost> createHost(CDialog& owner, const DialogTemplate& tmpl) = 0;
    virtual MessageService& messageBoxes() = 0;
    virtual Sleeper& pauses() = 0;
    // The executable's file name without its extension.
    virtual std::u16string applicationTitle() = 0;
};

// The installed window system. Contract: one was installed (the program's start-up does it).
WindowSystem& windowSystem();
bool hasWindowSystem();
// Installs a window system (not owned); nullptr removes it.
void setWindowSystem(WindowSystem* system);

} // namespace kestrel
