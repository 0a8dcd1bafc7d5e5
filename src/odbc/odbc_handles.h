#pragma once
// RAII owners for ODBC handles and the one way a failed ODBC call becomes DatabaseError: the
// driver's diagnostics (SQLSTATE, native code, text) with a Chinese sentence chosen for them.
#include "odbc/odbc_api.h"

#include <memory>
#include <string>

namespace kestrel {

// Owns one handle of type Type (SQL_HANDLE_ENV, _DBC or _STMT) and frees it.
template <SQLSMALLINT Type> class OdbcHandle {
  public:
    OdbcHandle() = default;
    explicit OdbcHandle(SQLHANDLE handle) : handle_(handle) {}
    ~OdbcHandle() { reset(); }
    OdbcHandle(OdbcHandle&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    OdbcHandle& operator=(OdbcHandle&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = other.handle_;
            other.handle_ = nullptr;
        }
        return *this;
    }
    OdbcHandle(const OdbcHandle&) = delete;
    OdbcHandle& operator=(const OdbcHandle&) = delete;

    SQLHANDLE get() const { return handle_; }
    void reset() {
        if (handle_ != nullptr)
            SQLFreeHandle(Type, handle_);
        handle_ = nullptr;
    }

  private:
    SQLHANDLE handle_ = nullptr;
};

using OdbcEnvironment = OdbcHandle<SQL_HANDLE_ENV>;
using OdbcConnectionHandle = OdbcHandle<SQL_HANDLE_DBC>;
using OdbcStatement = OdbcHandle<SQL_HANDLE_STMT>;

// Allocates a handle of Type under parent. DatabaseError (out of memory) when the driver
// manager refuses.
template <SQLSMALLINT Type> OdbcHandle<Type> allocateOdbcHandle(SQLHANDLE parent);

// Raises DatabaseError from the first diagnostic record of handle (of handleType); rc is the
// failed call's return code, used when the driver left no record.
[[noreturn]] void throwOdbcError(SQLSMALLINT handleType, SQLHANDLE handle, SQLRETURN rc);

// Raises the handle's DatabaseError unless rc is a success.
inline void checkOdbc(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle) {
    if (!SQL_SUCCEEDED(rc))
        throwOdbcError(handleType, handle, rc);
}

} // namespace kestrel
