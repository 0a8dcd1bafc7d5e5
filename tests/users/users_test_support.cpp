#include "users_test_support.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QTest>
#include <QWidget>

namespace kestrel::test {

void insertUsers(ScannerFixture& fixture, const QVariantList& names) {
    fixture.exec(QStringLiteral("BEGIN"));
    try {
        int n = 0;
        for (const QVariant& name : names) {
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
    QVariantList values;
    for (const QString& name : names)
        values << name;
    insertUsers(fixture, values);
}

void setSwitchRows(ScannerFixture& fixture, const QVariantList& values) {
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
        if (value.typeId() == QMetaType::QByteArray)
            names << kBlobMark;
        else
            names << value.toString();
    }
    return names;
}

QStringList listTexts(const CKestrelDlg& window) {
    QStringList texts;
    for (int i = 0; i < window.userList->count(); ++i)
        texts << window.userList->item(i)->text();
    return texts;
}

int selectedRow(const CKestrelDlg& window) {
    const QList<QListWidgetItem*> selected = window.userList->selectedItems();
    if (selected.size() != 1)
        return selected.isEmpty() ? -1 : -2; // -2: more than one, never right
    return window.userList->row(selected.first());
}

bool clickItem(CKestrelDlg& window, int row) {
    QListWidget* list = window.userList;
    QListWidgetItem* item = list ? list->item(row) : nullptr;
    if (!item)
        return false;
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(item).center());
    return true;
}

bool clickControl(CKestrelDlg& window, int id) {
    QWidget* widget = window.control(id);
    if (!widget)
        return false;
    QTest::mouseClick(widget, Qt::LeftButton);
    return true;
}

QList<bool> userControlsEnabled(const CKestrelDlg& window) {
    QList<bool> enabled;
    for (int id : {CKestrelDlg::AddButton, CKestrelDlg::DeleteButton, CKestrelDlg::DeleteAllButton,
                   CKestrelDlg::UserList, CKestrelDlg::NameLabel, CKestrelDlg::NameBox})
        enabled << window.control(id)->isEnabled();
    return enabled;
}

QWidgetList visibleTopLevels() {
    QWidgetList visible;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible())
            visible << widget;
    }
    return visible;
}

bool hideDatabase(ScannerFixture& fixture, bool hidden) {
    const QString away = fixture.path() + QStringLiteral(".away");
    return hidden ? QFile::rename(fixture.path(), away) : QFile::rename(away, fixture.path());
}

} // namespace kestrel::test
