// A child process of a Windows test (child_process.h).
#include "child_process.h"

namespace kestrel_test {

// When a pipe or the process cannot be made, process_ stays null and ok() reports false.
ChildProcess::ChildProcess(const std::wstring& program,
                           const std::vector<std::wstring>& arguments) {
    // Both pipes are inheritable so the child can receive its ends; our own ends are made
    // non-inheritable below so the child does not hold them too.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE childOutput = nullptr;
    HANDLE childInput = nullptr;
    if (!CreatePipe(&output_, &childOutput, &inherit, 0) ||
        !CreatePipe(&childInput, &input_, &inherit, 0))
        return;
    SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(input_, HANDLE_FLAG_INHERIT, 0);

    // Every part is wrapped in quotes, so program C:\a b.exe with arguments x and 6 gives "C:\a
    // b.exe" "x" "6".
    std::wstring commandLine = L"\"" + program + L"\"";
    for (const std::wstring& argument : arguments)
        commandLine += L" \"" + argument + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput;
    startup.hStdOutput = childOutput;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info{};
    // CreateProcessW may write into its command-line buffer, hence the non-const data() of a local
    // string.
    if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       nullptr, &startup, &info)) {
        process_ = info.hProcess;
        CloseHandle(info.hThread);
    }
    // The child now holds its own copies; closing ours lets our read end report the child's end
    // once the child exits.
    CloseHandle(childOutput);
    CloseHandle(childInput);
}

ChildProcess::~ChildProcess() {
    if (process_ != nullptr) {
        TerminateProcess(process_, 9);
        WaitForSingleObject(process_, 10000);
        CloseHandle(process_);
    }
    for (HANDLE handle : {output_, input_}) {
        if (handle != nullptr)
            CloseHandle(handle);
    }
}

// The deadline covers the whole call, not each read; text after the first newline stays in
// pending_ for the next call.
bool ChildProcess::readLine(std::string& line, DWORD guardMs) {
    const ULONGLONG giveUp = GetTickCount64() + guardMs;
    for (;;) {
        const std::size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            line = pending_.substr(0, end);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            pending_.erase(0, end + 1);
            return true;
        }
        DWORD available = 0;
        // Peeking first keeps the wait bounded, since ReadFile on an empty pipe would block until
        // data or the child's end.
        if (!PeekNamedPipe(output_, nullptr, 0, nullptr, &available, nullptr))
            return false; // the child ended and its output is all read
        if (available == 0) {
            if (GetTickCount64() >= giveUp)
                return false;
            Sleep(5);
            continue;
        }
        char buffer[4096];
        DWORD got = 0;
        if (!ReadFile(output_, buffer, sizeof buffer, &got, nullptr) || got == 0)
            return false;
        pending_.append(buffer, got);
    }
}

bool ChildProcess::running() const {
    return WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

void ChildProcess::kill() {
    TerminateProcess(process_, 9);
    WaitForSingleObject(process_, 60000);
}

long ChildProcess::wait(DWORD guardMs) {
    // A timeout and a failed wait both give -1.
    if (WaitForSingleObject(process_, guardMs) != WAIT_OBJECT_0)
        return -1;
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return static_cast<long>(code);
}

} // namespace kestrel_test
