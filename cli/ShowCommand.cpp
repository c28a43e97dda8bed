#include "cli/Command.h"
#include "lists/ListDetails.h"
#include "platform/ProgramStart.h"
#include "plugin/Reader.h"

namespace quenbrook {

void RunShow(CommandLine& line, std::ostream& out)
{
    const Arguments& args = line.operands();
    if (args.size() != 2)
        throw UsageError("show takes FILE and NAME");
    CLeveledListArray lists;
    ReadPlugin(lists, FileOperand(args[0], "FILE"));
    // Names are the plugin's own bytes; one typed on Windows arrives in Unicode.
    const std::string name = ArgumentInGameText(args[1]);
    const CLeveledList* list = lists.FindListByName(name);
    if (!list)
        throw CommandError("No leveled list named \"" + name + "\" in " + args[0] + ".");
    out << ListDetailsText(*list) << '\n';
}

} // namespace quenbrook
