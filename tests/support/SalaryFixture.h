#pragma once
// Shared by the salary-area tests: the delivered database as the shared connection (RightsFixture) and
// message texts.
#include "RightsFixture.h"
#include "WindowDriving.h"
#include "salary/frmMoneyDetail.h"
#include "salary/mdlGzkq.h"

#include "DisplayGrid/DisplayGrid.h"
#include "NumberText/NumericText.h"
#include "ui/MsgBox.h"

#include <QLineEdit>
#include <QStringList>
#include <QTableView>
#include <QtTest>

namespace SalaryFixture {

using TestSupport::texts;

// The salary sheet of a month (period `start`..`end`, 22 days to attend) as its dialog hands it over, not
// yet shown.
inline MirtManage::frmMoneyDetail* salarySheet(int year, int month, const QString& start,
                                               const QString& end) {
    using namespace MirtManage;
    frmMoneyDetail* d = Platform::form<frmMoneyDetail>();
    d->setCurrentYear(year);
    d->setCurrentMonth(month);
    d->setStartDate(start);
    d->setEndDate(end);
    d->setYcq(22);
    d->setYcqField(fnGzkqField(QStringLiteral("YCQ"), month));
    d->setSjcqField(fnGzkqField(QStringLiteral("SJCQ"), month));
    d->setYgzField(fnGzkqField(QStringLiteral("MONEY"), month));
    d->fnInitForm();
    return d;
}

// The same, shown in a window of its own.
inline MirtManage::frmMoneyDetail* openSalarySheet(int year, int month, const QString& start,
                                                   const QString& end) {
    MirtManage::frmMoneyDetail* d = salarySheet(year, month, start, end);
    d->show();
    if (!QTest::qWaitForWindowExposed(d)) return nullptr;
    return d;
}

// Clicks the salary cell of the sheet's first row, types `text` over what it holds (a key each `delay` ms)
// and ends the entry with Enter: a refused or failed entry is told when it ends.
inline void typeSalary(MirtManage::frmMoneyDetail* d, const QString& text, int delay = -1) {
    auto* v = d->grid_Money->findChild<QTableView*>(QStringLiteral("grid"));
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(0, 7)).center());
    QLineEdit* box = d->txtValue->txtNumeric();
    QVERIFY(box->isVisible());
    box->selectAll();
    QTest::keyClicks(box, text, {}, delay);
    QTest::keyClick(box, Qt::Key_Return, {}, delay);
    QTest::qWait(20); // the sheet answers once the typed keys are in
}

} // namespace SalaryFixture
