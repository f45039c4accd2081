#pragma once
#include "core/accounts/member_service.h"
#include <functional>
class QWidget;
namespace velora {
// Opens the member editor in a mode (memberId 0 for a new customer); true when it stored something.
using MemberEditorOpener =
    std::function<bool(QWidget *parent, MemberService::EditorMode mode, qint64 memberId)>;
} // namespace velora
