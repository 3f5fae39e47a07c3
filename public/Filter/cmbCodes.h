#pragma once
// Value editor of a coded field in the query-condition dialog: the names of one CODES code type.
#include "KeyedCombo.h"

namespace MirtFilter {

class MIRTFILTER_EXPORT cmbCodes : public KeyedCombo {
    Q_OBJECT
    Q_PROPERTY(int CodeType READ CodeType WRITE setCodeType)

public:
    explicit cmbCodes(QWidget* parent = nullptr);

    // Kept for the designer; filling takes the code type as its argument.
    int CodeType() const { return m_codeType; }
    void setCodeType(int value) { m_codeType = value; }

    // The names of code type intCodeType (its heading row 0 left out), then strInitCode selected, or the
    // first name when it is not among them.
    void fnFillCodeName(int intCodeType, const QString& strInitCode);

private:
    int m_codeType = 6;
};

} // namespace MirtFilter
