#include "DataSpy.h"

#include "data/DbError.h"
#include "data/Values.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace MirtDataSpy {

namespace {
constexpr int adVarChar = 200;

[[noreturn]] void indexError() {
    throw Platform::DbError(9, QStringLiteral("下标越界"));
}

QString lookupKey(const QString& text) {
    return text.toCaseFolded();
}

// yyyy-MM-dd without the general date formatter, which costs far more than the digits.
QString dateText(const QDate& date) {
    int y, m, d;
    date.getDate(&y, &m, &d);
    if (!date.isValid() || y < 1000 || y > 9999) return date.toString(QStringLiteral("yyyy-MM-dd"));
    const char16_t text[10] = {char16_t(u'0' + y / 1000),
                               char16_t(u'0' + y / 100 % 10),
                               char16_t(u'0' + y / 10 % 10),
                               char16_t(u'0' + y % 10),
                               u'-',
                               char16_t(u'0' + m / 10),
                               char16_t(u'0' + m % 10),
                               u'-',
                               char16_t(u'0' + d / 10),
                               char16_t(u'0' + d % 10)};
    return QString(reinterpret_cast<const QChar*>(text), 10);
}

// Codes, flags and counts repeat in every row: their texts are made once and shared.
QString integerText(qlonglong value) {
    constexpr int Shared = 1024;
    static const QVector<QString> texts = [] {
        QVector<QString> t(Shared);
        for (int i = 0; i < Shared; ++i)
            t[i] = QString::number(i);
        return t;
    }();
    return value >= 0 && value < Shared ? texts[int(value)] : QString::number(value);
}

// A double rounded to 15 significant digits, then written in its shortest form. A number whose shortest
// form has 15 digits or fewer is already that rounding (a double holds more than 15 digits), so only the
// longer ones, and those near the ends of the range, take the rounding route.
QString doubleText(double value) {
    const double magnitude = std::fabs(value);
    if (std::isfinite(value) && magnitude > 1e-290 && magnitude < 1e290) {
        char buf[64];
        const auto res = std::to_chars(buf, buf + sizeof buf, value);
        int digits = 0;
        bool leading = true;
        for (const char* p = buf; p < res.ptr && *p != 'e'; ++p) {
            if (*p < '0' || *p > '9' || (leading && *p == '0')) continue;
            leading = false;
            ++digits;
        }
        if (digits <= 15) {
            if (value == 0 || std::find(buf, res.ptr, 'e') != res.ptr) return Platform::numberText(value);
            return QString::fromLatin1(buf, int(res.ptr - buf)); // what numberText writes for it
        }
    }
    return Platform::numberText(QString::number(value, 'g', 15).toDouble());
}
} // namespace

DataSpy::DataSpy() = default;

int DataSpy::adoType(QMetaType::Type type) {
    switch (type) {
    case QMetaType::Bool:
        return 11; // adBoolean
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return 2; // adSmallInt
    // Integer columns stand for the long integers of the tables whatever width the engine reports,
    // so that they sort as numbers.
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return 3; // adInteger
    case QMetaType::Float:
        return 4; // adSingle
    case QMetaType::Double:
        return 5; // adDouble
    case QMetaType::QDate:
        return 133; // adDBDate
    case QMetaType::QTime:
        return 134; // adDBTime
    case QMetaType::QDateTime:
        return 135; // adDBTimeStamp
    case QMetaType::QByteArray:
        return 205; // adLongVarBinary
    default:
        return 202; // adVarWChar: text, and anything the driver leaves untyped
    }
}

QString DataSpy::cellText(const QVariant& value) {
    if (value.isNull() || !value.isValid()) return QString();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return dateText(value.toDate());
    case QMetaType::QDateTime: {
        QDateTime dt = value.toDateTime();
        if (dt.time() == QTime(0, 0)) return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    // Doubles to 15 significant digits and singles to 7, as much as each holds reliably: a sum such as
    // 0.1 + 0.2 reads 0.3, not the binary rest of it.
    case QMetaType::Double:
        return doubleText(value.toDouble());
    case QMetaType::Float:
        return Platform::numberText(QString::number(value.toFloat(), 'g', 7).toDouble());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Int:
    case QMetaType::LongLong:
        return integerText(value.toLongLong());
    default:
        return value.toString();
    }
}

void DataSpy::SetMainRecordSet(Platform::Recordset& rsMain) {
    m_main = &rsMain;
}

void DataSpy::GetRecordSet() {
    if (!m_main) throw Platform::DbError(91, QStringLiteral("对象变量或 With 块变量未设置"));
    Platform::Recordset& rs = *m_main;

    // Which relation replaces each field. A second read rebuilds the lists.
    m_names.clear();
    m_types.clear();
    m_lookupOf.clear();
    for (int i = 0; i < rs.fieldCount(); ++i) {
        int found = -1;
        for (int k = 0; k < m_relations.size(); ++k) {
            if (m_relations[k].strFieldName.compare(rs.fieldName(i), Qt::CaseInsensitive) == 0) {
                found = k;
                break;
            }
        }
        // A one-to-more column keeps its own value: it has no single display text.
        m_lookupOf << (found >= 0 && m_relations[found].enumRelation == OneToOne ? found : -1);
        if (found < 0) {
            m_names << rs.fieldName(i);
            m_types << adoType(rs.fieldType(i));
        } else {
            m_names << m_relations[found].strReplaceFieldName;
            m_types << adVarChar;
        }
    }
    m_fieldCount = rs.fieldCount();

    // The rows are shared with the recordset, not copied; texts are made when a cell is read.
    m_data = Platform::Recordset();
    m_recordCount = 0;
    if (!rs.eof()) {
        if (rs.bof() && m_fieldCount > 0) (void)rs.value(0); // before the first row: fails as a read does
        m_data = rs;
        m_first = rs.position();
        m_recordCount = rs.recordCount() - m_first;
        rs.moveTo(rs.recordCount());
    }

    if (m_recordCount > 0) {
        m_bof = m_eof = false;
        m_currentRow = 0;
    } else {
        m_bof = m_eof = true;
    }
}

