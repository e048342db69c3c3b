/*
 * Copies the text word by word with its white space unchanged, passing a word that is too wide to
 * appendBreakable.
 */
#include "platform/ui/BreakableText.h"

#include <QTextBoundaryFinder>

namespace platform {

namespace {

void appendBreakable(QString& result, const QString& word) {
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, word);
    qsizetype from = 0;
    // Steps by grapheme, so a letter and its combining mark stay together; toNextBoundary returns
    // -1 past the end. "abc" gets two break points, none before the first letter or after the
    // last.
    for (qsizetype to = characters.toNextBoundary(); to > 0; to = characters.toNextBoundary()) {
        if (from > 0)
            result += QChar(0x200B);
        result += word.mid(from, to - from);
        from = to;
    }
}

}  // namespace

QString BreakableText(const QString& text, const QFontMetrics& metrics, int width) {
    QString result;
    result.reserve(text.size());
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && !text[end].isSpace())
            ++end;
        const QString word = text.mid(start, end - start);
        if (metrics.horizontalAdvance(word) > width)
            appendBreakable(result, word);
        else
            result += word;
        while (end < text.size() && text[end].isSpace())
            result += text[end++];
        start = end;
    }
    return result;
}

}  // namespace platform
