/*
 * Edits one CODES item for the code list, guided by shared variables: strEditMode picks add or
 * edit, strEditKey and strEditName give the type, and strEditId the item. For an edit, fnLoadCode
 * takes a LoadedRow snapshot, and fnSaveCode updates only after checking it. For an add,
 * fnSaveCode takes the next CODE_ID inside a transaction, and the dialog then stays open for
 * another item. A successful save fills strEditValues through fnReturnRow for the list. A save
 * whose outcome was lost is kept in m_save and settled by fnSettleSave before the next save.
 */
#include "settings/frmCodesDetails.h"
#include "settings/frmCodes.h"

#include "shell/mdlDbProcess.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlEntryDialog.h"
#include "shell/mdlPublicFunction.h"

#include "Encode/MirtEncode.h"
#include "data/DbError.h"
#include "ui/Behaviours.h"
#include "ui/FieldRows.h"
#include "ui/MsgBox.h"
#include "ui/WindowKit.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace MirtManage {

namespace {
// These strings must match what frmCodes writes into strEditMode.
const QString kAddMode = QStringLiteral("新增");
const QString kEditMode = QStringLiteral("编辑");
// The limits passed to fnCutText: 40 for the name, 10 for each code box.
constexpr int kNameLimit = 40;
constexpr int kCodeLimit = 10;
// The columns the snapshot holds; CANCELFLAG is among them for the deletion mark that codeRow
// sets.
const QStringList kCodeColumns{QStringLiteral("CODE_NAME"), QStringLiteral("PY_CODE"),
                               QStringLiteral("WB_CODE"), QStringLiteral("OTHER_CODE"),
                               QStringLiteral("CANCELFLAG")};

} // namespace

frmCodesDetails::frmCodesDetails() {
    setObjectName(QStringLiteral("frmCodesDetails"));
    setWindowTitle(QStringLiteral("代码"));

    using Platform::makeLabel, Platform::makeLineEdit;
    Label1 = makeLabel(this, "Label1", QStringLiteral("代码类别:"));
    txtCodeType = makeLineEdit(this, "txtCodeType");
    // The type is shown only; it comes from strEditName.
    txtCodeType->setEnabled(false);
    Label2 = makeLabel(this, "Label2", QStringLiteral("代码名称:"));
    txtCodeName = makeLineEdit(this, "txtCodeName");
    Label3 = makeLabel(this, "Label3", QStringLiteral("拼 音 码:"));
    txtPYCode = makeLineEdit(this, "txtPYCode");
    Label4 = makeLabel(this, "Label4", QStringLiteral("五 笔 码:"));
    txtWBCode = makeLineEdit(this, "txtWBCode");
    Label5 = makeLabel(this, "Label5", QStringLiteral("其 他 码:"));
    txtOtherCode = makeLineEdit(this, "txtOtherCode");
    txtCodeID = makeLineEdit(this, "txtCodeID");
    // The hidden box carries the CODE_ID that fnReturnRow hands back.
    txtCodeID->setVisible(false);

    const Platform::OkCancel buttons = Platform::makeOkCancel(this);
    // Esc closes as Cancel does, asking first when the code was changed.
    Platform::escAsksWhenChanged(this);
    cmdOK = buttons.ok;
    cmdCancel = buttons.cancel;

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(Platform::fieldRows({{Label1, txtCodeType},
                                           {Label2, txtCodeName},
                                           {Label3, txtPYCode},
                                           {Label4, txtWBCode},
                                           {Label5, txtOtherCode}}));
    layout->addLayout(buttons.row);
    setMinimumWidth(Platform::twips(4800));

    setTabOrder(txtCodeName, txtPYCode);
    setTabOrder(txtPYCode, txtWBCode);
    setTabOrder(txtWBCode, txtOtherCode);
    setTabOrder(txtOtherCode, cmdCancel);
    setTabOrder(cmdCancel, cmdOK);

    const std::pair<QLineEdit*, int> limits[] = {{txtCodeName, kNameLimit},
                                                 {txtPYCode, kCodeLimit},
                                                 {txtWBCode, kCodeLimit},
                                                 {txtOtherCode, kCodeLimit}};
    for (const auto& [b, limit] : limits) {
        // The filter catches Enter in each of the four boxes.
        b->installEventFilter(this);
        // b and limit are copied into the capture, because structured bindings cannot be captured
        // by name before C++20.
        connect(b, &QLineEdit::textChanged, this, [this, b = b, limit = limit] { fieldChanged(b, limit); });
    }
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { Platform::unloadForm(this); });
}

