#include "SortedListBox.h"

#include "AnsiText.h"

SortedListBox::SortedListBox(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
}

void SortedListBox::ResetContent() { clear(); }

namespace {

// Marks the items whose text is a decoding of their bytes.
constexpr int kDecodedRole = Qt::UserRole + 1;

} // namespace

int SortedListBox::AddString(const std::string& bytes) { return Insert(bytes, DecodeAnsi(bytes, m_codePage), true); }

int SortedListBox::AddString(const std::string& bytes, const QString& shown) { return Insert(bytes, shown, false); }

void SortedListBox::SetCodePage(quenbrook::CodePage codePage)
{
    if (codePage == m_codePage)
        return;
    m_codePage = codePage;
    struct Item
    {
        std::string bytes;
        QString shown;
        bool decoded;
        bool selected;
    };
    std::vector<Item> items;
    for (int i = 0; i < count(); ++i)
        items.push_back({GetText(i), item(i)->text(), item(i)->data(kDecodedRole).toBool(), item(i)->isSelected()});
    clear();
    QListWidgetItem* selected = nullptr;
    for (const Item& i : items) {
        const int at = i.decoded ? AddString(i.bytes) : AddString(i.bytes, i.shown);
        if (i.selected)
            selected = item(at);
    }
    if (selected)
        setCurrentItem(selected);
}

int SortedListBox::Insert(const std::string& bytes, const QString& shown, bool decoded)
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
    auto* added = new QListWidgetItem(shown);
    added->setData(kBytesRole, QByteArray::fromStdString(bytes));
    added->setData(kDecodedRole, decoded);
    insertItem(low, added);
    return low;
}

int SortedListBox::GetCount() const { return count(); }

int SortedListBox::GetCurSel() const
{
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : row(selected.first());
}

std::string SortedListBox::GetText(int index) const
{
    const QListWidgetItem* found = item(index);
    return found ? found->data(kBytesRole).toByteArray().toStdString() : std::string();
}
