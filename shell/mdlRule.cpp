#include "mdlRule.h"
#include "mdlDbProcess.h"
#include "mdlDefineValue.h"

#include "data/DbError.h"
#include "ui/Forms.h"
#include "ui/KeyedToolBar.h"
#include "ui/MsgBox.h"

#include <QAction>
#include <QPushButton>
#include <QSet>

namespace MirtManage {

namespace {
const QString kExitKey = QStringLiteral("Exit");

// The window's command buttons: named push buttons only; unnamed ones are parts of other controls.
QList<QPushButton*> commandButtons(QWidget* frm) {
    QList<QPushButton*> buttons;
    for (QPushButton* b : Platform::formControls<QPushButton>(frm))
        if (!b->objectName().isEmpty()) buttons << b;
    return buttons;
}

// Bound texts must not be Null: the catalogue holds empty text where a control has none.
QString text(const QString& value) {
    return value.isNull() ? QStringLiteral("") : value;
}

// Windows whose check is running: the refusal message must not start the check again when the
// window is activated once more as the message closes.
QSet<const QWidget*>& checking() {
    static QSet<const QWidget*> windows;
    return windows;
}
} // namespace

QString fnFormName(const QWidget* frm) {
    if (!frm) return QString();
    QString name = QString::fromLatin1(frm->metaObject()->className());
    const qsizetype colon = name.lastIndexOf(QLatin1Char(':'));
    return colon >= 0 ? name.mid(colon + 1) : name;
}

bool fnCheckRight(QWidget* frm, int intGroupId, const QString& strModuleCode) {
    if (!frm) return false;
    if (checking().contains(frm)) return true; // the first check decides
    checking().insert(frm);
    struct Done {
        QWidget* w;
        ~Done() { checking().remove(w); }
    } done{frm};

    const QString moduleCode = strModuleCode.isEmpty() ? fnFormName(frm) : strModuleCode;
    QSet<QString> granted;
    bool found = false;
    try {
        Platform::Recordset rs = cnnMain.query(
            QStringLiteral(
                " SELECT GROUP_ID,SYS_CODE,GROUP_CODE,GRIGHT.MODULE_ID,FUNC_CODE FROM GRIGHT,MODULES "
                " WHERE GRIGHT.MODULE_ID = MODULES.MODULE_ID AND GRIGHT.GROUP_ID = ? "
                "AND MODULES.MODULE_CODE = ?"),
            {intGroupId, moduleCode});
        found = rs.recordCount() > 0;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            granted.insert(rs.value(QStringLiteral("FUNC_CODE")).toString());
    } catch (const Platform::DbError&) {
        found = false;
    }
    if (!found) {
        Platform::msgBox(QStringLiteral("对不起，你没有使用该窗口的权限!"), Platform::MsgOkOnly,
                         Platform::MsgInformation, QStringLiteral("系统提示"));
        return false;
    }

    for (QPushButton* b : commandButtons(frm))
        b->setEnabled(granted.contains(b->objectName()));
    for (Platform::KeyedToolBar* bar : Platform::formControls<Platform::KeyedToolBar>(frm)) {
        for (int i = 0; i < bar->buttonCount(); ++i) {
            const QString key = Platform::KeyedToolBar::keyOf(bar->buttonAt(i));
            if (key.isEmpty() || key == kExitKey) continue; // separators have nothing to grant
            bar->setButtonEnabled(key, granted.contains(key));
        }
    }
    return true;
}

QList<RightFunction> fnRegisterList(QWidget* frm, Platform::KeyedToolBar* tlb) {
    QList<RightFunction> list;
    if (frm)
        for (QPushButton* b : commandButtons(frm))
            if (Platform::isOwnVisible(b))
                list.append(
                    {QStringLiteral("BUTTON"), b->objectName(), text(b->text()), text(Platform::tag(b))});
    if (tlb) {
        for (int i = 0; i < tlb->buttonCount(); ++i) {
            QAction* button = tlb->buttonAt(i);
            const QString key = Platform::KeyedToolBar::keyOf(button);
            const QString caption = Platform::KeyedToolBar::captionOf(button);
            if (key.toUpper() == QStringLiteral("EXIT") || key.isEmpty() || caption.isEmpty() ||
                !button->isVisible())
                continue;
            list.append(
                {QStringLiteral("TOOLBAR"), key, caption, text(Platform::KeyedToolBar::tagOf(button))});
        }
    }
    return list;
}

bool fnRegisterModule(QWidget* frm, Platform::KeyedToolBar* tlb) {
    if (!frm) return false;
    const QString name = fnFormName(frm);
    const QList<RightFunction> functions = fnRegisterList(frm, tlb);
    bool began = false;
    try {
        cnnMain.beginTransaction();
        began = true;
        Platform::Recordset rs = cnnMain.query(
            QStringLiteral("SELECT MODULE_ID,MODULE_CODE FROM MODULES WHERE MODULE_CODE = ?"), {name});
        qint32 moduleId = 0;
        if (rs.recordCount() == 0) {
            moduleId = fnGetMaxId(cnnMain, QStringLiteral("MODULES"), QStringLiteral("MODULE_ID"));
            cnnMain.execute(
                QStringLiteral("INSERT INTO MODULES(MODULE_ID,MODULE_CODE,MODULE_NAME,MODULE_DESC,DLL_VALUE) "
                               "VALUES(?,?,?,?,'')"),
                {moduleId, text(name.trimmed()), text(frm->windowTitle().trimmed()),
                 text(Platform::tag(frm).trimmed())});
        } else {
            moduleId = rs.value(QStringLiteral("MODULE_ID")).toInt();
            cnnMain.execute(QStringLiteral("DELETE FROM FUNCTIONS WHERE MODULE_ID = ?"), {moduleId});
        }
        for (const RightFunction& f : functions)
            cnnMain.execute(
                QStringLiteral("INSERT INTO FUNCTIONS (MODULE_ID,MODULE_CODE,FUNC_TYPE,FUNC_CODE,FUNC_NAME,"
                               "FUNC_DESC) VALUES(?,?,?,?,?,?)"),
                {moduleId, name, f.type, f.code, f.caption, f.tag});
        cnnMain.commit();
        return true;
    } catch (const Platform::DbError& e) {
        if (began) cnnMain.rollback();
        Platform::msgBox(
            Platform::withReason(QStringLiteral("数据保存失败，请检验数据并重试"), e.description()),
            Platform::MsgOkOnly, Platform::MsgExclamation, QStringLiteral("系统提示"));
        return false;
    }
}

} // namespace MirtManage
