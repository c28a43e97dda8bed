#pragma once

#include "platform/CodePage.h"

#include <QListView>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quenbrook {

// A list box that keeps its items in the case-insensitive order of their shown
// text, whatever order they are added in; equal texts keep their order of
// arrival. Every item carries its exact bytes, which is what GetText returns,
// so that an item is found again by its bytes and never by its decoded text.
// The items are rows of a model of its own, not an object each: emptying or
// filling it with tens of thousands of names is one reset of the view.
class SortedListBox : public QListView
{
public:
    explicit SortedListBox(QWidget* parent = nullptr);
    ~SortedListBox() override;

    void ResetContent();
    // Adds the 8-bit text, shown decoded in the list's code page, at its sorted
    // place; returns that place.
    int AddString(const std::string& bytes);
    // Adds the bytes shown as `shown`, which a change of code page leaves as it is.
    int AddString(const std::string& bytes, const QString& shown);
    // Adds many at once, as AddString would one after another, but sorted once
    // and shown in one go: tens of thousands of names take a moment, not seconds.
    void AddStrings(const std::vector<std::string_view>& bytes);
    // Shows the 8-bit items decoded in `codePage` from now on, sorted anew.
    void SetCodePage(CodePage codePage);
    int GetCount() const;
    // The selected index, or -1 when no item is selected.
    int GetCurSel() const;
    // Selects item `index` alone; an index out of range selects none.
    void SetCurSel(int index);
    // The bytes of item `index`; empty for an index out of range.
    std::string GetText(int index) const;
    // The text item `index` shows; empty for an index out of range.
    QString GetShownText(int index) const;

private:
    // An item: where its bytes stand in m_bytes, and its shown text when that
    // was given (an index into m_texts), else kNoText: then the text is its
    // bytes decoded, made only when asked for.
    struct Row
    {
        std::size_t offset;
        std::uint32_t size;
        std::int32_t text;
    };
    static constexpr std::int32_t kNoText = -1;
    class Rows;

    // Keeps the bytes of a new item, not yet shown.
    Row Keep(std::string_view bytes, const QString* shown);
    std::string_view BytesOf(const Row& row) const;
    QString TextOf(const Row& row) const;
    int Insert(Row row, const QString& shown);
    // Compares as the rows' texts, case-folded, compare; rows of bytes alone
    // are compared byte by byte through m_folded, without making their texts.
    bool SortsBefore(const Row& a, const Row& b) const;
    // Shows these rows, sorted already, with the ones already there.
    void Merge(std::vector<Row> added);

    // The items in their order.
    std::unique_ptr<Rows> m_rows;
    // Every item's bytes, one after another: one allocation for tens of
    // thousands of names, not one each.
    std::string m_bytes;
    // The texts given with their items.
    std::vector<QString> m_texts;
    CodePage m_codePage = CodePage::Windows1252;
    // Each byte's character in m_codePage, case-folded; usable while every one
    // folds to a single UTF-16 unit (m_foldsByByte), as a text's folding then
    // is its characters' one by one.
    std::array<char16_t, 256> m_folded{};
    bool m_foldsByByte = false;
    void FoldBytes();
};

} // namespace quenbrook
