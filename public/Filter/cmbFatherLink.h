#pragma once
// Value editor of a field picked from another table in the query-condition dialog: a shown column and a
// hidden numeric key.
#include "KeyedCombo.h"

namespace MirtFilter {

class MIRTFILTER_EXPORT cmbFatherLink : public KeyedCombo {
    Q_OBJECT

public:
    explicit cmbFatherLink(QWidget* parent = nullptr);

    // The rows of strTableName (under strCondition when it is not empty) in the order of strFieldOrder,
    // showing strFieldFillName and keeping strFieldHiddenName; then strInitCode selected, or the first item.
    // Table and column names must be plain names.
    void fnFillCodeName(const QString& strTableName, const QString& strFieldFillName,
                        const QString& strFieldHiddenName, const QString& strFieldOrder,
                        const QString& strInitCode, const QString& strCondition = QString());
};

} // namespace MirtFilter
