#pragma once
// What the entry dialogs (a code, an operator, an operator group) do alike on OK and on closing.
#include <QString>

#include <functional>

namespace MirtManage {

// The dialog's own check, then its save: a refusal (a non-empty text) is shown with the exclamation icon
// and nothing is saved. True when saved.
bool fnCheckThenSave(const QString& refusal, const std::function<bool()>& save);

// Closing a dialog with unsaved changes asks "数据已修改,是否保存退出?" (with `icon`), which only 是 or 否
// answers (Esc and the close button do nothing, so the input is never lost by a key): No closes, Yes saves
// on the way out, and a refused or failed save keeps the dialog and its input. True when the dialog may
// close.
bool fnMayLeave(bool changed, int icon, const std::function<bool()>& save);

} // namespace MirtManage
