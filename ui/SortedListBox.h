#pragma once

#include <QListWidget>

#include <string>

namespace quenbrook {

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
    // Adds the 8-bit text, shown decoded, at its sorted place; returns that place.
    int AddString(const std::string& bytes);
    int GetCount() const;
    // The selected index, or -1 when no item is selected.
    int GetCurSel() const;
    // The bytes of item `index`; empty for an index out of range.
    std::string GetText(int index) const;
};

} // namespace quenbrook
