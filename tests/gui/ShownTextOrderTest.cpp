// The order of sorted list boxes that the Windows back end keeps is the one
// the Qt window shows: every pair of the game's code pages' characters, the
// folding of the scripts it covers, and whole names, compared with Qt's own.

#include "platform/CodePage.h"
#include "tests/gui/GuiTestMain.h"
#include "ui/ShownTextOrder.h"

#include <QString>

using namespace quenbrook;

namespace {

// Cuts a comparison result to -1, 0 or 1, since two comparers may agree on the order yet return
// different magnitudes: 32 gives 1 - 0 = 1, -7 gives 0 - 1 = -1.
int Sign(int v) { return (v > 0) - (v < 0); }

int Ours(const QString& a, const QString& b)
{
    // The views borrow the strings' own UTF-16 units, so they hold only while a and b live, which
    // covers this call.
    return Sign(CompareShownText(std::u16string_view(reinterpret_cast<const char16_t*>(a.utf16()), a.size()),
                                 std::u16string_view(reinterpret_cast<const char16_t*>(b.utf16()), b.size())));
}

// QString::compare ignores the locale, unlike localeAwareCompare, so the expected order does not
// change with the machine's language.
int Qts(const QString& a, const QString& b) { return Sign(QString::compare(a, b, Qt::CaseInsensitive)); }

} // namespace

class ShownTextOrderTest : public QObject
{
    Q_OBJECT

private slots:
    void everyPairOfACodePagesCharactersSortsAsQtSortsThem_data()
    {
        QTest::addColumn<int>("codePage");
        QTest::newRow("Windows-1250") << int(CodePage::Windows1250);
        QTest::newRow("Windows-1251") << int(CodePage::Windows1251);
        QTest::newRow("Windows-1252") << int(CodePage::Windows1252);
    }
    void everyPairOfACodePagesCharactersSortsAsQtSortsThem()
    {
        QFETCH(int, codePage);
        int mismatches = 0;
        // Byte 0 is left out of both loops, which leaves 255 x 255 = 65025 ordered pairs for each
        // code page.
        for (int a = 1; a < 256; ++a) {
            for (int b = 1; b < 256; ++b) {
                const QString x(QChar(ToUnicode(CodePage(codePage), static_cast<unsigned char>(a))));
                const QString y(QChar(ToUnicode(CodePage(codePage), static_cast<unsigned char>(b))));
                // The suffixes make characters that fold alike still differ: "Aa" against "ab"
                // must go on to the second character and come out negative. The increment runs
                // only after a mismatch, so all are counted while just the first five are printed.
                if (Ours(x + "a", y + "b") != Qts(x + "a", y + "b") && mismatches++ < 5)
                    qWarning("0x%02X against 0x%02X", a, b);
            }
        }
        QCOMPARE(mismatches, 0);
    }

    void foldsAsQtFoldsInTheScriptsItCovers_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::newRow("Latin to Extended-A") << 0x0000 << 0x017F;
        QTest::newRow("Greek letters") << 0x0386 << 0x03CE;
        QTest::newRow("Cyrillic") << 0x0400 << 0x052F;
        QTest::newRow("fullwidth Latin") << 0xFF00 << 0xFF5F;
    }
    void foldsAsQtFoldsInTheScriptsItCovers()
    {
        QFETCH(int, first);
        QFETCH(int, last);
        // Both ends of the range are tested, and the first code point that folds differently ends
        // the row.
        for (int c = first; c <= last; ++c)
            QCOMPARE(static_cast<uint>(FoldCase(static_cast<char32_t>(c))), QChar::toCaseFolded(static_cast<uint>(c)));
    }

    void wholeNamesSortAsQtSortsThem_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::newRow("case") << "Ex_Loot" << "ex_loot";
        QTest::newRow("prefix") << "l_b" << "l_b_wood";
        QTest::newRow("underscore and digit") << "l_x" << "l9";
        QTest::newRow("accented") << QStringLiteral("\u00C9lan") << "eland";
        // Folding turns U+00B5 into U+03BC, which lies above U+00FF, so comparing without folding
        // would give the opposite order.
        QTest::newRow("micro sign") << QStringLiteral("\u00B5x") << QStringLiteral("\u00FFx");
        // U+1F600 is stored as a surrogate pair starting with 0xD83D, below 0xFF21, though its
        // code point is higher. The row tells an order by code units from one by code points.
        QTest::newRow("beyond the BMP") << QStringLiteral("\U0001F600") << QStringLiteral("\uFF21");
        QTest::newRow("empty") << "" << "a";
    }
    void wholeNamesSortAsQtSortsThem()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QCOMPARE(Ours(a, b), Qts(a, b));
        QCOMPARE(Ours(b, a), Qts(b, a));
        QCOMPARE(Ours(a, a), 0);
    }
};

QUENBROOK_GUI_TEST_MAIN(ShownTextOrderTest)
#include "ShownTextOrderTest.moc"
