/*
 * Builds the health/disability conversion window, whose two frames each name the person and take a
 * conversion date. fnInitForm fills them from the static state and shows the frame matching
 * ExchangeKey. OK first settles any earlier conversion held in m_own. For JKTOCJ it checks the
 * disability text and certificate number, refuses a number another person holds, and calls
 * fnExchangeJkToCj; for CJTOJK it calls fnExchangeCjToJk. Success removes the person's row from
 * the personnel list and closes the window; a failure leaves it open with a message.
 */
#include "personnel/frmExchangeJKCJ.h"
#include "personnel/PersonDialog.h"
#include "personnel/frmPeople.h"
#include "personnel/mdlPeopleSaveData.h"
#include "personnel/mdlSearchData.h"
#include "shell/mdlPublicFunction.h"

#include "NumberText/NumericText.h"
#include "ui/Behaviours.h"
#include "ui/Clock.h"
#include "ui/LengthLimit.h"
#include "ui/MsgBox.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace MirtManage {

frmExchangeJKCJ::frmExchangeJKCJ() {
    setObjectName(QStringLiteral("frmExchangeJKCJ"));
    setWindowTitle(QStringLiteral("残疾健康转换"));

    frmJKtoCJ = new QGroupBox(QStringLiteral("健康人员转残疾人员"), this);
    frmJKtoCJ->setObjectName(QStringLiteral("frmJKtoCJ"));
    lblJKtoCJ = new QLabel(frmJKtoCJ);
    lblJKtoCJ->setObjectName(QStringLiteral("lblJKtoCJ"));
    txtCJQK = new QLineEdit(frmJKtoCJ);
    txtCJQK->setObjectName(QStringLiteral("txtCJQK"));
    // The disability text is held to 20 characters.
    Platform::limitLength(txtCJQK, 20);
    txtCJZH = new MirtNumberText::NumericText(frmJKtoCJ);
    txtCJZH->setObjectName(QStringLiteral("txtCJZH"));
    txtCJZH->setMaxLength(30);
    txtCJZH->setIsFz(false);
    txtCJZH->setContentStyle(MirtNumberText::txtNumber); // leading zeros of a certificate stay
    dtExchangeJKtoCJ = fnDatePicker(frmJKtoCJ, "dtExchangeJKtoCJ");
    auto* jk = new QFormLayout(frmJKtoCJ);
    jk->addRow(QStringLiteral("姓名"), lblJKtoCJ);
    jk->addRow(new QLabel(QStringLiteral("将此健康人员转为残疾人员？"), frmJKtoCJ));
    jk->addRow(QStringLiteral("残疾情况"), txtCJQK);
    jk->addRow(QStringLiteral("残疾证号"), txtCJZH);
    jk->addRow(QStringLiteral("转换日期"), dtExchangeJKtoCJ);

    frmCJtoJK = new QGroupBox(QStringLiteral("残疾人员转健康人员"), this);
    frmCJtoJK->setObjectName(QStringLiteral("frmCJtoJK"));
    lblCJtoJK = new QLabel(frmCJtoJK);
    lblCJtoJK->setObjectName(QStringLiteral("lblCJtoJK"));
    lbl_memo = new QLabel(QStringLiteral("将此残疾人员转为健康人员？"), frmCJtoJK);
    lbl_memo->setObjectName(QStringLiteral("lbl_memo"));
    dtExchangeCJtoJk = fnDatePicker(frmCJtoJK, "dtExchangeCJtoJk");
    auto* cj = new QFormLayout(frmCJtoJK);
    cj->addRow(QStringLiteral("姓名"), lblCJtoJK);
    cj->addRow(lbl_memo);
    cj->addRow(QStringLiteral("转换日期"), dtExchangeCJtoJk);

    const Platform::OkCancel buttons = fnOkCancel(this);
    cmdOK = buttons.ok;
    cmdCancel = buttons.cancel;
    // One frame is shown; the buttons sit 200 twips under it and the window's height follows.
    auto* layout = new QVBoxLayout(this);
    // With a fixed size constraint the window takes its layout's size, so hiding a frame shrinks
    // it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(frmJKtoCJ);
    layout->addWidget(frmCJtoJK);
    layout->addSpacing(Platform::twips(200));
    layout->addLayout(buttons.row);
    frmJKtoCJ->setMinimumWidth(Platform::twips(4600));
    frmCJtoJK->setMinimumWidth(Platform::twips(4600));

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { Platform::unloadForm(this); });
}

