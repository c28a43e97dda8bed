#include "ui/SortedListBox.h"

#include "ui/AnsiText.h"

namespace quenbrook {

SortedListBox::SortedListBox(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
}

void SortedListBox::ResetContent() { clear(); }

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
    auto* added = new QListWidgetItem(shown);
    added->setData(kBytesRole, QByteArray::fromStdString(bytes));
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

} // namespace quenbrook
