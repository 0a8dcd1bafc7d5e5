// The one exception type every failure of the store becomes (database_error.h).
#include "db/database_error.h"

#include "db/error_descriptions.h"
#include "db/utf8_text.h"

#include <utility>

namespace kestrel {

// Keeps a UTF-8 copy so that what() can hand out a stable pointer for the error's lifetime.
DatabaseError::DatabaseError(int code, std::u16string engineText, std::u16string_view codeName)
    : code_(code), engineText_(std::move(engineText)),
      description_(engineText_.empty() ? std::u16string()
                                       : describeStoreFailure(code_, engineText_, codeName)),
      utf8_(toUtf8(description_)) {}

} // namespace kestrel
