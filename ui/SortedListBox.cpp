#include "ui/SortedListBox.h"

#include "platform/Processors.h"
#include "ui/AnsiText.h"

#include <QAbstractListModel>
#include <QItemSelectionModel>

#include <algorithm>
#include <cstring>
#include <exception>
#include <iterator>
#include <system_error>
#include <thread>
#include <utility>

namespace quenbrook {

struct SortedListBox::Shown
{
    QString key;  // the shown text case-folded: compared as it stands, it sorts as Insert does
    QString text;
    Row row;
};

// The rows the view shows: each item's text and where its bytes are.
class SortedListBox::Rows : public QAbstractListModel
{
public:
    struct Item
    {
        QString text;
        Row row;
    };

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_items.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if ((role != Qt::DisplayRole && role != Qt::EditRole) || !Holds(index.row()))
            return {};
        return At(index.row()).text;
    }

    bool Holds(int index) const { return index >= 0 && static_cast<std::size_t>(index) < m_items.size(); }
    const Item& At(int index) const { return m_items[static_cast<std::size_t>(index)]; }
    int Count() const { return static_cast<int>(m_items.size()); }

    void Insert(int at, Item item)
    {
        beginInsertRows({}, at, at);
        m_items.insert(m_items.begin() + at, std::move(item));
        endInsertRows();
    }
    // All rows at once, as one reset: no row is announced on its own.
    void Replace(std::vector<Item> items)
    {
        beginResetModel();
        m_items = std::move(items);
        endResetModel();
    }

private:
    std::vector<Item> m_items;
};

namespace {

bool Before(const QString& a, const QString& b) { return a < b; }

// Decoding and case folding a master's names waits mostly on memory: spread
// over threads, tens of thousands take a fraction of the time.
constexpr std::size_t kNamesPerThread = 4096;

// Runs `work(from, to)` over [0, count) in slices of at least kNamesPerThread,
// one thread each, the calling thread taking the first; the slices' bounds, in
// order. A slice's exception is thrown here, once all are done.
template <class Work>
std::vector<std::size_t> InSlices(std::size_t count, const Work& work)
{
    const std::size_t slices = std::clamp<std::size_t>(count / kNamesPerThread, 1, UsableProcessors());
    std::vector<std::size_t> bounds;
    for (std::size_t i = 0; i <= slices; ++i)
        bounds.push_back(count * i / slices);
    std::vector<std::exception_ptr> failed(slices);
    auto run = [&](std::size_t slice) {
        try {
            work(bounds[slice], bounds[slice + 1]);
        } catch (...) {
            failed[slice] = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> helpers;
        for (std::size_t slice = 1; slice < slices; ++slice) {
            try {
                helpers.emplace_back(run, slice);
            } catch (const std::system_error&) {
                run(slice);  // no thread to be had: this one does that slice too
            }
        }
        run(0);
    }
    for (const std::exception_ptr& e : failed)
        if (e)
            std::rethrow_exception(e);
    return bounds;
}

} // namespace

SortedListBox::SortedListBox(QWidget* parent) : QListView(parent), m_rows(std::make_unique<Rows>())
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setModel(m_rows.get());
}

// The view lets go of the model before it goes.
SortedListBox::~SortedListBox() { setModel(nullptr); }

void SortedListBox::ResetContent()
{
    m_rows->Replace({});
    m_bytes.clear();
}

SortedListBox::Row SortedListBox::Keep(std::string_view bytes, bool decoded)
{
    const Row row{m_bytes.size(), bytes.size(), decoded};
    m_bytes.append(bytes);
    return row;
}

std::string_view SortedListBox::BytesOf(const Row& row) const
{
    return std::string_view(m_bytes).substr(row.offset, row.size);
}

int SortedListBox::AddString(const std::string& bytes) { return Insert(Keep(bytes, true), DecodeAnsi(bytes, m_codePage)); }

int SortedListBox::AddString(const std::string& bytes, const QString& shown) { return Insert(Keep(bytes, false), shown); }

int SortedListBox::Insert(Row row, const QString& shown)
{
    // After every item that does not sort above it, so equal texts keep arrival order.
    int low = 0, high = m_rows->Count();
    while (low < high) {
        const int mid = (low + high) / 2;
        if (QString::compare(m_rows->At(mid).text, shown, Qt::CaseInsensitive) <= 0)
            low = mid + 1;
        else
            high = mid;
    }
    m_rows->Insert(low, {shown, row});
    return low;
}

