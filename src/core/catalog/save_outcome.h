#pragma once

#include "core/base/result.h"

#include <QtGlobal>

namespace velora {

// What an editor's "确定" gets back from a catalogue service: done (with the
// row's ID), or refused with the text and the field to focus. A missing entry
// is an error; a code that is taken already is only a notice, so the window
// shows the two with different icons.
struct SaveOutcome
{
    Status status;
    bool notice = false;
    qint64 id = 0;

    static SaveOutcome stored(qint64 id) { return {Status::success(), false, id}; }
    static SaveOutcome error(QString message, QString field = {})
    {
        return {Status::refuse(std::move(message), std::move(field)), false, 0};
    }
    static SaveOutcome duplicate(QString message, QString field)
    {
        return {Status::refuse(std::move(message), std::move(field)), true, 0};
    }
    bool ok() const { return status.ok; }
    explicit operator bool() const { return status.ok; }
};

} // namespace velora
