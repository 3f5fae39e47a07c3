/*
 * Adds or edits one operator group in USERGROUP. formLoad fills the boxes, the text-changed
 * handlers mark the dialog changed and cut overlong text, and OK or closing runs fnCheckAndSave.
 * fnCheckAndSave first settles any earlier save whose outcome was unknown, then checks the name
 * and calls fnSaveData. fnSaveData writes in one transaction and checks the row against the
 * snapshot m_loaded, so another clerk's change is caught. A successful add hands its new key back
 * through strEditKey, and savedId turns the next press into an edit of that same group.
 */
#include "frmUserGroup.h"
#include "frmUser.h"
#include "mdlDbProcess.h"
#include "mdlDefineValue.h"
#include "mdlEntryDialog.h"
#include "mdlPublicFunction.h"

#include "data/DbError.h"
#include "ui/Behaviours.h"
#include "ui/FieldRows.h"
#include "ui/MsgBox.h"
#include "ui/WindowKit.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace MirtManage {

namespace {
// Compared with strEditMode as the opener set it; with any other mode fnInitForm leaves the boxes
// as they are and fnSaveData writes nothing.
const QString kAddMode = QStringLiteral("新增组");
const QString kEditMode = QStringLiteral("编辑组");
// Character limits passed to fnCutText whenever a box changes; longer text is cut back to them and
// a message is shown.
constexpr int kNameLimit = 40;
constexpr int kDescribeLimit = 200;

} // namespace

