#include "lists/ListDetails.h"

namespace quenbrook {

std::string ListDetailsText(const CLeveledList& list)
{
    std::string text = list.m_strName;
    text += list.m_bCreature ? "\nLeveled Creature List" : "\nLeveled Item List";
    // The misspelling is the text users know; keep it.
    if (list.m_bAllLevels)
        text += "\nCalcluate from all levels <= PC level";
    if (!list.m_bCreature && list.m_bEachItem)
        text += "\nCalculate for each item in count";
    text += "\nChance None: ";
    text += std::to_string(list.m_nChanceNone);
    text += "\n";
    for (std::int32_t i = 0; i < list.GetCount(); ++i) {
        text += '\n';
        text += std::to_string(list.GetLevel(i));
        text += " - ";
        text += list.GetId(i);
    }
    return text;
}

} // namespace quenbrook
