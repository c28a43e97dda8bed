// Double-clicking a list name shows that list's contents.

#include "app/MergeDlg.h"
#include "lists/ListDetails.h"
#include "ui/SystemDialogs.h"

using namespace quenbrook;

void CMergeDlg::OnLbnDblclkMasterLists() { ShowListDetails(m_listMaster, m_pMasterLists.get()); }

void CMergeDlg::OnLbnDblclkMergeLists() { ShowListDetails(m_listMerge, m_pMergeLists.get()); }

void CMergeDlg::ShowListDetails(const ListBox& list, const CLeveledListArray* lists)
{
    // By the item's bytes: its shown text is only a decoding of them.
    const std::string name = list.GetText(list.GetCurSel());
    if (!lists)
        return;
    const CLeveledList* found = lists->FindListByName(name);
    if (!found)
        return;
    ShowMessage(this, Utf8FromCodePage(m_codePage, ListDetailsText(*found)), MessageIcon::Information);
}
