/*
 * Helpers for the dialogs that edit the single COMPANYINFO row. They open the row (creating row 1
 * when the table is empty), build and show a number box beside its stepper, read a box as a whole
 * number, and save only the changed stepped values. fnSaveSteppedChanges first settles any earlier
 * save whose outcome is unknown. Then, in one transaction, it checks the changed columns against
 * row.loaded, updates them, reads every column back and reloads the row; only on commit does it
 * replace row.loaded and row.shown.
 */
#include "settings/mdlCompanyInfo.h"

#include "shell/mdlDefineValue.h"

#include "data/DbError.h"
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
    try {
        // A duplicate-key failure means another connection inserted the row first; any other error
        // propagates. In both cases the table is then read again, so the caller gets whichever row
        // exists.
        cnnMain.execute(QStringLiteral("INSERT INTO COMPANYINFO(ID) VALUES(1)"));
    } catch (const Platform::DbError& e) {
        // Another clerk made the row meanwhile: read theirs.
        if (!e.isDuplicate()) throw;
    }
    return cnnMain.query(QStringLiteral("SELECT * FROM COMPANYINFO"));
}

std::pair<QLineEdit*, QSpinBox*> fnAddStepped(QWidget* parent, QGridLayout* grid, int row, int column,
                                              const char* caption, const char* boxName, const char* upName,
                                              int lowest, int highest) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(boxName));
    auto* up = new QSpinBox(parent);
    up->setObjectName(QLatin1String(upName));
    up->setFixedWidth(Platform::twips(300));
    up->setRange(lowest, highest);
    // Box and stepper start equal at the lowest bound until fnShowStepped puts the stored value
    // in.
    up->setValue(lowest);
    box->setText(QString::number(lowest));
    Platform::installSteppedBox(box, up);
    grid->addWidget(new QLabel(QString::fromUtf8(caption), parent), row, column);
    grid->addWidget(box, row, column + 1);
    grid->addWidget(up, row, column + 2);
    return {box, up};
}

void fnShowStepped(QLineEdit* box, QSpinBox* up, const QVariant& value, int nullValue) {
    box->setText(value.isNull() ? QString::number(nullValue) : value.toString());
    // Blocking the stepper's signals stops its clamped value from being written back into the box.
    // A stored 150 against a 0 to 100 range stays "150" in the box while the stepper shows 100.
    const QSignalBlocker quiet(up);
    up->setValue(fnSteppedValue(box));
}

int fnSteppedValue(const QLineEdit* box) {
    const double number = Platform::roundHalfEven(Platform::leadingNumber(box->text()));
    // Clamped to the int range before the cast, because converting an out-of-range double to int
    // is undefined. A leading number of 3e10 becomes 2147483647.
    return int(qBound(double(INT_MIN), number, double(INT_MAX)));
}

QVariantList fnSaveSteppedChanges(SteppedRow& row, const QStringList& columns, const QList<int>& typed) {
    const bool wasPending = row.save.pending();
    row.save.settle(strConnection, row.loaded);
    // A kept save that turns out to be stored means its written values are now what the dialog
    // last saw, so shown is rebuilt from them. A save not stored leaves shown as it was.
    if (wasPending && row.save.storedEarlier()) {
        row.shown.clear();
        for (const QVariant& v : row.save.writtenValues())
            row.shown << v.toInt();
    }
    QVariantList typedValues;
    for (const int v : typed)
        typedValues << v;
    QStringList changed;
    QVariantList values;
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (typed.value(i) != row.shown.value(i)) {
            changed << columns.at(i);
            values << typed.value(i);
        }
    Platform::LoadedRow written;
    QVariantList stored;
    try {
        Platform::Transaction t(strConnection);
        // Nothing to write over the clerk's own stored save, but another clerk's change since to what it
        // wrote is said, never taken for success.
        if (changed.isEmpty() && row.save.again(typedValues) && !row.save.writtenColumns().isEmpty())
            Platform::DialogSave::confirmAgain(t.connection(), row.loaded.only(row.save.writtenColumns()));
        if (!changed.isEmpty()) {
            row.loaded.only(changed).requireUnchanged(t.connection());
            // With changed {A,B} this builds "UPDATE COMPANYINFO SET A=?,B=?". There is no WHERE
            // clause because the table holds one row.
            t.execute(QStringLiteral("UPDATE COMPANYINFO SET ") + changed.join(QStringLiteral("=?,")) +
                          QStringLiteral("=?"),
                      values);
        }
        // One row; a row missing is no success, even with nothing to write.
        const Platform::Recordset rs = t.query(QStringLiteral("SELECT ") + columns.join(QLatin1Char(',')) +
                                               QStringLiteral(" FROM COMPANYINFO"));
        // Zero rows or several rows fail the save with number -1 before commit is reached.
        if (rs.recordCount() != 1) throw Platform::DbError(-1, QStringLiteral("单位信息记录不存在"));
        for (int i = 0; i < rs.fieldCount(); ++i)
            stored << rs.value(i);
        // Reloaded inside the transaction, so the next save compares against the row exactly as
        // this write left it.
        if (row.loaded.isLoaded()) written = row.loaded.reloaded(t.connection());
        t.commit();
    } catch (const Platform::DbError& e) {
        // Only a failure after the reload, which leaves commit as the failing step, keeps the save
        // with its row, values and changed columns for the next call to settle. A failure before
        // that keeps nothing.
        if (written.isLoaded()) row.save.keep(e, written, typedValues, 0, changed);
        throw;
    }
    // These three updates run only after commit, so any throw leaves row.loaded and row.shown as
    // they were.
    row.save.done();
    row.loaded = written;
    row.shown = typed;
    return stored;
}

} // namespace MirtManage
