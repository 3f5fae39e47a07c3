/*
 * Gives the entry dialogs their shared OK and closing steps. Each takes the dialog's save as a
 * callback and runs it only once the refusal check or the question allows it.
 */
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
    // Any answer but Yes closes without saving.
    if (Platform::msgBoxKeepingInput(QStringLiteral("数据已修改,是否保存退出?"), Platform::MsgYesNo, icon,
                                     QStringLiteral("提示信息:")) != Platform::MsgYes)
        return true;
    return save();
}

} // namespace MirtManage
