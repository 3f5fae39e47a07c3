/*
 * Marks exported classes as exported when MIRTFILTER_LIBRARY is defined, imported otherwise.
 */
#pragma once
#include <QtGlobal>
#if defined(MIRTFILTER_LIBRARY)
#define MIRTFILTER_EXPORT Q_DECL_EXPORT
#else
#define MIRTFILTER_EXPORT Q_DECL_IMPORT
#endif
