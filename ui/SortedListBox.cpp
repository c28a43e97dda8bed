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

// The rows the view shows; their texts are made as the view asks for them.
class SortedListBox::Rows : public QAbstractListModel
{
public:
    explicit Rows(const SortedListBox& box) : m_box(box) {}

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_items.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if ((role != Qt::DisplayRole && role != Qt::EditRole) || !Holds(index.row()))
            return {};
        return m_box.TextOf(At(index.row()));
    }

    bool Holds(int index) const { return index >= 0 && static_cast<std::size_t>(index) < m_items.size(); }
    const Row& At(int index) const { return m_items[static_cast<std::size_t>(index)]; }
    int Count() const { return static_cast<int>(m_items.size()); }
    const std::vector<Row>& All() const { return m_items; }

    void Insert(int at, Row item)
    {
        beginInsertRows({}, at, at);
        m_items.insert(m_items.begin() + at, item);
        endInsertRows();
    }
    // All rows at once, as one reset: no row is announced on its own.
    void Replace(std::vector<Row> items)
    {
        beginResetModel();
        m_items = std::move(items);
        endResetModel();
    }

private:
    const SortedListBox& m_box;
    std::vector<Row> m_items;
};

namespace {

// Copying and sorting a master's names waits mostly on memory: spread over
// threads, tens of thousands take a fraction of the time.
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

SortedListBox::SortedListBox(QWidget* parent) : QListView(parent), m_rows(std::make_unique<Rows>(*this))
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setModel(m_rows.get());
    FoldBytes();
}

// The view lets go of the model before it goes.
SortedListBox::~SortedListBox() { setModel(nullptr); }

void SortedListBox::FoldBytes()
{
    m_foldsByByte = true;
    for (int b = 0; b < 256; ++b) {
        const QString folded = QString(QChar(ToUnicode(m_codePage, static_cast<unsigned char>(b)))).toCaseFolded();
        m_foldsByByte = m_foldsByByte && folded.size() == 1;
        m_folded[static_cast<std::size_t>(b)] = folded.isEmpty() ? u'\0' : folded.front().unicode();
    }
}

void SortedListBox::ResetContent()
{
    m_rows->Replace({});
    m_bytes.clear();
    m_texts.clear();
}

SortedListBox::Row SortedListBox::Keep(std::string_view bytes, const QString* shown)
{
    Row row{m_bytes.size(), static_cast<std::uint32_t>(bytes.size()), kNoText};
    if (shown) {
        row.text = static_cast<std::int32_t>(m_texts.size());
        m_texts.push_back(*shown);
    }
    m_bytes.append(bytes);
    return row;
}

std::string_view SortedListBox::BytesOf(const Row& row) const
{
    return std::string_view(m_bytes).substr(row.offset, row.size);
}

QString SortedListBox::TextOf(const Row& row) const
{
    return row.text == kNoText ? DecodeAnsi(BytesOf(row), m_codePage) : m_texts[static_cast<std::size_t>(row.text)];
}

int SortedListBox::AddString(const std::string& bytes)
{
    return Insert(Keep(bytes, nullptr), DecodeAnsi(bytes, m_codePage));
}

int SortedListBox::AddString(const std::string& bytes, const QString& shown) { return Insert(Keep(bytes, &shown), shown); }

int SortedListBox::Insert(Row row, const QString& shown)
{
    // After every item that does not sort above it, so equal texts keep arrival order.
    int low = 0, high = m_rows->Count();
    while (low < high) {
        const int mid = (low + high) / 2;
        if (QString::compare(TextOf(m_rows->At(mid)), shown, Qt::CaseInsensitive) <= 0)
            low = mid + 1;
        else
            high = mid;
    }
    m_rows->Insert(low, row);
    return low;
}

bool SortedListBox::SortsBefore(const Row& a, const Row& b) const
{
    if (a.text != kNoText || b.text != kNoText || !m_foldsByByte)
        return TextOf(a).toCaseFolded() < TextOf(b).toCaseFolded();
    // Equal bytes fold alike: only where they differ is the table asked.
    std::string_view x = BytesOf(a), y = BytesOf(b);
    for (;;) {
        const auto [i, j] = std::mismatch(x.begin(), x.end(), y.begin(), y.end());
        if (i == x.end() || j == y.end())
            return i == x.end() && j != y.end();
        const char16_t p = m_folded[static_cast<unsigned char>(*i)], q = m_folded[static_cast<unsigned char>(*j)];
        if (p != q)
            return p < q;
        x.remove_prefix(static_cast<std::size_t>(i - x.begin()) + 1);
        y.remove_prefix(static_cast<std::size_t>(j - y.begin()) + 1);
    }
}

void SortedListBox::AddStrings(const std::vector<std::string_view>& bytes)
{
    std::vector<Row> added(bytes.size());
    std::size_t end = m_bytes.size();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        added[i] = {end, static_cast<std::uint32_t>(bytes[i].size()), kNoText};
        end += bytes[i].size();
    }
    m_bytes.resize(end);
    const auto before = [this](const Row& a, const Row& b) { return SortsBefore(a, b); };
    // Each slice sorted on its own thread, then merged in order: stable as one sort.
    const std::vector<std::size_t> bounds = InSlices(bytes.size(), [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i)
            if (!bytes[i].empty())
                std::memcpy(m_bytes.data() + added[i].offset, bytes[i].data(), bytes[i].size());
        std::stable_sort(added.begin() + static_cast<std::ptrdiff_t>(from),
                         added.begin() + static_cast<std::ptrdiff_t>(to), before);
    });
    for (std::size_t slice = 2; slice < bounds.size(); ++slice)
        std::inplace_merge(added.begin(), added.begin() + static_cast<std::ptrdiff_t>(bounds[slice - 1]),
                           added.begin() + static_cast<std::ptrdiff_t>(bounds[slice]), before);
    Merge(std::move(added));
}

void SortedListBox::Merge(std::vector<Row> added)
{
    if (m_rows->Count() == 0) {
        m_rows->Replace(std::move(added));
        return;
    }
    // The rows there first among equal texts, as for items added one by one.
    std::vector<Row> all;
    all.reserve(m_rows->All().size() + added.size());
    std::merge(m_rows->All().begin(), m_rows->All().end(), added.begin(), added.end(), std::back_inserter(all),
               [this](const Row& a, const Row& b) { return SortsBefore(a, b); });
    m_rows->Replace(std::move(all));
}

void SortedListBox::SetCodePage(CodePage codePage)
{
    if (codePage == m_codePage)
        return;
    m_codePage = codePage;
    FoldBytes();
    const int selected = GetCurSel();
    const std::string_view selectedBytes = selected < 0 ? std::string_view() : BytesOf(m_rows->At(selected));
    // The rows keep their bytes where they are in m_bytes; their texts change with the code page.
    std::vector<Row> rows = m_rows->All();
    m_rows->Replace({});
    std::stable_sort(rows.begin(), rows.end(), [this](const Row& a, const Row& b) { return SortsBefore(a, b); });
    m_rows->Replace(std::move(rows));
    if (selected < 0)
        return;
    // The first item of the selected one's bytes: items of equal bytes are alike.
    for (int i = 0; i < m_rows->Count(); ++i)
        if (BytesOf(m_rows->At(i)) == selectedBytes) {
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
    return m_rows->Holds(index) ? std::string(BytesOf(m_rows->At(index))) : std::string();
}

QString SortedListBox::GetShownText(int index) const { return m_rows->Holds(index) ? TextOf(m_rows->At(index)) : QString(); }

} // namespace quenbrook
