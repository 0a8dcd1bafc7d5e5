// The About box (about_dialog.h).
#include "ui/about_dialog.h"

#include "ui/dialog_template.h"

namespace kestrel {

CAboutDlg::CAboutDlg() : CDialog(kAboutTemplate) {}

} // namespace kestrel
