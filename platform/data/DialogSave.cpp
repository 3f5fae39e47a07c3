#include "DialogSave.h"

namespace Platform {

void DialogSave::settle(const ConnectionInfo& info, LoadedRow& loaded) {
    if (!m_unsettled.pending()) return;
    m_stored = m_unsettled.settle(info) == Outcome::Stored;
    // A dialog filled anew since (nothing written kept) continues from its own load.
    if (m_stored && m_written.isLoaded()) loaded = m_written;
}

bool DialogSave::keep(const DbError& error, const LoadedRow& written, const QVariantList& values, qint64 id,
                      const QStringList& columns) {
    if (!m_unsettled.keep(error)) return false;
    m_written = written;
    m_values = values;
    m_id = id;
    m_columns = columns;
    m_stored = false;
    m_sawUnknown = true;
    return true;
}

} // namespace Platform
