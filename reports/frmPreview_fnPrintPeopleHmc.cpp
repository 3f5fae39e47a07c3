#include "frmPreview.h"
#include "personnel/mdlSearchData.h"
#include "shell/mdlCodesMap.h"
#include "shell/mdlDbProcess.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlPublicFunction.h"

#include "data/DbError.h"
#include "data/Values.h"
#include "sheet/SheetView.h"
#include "ui/Clock.h"
#include "ui/MsgBox.h"

namespace MirtManage {

namespace {
// A stored value as printed: dates yyyy-MM-dd, amounts with at most two decimals, never exponent form.
QString valueText(const QVariant& v) {
    if (v.isNull()) return QString();
    switch (v.typeId()) {
    case QMetaType::QDate:
        return fnFormatDate(v.toDate());
    case QMetaType::Double:
    case QMetaType::Float:
        return Platform::amountText(v.toDouble());
    default:
        return v.toString();
    }
}

// The texts of one column. Dates, codes and whole numbers repeat down a roster: each text is made once and
// shared by every cell showing it. Up to Kept values are remembered, so distinct values cost what they did.
class ColumnTexts {
public:
    explicit ColumnTexts(const CodesMap* map) : m_map(map) {}
    QString text(const QVariant& v) {
        if (v.isNull()) return QString();
        switch (v.typeId()) {
        case QMetaType::QDate:
            return shared(m_dates, v.toDate().toJulianDay(), v);
        case QMetaType::Int:
        case QMetaType::LongLong:
            return shared(m_wholes, v.toLongLong(), v);
        default:
            return made(v);
        }
    }

private:
    static constexpr int Kept = 4096;
    // A Null or unknown code prints empty; the roster goes on.
    QString made(const QVariant& v) const { return m_map ? codeName(*m_map, v) : valueText(v); }
    QString shared(QHash<qint64, QString>& texts, qint64 key, const QVariant& v) {
        const auto it = texts.constFind(key);
        if (it != texts.cend()) return *it;
        const QString text = made(v);
        if (texts.size() < Kept) texts.insert(key, text);
        return text;
    }
    const CodesMap* m_map;
    QHash<qint64, QString> m_dates, m_wholes;
};

struct Entry {
    QString field;  // as stored in MAPFIELD
    QString column; // the MIRTPEOPLE column it names, "" when none
    int align;
};
} // namespace

bool frmPreview::fnPrintPeopleHmc(const HmcFilter& filter) {
    if (!fnOpenTemplate(QStringLiteral("hmc_gl.cll"))) return false;
    Platform::SheetDocument& doc = Cell1->document();
    fnInitCell();
    doc.SheetSetSwitch(Platform::SheetDocument::SwitchGridLines, true);
    fnSetCompany();
    doc.SheetSetText(1, 1, strCompanyName + QStringLiteral("职工名册"));
    const QDate today = Platform::today();
    doc.SheetSetText(
        1, 2, QStringLiteral("日期：%1年%2月%3日").arg(today.year()).arg(today.month()).arg(today.day()));

    QString sql = QStringLiteral("SELECT FIELDNAME,CHNAME,WIDTH,ALLIGNMENT,TYPECODE FROM MAPFIELD WHERE "
                                 "INTTYPE=2 AND ISSHOW=1 ORDER BY ") +
                  fnOrderKey(QStringLiteral("SORTID")) + QStringLiteral(",ID");
    try {
        // The names a field may give: the columns of MIRTPEOPLE, compared in any case as the database does.
        QHash<QString, QString> columns;
        const Platform::Recordset table = cnnMain.query(QStringLiteral("SELECT * FROM MIRTPEOPLE WHERE 1=0"));
        for (const QString& name : table.fieldNames())
            columns.insert(name.toUpper(), name.toUpper());

        Platform::Recordset fields = cnnMain.query(sql);
        const int n = fields.recordCount();
        doc.SheetAppendCols(n);
        doc.SheetMerge(1, 1, doc.SheetColCount() - 1, 1);
        doc.SheetMerge(1, 2, doc.SheetColCount() - 1, 2);
        doc.SheetSetText(1, 4, QStringLiteral("序号"));
        fnRepeatRows(4, 4);
        doc.SheetSetColWidth(1, 60);

        QList<Entry> entries;
        int k = 2;
        for (fields.moveFirst(); !fields.eof(); fields.moveNext(), ++k) {
            const QVariant chname = fields.value(QStringLiteral("CHNAME"));
            const QVariant name = fields.value(QStringLiteral("FIELDNAME"));
            if (chname.isNull() || name.isNull())
                throw Platform::DbError(94, QStringLiteral("无效使用 Null"));
            doc.SheetSetText(k, 4, chname.toString());
            const QVariant align = fields.value(QStringLiteral("ALLIGNMENT"));
            const QVariant width = fields.value(QStringLiteral("WIDTH"));
            const QString field = name.toString();
            entries.append({field, columns.value(field.toUpper()), align.isNull() ? 7 : align.toInt()});
            doc.SheetSetColWidth(k, width.isNull() ? 100 : width.toInt());
            doc.SheetSetAlign(k, 4, fnGetAlign(entries.last().align));
        }
        doc.SheetSetRowHeight(3, DefaultRowHeight());

        sql = QStringLiteral("SELECT ID");
        bool named = true;
        for (const Entry& e : entries) {
            sql += QLatin1Char(',') + (e.column.isEmpty() ? e.field : e.column);
            named = named && !e.column.isEmpty();
        }
        sql += QStringLiteral(" FROM MIRTPEOPLE WHERE YXX=0");
        if (filter.jkcjPos != 0) sql += QStringLiteral(" AND JKCJ=") + QString::number(filter.jkcj);
        if (filter.scFscPos != 0) sql += QStringLiteral(" AND RYLX=") + QString::number(filter.rylx);
        if (!filter.zcry)
            sql += QStringLiteral(" AND ") +
                   fnOnBooksCondition(Platform::parseDate(StartDate()), Platform::parseDate(EndDate()));
        if (!filter.ylzry) sql += QStringLiteral(" AND RYZT =1");
        QStringList codes;
        for (int code : filter.departments)
            codes << QString::number(code);
        // Ties and empty staff numbers or ages come out alike on both engines.
        sql += QStringLiteral(" AND BM IN(") + codes.join(QLatin1Char(',')) +
               QStringLiteral(") ORDER BY BM,") + fnOrderKey(QStringLiteral("ZGBM")) + QLatin1Char(',') +
               fnOrderKey(QStringLiteral("NL")) + QStringLiteral(",ID");
        // A field name that is no column never reaches the database.
        if (!named) throw Platform::DbError(-1, QString());

        Platform::Recordset people = cnnMain.query(sql);
        doc.SheetAppendRows(people.recordCount() + 1);
        QList<int> at; // each entry's field in the result
        std::vector<ColumnTexts> texts;
        for (const Entry& e : entries) {
            at << people.fieldIndex(e.column);
            texts.emplace_back(codesMapOfColumn(e.field));
        }
        int r = 5;
        for (people.moveFirst(); !people.eof(); people.moveNext(), ++r) {
            for (int i = 0; i < entries.size(); ++i) {
                const Entry& e = entries.at(i);
                if (at[i] < 0) people.value(e.column); // throws: no such field
                doc.SheetSetText(i + 2, r, texts[i].text(people.valueAt(people.position(), at[i])));
                doc.SheetSetAlign(i + 2, r, fnGetAlign(e.align));
            }
            if (!entries.isEmpty()) doc.SheetSetRowHeight(r, DefaultRowHeight());
            doc.SheetSetText(1, r, QString::number(r - 4));
            doc.SheetSetAlign(1, r, Platform::SheetAlignCenterMiddle);
        }
        doc.SheetDrawBorders(1, 4, doc.SheetColCount(), doc.SheetRowCount() - 2);
    } catch (const Platform::DbError& e) {
        inform(Platform::withReason(QStringLiteral("预览花名册错误！"), e.description()),
               Platform::MsgExclamation);
    }
    return true;
}

} // namespace MirtManage
