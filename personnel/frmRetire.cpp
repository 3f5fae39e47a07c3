#include "personnel/frmRetire.h"
#include "personnel/PersonDialog.h"
#include "personnel/frmPeople.h"
#include "personnel/mdlSearchData.h"
#include "shell/mdlDbProcess.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlPublicFunction.h"

#include "data/DbError.h"
#include "ui/Behaviours.h"
#include "ui/Clock.h"
#include "ui/LengthLimit.h"
#include "ui/MsgBox.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace MirtManage {

namespace {
// What a leaving replaces: another clerk's leaving, conversion, correction or deletion since the dialog
// opened stops it.
// A refusal names the person and what changed as the dialog and the record editor label it.
Platform::LoadedRow leavingRow(qint32 id, const QString& name) {
    Platform::LoadedRow row(
        QStringLiteral("MIRTPEOPLE"),
        {QStringLiteral("LCRQ"), QStringLiteral("LZYY"), QStringLiteral("RYZT"), QStringLiteral("YXX")},
        QStringLiteral("ID=?"), {id});
    row.nameAs(QStringLiteral("人员（") + name + QStringLiteral("）"),
               {QStringLiteral("离职时间"), QStringLiteral("离职说明"), QStringLiteral("人员状态")});
    row.markDeletedBy(QStringLiteral("YXX"), 1);
    return row;
}
} // namespace

frmRetire::frmRetire() {
    setObjectName(QStringLiteral("frmRetire"));
    setWindowTitle(QStringLiteral("离职设置"));
    Label1 = new QLabel(QStringLiteral("人员姓名："), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    txtName = new QLineEdit(this);
    txtName->setObjectName(QStringLiteral("txtName"));
    // Shown, never saved: not a field to type into or to tab through.
    txtName->setReadOnly(true);
    txtName->setFocusPolicy(Qt::ClickFocus);
    Label2 = new QLabel(QStringLiteral("离职时间"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    dtLzDate = fnDatePicker(this, "dtLzDate");
    Label3 = new QLabel(QStringLiteral("离职说明："), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    txtLzCause = new QLineEdit(this);
    txtLzCause->setObjectName(QStringLiteral("txtLzCause"));
    Platform::limitLength(txtLzCause, 255);
    chkTx = new QCheckBox(QStringLiteral("退休"), this);
    chkTx->setObjectName(QStringLiteral("chkTx"));
    const Platform::OkCancel buttons = fnOkCancel(this);
    cmdOK = buttons.ok;
    cmdCancel = buttons.cancel;

    auto* grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(txtName, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(dtLzDate, 1, 1);
    grid->addWidget(chkTx, 1, 2);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(txtLzCause, 2, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons.row);
    resize(Platform::twips(5200), sizeHint().height());

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { Platform::unloadForm(this); });
}

void frmRetire::fnIintNew() {
    setIsNew(true);
    m_save.forgetWritten();
    m_ownLeaving = false;
    m_loaded = leavingRow(PeopleId(), PeopleName());
    try {
        m_loaded.load(cnnMain);
    } catch (const Platform::DbError&) {
        // not loaded: the save refuses
    }
    txtName->setText(PeopleName());
    txtLzCause->clear();
    dtLzDate->setDate(Platform::today());
    chkTx->setChecked(false);
}

void frmRetire::fnInitEdit() {
    setIsNew(false);
    m_save.forgetWritten();
    m_ownLeaving = false;
    Platform::Recordset rs;
    try {
        rs = cnnMain.query(QStringLiteral("SELECT ID,XM,LCRQ,LZYY,RYZT,YXX FROM MIRTPEOPLE WHERE ID=?"),
                           {PeopleId()});
        m_loaded = leavingRow(PeopleId(), PeopleName());
        m_loaded.take(rs);
    } catch (const Platform::DbError& e) {
        inform(Platform::withReason(QStringLiteral("取人员信息失败!"), e.description()),
               Platform::MsgExclamation);
        return;
    }
    if (rs.recordCount() == 0) return;
    txtName->setText(PeopleName());
    txtLzCause->setText(rs.value(QStringLiteral("LZYY")).toString());
    const QDate left = rs.value(QStringLiteral("LCRQ")).toDate();
    dtLzDate->setDate(left.isValid() ? left : Platform::today());
    chkTx->setChecked(rs.value(QStringLiteral("RYZT")).toInt() == 3);
}

void frmRetire::cmdOK_Click() {
    // An earlier save whose outcome is unknown is settled first: stored, this press corrects the leaving
    // it stored; not stored, it is judged against the row as the dialog opened.
    if (m_save.pending()) {
        // A dialog filled anew since continues from its own load.
        if (!fnSettleDialogSave(m_save, m_loaded, QStringLiteral("离职操作失败！"))) return;
        if (m_save.continuesOwnRow()) m_ownLeaving = true;
    }
    const QDate date = dtLzDate->date();
    if (date > Platform::today())
        return inform(QStringLiteral("离职日期不能大于当前日期！"), Platform::MsgExclamation);
    const QDate entry = fnGetPeopleJcrq(PeopleId());
    if (entry.isValid() && date < entry)
        return inform(QStringLiteral("离职日期不能小于进厂日期！"), Platform::MsgExclamation);
    const bool retired = chkTx->isChecked();
    int changed = 0;
    QString reason;
    Platform::LoadedRow written;
    try {
        // A leaving is of a person still in service and not deleted (the list may be older than the row);
        // a correction is of the leaving the dialog shows.
        if (IsNew() && !m_ownLeaving && m_loaded.isLoaded()) {
            if (m_loaded.value(QStringLiteral("YXX")).toInt() != 0) throw m_loaded.deletionRefusal();
            if (m_loaded.value(QStringLiteral("RYZT")).toInt() != 1)
                throw m_loaded.changeRefusal({QStringLiteral("RYZT")});
        }
        Platform::Transaction t(strConnection);
        m_loaded.requireUnchanged(t.connection());
        changed = t.execute(QStringLiteral("UPDATE MIRTPEOPLE SET LCRQ=?,LZYY=?,RYZT=? WHERE ID=?"),
                            {date, fnTrimBlanks(txtLzCause->text()), retired ? 3 : 2, PeopleId()});
        if (changed != 1) throw Platform::DbError(-1, QString());
        written = m_loaded.reloaded(t.connection());
        t.commit();
        m_loaded = written;
    } catch (const Platform::DbError& e) {
        m_save.keep(e, written, {});
        // Another clerk's change: the refusal naming it alone, as the other dialogs give it.
        if (Platform::LoadedRow::isChanged(e)) return fnShowDbFailure(QString(), e);
        changed = -1;
        reason = e.description();
    }
    // Exactly this person, or the dialog stays with what the operator typed.
    if (changed != 1)
        return inform(Platform::withReason(QStringLiteral("离职操作失败！"), reason),
                      Platform::MsgExclamation);
    inform(QStringLiteral("人员（") + PeopleName() +
           (IsNew() ? QStringLiteral("）离职成功！") : QStringLiteral("）修改离职信息成功！")));
    if (frmPeople* list = Platform::loadedForm<frmPeople>()) {
        const QString tab = list->fnTabKey();
        if (tab == QLatin1String("strUsed") || (tab == QLatin1String("strLz") && retired) ||
            (tab == QLatin1String("strTx") && !retired))
            list->fnRemoveCurrentRow();
    }
    Platform::unloadForm(this);
}

} // namespace MirtManage
