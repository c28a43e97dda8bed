// Double-clicking a list name shows that list's contents.

#include "app/MergeDlg.h"
#include "lists/ListDetails.h"
#include "ui/AnsiText.h"
#include "ui/MessageBox.h"
#include "ui/SortedListBox.h"

using namespace quenbrook;

void CMergeDlg::OnLbnDblclkMasterLists() { ShowListDetails(m_listMaster, m_pMasterLists.get()); }

void CMergeDlg::OnLbnDblclkMergeLists() { ShowListDetails(m_listMerge, m_pMergeLists.get()); }

void CMergeDlg::ShowListDetails(const SortedListBox* list, const CLeveledListArray* lists)
{
    // By the item's bytes: its shown text is only a decoding of them.
    const std::string name = list ? list->GetText(list->GetCurSel()) : std::string();
    if (!lists)
        return;
    const CLeveledList* found = lists->FindListByName(name);
    if (!found)
        return;
    ShowMessageBox(this, DecodeAnsi(ListDetailsText(*found), m_codePage), MessageIcon::Information);
}
