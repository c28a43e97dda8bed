#include "ui/DialogUnits.h"

#include <QFontMetrics>

namespace quenbrook {

namespace {

// a * b / c rounded to the nearest integer.
int MulDivRound(int a, int b, int c)
{
    long long p = static_cast<long long>(a) * b;
    return static_cast<int>(p >= 0 ? (p + c / 2) / c : (p - c / 2) / c);
}

} // namespace

DialogUnits::DialogUnits(const QFont& font)
{
    QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    m_baseWidth = (letters + 26) / 52;
    m_baseHeight = metrics.height();
}

int DialogUnits::X(int units) const { return MulDivRound(units, m_baseWidth, 4); }
int DialogUnits::Y(int units) const { return MulDivRound(units, m_baseHeight, 8); }

QRect DialogUnits::Rect(int x, int y, int cx, int cy) const
{
    // Edges are converted, not sizes, so that adjacent controls stay adjacent.
    const int left = X(x), top = Y(y);
    return QRect(left, top, X(x + cx) - left, Y(y + cy) - top);
}

QSize DialogUnits::Size(int cx, int cy) const { return QSize(X(cx), Y(cy)); }

} // namespace quenbrook
