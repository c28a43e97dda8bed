#include "SortedListBox.h"

#include "AnsiText.h"

#include <algorithm>

SortedListBox::SortedListBox(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
}

void SortedListBox::ResetContent()
{
    clear();
    m_bytes.clear();
}

int SortedListBox::AddString(const std::string& bytes)
{
    const QString shown = DecodeAnsi(bytes);
    // After every item that does not sort above it, so equal texts keep arrival order.
    int low = 0, high = count();
    while (low < high) {
        const int mid = (low + high) / 2;
        if (QString::compare(item(mid)->text(), shown, Qt::CaseInsensitive) <= 0)
            low = mid + 1;
        else
            high = mid;
    }
    insertItem(low, shown);
    m_bytes.insert(m_bytes.begin() + low, bytes);
    return low;
}

void SortedListBox::AddStrings(const std::vector<std::string>& bytes)
{
    struct Row
    {
        QString key;  // the shown text case-folded: compared as it stands, it sorts as AddString does
        QString shown;
        std::string bytes;
    };
    auto before = [](const Row& a, const Row& b) { return a.key < b.key; };
    std::vector<Row> added;
    added.reserve(bytes.size());
    for (const std::string& b : bytes) {
        QString shown = DecodeAnsi(b);
        added.push_back({shown.toCaseFolded(), std::move(shown), b});
    }
    std::stable_sort(added.begin(), added.end(), before);
    std::vector<Row> rows;
    rows.reserve(m_bytes.size() + added.size());
    for (int i = 0; i < count(); ++i)
        rows.push_back({item(i)->text().toCaseFolded(), item(i)->text(), std::move(m_bytes[static_cast<std::size_t>(i)])});
    // The rows there first among equal texts, as for items added one by one.
    std::vector<Row> merged;
    merged.reserve(rows.size() + added.size());
    std::merge(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()),
               std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()), std::back_inserter(merged),
               before);
    QStringList shown;
    shown.reserve(static_cast<qsizetype>(merged.size()));
    m_bytes.clear();
    m_bytes.reserve(merged.size());
    for (Row& row : merged) {
        shown.push_back(std::move(row.shown));
        m_bytes.push_back(std::move(row.bytes));
    }
    clear();
    addItems(shown);
}

int SortedListBox::GetCount() const { return count(); }

int SortedListBox::GetCurSel() const
{
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : row(selected.first());
}

std::string SortedListBox::GetText(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_bytes.size())
        return {};
    return m_bytes[static_cast<std::size_t>(index)];
}
