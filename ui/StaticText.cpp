/*
 * Measures the text in the label's font against the width inside its margins, afresh at each
 * paint, so a resize or a new font needs no stored state.
 */
#include "ui/StaticText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>

namespace quenbrook {

StaticText::StaticText(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

QString StaticText::shownText() const
{
    const QFontMetricsF metrics(font());
    const qreal room = contentsRect().width();
    if (metrics.horizontalAdvance(text()) <= room)
        return text();
    return metrics.elidedText(text(), Qt::ElideMiddle, room);
}

void StaticText::paintEvent(QPaintEvent* event)
{
    const QString shown = shownText();
    // A text that fits is left to QLabel; a shortened one is drawn here, and text() keeps the full
    // string.
    if (shown == text()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), alignment(), palette(), isEnabled(), shown, foregroundRole());
}

} // namespace quenbrook
