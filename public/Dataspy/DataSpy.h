#pragma once
// An in-memory, read-only view of one recordset, served as cell texts by row and column, with a cursor
// of its own. It keeps a snapshot of the rows (shared with the recordset, not copied) and turns a value
// into its text when the cell is read. Code columns can be shown as display texts of a second recordset.
#include "dataspy_export.h"

#include "data/Recordset.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace MirtDataSpy {

enum TableRelation { OneToOne = 0, OneToMore = 1 };

struct RecordsetRelation {
    QString strFieldName; // column of the main recordset to replace; any letter case
    // The related rows: one key column, every other column adds to the display text. The caller keeps
    // ownership; it is read (from its current position to its end) inside SetRelationField only.
    Platform::Recordset* rsRelationRecordset = nullptr;
    QString strRelationFieldName; // key column of the related recordset
    QString strReplaceFieldName;  // name the replaced column is listed under; empty: strFieldName
    TableRelation enumRelation = OneToOne;
    QString strSplit; // written after each display column; empty: one blank
};

// Failures are thrown as Platform::DbError: 91 no main recordset, 9 a row or column outside what was
// read, 3265 an unknown field name, 457 a key that occurs twice in a related recordset.
class MIRTDATASPY_EXPORT DataSpy {
public:
    DataSpy();

    // Keeps a reference only: the caller owns the recordset and keeps it alive until GetRecordSet.
    void SetMainRecordSet(Platform::Recordset& rsMain);
    // Reads names, types and every row from the main recordset's current position to its end.
    void GetRecordSet();
    // Registers a relation and loads its lookup at once; register before GetRecordSet.
    void SetRelationField(RecordsetRelation& udfRelation);

    // Cell of the current row: a number (or numeric text) is a 0-based column, any other text a field name.
    QString Fields(const QVariant& intIndex) const;
    QString GetFields(int lngCurrentRow, int intCurrentCol) const;
    QString FieldName(int intIndex) const;
    QString FieldType(int intIndex) const; // the ADO type number as text; "200" for a replaced column

    void MoveNext();
    void MovePrevious();
    void MoveFirst();
    void MoveLast();
    bool BOF() const { return m_bof; }
    bool Eof() const { return m_eof; } // EOF is a macro of the C library
    int RecordCount() const { return m_recordCount; }
    int FieldCount() const { return m_fieldCount; }
    int CurrentRow() const { return m_currentRow; }
    void setCurrentRow(int lngRow) { m_currentRow = lngRow; } // flags untouched

    // The ADO type number that stands for a column of this value type.
    static int adoType(QMetaType::Type type);
    // A value as cell text: Null empty, dates yyyy-MM-dd, numbers to the digits their type holds.
    static QString cellText(const QVariant& value);

private:
    QString cell(int row, int col) const;

    Platform::Recordset* m_main = nullptr;
    QStringList m_names;
    QVector<int> m_types;
    Platform::Recordset m_data; // the rows read: from position m_first of its visible rows on
    int m_first = 0;
    QVector<int> m_lookupOf; // per field: the one-to-one relation that replaces it, or -1
    QVector<RecordsetRelation> m_relations;
    QVector<QHash<QString, QString>> m_lookups; // case-folded key -> display text
    int m_recordCount = 0;
    int m_fieldCount = 0;
    int m_currentRow = 0;
    bool m_eof = false;
    bool m_bof = false;
};

} // namespace MirtDataSpy
