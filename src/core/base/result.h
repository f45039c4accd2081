#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace velora {

// How a window shows a refusal: an error (a missing entry, a failed write) or
// only a notice (a code that is taken already), with different icons.
enum class Severity { Error, Notice };

// Outcome of a core operation: done (with its value), or refused with the
// exact text the user is shown, its severity and, where useful, the name of
// the field to focus. Result<void> is the outcome of an operation that
// produces nothing but its success message.
template <typename T> struct Result
{
    std::optional<T> value;
    QString message;
    QString field;
    Severity severity = Severity::Error;

    static Result success(T v) { return {std::move(v), {}, {}, Severity::Error}; }
    static Result refuse(QString message, QString field = {}, Severity severity = Severity::Error)
    {
        return {std::nullopt, std::move(message), std::move(field), severity};
    }
    static Result notice(QString message, QString field = {})
    {
        return refuse(std::move(message), std::move(field), Severity::Notice);
    }
    // The same refusal as another operation's, for passing it up unchanged.
    template <typename U> static Result refusedAs(const Result<U> &other)
    {
        return refuse(other.message, other.field, other.severity);
    }

    bool ok() const { return value.has_value(); }
    bool isNotice() const { return !ok() && severity == Severity::Notice; }
    explicit operator bool() const { return ok(); }
    const T &operator*() const { return *value; }
    const T *operator->() const { return &*value; }
};

template <> struct Result<void>
{
    bool done = true;
    QString message; // on success: an optional text to show ("操作成功")
    QString field;
    Severity severity = Severity::Error;

    static Result success(QString message = {})
    {
        return {true, std::move(message), {}, Severity::Error};
    }
    static Result refuse(QString message, QString field = {}, Severity severity = Severity::Error)
    {
        return {false, std::move(message), std::move(field), severity};
    }
    static Result notice(QString message, QString field = {})
    {
        return refuse(std::move(message), std::move(field), Severity::Notice);
    }
    template <typename U> static Result refusedAs(const Result<U> &other)
    {
        return refuse(other.message, other.field, other.severity);
    }

    bool ok() const { return done; }
    bool isNotice() const { return !done && severity == Severity::Notice; }
    explicit operator bool() const { return done; }
};

} // namespace velora
