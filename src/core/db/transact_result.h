#pragma once

#include "core/base/result.h"
#include "core/db/database.h"

#include <QString>

#include <functional>
#include <optional>

namespace velora {

// What TransactResult does apart from keeping the body's Result: `work`
// answers whether it went through. Done when the body went through and was
// committed or refused and was rolled back; refused when the database failed.
Result<void> TransactBody(Database &db, const QString &failure, const std::function<bool()> &work);

// The transaction of one user operation whose body answers with a Result:
//
//   return TransactResult(m_db, u"保存失败：%1"_s, [&]() -> Result<qint64> { ... });
//
// The body runs inside Database::transact(). A body that succeeds is
// committed; one that refuses (after writing or not) is rolled back and its
// refusal returned, never run again. When another desk keeps the database
// busy the body is rolled back and run again from the start; still busy
// after the attempts, the operation is refused with Database::busyMessage().
// Any other database failure is refused as `failure` with the engine's text
// for %1. Inside an open transaction the body runs in a savepoint and a busy
// database is thrown on, for the outermost operation to run again as a whole.
// The body therefore may run more than once: whatever it hands out is set
// afresh on each run, and messages, printing and SMS come after it.
template <typename Work>
auto TransactResult(Database &db, const QString &failure, Work &&work) -> decltype(work())
{
    using Outcome = decltype(work());
    std::optional<Outcome> outcome;
    const Result<void> stored = TransactBody(db, failure, [&] {
        outcome = work();
        return outcome->ok();
    });
    return stored ? *outcome : Outcome::refusedAs(stored);
}

} // namespace velora
