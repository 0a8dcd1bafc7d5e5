#pragma once
// A child process of a Windows test, with its standard output read line by line and its
// standard input held open, so that it can be stopped at a point and killed there.
#include <string>
#include <vector>
#include <windows.h>

namespace kestrel_test {

class ChildProcess {
  public:
    // Starts program with arguments (each quoted); ok() says whether it started.
    ChildProcess(const std::wstring& program, const std::vector<std::wstring>& arguments);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool ok() const { return process_ != nullptr; }
    // The next whole line of its output (without the line end); false at its end or when none
    // came within guardMs (a guard against a hung child, not a measure).
    bool readLine(std::string& line, DWORD guardMs = 120000);
    // True until it has ended.
    bool running() const;
    // Kills it at once, as a power cut or the task manager would, and waits for its end.
    void kill();
    // Waits for its end; its exit code, or -1 when it did not end within guardMs.
    long wait(DWORD guardMs = 120000);

  private:
    HANDLE process_ = nullptr;
    HANDLE output_ = nullptr; // our end of its standard output
    HANDLE input_ = nullptr;  // our end of its standard input, closed at the end
    std::string pending_;
};

} // namespace kestrel_test
