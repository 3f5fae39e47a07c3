#pragma once
// Conversion between healthy and disabled staff for the person selected in the personnel list; a healthy
// person becoming disabled needs the disability and its certificate number.
#include "personnel/mdlPeopleSaveData.h"
#include "ui/Forms.h"

#include <QDialog>

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace MirtNumberText {
class NumericText;
}

namespace MirtManage {

class frmExchangeJKCJ : public QDialog, public Platform::FormBase {
    Q_OBJECT

public:
    struct State {
        qint32 PeopleId = 0;
        QString PeopleName;
        QString ExchangeKey; // "JKTOCJ" healthy to disabled, "CJTOJK" the reverse
    };
    static qint32 PeopleId() { return Platform::formState<frmExchangeJKCJ>().PeopleId; }
    static void setPeopleId(qint32 v) { Platform::formState<frmExchangeJKCJ>().PeopleId = v; }
    static QString PeopleName() { return Platform::formState<frmExchangeJKCJ>().PeopleName; }
    static void setPeopleName(const QString& v) { Platform::formState<frmExchangeJKCJ>().PeopleName = v; }
    static QString ExchangeKey() { return Platform::formState<frmExchangeJKCJ>().ExchangeKey; }
    static void setExchangeKey(const QString& v) { Platform::formState<frmExchangeJKCJ>().ExchangeKey = v; }

    frmExchangeJKCJ();
    void fnInitForm();

    QGroupBox* frmJKtoCJ;
    QLabel* lblJKtoCJ;
    QLineEdit* txtCJQK;
    MirtNumberText::NumericText* txtCJZH;
    QDateEdit* dtExchangeJKtoCJ;
    QGroupBox* frmCJtoJK;
    QLabel* lblCJtoJK;
    QLabel* lbl_memo;
    QDateEdit* dtExchangeCJtoJk;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

private:
    void cmdOK_Click();

    OwnChange m_own; // what this window's conversion stored, for a press again
};

} // namespace MirtManage
