// The program's four dialog templates. Positions and sizes are dialog units; controls are in
// template order, which is also the tab order.
#include "ui/dialog_template.h"
#include <stdexcept>

namespace kestrel {
namespace {

using K = ControlKind;

// Eight controls, all in one dialog: the empty centred static 1013 goes first in tab order, then
// each label before its edit, and 1011 is the masked one. Button 1 is the default. Button 2 is in
// the template but hidden.
const DialogTemplate kLogin{kLoginTemplate,
                            u"管理员登录",
                            316,
                            168,
                            8,
                            {
                                {1013, K::Static, u"", 77, 22, 151, 26, StyleCentre},
                                {1007, K::Static, u"用户名：", 84, 59, 33, 8, StyleNone},
                                {1012, K::Edit, u"", 129, 58, 93, 14, StyleNone},
                                {1009, K::Static, u"密    码：", 84, 86, 33, 8, StyleNone},
                                {1011, K::Edit, u"", 129, 83, 93, 14, StylePassword},
                                {1, K::PushButton, u"登录", 80, 120, 58, 14, StyleDefault},
                                {3, K::PushButton, u"修改登录信息", 166, 120, 58, 14, StyleNone},
                                {2, K::PushButton, u"取消", 243, 138, 58, 14, StyleHidden},
                            }};

// Each label sits two or three units below the top of its 14-unit edit so that it lines up with
// it: the label at 62 is 8 high, and the edit at 60 spans 60 to 74. All edits but 1018 mask their
// input.
const DialogTemplate kLoginModify{
    kLoginModifyTemplate,
    u"修改登录信息",
    316,
    183,
    8,
    {
        {1022, K::Static, u"", 57, 19, 189, 31, StyleCentre},
        {1014, K::Static, u"输入新用户名    ：", 57, 62, 65, 8, StyleNone},
        {1018, K::Edit, u"", 124, 60, 121, 14, StyleNone},
        {1015, K::Static, u"输入旧密码        ：", 57, 80, 65, 8, StyleNone},
        {1019, K::Edit, u"", 124, 78, 121, 14, StylePassword},
        {1016, K::Static, u"输入新密码        ：", 57, 98, 65, 8, StyleNone},
        {1020, K::Edit, u"", 124, 96, 121, 14, StylePassword},
        {1017, K::Static, u"再次输入新密码：", 57, 116, 65, 8, StyleNone},
        {1021, K::Edit, u"", 124, 113, 121, 14, StylePassword},
        {1, K::PushButton, u"确定", 205, 162, 50, 14, StyleDefault},
        {2, K::PushButton, u"取消", 259, 162, 50, 14, StyleNone},
    }};

// The checkbox starts at the group box's top, y 43, so it lies on the box's upper edge. 1003, 1
// and 2 are hidden. Button 1 combines two styles with a bitwise or, so it stays the default while
// unseen.
const DialogTemplate kMain{
    kMainTemplate,
    u"指纹管理软件",
    319,
    241,
    9,
    {
        {1010, K::Static, u"", 17, 14, 285, 25, StyleNone},
        {kNoControlId, K::GroupBox, u"", 16, 43, 285, 169, StyleNone},
        {1008, K::CheckBox, u"指纹扫描", 22, 43, 43, 10, StyleNone},
        {1007, K::Static, u"姓名：", 26, 68, 23, 8, StyleNone},
        {1006, K::Edit, u"", 51, 66, 65, 14, StyleNone},
        {1005, K::ListBox, u"", 24, 86, 186, 111, StyleNone},
        {1000, K::PushButton, u"添加", 229, 86, 50, 14, StyleNone},
        {1002, K::PushButton, u"删除单个用户", 229, 108, 50, 14, StyleNone},
        {1004, K::PushButton, u"删除全部用户", 229, 129, 50, 14, StyleNone},
        {1003, K::PushButton, u"测试", 229, 174, 50, 14, StyleHidden},
        {1, K::PushButton, u"确定", 209, 220, 50, 14, StyleDefault | StyleHidden},
        {2, K::PushButton, u"取消", 262, 220, 50, 14, StyleHidden},
    }};

// Only the button has an id here. The icon and the label use kNoControlId, and the label's
// StyleNoPrefix keeps its text as written.
const DialogTemplate kAbout{
    kAboutTemplate,
    u"关于 Kestrel",
    170,
    62,
    9,
    {
        {kNoControlId, K::Icon, u"", 14, 14, 21, 20, StyleNone},
        {kNoControlId, K::Static, u"Kestrel，1.0 版", 42, 14, 114, 8, StyleNoPrefix},
        {1, K::PushButton, u"确定", 113, 41, 50, 14, StyleDefault},
    }};

} // namespace

// The templates have static storage, so the returned reference stays valid for the whole run and
// is never null.
const DialogTemplate& dialogTemplate(int id) {
    switch (id) {
    case kLoginTemplate:
        return kLogin;
    case kLoginModifyTemplate:
        return kLoginModify;
    case kMainTemplate:
        return kMain;
    case kAboutTemplate:
        return kAbout;
    // An id with no template throws std::out_of_range instead of returning anything.
    default:
        throw std::out_of_range("no dialog template with this id");
    }
}

} // namespace kestrel
