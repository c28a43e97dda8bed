#pragma once

#include "CodePage.h"

#include <QListWidget>

#include <string>

// A list box that keeps its items in the case-insensitive order of their shown
// text, whatever order they are added in. Every item carries its exact bytes,
// which is what GetText returns, so that an item is found again by its bytes and
// never by its decoded text.
class SortedListBox : public QListWidget
{
public:
    static constexpr int kBytesRole = Qt::UserRole;

    explicit SortedListBox(QWidget* parent = nullptr);

    void ResetContent();
    // Adds the 8-bit text, shown decoded in the list's code page, at its sorted
    // place; returns that place.
    int AddString(const std::string& bytes);
    // Adds the bytes shown as `shown`, which a change of code page leaves as it is.
    int AddString(const std::string& bytes, const QString& shown);
    // Shows the 8-bit items decoded in `codePage` from now on, sorted anew.
    void SetCodePage(quenbrook::CodePage codePage);
    int GetCount() const;
    // The selected index, or -1 when no item is selected.
    int GetCurSel() const;
    // The bytes of item `index`; empty for an index out of range.
    std::string GetText(int index) const;

private:
    int Insert(const std::string& bytes, const QString& shown, bool decoded);

    quenbrook::CodePage m_codePage = quenbrook::CodePage::Windows1252;
};
