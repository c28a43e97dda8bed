#pragma once

#include <QLabel>

namespace quenbrook {

// A static text control. A text too long for it is drawn cut in the middle
// with an ellipsis, so that both ends of a long file name stay in view.
class StaticText : public QLabel
{
public:
    explicit StaticText(QWidget* parent = nullptr);

    // The text as drawn: the whole text when it fits.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quenbrook
