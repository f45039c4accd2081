#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace velora {

// Outcome of a core operation: either done, or refused with the exact text the
// user is shown (and, where useful, the name of the field to focus).
struct Status
{
    bool ok = true;
    QString message;
    QString field;

    static Status success(QString message = {}) { return {true, std::move(message), {}}; }
    static Status refuse(QString message, QString field = {})
    {
        return {false, std::move(message), std::move(field)};
    }
    explicit operator bool() const { return ok; }
};

template <typename T> struct Result
{
    std::optional<T> value;
    QString message;
    QString field;

    static Result success(T v) { return {std::move(v), {}, {}}; }
    static Result refuse(QString message, QString field = {})
    {
        return {std::nullopt, std::move(message), std::move(field)};
    }
    bool ok() const { return value.has_value(); }
    explicit operator bool() const { return ok(); }
    const T &operator*() const { return *value; }
    const T *operator->() const { return &*value; }
};

} // namespace velora