bool SortedListBox::SortsBefore(const Shown& a, const Shown& b) { return Before(a.key, b.key); }

void SortedListBox::AddStrings(const std::vector<std::string_view>& bytes)
{
    std::vector<Shown> added(bytes.size());
    std::size_t end = m_bytes.size();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        added[i].row = {end, bytes[i].size(), true};
        end += bytes[i].size();
    }
    m_bytes.resize(end);
    // Each slice sorted on its own thread, then merged in order: stable as one sort.
    const std::vector<std::size_t> bounds = InSlices(bytes.size(), [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            Shown& shown = added[i];
            if (!bytes[i].empty())
                std::memcpy(m_bytes.data() + shown.row.offset, bytes[i].data(), bytes[i].size());
            shown.text = DecodeAnsi(bytes[i], m_codePage);
            shown.key = shown.text.toCaseFolded();
        }
        std::stable_sort(added.begin() + static_cast<std::ptrdiff_t>(from),
                         added.begin() + static_cast<std::ptrdiff_t>(to), SortsBefore);
    });
    for (std::size_t slice = 2; slice < bounds.size(); ++slice)
        std::inplace_merge(added.begin(), added.begin() + static_cast<std::ptrdiff_t>(bounds[slice - 1]),
                           added.begin() + static_cast<std::ptrdiff_t>(bounds[slice]), SortsBefore);
    Merge(std::move(added));
}

void SortedListBox::Merge(std::vector<Shown> added)
{
    std::vector<Shown> all;
    if (m_rows->Count() == 0) {
        all = std::move(added);
    } else {
        std::vector<Shown> there;
        there.reserve(static_cast<std::size_t>(m_rows->Count()));
        for (int i = 0; i < m_rows->Count(); ++i) {
            const Rows::Item& item = m_rows->At(i);
            there.push_back({item.text.toCaseFolded(), item.text, item.row});
        }
        // The rows there first among equal texts, as for items added one by one.
        all.reserve(there.size() + added.size());
        std::merge(std::make_move_iterator(there.begin()), std::make_move_iterator(there.end()),
                   std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()),
                   std::back_inserter(all), SortsBefore);
    }
    std::vector<Rows::Item> items;
    items.reserve(all.size());
    for (Shown& shown : all)
        items.push_back({std::move(shown.text), shown.row});
    m_rows->Replace(std::move(items));
}

void SortedListBox::SetCodePage(CodePage codePage)
{
    if (codePage == m_codePage)
        return;
    m_codePage = codePage;
    const int selected = GetCurSel();
    std::string_view selectedBytes;
    std::vector<Shown> rows;
    rows.reserve(static_cast<std::size_t>(m_rows->Count()));
    for (int i = 0; i < m_rows->Count(); ++i) {
        const Rows::Item& item = m_rows->At(i);
        QString text = item.row.decoded ? DecodeAnsi(BytesOf(item.row), m_codePage) : item.text;
        if (i == selected)
            selectedBytes = BytesOf(item.row);
        rows.push_back({text.toCaseFolded(), std::move(text), item.row});
    }
    // The rows keep their bytes where they are in m_bytes.
    m_rows->Replace({});
    std::stable_sort(rows.begin(), rows.end(), SortsBefore);
    Merge(std::move(rows));
    if (selected < 0)
        return;
    // The first item of the selected one's bytes: items of equal bytes are alike.
    for (int i = 0; i < m_rows->Count(); ++i)
        if (BytesOf(m_rows->At(i).row) == selectedBytes) {
            SetCurSel(i);
            return;
        }
}

int SortedListBox::GetCount() const { return m_rows->Count(); }

int SortedListBox::GetCurSel() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void SortedListBox::SetCurSel(int index)
{
    selectionModel()->setCurrentIndex(m_rows->index(index), QItemSelectionModel::ClearAndSelect);
}

std::string SortedListBox::GetText(int index) const
{
    return m_rows->Holds(index) ? std::string(BytesOf(m_rows->At(index).row)) : std::string();
}

QString SortedListBox::GetShownText(int index) const { return m_rows->Holds(index) ? m_rows->At(index).text : QString(); }

} // namespace quenbrook
