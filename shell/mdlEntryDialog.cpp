#include "shell/mdlEntryDialog.h"
#include "shell/mdlPublicFunction.h"

namespace MirtManage {

bool fnCheckThenSave(const QString& refusal, const std::function<bool()>& save) {
    if (!refusal.isEmpty()) {
        inform(refusal, Platform::MsgExclamation);
        return false;
    }
    return save();
}

bool fnMayLeave(bool changed, int icon, const std::function<bool()>& save) {
    if (!changed) return true;
    // Only 是 or 否 answers: Esc and the close button leave the dialog and its input as they are.
    const int answer = Platform::msgBoxKeepingInput(QStringLiteral("数据已修改,是否保存退出?"),
                                                    Platform::MsgYesNo, icon, QStringLiteral("提示信息:"));
    if (answer != Platform::MsgYes) return true;
    return save();
}

} // namespace MirtManage
