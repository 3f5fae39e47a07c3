#pragma once
// Conversion between production and non-production staff for the person selected in the personnel list.
#include "personnel/mdlPeopleSaveData.h"
#include "ui/Forms.h"

#include <QDialog>

class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;

namespace MirtManage {

class frmExchangeRylx : public QDialog, public Platform::FormBase {
    Q_OBJECT

public:
    struct State {
        qint32 PeopleId = 0;
        QString PeopleName;
        QString ExchangeKey; // "SCTOFSC" production to non-production, "FSCTOSC" the reverse
    };
    static qint32 PeopleId() { return Platform::formState<frmExchangeRylx>().PeopleId; }
    static void setPeopleId(qint32 v) { Platform::formState<frmExchangeRylx>().PeopleId = v; }
    static QString PeopleName() { return Platform::formState<frmExchangeRylx>().PeopleName; }
    static void setPeopleName(const QString& v) { Platform::formState<frmExchangeRylx>().PeopleName = v; }
    static QString ExchangeKey() { return Platform::formState<frmExchangeRylx>().ExchangeKey; }
    static void setExchangeKey(const QString& v) { Platform::formState<frmExchangeRylx>().ExchangeKey = v; }

    frmExchangeRylx();
    void fnInitForm();

    QGroupBox* frame_cjtojk;
    QLabel* lblPeopleName;
    QLabel* lblTip;
    QDateEdit* dtExchangeDate;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

private:
    void cmdOK_Click();

    OwnChange m_own; // what this window's conversion stored, for a press again
};

} // namespace MirtManage
