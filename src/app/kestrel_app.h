#pragma once
// Start-up and the end of the program: the login dialog runs modally as the only first
// window; when its run returns, whatever its result, the program ends.
namespace kestrel {

struct ScannerStore;

class CKestrelApp {
  public:
    // store: the program's database and record sets, handed to every window; it must outlive
    // the application object.
    explicit CKestrelApp(ScannerStore& store) : store_(store) {}

    // Call with a window system and the platform's services installed. Runs the login
    // dialog, which runs the main window after an accepted login. Returns false: the process
    // ends.
    bool InitInstance();

  private:
    ScannerStore& store_;
};

} // namespace kestrel
