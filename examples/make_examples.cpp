// Writes the bundled example files into a folder, with the project's own writer:
// a small master leveled-list file, a game folder whose plugins hold lists and
// records of other kinds, and the plugin of a mod folder that the example
// OpenMW configuration (openmw/openmw.cfg, written by hand) adds.

#include "lists/LeveledListArray.h"
#include "platform/FileError.h"
#include "platform/FileLock.h"
#include "platform/SaveFile.h"
#include "plugin/Format.h"
#include "plugin/Writer.h"

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

using namespace quenbrook;

namespace {

using Bytes = std::vector<std::uint8_t>;

CLeveledList List(bool creature, std::string name, int flags, int chanceNone,
                  std::vector<std::pair<int, std::string>> entries)
{
    CLeveledList list;
    list.m_bCreature = creature;
    list.m_strName = std::move(name);
    list.m_bEachItem = !creature && (flags & 1);
    list.m_bAllLevels = (flags & 2) || (creature && (flags & 1));
    list.m_nChanceNone = chanceNone;
    for (auto& [level, id] : entries)
        list.AppendEntry(level, id);
    return list;
}

// A record of a kind the merger passes over, shaped like the game's own.
Bytes OtherRecord(std::string_view type, std::string_view id, std::string_view payload)
{
    Bytes r(type.begin(), type.end());
    r.resize(Format::kRecordHeaderSize, 0);
    auto sub = [&](std::string_view tag, std::string_view data, bool nul) {
        r.insert(r.end(), tag.begin(), tag.end());
        std::uint32_t size = static_cast<std::uint32_t>(data.size() + (nul ? 1 : 0));
        for (int i = 0; i < 4; ++i)
            r.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
        r.insert(r.end(), data.begin(), data.end());
        if (nul)
            r.push_back(0);
    };
    sub("NAME", id, true);
    sub("FNAM", payload, true);
    std::uint32_t size = static_cast<std::uint32_t>(r.size() - Format::kRecordHeaderSize);
    for (int i = 0; i < 4; ++i)
        r[Format::kRecordSizeOffset + i] = static_cast<std::uint8_t>(size >> (8 * i));
    return r;
}

void WritePlugin(const std::filesystem::path& path, const std::vector<Bytes>& others,
                 const std::vector<CLeveledList>& lists)
{
    FileLock lock(path.string(), FileLock::Missing::Allow);
    SaveFile file(lock);
    Bytes header = HeaderRecord(static_cast<std::uint32_t>(others.size() + lists.size()));
    file.Write(header.data(), header.size());
    for (const Bytes& r : others)
        file.Write(r.data(), r.size());
    for (const CLeveledList& list : lists) {
        Bytes r = ListRecord(list);
        file.Write(r.data(), r.size());
    }
    file.Commit();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: make-examples FOLDER\n";
        return 2;
    }
    try {
        const std::filesystem::path out = argv[1];
        const std::filesystem::path data = out / "game" / "Data Files";
        std::filesystem::create_directories(data);

        CLeveledListArray master;
        for (CLeveledList list : {
                 List(false, "ex_loot_common", 0, 10, {{1, "gold_001"}, {1, "misc_com_bottle_01"}, {5, "ingred_bread_01"}}),
                 List(true, "ex_creatures_wild", 1, 0, {{1, "rat"}, {3, "nix-hound"}, {8, "kagouti"}}),
             })
            master.Add(std::make_unique<CLeveledList>(list));
        WritePluginFile((out / "Example Master.esp").string(), master);

        WritePlugin(data / "Better Loot.esp",
                    {OtherRecord("MISC", "misc_ex_coin_purse", "Coin Purse"),
                     OtherRecord("GLOB", "ex_loot_version", "2")},
                    {List(false, "ex_loot_common", 0, 10,
                          {{1, "gold_001"}, {3, "misc_de_pot_redware_01"}, {5, "ingred_bread_01"},
                           {10, "p_restore_health_s"}}),
                     List(false, "ex_random_weapons", 1, 25,
                          {{1, "iron dagger"}, {4, "steel longsword"}, {4, "iron dagger"}, {12, "glass dagger"}})});

        WritePlugin(data / "Wild Creatures.esp",
                    {OtherRecord("CREA", "ex_cliff_strider", "Cliff Strider")},
                    {List(true, "ex_creatures_wild", 2, 0, {{2, "mudcrab"}, {8, "kagouti"}, {12, "alit"}}),
                     List(true, "ex_cave_dwellers", 1, 5,
                          {{1, "rat"}, {6, "ex_cliff_strider"}, {9, "ex_h\xE2" "ad_lurker"}}),
                     List(false, "ex_loot_common", 0, 40, {{2, "misc_ex_coin_purse"}})});

        const std::filesystem::path mod = out / "openmw" / "mods" / "Extra Loot";
        std::filesystem::create_directories(mod);
        WritePlugin(mod / "Extra Loot.omwaddon", {OtherRecord("MISC", "misc_ex_lantern", "Lantern")},
                    {List(false, "ex_loot_common", 0, 10, {{1, "gold_001"}, {4, "misc_ex_lantern"}}),
                     List(false, "ex_lanterns", 1, 50, {{1, "misc_ex_lantern"}, {6, "misc_ex_lantern_blue"}})});
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    return 0;
}
