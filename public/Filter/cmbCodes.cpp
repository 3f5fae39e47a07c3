/*
 * Fills the combo with the CODE_NAME values of one CODES code type, keeping CODE_ID as each item's
 * key.
 */
#include "cmbCodes.h"

namespace MirtFilter {

cmbCodes::cmbCodes(QWidget* parent) : KeyedCombo(QStringLiteral("cmbCode"), parent) {}

void cmbCodes::fnFillCodeName(int intCodeType, const QString& strInitCode) {
    fillFrom(QStringLiteral("SELECT CODE_TYPE,CODE_ID,CODE_NAME FROM CODES WHERE CODE_ID<>0 AND CODE_TYPE=") +
                 QString::number(intCodeType),
             2, 1, strInitCode);
}

} // namespace MirtFilter
