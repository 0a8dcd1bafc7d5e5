#pragma once
// The one exception type every failure of the store engine becomes. It carries the engine's
// own description text, which the dialogs show to the administrator unchanged.
#include <QByteArray>
#include <QString>
#include <exception>

namespace kestrel {

class DatabaseError : public std::exception {
  public:
    explicit DatabaseError(QString description);
    const QString& description() const noexcept { return description_; }
    const char* what() const noexcept override { return utf8_.constData(); }

  private:
    QString description_;
    QByteArray utf8_;
};

} // namespace kestrel
