#include "cli/Command.h"
#include "lists/ListDetails.h"
#include "plugin/Reader.h"

namespace quenbrook {

void RunShow(const Arguments& args, std::ostream& out)
{
    if (args.size() != 2)
        throw UsageError("show takes FILE and NAME");
    CLeveledListArray lists;
    ReadPlugin(lists, args[0]);
    const CLeveledList* list = lists.FindListByName(args[1]);
    if (!list)
        throw CommandError("No leveled list named \"" + args[1] + "\" in " + args[0] + ".");
    out << ListDetailsText(*list) << '\n';
}

} // namespace quenbrook
