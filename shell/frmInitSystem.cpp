#include "frmInitSystem.h"
#include "mdlCodesMap.h"
#include "mdlDefineValue.h"
#include "mdlFile.h"
#include "mdlPublicFunction.h"
#include "mdlRule.h"

#include "data/DbError.h"
#include "ui/Behaviours.h"
#include "ui/MsgBox.h"
#include "ui/WindowKit.h"

#include <QDir>
#include <QPushButton>
#include <QVBoxLayout>

namespace MirtManage {

namespace {

// In this order; the heading rows (code 0) stay so that new codes can be numbered again.
const char* const kStatements[] = {
    "DELETE FROM MIRTPEOPLE ",
    "DELETE FROM PEOPLETURN ",
    "DELETE FROM GZKQ ",
    "DELETE FROM BXQK ",
    "DELETE FROM GRIGHT WHERE GROUP_ID<>2 ",
    "DELETE FROM USERS WHERE USER_ID<>1",
    "DELETE FROM USERGROUP WHERE GROUP_ID<>2 ",
    "DELETE  FROM CODES WHERE CODE_TYPE=8 AND CODE_ID<>0 ",
    "DELETE FROM CODES WHERE CODE_TYPE=11 AND CODE_ID<>0 ",
    "DELETE FROM CODES WHERE CODE_TYPE=10 AND CODE_ID<>0 ",
    "DELETE FROM CODES WHERE CODE_TYPE=12 AND CODE_ID<>0 ",
    "DELETE FROM CODES WHERE CODE_TYPE=9 AND CODE_ID<>0 ",
    "DELETE FROM CODES WHERE CODE_TYPE=13 AND CODE_ID<>0 ",
    "DELETE FROM CODES WHERE CODE_TYPE=16 AND CODE_ID<>0 ",
    "DELETE FROM CODES WHERE CODE_TYPE=17 AND CODE_ID<>0 ",
};
} // namespace

frmInitSystem::frmInitSystem() {
    setObjectName(QStringLiteral("frmInitSystem"));
    setWindowTitle(QStringLiteral("系统初始化"));
    cmdStart = Platform::makeButton(this, "cmdStart", QStringLiteral("开始初始化数据....."));
    Platform::installEnterPresses({cmdStart});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cmdStart);
    connect(cmdStart, &QPushButton::clicked, this, [this] { cmdStart_Click(); });
}

// Only the first operator may empty the database, as their row stands now: deleted or changed since
// the login holds no such right.
bool frmInitSystem::fnRefused() {
    if (intUserId != 1)
        inform(QStringLiteral("你没有权限设置此功能!"));
    else if (fnCheckOperator())
        return false;
    Platform::unloadForm(this);
    return true;
}

void frmInitSystem::formActivate() {
    fnRefused();
}

void frmInitSystem::cmdStart_Click() {
    if (fnRefused()) return;
    if (!ask(QStringLiteral("确定要初始化系统吗？"))) return;
    cmdStart->setText(QStringLiteral("正在初始化数据，请稍等...."));
    fnInitData();
}

void frmInitSystem::fnInitData() {
    Platform::WaitCursor wait;
    try {
        Platform::Transaction trans(strConnection); // rolls back unless committed
        for (const char* statement : kStatements)
            trans.execute(QString::fromLatin1(statement));
        trans.commit();
    } catch (const Platform::DbError& e) {
        wait.release();
        inform(Platform::withReason(QStringLiteral("初始化数据失败：失败原因:"), e.description()),
               Platform::MsgExclamation);
        return;
    }
    // Only now that the tables are emptied for good do the filled forms go.
    int files = 0, folders = 0;
    if (!strAppPath.isEmpty()) // never a folder relative to wherever the program was started
        fnDeleteFiles(QDir(strAppPath).filePath(QStringLiteral("reportupload")), QStringLiteral(".cll"),
                      files, folders);
    fnSetCodesMap();
    wait.release();
    inform(QStringLiteral("初始化数据完成！"));
    Platform::unloadForm(this);
}

} // namespace MirtManage