void frmCodesDetails::formLoad() {
    m_isLoad = true;
    // Filling the boxes fires textChanged, which sets blnModified; fnLoadCode clears it again at
    // its end.
    fnLoadCode();
    m_isLoad = false;
    txtCodeName->setFocus();
}

// Typed and pasted text alike: any change marks the dialog modified, a text too long is cut.
void frmCodesDetails::fieldChanged(QLineEdit* box, int limit) {
    blnModified = true;
    const QString cut = fnCutText(box->text(), limit);
    // A null result means the text fits. Otherwise the cut text replaces it, and setText runs this
    // handler once more.
    if (cut.isNull()) return;
    Platform::msgBox(QStringLiteral("长度超出!"), Platform::MsgOkOnly, Platform::MsgNoIcon,
                     QStringLiteral("提示信息:"));
    box->setText(cut);
}

bool frmCodesDetails::eventFilter(QObject* watched, QEvent* event) {
    // Only Return and Enter key presses are handled; every other event passes on.
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return QDialog::eventFilter(watched, event);
    if (watched == txtCodeName)
        nameEntered();
    else if (watched == txtPYCode)
        txtWBCode->setFocus();
    else if (watched == txtWBCode)
        txtOtherCode->setFocus();
    else if (watched == txtOtherCode)
        cmdOK->setFocus(); // the focus only: Enter does not save
    else
        return QDialog::eventFilter(watched, event);
    // A handled Enter is consumed, so the dialog's default button does not also react.
    return true;
}

// Each Enter in the name proposes both codes anew, over whatever was typed in them.
void frmCodesDetails::nameEntered() {
    const QString name = txtCodeName->text().trimmed();
    // An empty name skips encoding and moves straight to the pinyin box.
    if (name.isEmpty()) {
        txtPYCode->setFocus();
        return;
    }
    try {
        const MirtEncode::MirtEncode encoder(cnnMain);
        txtPYCode->setText(encoder.Encode(name, QStringLiteral("PY")));
        txtWBCode->setText(encoder.Encode(name, QStringLiteral("WB")));
    } catch (const Platform::DbError&) {
        // no proposal; the codes stay as they are
    }
    txtOtherCode->setFocus();
}

// With the deletion mark: an item deleted or restored since opening is not written.
Platform::LoadedRow frmCodesDetails::codeRow(int intType, qint32 lngId) const {
    Platform::LoadedRow row(QStringLiteral("CODES"), kCodeColumns,
                            QStringLiteral("CODE_TYPE=? AND CODE_ID=?"), {intType, lngId});
    row.nameAs(QStringLiteral("代码"), {Label2->text(), Label3->text(), Label4->text(), Label5->text()},
               QStringLiteral("CODE_NAME"));
    row.markDeletedBy(QStringLiteral("CANCELFLAG"), 1);
    return row;
}

