#pragma once
// The entry of the query-condition dialog: InitFilter shows the dialog over a list of fields, GetData hands
// back the condition the operator built, as SQL text without WHERE, for the caller to append.
#include "filter_export.h"

#include "data/Connection.h"

#include <QString>

namespace MirtFilter {

class MIRTFILTER_EXPORT clsdll {
public:
    // strFieldName: the comma list of field entries ("XM,BM[CODES|8]"); strFieldCaption and
    // strFieldType ("0" text, "1" number, "2" date) list the same fields in the same order. The dialog runs
    // modally on objDataConn, which stays the caller's. dbType "ORACLE" writes dates for that server; empty
    // means "MSSQL". ModalityTypeCode narrows the tables BODY, BODY_DETAIL and MODALITY.
    void InitFilter(const QString& strFieldName, const QString& strFieldCaption, const QString& strFieldType,
                    Platform::Connection& objDataConn, const QString& dbType = QString(),
                    int ModalityTypeCode = 0);

    // The condition of the latest InitFilter when its dialog was confirmed, otherwise empty text.
    QString GetData() const;
    void GetData(QString& FilterResult) const { FilterResult = GetData(); }
};

} // namespace MirtFilter
