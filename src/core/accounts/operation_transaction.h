#pragma once

#include "core/base/result.h"
#include "core/db/database.h"

#include <QString>

#include <functional>
#include <optional>

namespace velora {

// Runs one user operation as one transaction (Database::transact, run again
// while another desk keeps the database busy). `work` returns its outcome: a
// refusal rolls back everything it wrote before it, so that an operation that
// stops half-way leaves nothing behind. A database failure is refused as
// "保存失败：" with the engine's reason; nothing of the operation is stored.
template <typename T> Result<T> RunOperation(Database &db, const std::function<Result<T>()> &work)
{
    struct Refused
    {
    };
    std::optional<Result<T>> outcome;
    try {
        db.transact([&] {
            outcome = work();
            if (!outcome->ok())
                throw Refused{};
        });
    } catch (const Refused &) {
    } catch (const DbError &e) {
        return Result<T>::refuse(QStringLiteral("保存失败：%1").arg(e.message()));
    }
    return *outcome;
}

} // namespace velora
