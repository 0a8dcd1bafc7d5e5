#pragma once
// Typing into the administrator dialogs the way the administrator does.
#include "ui/cdialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace kestrel::test {

inline void typeInto(CDialog& dialog, int box, const QString& text) {
    auto* edit = qtControlAs<QLineEdit>(dialog, box);
    edit->clear();
    edit->insert(text);
}

inline void press(CDialog& dialog, int button) {
    QTest::mouseClick(qtControlOf(dialog, button), Qt::LeftButton);
}

} // namespace kestrel::test
