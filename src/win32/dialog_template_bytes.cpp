#include "win32/dialog_template_bytes.h"

#include "ui/app_icon.h"
#include "ui/dialog_template.h"

#include <cstring>
#include <windows.h>

namespace kestrel {

namespace {

constexpr std::uint16_t kButtonAtom = 0x0080;
constexpr std::uint16_t kEditAtom = 0x0081;
constexpr std::uint16_t kStaticAtom = 0x0082;
constexpr std::uint16_t kListBoxAtom = 0x0083;
constexpr char16_t kFontName[] = u"MS Shell Dlg";

// Little-endian writer that keeps the buffer's items on their boundaries.
class Writer {
  public:
    void word(std::uint16_t value) {
        bytes_.push_back(static_cast<std::uint8_t>(value & 0xFF));
        bytes_.push_back(static_cast<std::uint8_t>(value >> 8));
    }
    void dword(std::uint32_t value) {
        word(static_cast<std::uint16_t>(value & 0xFFFF));
        word(static_cast<std::uint16_t>(value >> 16));
    }
    void byte(std::uint8_t value) { bytes_.push_back(value); }
    // A zero-terminated UTF-16 text (an empty text is the single terminator).
    void text(const char16_t* text) {
        for (const char16_t* c = text; c && *c; ++c)
            word(*c);
        word(0);
    }
    // A resource ordinal: 0xFFFF, then the number.
    void ordinal(std::uint16_t number) {
        word(0xFFFF);
        word(number);
    }
    void alignDword() {
        while (bytes_.size() % 4 != 0)
            bytes_.push_back(0);
    }
    std::vector<std::uint8_t> take() { return std::move(bytes_); }

  private:
    std::vector<std::uint8_t> bytes_;
};

} // namespace

DialogStyles dialogStyles(const DialogTemplate& tmpl) {
    std::uint32_t style =
        DS_SETFONT | DS_FIXEDSYS | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    std::uint32_t exStyle = 0;
    if (tmpl.id == kMainTemplate) {
        style |= WS_VISIBLE | WS_MINIMIZEBOX;
        exStyle |= WS_EX_APPWINDOW;
    }
    return {style, exStyle};
}

ControlStyles controlStyles(const ControlTemplate& c) {
    std::uint32_t style = WS_CHILD;
    if (!(c.style & StyleHidden))
        style |= WS_VISIBLE;
    switch (c.kind) {
    case ControlKind::Static:
        style |= (c.style & StyleCentre) ? SS_CENTER : SS_LEFT;
        if (c.style & StyleNoPrefix)
            style |= SS_NOPREFIX;
        return {kStaticAtom, style};
    case ControlKind::Edit:
        style |= ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
        if (c.style & StylePassword)
            style |= ES_PASSWORD;
        return {kEditAtom, style};
    case ControlKind::PushButton:
        style |= ((c.style & StyleDefault) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP;
        return {kButtonAtom, style};
    case ControlKind::CheckBox:
        return {kButtonAtom, style | BS_AUTOCHECKBOX | WS_TABSTOP};
    case ControlKind::ListBox:
        // Notifying, single selection, not sorted (rows stay in the order added), no integral
        // height, border and vertical scroll bar.
        return {kListBoxAtom,
                style | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP};
    case ControlKind::GroupBox:
        return {kButtonAtom, style | BS_GROUPBOX};
    case ControlKind::Icon:
        return {kStaticAtom, style | SS_ICON};
    }
    return {kStaticAtom, style};
}

// DLGTEMPLATEEX: dlgVer 1, signature 0xFFFF, helpID, exStyle, style, cDlgItems, x, y, cx, cy,
// no menu, the standard dialog class, the caption, then (DS_SETFONT) point size, weight 400,
// not italic, DEFAULT_CHARSET and the face name. Each DLGITEMTEMPLATEEX, on a 4-byte
// boundary: helpID, exStyle, style, x, y, cx, cy, the 32-bit id (0xFFFFFFFF for none), the
// class as an ordinal, the text (for an icon: the ordinal of icon 128), no creation data.
std::vector<std::uint8_t> dialogTemplateBytes(const DialogTemplate& tmpl) {
    Writer out;
    const DialogStyles styles = dialogStyles(tmpl);
    out.word(1);
    out.word(0xFFFF);
    out.dword(0);
    out.dword(styles.exStyle);
    out.dword(styles.style);
    out.word(static_cast<std::uint16_t>(tmpl.controls.size()));
    out.word(0);
    out.word(0);
    out.word(static_cast<std::uint16_t>(tmpl.width));
    out.word(static_cast<std::uint16_t>(tmpl.height));
    out.word(0); // no menu
    out.word(0); // the standard dialog class
    out.text(tmpl.caption);
    out.word(static_cast<std::uint16_t>(tmpl.pointSize));
    out.word(FW_NORMAL);
    out.byte(0);               // not italic
    out.byte(DEFAULT_CHARSET); // the face's own character set
    out.text(kFontName);

    for (const ControlTemplate& c : tmpl.controls) {
        out.alignDword();
        const ControlStyles control = controlStyles(c);
        out.dword(0);
        out.dword(0);
        out.dword(control.style);
        out.word(static_cast<std::uint16_t>(c.x));
        out.word(static_cast<std::uint16_t>(c.y));
        out.word(static_cast<std::uint16_t>(c.width));
        out.word(static_cast<std::uint16_t>(c.height));
        out.dword(static_cast<std::uint32_t>(c.id));
        out.ordinal(control.classAtom);
        if (c.kind == ControlKind::Icon)
            out.ordinal(kAppIconId);
        else
            out.text(c.text);
        out.word(0); // no creation data
    }
    return out.take();
}

std::vector<std::uint32_t> alignedDialogTemplate(const DialogTemplate& tmpl) {
    const std::vector<std::uint8_t> bytes = dialogTemplateBytes(tmpl);
    std::vector<std::uint32_t> aligned((bytes.size() + 3) / 4, 0);
    std::memcpy(aligned.data(), bytes.data(), bytes.size());
    return aligned;
}

} // namespace kestrel
