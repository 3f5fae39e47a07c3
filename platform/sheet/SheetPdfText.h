#pragma once
// The text layer of the PDFs the sheets are written to.
#include "platform_export.h"

#include <QByteArray>

namespace Platform {

// A PDF's character maps (ToUnicode) name each glyph by the lowest code point its font gives it. CJK fonts
// give radicals (both radical blocks), strokes and some extension ideographs the glyphs of common
// ideographs, so "门" would extract as the radical U+2ED4 and a search for the printed text fail. This names
// every such glyph by the ideograph that owns it in the font the map belongs to (found among the installed
// fonts by its PostScript name; Unicode's own compatibility mappings where the font is not installed).
// The maps are rewritten whole when a name changes, and the cross-reference table follows the moved objects.
// A file of a structure this does not know is returned as it was.
PLATFORM_EXPORT QByteArray pdfTextAsDrawn(const QByteArray& pdf);

} // namespace Platform
