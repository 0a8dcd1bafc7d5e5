// RAII owners for ODBC handles and ODBC failures as DatabaseError (odbc_handles.h).
#include "odbc/odbc_handles.h"

#include "odbc/odbc_errors.h"

#include <array>

namespace kestrel {

template <SQLSMALLINT Type> OdbcHandle<Type> allocateOdbcHandle(SQLHANDLE parent) {
    SQLHANDLE handle = nullptr;
    // SQLAllocHandle writes the new handle through handle; on failure it stays unowned.
    const SQLRETURN rc = SQLAllocHandle(Type, parent, &handle);
    if (!SQL_SUCCEEDED(rc)) {
        // A connection's diagnostics sit on its environment and a statement's on its connection,
        // so the parent is asked; only an environment, whose parent is null, has no handle to ask.
        if (parent != SQL_NULL_HANDLE)
            throwOdbcError(Type == SQL_HANDLE_STMT ? SQL_HANDLE_DBC : SQL_HANDLE_ENV, parent, rc);
        throw odbcFailure(u"HY001", 0, u"the ODBC driver manager could not allocate a handle");
    }
    return OdbcHandle<Type>(handle);
}

// The template is defined here, so these three instantiations are the only ones other files can
// link against.
template OdbcEnvironment allocateOdbcHandle<SQL_HANDLE_ENV>(SQLHANDLE);
template OdbcConnectionHandle allocateOdbcHandle<SQL_HANDLE_DBC>(SQLHANDLE);
template OdbcStatement allocateOdbcHandle<SQL_HANDLE_STMT>(SQLHANDLE);

void throwOdbcError(SQLSMALLINT handleType, SQLHANDLE handle, SQLRETURN rc) {
    // Six units: a five-character SQLSTATE and its ending zero.
    std::array<SQLWCHAR, 6> state{};
    std::array<SQLWCHAR, 1024> message{};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    const SQLRETURN got =
        SQLGetDiagRecW(handleType, handle, 1, state.data(), &native, message.data(),
                       static_cast<SQLSMALLINT>(message.size()), &length);
    if (!SQL_SUCCEEDED(got)) {
        // No record: the driver manager's own codes for the calls that leave none.
        throw odbcFailure(u"HY000", 0,
                          rc == SQL_INVALID_HANDLE ? u"invalid ODBC handle"
                                                   : u"the ODBC call failed without a diagnostic");
    }
    // One unit of message is left out of the capacity, so the text always ends within the buffer.
    throw odbcFailure(zeroEndedOdbcText(state.data(), 5, 5), static_cast<long>(native),
                      zeroEndedOdbcText(message.data(), message.size() - 1, length));
}

} // namespace kestrel