void frmCodesDetails::fnLoadCode() {
    // m_addedId 0 means this add has stored no item yet, so the next save inserts one.
    m_addedId = 0;
    if (strEditMode == kAddMode) {
        setWindowTitle(QStringLiteral("新增代码"));
        txtCodeType->setText(strEditName);
        for (QLineEdit* b : {txtCodeName, txtPYCode, txtWBCode, txtOtherCode})
            b->clear();
    } else if (strEditMode == kEditMode) {
        try {
            // The snapshot is loaded before the displayed values are read, and the edit save
            // checks against it.
            m_loaded = codeRow(numberOf(strEditKey), numberOf(strEditId));
            m_loaded.load(cnnMain);
            Platform::Recordset rs = cnnMain.query(
                QStringLiteral(
                    "SELECT CODE_ID,CODE_NAME,PY_CODE,WB_CODE,OTHER_CODE FROM CODES WHERE CODE_ID <> 0 "
                    "AND CODE_TYPE=? AND CODE_ID = ?"),
                {numberOf(strEditKey), numberOf(strEditId)});
            // A missing item shows only a message; the boxes stay unfilled.
            if (rs.recordCount() == 0) {
                inform(QStringLiteral("记录未找到！"), Platform::MsgExclamation);
            } else {
                setWindowTitle(QStringLiteral("编辑代码"));
                txtCodeType->setText(strEditName);
                txtCodeID->setText(QString::number(rs.value(0).toLongLong()));
                txtCodeName->setText(rs.value(1).toString());
                txtPYCode->setText(rs.value(2).toString());
                txtWBCode->setText(rs.value(3).toString());
                txtOtherCode->setText(rs.value(4).toString());
            }
        } catch (const Platform::DbError& e) {
            inform(Platform::withReason(QStringLiteral("修改记录错误！"), e.description()),
                   Platform::MsgExclamation);
        }
    }
    // Cleared last, because filling the boxes above set it.
    blnModified = false;
}

bool frmCodesDetails::fnSaveCode() {
    const bool adding = strEditMode == kAddMode;
    // Any mode other than the two known ones returns false without a message.
    if (!adding && strEditMode != kEditMode) return false;
    // Stored as the check and the returned row see them: trimmed.
    const QString name = txtCodeName->text().trimmed();
    const QString py = txtPYCode->text().trimmed();
    const QString wb = txtWBCode->text().trimmed();
    const QString other = txtOtherCode->text().trimmed();
    const int type = numberOf(strEditKey);
    // Before the check: a name the earlier press stored is this item's own.
    if (!fnSettleSave()) return false;

    if (adding) {
        // The heading row and cancelled items count too, but not the item this add stored already. A check
        // that cannot run stops the save.
        int found = 0;
        try {
            // Binds -1 while this add has stored nothing; otherwise the stored item's id, which
            // the count leaves out.
            found =
                cnnMain
                    .query(QStringLiteral("SELECT COUNT(*) FROM CODES WHERE CODE_TYPE = ? AND CODE_NAME = ? "
                                          "AND CODE_ID <> ?"),
                           {type, name, m_addedId > 0 ? m_addedId : -1})
                    .value(0)
                    .toInt();
        } catch (const Platform::DbError& e) {
            inform(Platform::withReason(QStringLiteral("查询内容错误！"), e.description()),
                   Platform::MsgExclamation);
            return false;
        }
        if (found > 0) {
            inform(QStringLiteral("该代码名称已存在！"), Platform::MsgInformation,
                   QStringLiteral("提示信息："));
            txtCodeName->setFocus();
            return false;
        }
    }
    // This check comes after the duplicate check, so an add with an empty name still runs the
    // count first.
    if (name.isEmpty()) {
        inform(QStringLiteral("代码名称不能为空！"), Platform::MsgInformation);
        txtCodeName->setFocus();
        return false;
    }

    Platform::LoadedRow written;
    // An add whose earlier press turned out stored has m_addedId set by fnSettleSave. It takes the
    // update branch on that id instead of inserting a second item.
    qint32 id = adding ? m_addedId : numberOf(strEditId);
    try {
        Platform::Transaction t(strConnection);
        if (adding && m_addedId == 0) {
            // The id comes from fnGetMaxId on the transaction's connection, limited to this type.
            id = fnGetMaxId(t.connection(), QStringLiteral("CODES"), QStringLiteral("CODE_ID"),
                            QStringLiteral("CODE_TYPE=?"), {type});
            t.execute(
                QStringLiteral("INSERT INTO CODES(CODE_TYPE,CODE_ID,CODE_NAME,PY_CODE,WB_CODE,OTHER_CODE,"
                               "CANCELFLAG) VALUES (?,?,?,?,?,?,0)"),
                {type, id, name, py, wb, other});
            // The row is reread before the commit. If the commit then throws, this snapshot lets
            // m_save keep the write for settling.
            written = codeRow(type, id).reloaded(t.connection());
            t.commit();
            txtCodeID->setText(QString::number(id));
        } else {
            // The update runs only after requireUnchanged has checked the snapshot on the same
            // connection; a DbError from it ends in the catch below.
            m_loaded.requireUnchanged(t.connection());
            t.execute(QStringLiteral("UPDATE CODES SET CODE_NAME=?,PY_CODE=?,WB_CODE=?,OTHER_CODE=? "
                                     "WHERE CODE_TYPE=? AND CODE_ID=?"),
                      {name, py, wb, other, type, id});
            written = m_loaded.reloaded(t.connection());
            t.commit();
            // After the commit the reread row becomes the snapshot, so a second save checks
            // against it.
            m_loaded = written;
        }
    } catch (const Platform::DbError& e) {
        // Only a failure after the reread, such as at the commit, is kept; earlier failures are
        // only reported.
        if (written.isLoaded()) m_save.keep(e, written, {}, id);
        fnShowDbFailure(QStringLiteral("数据保存失败，请重新保存！"), e, Platform::MsgExclamation,
                        QStringLiteral("系统提示"));
        return false;
    }

    m_save.done();
    blnDataChanged = true;
    blnModified = false;
    // strEditValues is filled before the list reads it; for an add, fnLoadCode then clears the
    // boxes for the next item.
    fnReturnRow();
    if (adding) {
        if (frmCodes* list = Platform::loadedForm<frmCodes>()) list->fnRefreshCode(strEditValues);
        // Reset because the list was already updated here; frmCodes refreshes only after an edit.
        blnDataChanged = false;
        m_isLoad = true;
        fnLoadCode();
        m_isLoad = false;
        txtCodeName->setFocus();
        // An add tells no success; what its earlier press became is told now.
        Platform::showNotes();
    }
    return true;
}

