/*
 * Checks the caller's three parallel field lists, keeps them and the caller's connection in the
 * calling thread's shared filter state, and runs the condition dialog over them. GetData reads the
 * condition back from that same state. InitFilter must run before GetData; the state's confirmed
 * flag decides whether GetData returns the built text or empty text.
 */
#include "clsdll.h"
#include "frmFilter.h"
#include "mdlFilter.h"

#include "data/DbError.h"
#include "data/SqlNames.h"
#include "ui/MsgBox.h"

#include <QApplication>

namespace MirtFilter {

namespace {

// An empty text is an empty list, as the dialog's callers expect of an empty field list.
QStringList splitList(const QString& text) {
    // Without this, splitting an empty text would give one empty entry, and an empty field list
    // would count as one field.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char(','));
}

// The names of a field entry go into statements: the column, and for a related table its table, name and
// key columns. Returns the first entry that is not made of plain names.
QString badFieldEntry(const QStringList& specs) {
    for (const QString& spec : specs) {
        QStringList names{g_fnGetRealFieldName(spec)};
        // Only related tables outside CODES put table and column names into statements; a CODES
        // entry uses fixed columns.
        if (g_fnIsRelaTable(spec) && !g_fnIsFromCODES(spec))
            names << g_fnGetRelaTableValue(spec, 0) << g_fnGetRelaTableValue(spec, 1)
                  << g_fnGetRelaTableValue(spec, 2);
        for (const QString& name : names)
            if (!Platform::isPlainName(name.trimmed(), true)) return spec;
    }
    return QString();
}

void showFailure(const QString& description, const QString& message) {
    Platform::msgBox(description + QStringLiteral("\r\n") + message, Platform::MsgOkOnly,
                     Platform::MsgExclamation, Platform::kMsgTitle);
}

} // namespace

void clsdll::InitFilter(const QString& strFieldName, const QString& strFieldCaption,
                        const QString& strFieldType, Platform::Connection& objDataConn, const QString& dbType,
                        int ModalityTypeCode) {
    // The state is thread_local, so a later GetData on the same thread sees this call's result,
    // whichever clsdll object it is called on.
    FilterState& state = g_filterState();
    // Cleared first, so a rejected input or a cancelled dialog leaves GetData returning empty
    // text.
    state.confirmed = false;
    state.result.clear();
    state.dbType = dbType.isEmpty() ? QStringLiteral("MSSQL") : dbType;
    state.modalityTypeCode = ModalityTypeCode;

    QString message;
    if (strFieldName.trimmed().isEmpty()) message = QStringLiteral("字段设置不能为空!\r\n");
    const QStringList captions = splitList(strFieldCaption);
    const QStringList specs = splitList(strFieldName);
    const QStringList types = splitList(strFieldType);
    // Counts are checked after the empty check and overwrite its message. Example: two captions,
    // two entries and one type gives the count message.
    if (captions.size() != specs.size() || specs.size() != types.size())
        message = QStringLiteral("初始化值的个数不对应！\r\n");
    else if (message.isEmpty() && !badFieldEntry(specs).isEmpty())
        message = QStringLiteral("字段名无效：%1\r\n").arg(badFieldEntry(specs));
    if (!message.isEmpty()) {
        showFailure(QString(), message);
        return;
    }

    state.captions = captions;
    state.specs = specs;
    state.types = types;
    // Only the pointer is kept; g_fnGetRecordset reads it while the dialog fills its combos.
    state.conn = &objDataConn;
    try {
        frmFilter dialog(QApplication::activeWindow());
        dialog.showModal();
    } catch (const Platform::DbError& e) {
        showFailure(e.description(), message);
    } catch (const std::exception& e) {
        showFailure(QString::fromLocal8Bit(e.what()), message);
    }
    // Reset after the dialog, so a later query through g_fnGetRecordset reports the connection as
    // not open and returns -1.
    state.conn = nullptr;
}

QString clsdll::GetData() const {
    const FilterState& state = g_filterState();
    // A confirmed dialog with no filled row still returns an empty condition.
    return state.confirmed ? state.result : QString();
}

} // namespace MirtFilter