void frmExchangeJKCJ::fnInitForm() {
    lblJKtoCJ->setText(PeopleName());
    lblCJtoJK->setText(PeopleName());
    dtExchangeJKtoCJ->setDate(Platform::today());
    dtExchangeCJtoJk->setDate(Platform::today());
    txtCJQK->clear();
    txtCJZH->setText(QString());
    const bool toDisabled = ExchangeKey() == QLatin1String("JKTOCJ");
    // JKTOCJ shows the first frame, CJTOJK the second, and any other key hides both; adjustSize
    // then fits the window to what is shown.
    frmJKtoCJ->setVisible(toDisabled);
    frmCJtoJK->setVisible(!toDisabled && ExchangeKey() == QLatin1String("CJTOJK"));
    adjustSize();
}

void frmExchangeJKCJ::cmdOK_Click() {
    // Starts as a failure, so a key that is neither JKTOCJ nor CJTOJK ends with the failure
    // message.
    int result = 1;
    QString reason;
    // An earlier conversion of unknown outcome is settled before the checks read anything.
    if (!fnSettleOwn(m_own, &reason))
        return inform(Platform::withReason(QStringLiteral("人员状态失败！"), reason), Platform::MsgExclamation);
    if (ExchangeKey() == QLatin1String("CJTOJK")) {
        // The date is passed as yyyy-MM-dd text; m_own records what this call stored for a later
        // press.
        result = fnExchangeCjToJk(PeopleId(), dtExchangeCJtoJk->date().toString(QStringLiteral("yyyy-MM-dd")),
                                  &reason, &m_own);
    } else if (ExchangeKey() == QLatin1String("JKTOCJ")) {
        // Both fields are checked after fnTrimBlanks, so blanks alone count as empty, and the
        // trimmed texts are what is passed on.
        if (fnTrimBlanks(txtCJQK->text()).isEmpty())
            return inform(QStringLiteral("残疾情况不能为空"), Platform::MsgExclamation);
        if (fnTrimBlanks(txtCJZH->Text()).isEmpty())
            return inform(QStringLiteral("残疾证号不能为空"), Platform::MsgExclamation);
        // Rows of the same name (earlier conversions of this person) may hold the number already.
        QString owner;
        // False means the lookup failed and has already told the clerk; true with an empty owner
        // means no other person holds the number.
        if (!fnFindNumberOwner(QStringLiteral("CJZH"), txtCJZH->Text(), PeopleId(),
                               lblJKtoCJ->text().trimmed(), owner))
            return; // the lookup has said why
        if (!owner.isEmpty())
            return inform(QStringLiteral("残疾证号已经存在，姓名为（") + owner + QStringLiteral("）"),
                          Platform::MsgExclamation);
        result =
            fnExchangeJkToCj(PeopleId(), dtExchangeJKtoCJ->date().toString(QStringLiteral("yyyy-MM-dd")),
                             fnTrimBlanks(txtCJQK->text()), fnTrimBlanks(txtCJZH->Text()), &reason, &m_own);
    }
    // Any result but 0 is a failure, shown with the reason the call wrote.
    if (result != 0)
        return inform(Platform::withReason(QStringLiteral("人员状态失败！"), reason), Platform::MsgExclamation);
    inform(QStringLiteral("人员转换成功！"));
    // Only the person's row leaves the list's grid; the list is not refilled.
    if (frmPeople* list = Platform::loadedForm<frmPeople>()) list->fnRemoveCurrentRow();
    Platform::unloadForm(this);
}

} // namespace MirtManage
