#pragma once
// The About box: icon 128, the program's name and version, an OK button that closes it.
#include "ui/cdialog.h"

namespace kestrel {

class CAboutDlg : public CDialog {
  public:
    CAboutDlg();
};

} // namespace kestrel
