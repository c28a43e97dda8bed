#include "ui/SortedListBox.h"

#include "ui/AnsiText.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace quenbrook {

struct SortedListBox::Shown
{
    QString key;  // the shown text case-folded: compared as it stands, it sorts as Insert does
    QString text;
    Row row;
};

namespace {

bool Before(const QString& a, const QString& b) { return a < b; }

} // namespace

SortedListBox::SortedListBox(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
}

void SortedListBox::ResetContent()
{
    clear();
    m_rows.clear();
}

int SortedListBox::AddString(const std::string& bytes) { return Insert({bytes, true}, DecodeAnsi(bytes, m_codePage)); }

int SortedListBox::AddString(const std::string& bytes, const QString& shown) { return Insert({bytes, false}, shown); }

int SortedListBox::Insert(Row row, const QString& shown)
{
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
    m_rows.insert(m_rows.begin() + low, std::move(row));
    return low;
}

void SortedListBox::AddStrings(std::vector<std::string> bytes)
{
    std::vector<Shown> added;
    added.reserve(bytes.size());
    for (std::string& b : bytes) {
        QString text = DecodeAnsi(b, m_codePage);
        added.push_back({text.toCaseFolded(), std::move(text), {std::move(b), true}});
    }
    Merge(std::move(added));
}

void SortedListBox::Merge(std::vector<Shown> added)
{
    auto before = [](const Shown& a, const Shown& b) { return Before(a.key, b.key); };
    std::stable_sort(added.begin(), added.end(), before);
    std::vector<Shown> there;
    there.reserve(m_rows.size());
    for (int i = 0; i < count(); ++i) {
        const QString text = item(i)->text();
        there.push_back({text.toCaseFolded(), text, std::move(m_rows[static_cast<std::size_t>(i)])});
    }
    // The rows there first among equal texts, as for items added one by one.
    std::vector<Shown> all;
    all.reserve(there.size() + added.size());
    std::merge(std::make_move_iterator(there.begin()), std::make_move_iterator(there.end()),
               std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()), std::back_inserter(all),
               before);
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(all.size()));
    m_rows.clear();
    m_rows.reserve(all.size());
    for (Shown& shown : all) {
        texts.push_back(std::move(shown.text));
        m_rows.push_back(std::move(shown.row));
    }
    clear();
    addItems(texts);
}

void SortedListBox::SetCodePage(CodePage codePage)
{
    if (codePage == m_codePage)
        return;
    m_codePage = codePage;
    const int selected = GetCurSel();
    std::string selectedBytes;
    std::vector<Shown> rows;
    rows.reserve(m_rows.size());
    for (int i = 0; i < count(); ++i) {
        Row& row = m_rows[static_cast<std::size_t>(i)];
        QString text = row.decoded ? DecodeAnsi(row.bytes, m_codePage) : item(i)->text();
        if (i == selected)
            selectedBytes = row.bytes;
        rows.push_back({text.toCaseFolded(), std::move(text), std::move(row)});
    }
    ResetContent();
    Merge(std::move(rows));
    if (selected < 0)
        return;
    // The first item of the selected one's bytes: items of equal bytes are alike.
    for (int i = 0; i < count(); ++i)
        if (m_rows[static_cast<std::size_t>(i)].bytes == selectedBytes) {
            setCurrentRow(i);
            return;
        }
}

int SortedListBox::GetCount() const { return count(); }

int SortedListBox::GetCurSel() const
{
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : row(selected.first());
}

std::string SortedListBox::GetText(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_rows.size())
        return {};
    return m_rows[static_cast<std::size_t>(index)].bytes;
}

} // namespace quenbrook
