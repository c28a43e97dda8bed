#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

namespace quenbrook {

// Converts dialog units to pixels from the dialog font's metrics, so that a
// dialog keeps its proportions at any font size and screen scale: a horizontal
// unit is a quarter of the font's average character width, a vertical unit an
// eighth of its height.
class DialogUnits
{
public:
    explicit DialogUnits(const QFont& font);

    int X(int units) const;
    int Y(int units) const;
    QRect Rect(int x, int y, int cx, int cy) const;
    QSize Size(int cx, int cy) const;

    int baseWidth() const { return m_baseWidth; }
    int baseHeight() const { return m_baseHeight; }

private:
    int m_baseWidth;
    int m_baseHeight;
};

} // namespace quenbrook
