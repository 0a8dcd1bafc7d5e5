// Helpers shared by the main-window tests (see users_test_support.h).
#include "users_test_support.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QWidget>

namespace kestrel::test {

void insertUsers(ScannerFixture& fixture, const QVariantList& names) {
    // The same one-transaction rule as the other insertUsers: a failed insert rolls back every row
    // of the call and the exception goes on to the caller.
    fixture.exec(QStringLiteral("BEGIN"));
    try {
        int n = 0;
        for (const QVariant& name : names) {
            // The name is bound as given, so a null QVariant stores a null name; the n-th row's
            // template is "template n", starting at 0.
            fixture.exec(QStringLiteral("INSERT INTO USER(用户名, 指纹信息) VALUES (?, ?)"),
                         {name, QStringLiteral("template %1").arg(n++)});
        }
    } catch (...) {
        fixture.exec(QStringLiteral("ROLLBACK"));
        throw;
    }
    fixture.exec(QStringLiteral("COMMIT"));
}

void insertUsers(ScannerFixture& fixture, const QStringList& names) {
    // Each name is wrapped in a QVariant so that both overloads insert through the same code.
    QVariantList values;
    for (const QString& name : names)
        values << name;
    insertUsers(fixture, values);
}

void setSwitchRows(ScannerFixture& fixture, const QVariantList& values) {
    // Deleting first means the table then holds exactly these values; an empty list leaves no
    // Switch row.
    fixture.exec(QStringLiteral("DELETE FROM Switch"));
    for (const QVariant& value : values)
        fixture.exec(QStringLiteral("INSERT INTO Switch(指纹开关) VALUES (?)"), {value});
}

QVariantList switchRows(ScannerFixture& fixture) {
    QVariantList values;
    for (const QVariantList& row :
         fixture.rows(QStringLiteral("SELECT 指纹开关 FROM Switch ORDER BY rowid")))
        values << row.value(0);
    return values;
}

QStringList storedNames(ScannerFixture& fixture) {
    QStringList names;
    for (const QVariantList& row :
         fixture.rows(QStringLiteral("SELECT 用户名 FROM USER ORDER BY rowid"))) {
        const QVariant& value = row.value(0);
        // Only a byte array counts as a BLOB; every other value goes through toString, so a null
        // name gives the empty text.
        if (value.typeId() == QMetaType::QByteArray)
            names << kBlobMark;
        else
            names << value.toString();
    }
    return names;
}

QLineEdit* nameEditOf(const CKestrelDlg& window) {
    return qtControlAs<QLineEdit>(window, CKestrelDlg::NameBox);
}

QListWidget* userListOf(const CKestrelDlg& window) {
    return qtControlAs<QListWidget>(window, CKestrelDlg::UserList);
}

QStringList listTexts(const CKestrelDlg& window) {
    QStringList texts;
    // The list is used without a null check, so this must be called while the window runs modally.
    QListWidget* list = userListOf(window);
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

int selectedRow(const CKestrelDlg& window) {
    QListWidget* list = userListOf(window);
    const QList<QListWidgetItem*> selected = list->selectedItems();
    if (selected.size() != 1)
        return selected.isEmpty() ? -1 : -2; // -2: more than one, never right
    return list->row(selected.first());
}

bool clickItem(CKestrelDlg& window, int row) {
    QListWidget* list = userListOf(window);
    // A missing list or a row outside the list both give a null item, and the click is then not
    // made.
    QListWidgetItem* item = list ? list->item(row) : nullptr;
    if (!item)
        return false;
    // The item is scrolled into view first so that its rectangle lies inside the viewport and the
    // click at its centre hits it.
    list->scrollToItem(item);
    // The click goes through the list's own mouse handling, so selection and the window's handlers
    // run as they do for a person's click.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(item).center());
    return true;
}

bool clickControl(CKestrelDlg& window, int id) {
    QWidget* widget = qtControlOf(window, id);
    if (!widget)
        return false;
    // With no position given, the click lands at the widget's centre.
    QTest::mouseClick(widget, Qt::LeftButton);
    return true;
}

QList<bool> userControlsEnabled(const CKestrelDlg& window) {
    QList<bool> enabled;
    for (int id : {CKestrelDlg::AddButton, CKestrelDlg::DeleteButton, CKestrelDlg::DeleteAllButton,
                   CKestrelDlg::UserList, CKestrelDlg::NameLabel, CKestrelDlg::NameBox})
        enabled << qtControlOf(window, id)->isEnabled();
    return enabled;
}

QWidgetList visibleTopLevels() {
    QWidgetList visible;
    // Hidden top-level widgets are left out, so a window that has closed does not count.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible())
            visible << widget;
    }
    return visible;
}

bool hideDatabase(ScannerFixture& fixture, bool hidden) {
    // For example a database at "scanner.db" is moved to "scanner.db.away"; a rename fails, and
    // false is returned, when its source is missing or its target already exists.
    const QString away = fixture.path() + QStringLiteral(".away");
    return hidden ? QFile::rename(fixture.path(), away) : QFile::rename(away, fixture.path());
}

} // namespace kestrel::test