// Builds the widgets and wiring only; nothing is read from the database until formLoad.
frmUserGroup::frmUserGroup() {
    setObjectName(QStringLiteral("frmUserGroup"));
    setWindowTitle(QStringLiteral("用户组"));

    Label1 = Platform::makeLabel(this, "Label1", QStringLiteral("用户组名:"));
    txtGroup = Platform::makeLineEdit(this, "txtGroup");
    Label2 = Platform::makeLabel(this, "Label2", QStringLiteral("组描述:"));
    txtDescribe = new QPlainTextEdit(this);
    txtDescribe->setObjectName(QStringLiteral("txtDescribe"));
    // Tab leaves the description box instead of typing a tab character, so the tab order set below
    // can reach OK.
    txtDescribe->setTabChangesFocus(true);
    txtDescribe->setFixedHeight(Platform::twips(1200));

    cmdOK = Platform::makeButton(this, "cmdOK", QStringLiteral("(&Q)确认"));
    cmdCancel = Platform::makeButton(this, "cmdCancel", QStringLiteral("(&C)取消"));

    auto* fields = new QGridLayout;
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(txtGroup, 0, 1);
    fields->addWidget(Label2, 1, 0, Qt::AlignTop);
    fields->addWidget(txtDescribe, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(Platform::buttonRow({cmdOK, cmdCancel}));
    setMinimumWidth(Platform::twips(5000));

    setTabOrder(txtGroup, txtDescribe);
    setTabOrder(txtDescribe, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    Platform::installEnterToTab({txtGroup, txtDescribe});
    Platform::installEnterPresses({cmdOK, cmdCancel});
    Platform::setCancelButton(this, cmdCancel);
    // Esc closes as Cancel does, asking first when the group was changed.
    Platform::escAsksWhenChanged(this);

    // Both boxes go through fieldChanged, which also fires while fnInitForm fills them; m_filling
    // keeps those fills from counting as edits.
    connect(txtGroup, &QLineEdit::textChanged, this, [this] { fieldChanged(); });
    connect(txtDescribe, &QPlainTextEdit::textChanged, this, [this] { fieldChanged(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmUserGroup::formLoad() {
    fnInitForm();
}

void frmUserGroup::formActivate() {
    // Edits count only once the dialog is active, so text set before the first activation is not a
    // change.
    m_active = true;
}

void frmUserGroup::formUnload() {
    m_active = false;
    // A save of this dialog may or may not be stored: the list shows what is, not what the dialog said.
    if (m_save.sawUnknown()) {
        // The loaded operators window, if there is one, re-reads its groups itself, so
        // blnDataChanged is not left asking the opener to refresh from this dialog's report.
        blnDataChanged = false;
        if (frmUser* list = Platform::loadedForm<frmUser>()) list->fnShowStoredGroups();
    }
}

// An edit always writes over the key it was opened with. An add writes over the id of its own
// earlier add only once m_save holds that save as stored; otherwise 0 makes fnSaveData insert.
// Example: an add settled stored as 12 gives 12, so OK updates group 12 instead of inserting 13.
qint32 frmUserGroup::savedId() const {
    if (strEditMode == kEditMode) return numberOf(strEditKey);
    return m_save.storedEarlier() ? qint32(m_save.writtenId()) : 0;
}

// The snapshot of one group's row over the two columns this dialog edits, keyed by GROUP_ID, with
// the labels' text passed along for naming the fields.
Platform::LoadedRow frmUserGroup::groupRow(qint32 id) const {
    Platform::LoadedRow row(QStringLiteral("USERGROUP"),
                            {QStringLiteral("GROUP_NAME"), QStringLiteral("GROUP_DECS")},
                            QStringLiteral("GROUP_ID=?"), {id});
    row.nameAs(QStringLiteral("用户组"), {Label1->text(), Label2->text()}, QStringLiteral("GROUP_NAME"));
    return row;
}

void frmUserGroup::fieldChanged() {
    // m_changed is set before the length check, so an overlong edit that gets cut back still
    // counts as a change.
    if (m_active && !m_filling) m_changed = true;
    const QString group = fnCutText(txtGroup->text(), kNameLimit);
    const QString describe = fnCutText(txtDescribe->toPlainText(), kDescribeLimit);
    // A null result from fnCutText means the text fits; only a box that got text back is
    // rewritten, and that rewrite fires textChanged again with text that now fits.
    if (group.isNull() && describe.isNull()) return;
    Platform::msgBox(QStringLiteral("长度超出!"), Platform::MsgOkOnly, Platform::MsgNoIcon,
                     QStringLiteral("提示信息:"));
    if (!group.isNull()) txtGroup->setText(group);
    if (!describe.isNull()) {
        txtDescribe->setPlainText(describe);
        // setPlainText puts the cursor at the start; moving it to the end lets typing go on after
        // the cut text.
        txtDescribe->moveCursor(QTextCursor::End);
    }
}

void frmUserGroup::fnInitForm() {
    m_changed = false;
    // m_filling is held for the whole fill and cleared at the end even after a failed read,
    // because the catch does not leave the function.
    m_filling = true;
    if (strEditMode == kAddMode) {
        txtGroup->clear();
        txtDescribe->clear();
        setWindowTitle(kAddMode);
    } else if (strEditMode == kEditMode) {
        setWindowTitle(kEditMode);
        try {
            m_loaded = groupRow(numberOf(strEditKey));
            // The snapshot is loaded before the boxes are read, so the text shown is never older
            // than what a later save checks against.
            m_loaded.load(cnnMain);
            Platform::Recordset rs = cnnMain.query(
                QStringLiteral("SELECT GROUP_ID,GROUP_NAME,GROUP_DECS FROM USERGROUP WHERE GROUP_ID=?"),
                {numberOf(strEditKey)});
            // A group deleted since the list was shown only gets a message; the boxes are not
            // filled.
            if (rs.recordCount() == 0) {
                inform(QStringLiteral("记录未找到！"), Platform::MsgExclamation);
            } else {
                // As stored, read after the check's load: the list's copy may be older than another
                // clerk's rename.
                txtGroup->setText(rs.value(QStringLiteral("GROUP_NAME")).toString());
                txtDescribe->setPlainText(rs.value(QStringLiteral("GROUP_DECS")).toString());
            }
        } catch (const Platform::DbError& e) {
            inform(Platform::withReason(QStringLiteral("修改记录错误！"), e.description()),
                   Platform::MsgExclamation);
        }
    }
    m_filling = false;
}

QString frmUserGroup::fnCheckData() {
    // Blanks alone are no name; an empty return means the check passed.
    if (fnTrimBlanks(txtGroup->text()).isEmpty()) return QStringLiteral("组名不能为空！");
    return QString();
}

bool frmUserGroup::fnSaveData() {
    // Both values are stored trimmed of blanks at either end.
    const QString name = fnTrimBlanks(txtGroup->text());
    const QString describe = fnTrimBlanks(txtDescribe->toPlainText());
    if (name.isEmpty()) {
        inform(QStringLiteral("组名不能为空！"));
        return false;
    }
    if (strEditMode != kAddMode && strEditMode != kEditMode) return false;
    // The values m_save compares a later press against, and keeps along with a failed save.
    const QVariantList values{name, describe};
    const qint32 id = savedId();
    qint32 writtenId = id;
    Platform::LoadedRow written;
    QString done;
    try {
        // again(values) holds when the last save is known stored and the boxes still match it:
        // nothing is written, and confirmAgain only checks the row against m_loaded.
        if (m_save.again(values)) {
            // Pressed again unchanged over its own stored save: nothing more to store, unless another
            // clerk changed the group since.
            Platform::Transaction t(strConnection);
            Platform::DialogSave::confirmAgain(t.connection(), m_loaded);
        } else if (id == 0) {
            Platform::Transaction t(strConnection);
            // Must run inside the writing transaction. Example: a highest GROUP_ID of 7 gives 8.
            writtenId = fnGetMaxId(t.connection(), QStringLiteral("USERGROUP"), QStringLiteral("GROUP_ID"));
            // Grants left behind under this number by an earlier group must not pass to the new one.
            t.execute(QStringLiteral("DELETE FROM GRIGHT WHERE GROUP_ID=?"), {writtenId});
            t.execute(QStringLiteral("INSERT INTO USERGROUP(GROUP_ID,GROUP_NAME,GROUP_DECS) VALUES (?,?,?)"),
                      {writtenId, name, describe});
            // Loaded in the same transaction, so a failed commit still hands m_save the row as it
            // went in.
            written = groupRow(writtenId);
            written.load(t.connection());
            t.commit();
        } else {
            Platform::Transaction t(strConnection);
            // Fails when another clerk changed or deleted the group after the dialog read it, so
            // the update never overwrites their change.
            m_loaded.requireUnchanged(t.connection());
            t.execute(QStringLiteral("UPDATE USERGROUP SET GROUP_DECS=?,GROUP_NAME=? WHERE GROUP_ID=?"),
                      {describe, name, id});
            written = m_loaded.reloaded(t.connection());
            t.commit();
            // m_loaded moves on only after the commit; after a failure it stays the snapshot that
            // the next try must still match.
            m_loaded = written;
        }
    } catch (const Platform::DbError& e) {
        // m_save keeps the error, the row and values as far as they got and the id in use, so
        // fnSettle can later decide whether the save was stored.
        m_save.keep(e, written, values, writtenId);
        fnShowDbFailure(QStringLiteral("保存数据失败！"), e, Platform::MsgExclamation, kMsgTitle);
        return false;
    }
    // The dialog stays in add mode; savedId picks up the new id from m_save, not from strEditKey.
    if (strEditMode == kAddMode) {
        strEditKey = QString::number(writtenId);
        done = QStringLiteral("新增组成功！");
    } else {
        done = QStringLiteral("编辑组成功！");
    }
    m_save.done();
    inform(done);
    // blnDataChanged tells the opener to refresh; m_changed is cleared so that closing afterwards
    // does not offer to save again.
    blnDataChanged = true;
    m_changed = false;
    strEditName = txtGroup->text();
    return true;
}

bool frmUserGroup::fnCheckAndSave() {
    // Settling comes first: while an earlier save's outcome is still unknown, no check or new save
    // runs.
    return fnSettle() && fnCheckThenSave(fnCheckData(), [this] { return fnSaveData(); });
}

bool frmUserGroup::fnSettle() {
    // fnSettleDialogSave shows its own message when it fails, so a false return needs no further
    // report here.
    return fnSettleDialogSave(m_save, m_loaded);
}

void frmUserGroup::cmdOK_Click() {
    // Closes only after a successful save; a failed check or save leaves the boxes as typed.
    if (fnCheckAndSave()) Platform::unloadForm(this);
}

void frmUserGroup::cmdCancel_Click() {
    Platform::unloadForm(this);
}

// Saving on the way out checks as OK does.
bool frmUserGroup::formQueryUnload(Platform::UnloadReason) {
    return fnMayLeave(m_changed, Platform::MsgNoIcon, [this] { return fnCheckAndSave(); });
}

} // namespace MirtManage
