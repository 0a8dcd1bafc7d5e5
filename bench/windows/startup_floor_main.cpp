// kestrel-bench-startup-floor.exe: the least a Win32 program does to show the login dialog: the
// same in-memory template (texts, font, sizes, styles) run by DialogBoxIndirectParamW with a
// dialog procedure that only lets it close, and the same resources (icon, manifest) as the
// program. No window system, services, handlers or database.
#include "ui/dialog_template.h"
#include "win32/dialog_template_bytes.h"

#include <vector>
#include <windows.h>

namespace {

INT_PTR CALLBACK closeOnly(HWND window, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(window, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    const std::vector<std::uint32_t> aligned =
        kestrel::alignedDialogTemplate(kestrel::dialogTemplate(kestrel::kLoginTemplate));
    return static_cast<int>(DialogBoxIndirectParamW(
        instance, reinterpret_cast<LPCDLGTEMPLATEW>(aligned.data()), nullptr, closeOnly, 0));
}
