#pragma once

#include <QListWidget>

#include <string>
#include <vector>

// A list box that keeps its items in the case-insensitive order of their shown
// text, whatever order they are added in; equal texts keep their order of
// arrival. Every item carries its exact bytes, which is what GetText returns,
// so that an item is found again by its bytes and never by its decoded text.
class SortedListBox : public QListWidget
{
public:
    explicit SortedListBox(QWidget* parent = nullptr);

    void ResetContent();
    // Adds the 8-bit text, shown decoded, at its sorted place; returns that place.
    int AddString(const std::string& bytes);
    // Adds many at once, as AddString would one after another, but sorted once
    // and shown in one go: tens of thousands of names take a moment, not seconds.
    void AddStrings(const std::vector<std::string>& bytes);
    int GetCount() const;
    // The selected index, or -1 when no item is selected.
    int GetCurSel() const;
    // The bytes of item `index`; empty for an index out of range.
    std::string GetText(int index) const;

private:
    // The bytes of each row, in the rows' order.
    std::vector<std::string> m_bytes;
};
