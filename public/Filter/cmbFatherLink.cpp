/*
 * Builds the statement that fills the combo from another table: the shown column, the key column,
 * an optional condition and an ordering.
 */
#include "cmbFatherLink.h"

#include "data/SqlNames.h"
#include "ui/MsgBox.h"

namespace MirtFilter {

cmbFatherLink::cmbFatherLink(QWidget* parent) : KeyedCombo(QStringLiteral("cmbFatherCode"), parent) {}

void cmbFatherLink::fnFillCodeName(const QString& strTableName, const QString& strFieldFillName,
                                   const QString& strFieldHiddenName, const QString& strFieldOrder,
                                   const QString& strInitCode, const QString& strCondition) {
    // The names come from a field entry; only plain names are joined into the statement.
    for (const QString* part : {&strTableName, &strFieldFillName, &strFieldHiddenName, &strFieldOrder}) {
        if (!Platform::isPlainName(*part)) {
            Platform::msgBox(QStringLiteral("填充代码表错误！"), Platform::MsgOkOnly,
                             Platform::MsgExclamation, Platform::kMsgTitle);
            return;
        }
    }
    // Column 0 of the result is shown and column 1 is the key, matching the indexes passed to
    // fillFrom.
    QString sql = QStringLiteral("SELECT ") + strFieldFillName + QLatin1Char(',') + strFieldHiddenName +
                  QStringLiteral(" FROM ") + strTableName;
    // strCondition is joined as it stands, with no name check; the dialog only passes a TYPE_CODE
    // comparison built from an integer.
    if (!strCondition.isEmpty()) sql += QStringLiteral(" WHERE ") + strCondition;
    sql += QStringLiteral(" ORDER BY ") + strFieldOrder;
    fillFrom(sql, 0, 1, strInitCode);
}

} // namespace MirtFilter