bool frmCodesDetails::fnSettleSave() {
    if (!m_save.pending()) return true;
    // An add's item is told by its name (unique in its type); an edit by what it changed.
    const bool added = strEditMode == kAddMode && m_addedId == 0;
    if (!fnSettleDialogSave(m_save, m_loaded, QStringLiteral("数据保存失败，请重新保存！"),
                            Platform::MsgExclamation, QStringLiteral("系统提示")))
        return false;
    // Only a pending add that had no id yet adopts the written id, so the next save updates that
    // item rather than inserting a duplicate.
    if (m_save.storedEarlier() && added) {
        m_addedId = qint32(m_save.writtenId());
        txtCodeID->setText(QString::number(m_addedId));
    }
    return true;
}

void frmCodesDetails::fnReturnRow() {
    const QString id = txtCodeID->text().trimmed();
    // The id appears twice, as fnRefreshCode expects: element 0 is the grid key and element 1 the
    // CODE_ID column.
    strEditValues = {id,
                     id,
                     txtCodeName->text().trimmed(),
                     txtPYCode->text().trimmed(),
                     txtWBCode->text().trimmed(),
                     txtOtherCode->text().trimmed()};
}

void frmCodesDetails::cmdOK_Click() {
    // An add keeps the dialog open for the next item; only a successful edit closes it.
    if (fnSaveCode() && strEditMode == kEditMode) Platform::unloadForm(this);
}

bool frmCodesDetails::formQueryUnload(Platform::UnloadReason) {
    return fnMayLeave(blnModified, Platform::MsgQuestion, [this] { return fnSaveCode(); });
}

} // namespace MirtManage
