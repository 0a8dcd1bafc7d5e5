#pragma once
// A dialog template table as the bytes of an in-memory extended dialog template
// (DLGTEMPLATEEX followed by one DLGITEMTEMPLATEEX per control), ready for
// DialogBoxIndirectParamW: sizes in dialog units as the table gives them, the font
// "MS Shell Dlg" at the table's point size, the styles below.
#include <cstdint>
#include <vector>

namespace kestrel {

struct ControlTemplate;
struct DialogTemplate;

// The window styles of a dialog: caption, system menu with close button, fixed modal frame,
// the font from the template; the main window is visible from creation, can be minimised and
// has its own task-bar button.
struct DialogStyles {
    std::uint32_t style;
    std::uint32_t exStyle;
};
DialogStyles dialogStyles(const DialogTemplate& tmpl);

// The class atom and window style of one control.
struct ControlStyles {
    std::uint16_t classAtom; // 0x0080 button, 0x0081 edit, 0x0082 static, 0x0083 list box
    std::uint32_t style;
};
ControlStyles controlStyles(const ControlTemplate& control);

// The template's bytes; every item starts on a 4-byte boundary of the buffer. The buffer's
// own start must be 4-byte aligned when it is handed to the dialog manager.
std::vector<std::uint8_t> dialogTemplateBytes(const DialogTemplate& tmpl);

// The same bytes in a 4-byte aligned buffer, as the dialog manager takes them.
std::vector<std::uint32_t> alignedDialogTemplate(const DialogTemplate& tmpl);

} // namespace kestrel
