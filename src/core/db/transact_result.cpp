#include "core/db/transact_result.h"

namespace velora {

namespace {

// A refusal of the body: rolls the transaction back without running it again.
struct Refused
{
};

} // namespace

Result<void> TransactBody(Database &db, const QString &failure, const std::function<bool()> &work)
{
    const bool outermost = db.transactionDepth() == 0;
    try {
        db.transact([&] {
            if (!work())
                throw Refused{};
        });
    } catch (const Refused &) {
        // Rolled back; the body's own outcome says why.
    } catch (const DbError &e) {
        if (!e.isBusy())
            return Result<void>::refuse(failure.arg(e.message()));
        // Only the whole operation can be run again, not a part of it.
        if (!outermost)
            throw;
        return Result<void>::refuse(Database::busyMessage());
    }
    return Result<void>::success();
}

} // namespace velora
