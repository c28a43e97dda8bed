#pragma once

#include "gamesearch/LoadOrder.h"
#include "gamesearch/OpenMwPlaces.h"
#include "platform/CodePage.h"

#include <optional>
#include <string>
#include <vector>

namespace quenbrook {

// The load order of an OpenMW installation, put together from its
// configuration files as the engine does (see ReadOpenMwLoadOrder).
struct OpenMwLoadOrder
{
    // The configuration files read, from the lowest priority to the highest.
    std::vector<std::string> configFiles;
    // The data folders that exist, from the lowest priority to the highest:
    // every data= in order, then data-local.
    std::vector<std::string> dataFolders;
    // Every content= file, in load order.
    std::vector<std::string> contentFiles;
    // encoding=: the code page of the game's texts.
    CodePage codePage = CodePage::Windows1252;
    // What OpenMW would warn of and pass over, for the user.
    std::vector<std::string> warnings;

    // The highest-priority configuration file, the one OpenMW's launcher edits;
    // empty when none was read.
    std::string UserConfigFile() const;

    // The plugins to merge: the content files ending in .esp or .omwaddon, in
    // load order, each the file of that name (compared without regard to ASCII
    // case) in the last data folder that has one. One that no data folder has
    // raises "...was not found." at its turn. Masters (.esm, .omwgame) and
    // scripts (.omwscripts) are not merged.
    LoadOrderPlugins Plugins() const;
};

// Reads the configuration as the engine does. It starts from the openmw.cfg in
// the engine's folder if there is one, else from the global one; then reads the
// folders their config= lines name, each folder's openmw.cfg before the folders
// that file names in turn, every folder once; a file with replace=config drops
// all read before it but the first. A first file that names no config= folder
// was written for engines before 0.48, which read the user's openmw.cfg after it,
// and so is it read here; with no first file, the user's alone is read; a user's
// openmw.cfg chosen by hand is always read, last if the chain does not reach it.
//
// Settings of one value (encoding, data-local) come from the highest-priority
// file that has them; lists (data, content) join the files' lists, lowest
// priority first, unless a file of higher priority says replace=data or
// replace=content. Paths are relative to the folder of the file that names them,
// or begin with ?local?, ?userconfig?, ?userdata? or ?global?; a path with an
// unknown token is left out with a warning.
//
// Raises FileError, naming the file and the line, for what OpenMW refuses to
// start with: a line that is not key=value, a one-value setting given twice in
// one file, a quoted path without its closing quote, a content file named
// twice, an encoding other than win1250, win1251 or win1252; and for a
// configuration file that cannot be read.
OpenMwLoadOrder ReadOpenMwLoadOrder(const OpenMwPlaces& places);

// The load order with `config`, an openmw.cfg or the folder that holds one,
// read as the user's: for the installation whose user folder holds it, else
// for the first (with none, no folder but the chosen one's is known). Raises
// FileError when it is not there, or as ReadOpenMwLoadOrder does.
OpenMwLoadOrder ReadChosenOpenMwLoadOrder(const std::vector<OpenMwPlaces>& installations, const std::string& config);

struct OpenMwSearch
{
    std::optional<OpenMwLoadOrder> loadOrder;
    std::string label;                  // the installation's, when found
    std::vector<std::string> lookedAt;  // each installation looked at, with what it held

    bool Found() const { return loadOrder.has_value(); }
    // For the user when nothing was found: what was looked for, and where.
    std::string Describe() const;
};

// The first installation whose configuration names a content file: one that
// names none is a configuration OpenMW does not start with. Raises FileError
// as ReadOpenMwLoadOrder does.
OpenMwSearch FindOpenMwLoadOrder(const std::vector<OpenMwPlaces>& installations);

} // namespace quenbrook
