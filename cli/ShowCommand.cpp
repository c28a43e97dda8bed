#include "cli/Command.h"
#include "lists/ListDetails.h"
#include "plugin/Reader.h"

namespace quenbrook {

void RunShow(CommandLine& line, std::ostream& out)
{
    const Arguments& args = line.operands();
    if (args.size() != 2)
        throw UsageError("show takes FILE and NAME");
    CLeveledListArray lists;
    ReadPlugin(lists, FileOperand(args[0], "FILE"));
    const CLeveledList* list = lists.FindListByName(args[1]);
    if (!list)
        throw CommandError("No leveled list named \"" + args[1] + "\" in " + args[0] + ".");
    out << ListDetailsText(*list) << '\n';
}

} // namespace quenbrook
