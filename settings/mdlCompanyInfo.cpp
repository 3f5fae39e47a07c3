#include "settings/mdlCompanyInfo.h"

#include "shell/mdlDefineValue.h"

#include "data/Values.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

namespace MirtManage {

Platform::Recordset fnOpenCompanyInfo() {
    Platform::Recordset rs = cnnMain.query(QStringLiteral("SELECT * FROM COMPANYINFO"));
    if (rs.recordCount() > 0) return rs;
    cnnMain.execute(QStringLiteral("INSERT INTO COMPANYINFO(ID) VALUES(1)"));
    return cnnMain.query(QStringLiteral("SELECT * FROM COMPANYINFO"));
}

void fnLinkStepper(QSpinBox* up, QLineEdit* box) {
    box->setReadOnly(true);
    QObject::connect(up, &QSpinBox::valueChanged, box,
                     [box](int value) { box->setText(QString::number(value)); });
}

void fnShowStepped(QLineEdit* box, QSpinBox* up, const QVariant& value, int nullValue) {
    box->setText(value.isNull() ? QString::number(nullValue) : value.toString());
    const QSignalBlocker quiet(up);
    up->setValue(fnSteppedValue(box));
}

int fnSteppedValue(const QLineEdit* box) {
    const double number = Platform::roundHalfEven(Platform::leadingNumber(box->text()));
    return int(qBound(double(INT_MIN), number, double(INT_MAX)));
}

} // namespace MirtManage
