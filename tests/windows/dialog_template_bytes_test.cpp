// The in-memory dialog templates, byte for byte where the values were worked out by hand from
// the template tables, and accepted by the dialog manager with every control where it belongs.
#include "ui/dialog_template.h"
#include "win32/dialog_template_bytes.h"

#include <cstdint>
#include <cwchar>
#include <doctest/doctest.h>
#include <string>
#include <vector>
#include <windows.h>

using kestrel::dialogTemplate;
using kestrel::dialogTemplateBytes;

namespace {

struct Reader {
    const std::vector<std::uint8_t>& bytes;
    std::uint16_t word(std::size_t at) const {
        return static_cast<std::uint16_t>(bytes.at(at) | (bytes.at(at + 1) << 8));
    }
    std::uint32_t dword(std::size_t at) const {
        return word(at) | (static_cast<std::uint32_t>(word(at + 2)) << 16);
    }
    // The zero-terminated UTF-16 text at an offset.
    std::u16string text(std::size_t at) const {
        std::u16string out;
        for (std::uint16_t c = word(at); c != 0; at += 2, c = word(at))
            out += static_cast<char16_t>(c);
        return out;
    }
};

INT_PTR CALLBACK ignoreMessages(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

} // namespace

TEST_CASE("the About box's template, byte for byte") {
    const std::vector<std::uint8_t> bytes =
        dialogTemplateBytes(dialogTemplate(kestrel::kAboutTemplate));
    const Reader r{bytes};
    // DLGTEMPLATEEX: version 1, signature, help id, extended style, style
    // DS_SETFONT|DS_FIXEDSYS|DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU, 3 items, 0, 0,
    // 170 x 62 dialog units, no menu, the dialog class.
    CHECK(r.word(0) == 0x0001);
    CHECK(r.word(2) == 0xFFFF);
    CHECK(r.dword(4) == 0u);
    CHECK(r.dword(8) == 0u);
    CHECK(r.dword(12) == 0x80C800C8u);
    CHECK(r.word(16) == 3);
    CHECK(r.word(18) == 0);
    CHECK(r.word(20) == 0);
    CHECK(r.word(22) == 170);
    CHECK(r.word(24) == 62);
    CHECK(r.word(26) == 0);
    CHECK(r.word(28) == 0);
    // The caption from offset 30: 10 characters and the terminator, 22 bytes.
    CHECK(r.text(30) == u"关于 Kestrel");
    CHECK(r.word(30) == 0x5173);
    // Font at 52: 9 points, weight 400, not italic, DEFAULT_CHARSET, then the face (26 bytes).
    CHECK(r.word(52) == 9);
    CHECK(r.word(54) == 400);
    CHECK(bytes.at(56) == 0);
    CHECK(bytes.at(57) == 1);
    CHECK(r.text(58) == u"MS Shell Dlg");
    // Item 1 at 84 (already on a 4-byte boundary): the icon, a static control with SS_ICON
    // and WS_CHILD|WS_VISIBLE, at 14,14 sized 21 x 20, no id, class 0x0082, text = icon 128.
    CHECK(r.dword(84) == 0u);
    CHECK(r.dword(88) == 0u);
    CHECK(r.dword(92) == 0x50000003u);
    CHECK(r.word(96) == 14);
    CHECK(r.word(98) == 14);
    CHECK(r.word(100) == 21);
    CHECK(r.word(102) == 20);
    CHECK(r.dword(104) == 0xFFFFFFFFu);
    CHECK(r.word(108) == 0xFFFF);
    CHECK(r.word(110) == 0x0082);
    CHECK(r.word(112) == 0xFFFF);
    CHECK(r.word(114) == 128);
    CHECK(r.word(116) == 0); // no creation data; the item ends at 118
    // Item 2 at 120: the version line, SS_LEFT|SS_NOPREFIX, 42,14 sized 114 x 8.
    CHECK(r.dword(128) == 0x50000080u);
    CHECK(r.word(132) == 42);
    CHECK(r.word(136) == 114);
    CHECK(r.word(138) == 8);
    CHECK(r.word(146) == 0x0082);
    CHECK(r.text(148) == u"Kestrel，1.0 版");
    // 13 characters and the terminator end at 176, the creation-data word at 178, so the
    // next item starts at 180.
    // Item 3 at 180: the default push button, BS_DEFPUSHBUTTON|WS_TABSTOP, id 1.
    CHECK(r.dword(188) == 0x50010001u);
    CHECK(r.word(192) == 113);
    CHECK(r.word(194) == 41);
    CHECK(r.dword(200) == 1u);
    CHECK(r.word(206) == 0x0080);
    CHECK(r.text(208) == u"确定");
    CHECK(bytes.size() == 216u);
}

TEST_CASE("the main window's template: an application window, controls styled by kind") {
    const auto bytes = dialogTemplateBytes(dialogTemplate(kestrel::kMainTemplate));
    const Reader r{bytes};
    CHECK(r.dword(8) == static_cast<std::uint32_t>(WS_EX_APPWINDOW));
    // Visible from creation, minimise box: 0x80C800C8 | WS_VISIBLE | WS_MINIMIZEBOX.
    CHECK(r.dword(12) == 0x90CA00C8u);
    CHECK(r.word(16) == 12);
    // The caption "指纹管理软件" (6 characters and the terminator, 14 bytes) from 30, so the
    // font follows at 44: 9 points.
    CHECK(r.text(30) == u"指纹管理软件");
    CHECK(r.word(44) == 9);
}

TEST_CASE("the dialog manager builds every control of every template where the table puts it") {
    for (int id : {kestrel::kLoginTemplate, kestrel::kLoginModifyTemplate, kestrel::kMainTemplate,
                   kestrel::kAboutTemplate}) {
        CAPTURE(id);
        const kestrel::DialogTemplate& tmpl = dialogTemplate(id);
        const std::vector<std::uint32_t> aligned = alignedDialogTemplate(tmpl);
        HWND dialog = CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                                                 reinterpret_cast<LPCDLGTEMPLATEW>(aligned.data()),
                                                 nullptr, ignoreMessages, 0);
        REQUIRE(dialog != nullptr);
        wchar_t caption[64] = {};
        GetWindowTextW(dialog, caption, 64);
        CHECK(std::u16string(caption, caption + std::wcslen(caption)) == tmpl.caption);
        for (const kestrel::ControlTemplate& c : tmpl.controls) {
            if (c.id == kestrel::kNoControlId)
                continue;
            CAPTURE(c.id);
            HWND control = GetDlgItem(dialog, c.id);
            REQUIRE(control != nullptr);
            RECT units{c.x, c.y, c.x + c.width, c.y + c.height};
            MapDialogRect(dialog, &units);
            RECT placed;
            GetWindowRect(control, &placed);
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&placed), 2);
            CHECK(placed.left == units.left);
            CHECK(placed.top == units.top);
            const bool hidden = (c.style & kestrel::StyleHidden) != 0;
            CHECK(((GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) == 0) == hidden);
            if (c.kind != kestrel::ControlKind::Edit && c.kind != kestrel::ControlKind::ListBox) {
                wchar_t text[64] = {};
                GetWindowTextW(control, text, 64);
                CHECK(std::u16string(text, text + std::wcslen(text)) == c.text);
            }
        }
        DestroyWindow(dialog);
    }
}
