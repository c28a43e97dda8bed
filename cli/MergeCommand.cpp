#include "cli/Command.h"
#include "platform/InputFile.h"
#include "plugin/MasterSession.h"
#include "plugin/Reader.h"

namespace quenbrook {

void RunMerge(CommandLine& line, std::ostream& out)
{
    const bool create = line.Has("create");
    const Arguments& files = line.operands();
    if (files.size() < 2)
        throw UsageError("merge takes MASTER and at least one PLUGIN");
    const std::string& masterPath = FileOperand(files.front(), "MASTER");
    for (auto plugin = files.begin() + 1; plugin != files.end(); ++plugin)
        FileOperand(*plugin, "PLUGIN");

    // Locked from the read to the write, so that no other merge into this
    // master comes between them and is lost.
    MasterSession session(masterPath, MasterSession::Locking::Throughout,
                          create ? FileLock::Missing::Allow : FileLock::Missing::Refuse);
    // A created master starts empty; the file itself is replaced only by the final
    // write, so a plugin that fails to read costs nothing.
    CLeveledListArray master = create ? CLeveledListArray() : session.Read();

    int totalMerged = 0;
    int totalAdded = 0;
    for (auto plugin = files.begin() + 1; plugin != files.end(); ++plugin) {
        CLeveledListArray lists;
        ReadPluginFile(lists, InputFile(*plugin, session.lock()));
        int merged = 0;
        int added = 0;
        master.MergeFrom(lists, merged, added);
        totalMerged += merged;
        totalAdded += added;
        out << *plugin << ": " << merged << " lists merged, " << added << " lists added\n";
    }

    const CLeveledListArray written = session.Write(master);
    out << "Total: " << totalMerged << " lists merged, " << totalAdded << " lists added\n"
        << masterPath << ": " << written.GetCount() << " leveled lists\n";
}

} // namespace quenbrook
