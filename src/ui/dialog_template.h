#pragma once
// A dialog template: the caption, size and font of a dialog and its controls in template
// (tab) order, with positions in dialog units. The four templates of the program live in res/.
#include <vector>

namespace kestrel {

enum class ControlKind { Static, Edit, PushButton, CheckBox, ListBox, GroupBox, Icon };

// Style flags of a control; combine with |.
enum ControlStyle : unsigned {
    StyleNone = 0,
    StyleHidden = 1u << 0,   // exists and keeps its id, but is not shown
    StyleDefault = 1u << 1,  // the default push button
    StylePassword = 1u << 2, // edit box showing masked characters
    StyleCentre = 1u << 3,   // centred static text
    StyleNoPrefix = 1u << 4, // static text shown without access-key processing
};

inline constexpr int kNoControlId = -1;

struct ControlTemplate {
    int id;
    ControlKind kind;
    const char16_t* text;
    int x, y, width, height;
    unsigned style;
};

struct DialogTemplate {
    int id;
    const char16_t* caption;
    int width, height;
    int pointSize;
    std::vector<ControlTemplate> controls;
};

// Template ids of the program's dialogs.
inline constexpr int kAboutTemplate = 100;
inline constexpr int kMainTemplate = 102;
inline constexpr int kLoginTemplate = 129;
inline constexpr int kLoginModifyTemplate = 130;

// The template with that id; every id above exists.
const DialogTemplate& dialogTemplate(int id);

} // namespace kestrel
