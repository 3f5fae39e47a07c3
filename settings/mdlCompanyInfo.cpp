#include "settings/mdlCompanyInfo.h"

#include "shell/mdlDefineValue.h"

#include "data/Values.h"
#include "ui/Behaviours.h"

#include <QGridLayout>
#include <QLabel>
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

std::pair<QLineEdit*, QSpinBox*> fnAddStepped(QWidget* parent, QGridLayout* grid, int row, int column,
                                              const char* caption, const char* boxName, const char* upName,
                                              int lowest, int highest) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(boxName));
    box->setReadOnly(true);
    auto* up = new QSpinBox(parent);
    up->setObjectName(QLatin1String(upName));
    up->setFixedWidth(Platform::twips(300));
    up->setRange(lowest, highest);
    up->setValue(lowest);
    QObject::connect(up, &QSpinBox::valueChanged, box,
                     [box](int value) { box->setText(QString::number(value)); });
    grid->addWidget(new QLabel(QString::fromUtf8(caption), parent), row, column);
    grid->addWidget(box, row, column + 1);
    grid->addWidget(up, row, column + 2);
    return {box, up};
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
