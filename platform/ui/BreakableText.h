#pragma once

#include <QFontMetrics>
#include <QString>

namespace platform {

// Qt wraps a label's or a tooltip's text between words only, so a long file name or path
// would stretch it past the screen's edge and be cut there. In the text returned, a
// word wider than `width` in `metrics` may break between any two of its characters (a
// zero-width space stands between them); the rest is as given.
QString BreakableText(const QString& text, const QFontMetrics& metrics, int width);

}  // namespace platform