void DataSpy::SetRelationField(RecordsetRelation& udfRelation) {
    const int k = int(m_relations.size());
    RecordsetRelation rel;
    rel.strFieldName = udfRelation.strFieldName;
    rel.rsRelationRecordset = udfRelation.rsRelationRecordset;
    rel.strRelationFieldName = udfRelation.strRelationFieldName;
    rel.strReplaceFieldName = udfRelation.strReplaceFieldName.isEmpty() ? udfRelation.strFieldName
                                                                        : udfRelation.strReplaceFieldName;
    rel.enumRelation = udfRelation.enumRelation;
    rel.strSplit = udfRelation.strSplit.isEmpty() ? QStringLiteral(" ") : udfRelation.strSplit;
    m_relations << rel;
    if (m_lookups.size() <= k) m_lookups.resize(k + 1);

    if (!rel.rsRelationRecordset) throw Platform::DbError(91, QStringLiteral("对象变量或 With 块变量未设置"));
    Platform::Recordset& rs = *rel.rsRelationRecordset;
    QHash<QString, QString>& lookup = m_lookups[k];
    while (!rs.eof()) {
        QString display;
        for (int c = 0; c < rs.fieldCount(); ++c) {
            if (rs.fieldName(c).compare(rel.strRelationFieldName, Qt::CaseInsensitive) == 0) continue;
            QString text = cellText(rs.value(c));
            if (!text.isEmpty()) display += text + rel.strSplit;
        }
        // Only a one-character separator is taken off the end; a longer one stays.
        if (!display.isEmpty() && display.right(1) == rel.strSplit) display.chop(1);
        if (rel.enumRelation == OneToOne) {
            QString key = lookupKey(cellText(rs.value(rel.strRelationFieldName)));
            if (lookup.contains(key))
                throw Platform::DbError(457, QStringLiteral("此键已经与该集合的一个元素相关联：%1")
                                                 .arg(cellText(rs.value(rel.strRelationFieldName))));
            lookup.insert(key, display);
        }
        rs.moveNext();
    }
}

QString DataSpy::cell(int row, int col) const {
    if (row < 0 || row >= m_recordCount || col < 0 || col >= m_fieldCount) indexError();
    const QVariant& value = m_data.valueAt(m_first + row, col);
    const int k = m_lookupOf[col];
    if (k < 0) return cellText(value);
    if (value.isNull()) return QString();
    return m_lookups[k].value(lookupKey(cellText(value)));
}

QString DataSpy::Fields(const QVariant& intIndex) const {
    bool numeric = false;
    double number = 0;
    switch (intIndex.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QChar:
        number = intIndex.toString().trimmed().toDouble(&numeric);
        break;
    default:
        number = intIndex.toDouble(&numeric);
        break;
    }
    if (numeric) {
        if (!std::isfinite(number) || std::fabs(number) > 1e9) indexError();
        return cell(m_currentRow, int(Platform::roundHalfEven(number)));
    }
    // Names match in any letter case: the server engine folds unquoted names to lower case. A name
    // spelled exactly as listed wins over one that differs only in case.
    const QString name = intIndex.toString();
    int col = int(m_names.indexOf(name));
    if (col < 0) {
        for (int i = 0; i < m_names.size() && col < 0; ++i)
            if (m_names[i].compare(name, Qt::CaseInsensitive) == 0) col = i;
    }
    if (col < 0) throw Platform::DbError(3265, QStringLiteral("在集合中找不到项目：%1").arg(name));
    return cell(m_currentRow, col);
}

QString DataSpy::GetFields(int lngCurrentRow, int intCurrentCol) const {
    return cell(lngCurrentRow, intCurrentCol);
}

QString DataSpy::FieldName(int intIndex) const {
    if (intIndex < 0 || intIndex >= m_names.size()) indexError();
    return m_names[intIndex];
}

QString DataSpy::FieldType(int intIndex) const {
    if (intIndex < 0 || intIndex >= m_types.size()) indexError();
    return QString::number(m_types[intIndex]);
}

void DataSpy::MoveNext() {
    if (m_currentRow < m_recordCount) {
        ++m_currentRow;
        if (m_currentRow == m_recordCount) m_eof = true;
    } else {
        m_currentRow = m_recordCount;
        m_eof = true;
    }
}

void DataSpy::MovePrevious() {
    if (m_currentRow > 0) {
        --m_currentRow;
    } else {
        m_currentRow = -1;
        m_bof = true;
    }
}

void DataSpy::MoveFirst() {
    m_currentRow = 0;
    m_bof = m_eof = m_recordCount == 0;
}

void DataSpy::MoveLast() {
    m_currentRow = m_recordCount - 1;
    m_bof = m_eof = m_recordCount == 0;
}

} // namespace MirtDataSpy
