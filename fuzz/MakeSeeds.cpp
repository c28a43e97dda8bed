// Writes the seed inputs of the fuzz targets: plugins and records by our own
// writer, INI, registry and openmw.cfg texts in the forms the program reads. One folder per
// target, named after it.

#include "lists/LeveledListArray.h"
#include "plugin/LittleEndian.h"
#include "plugin/Writer.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

using namespace quenbrook;

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

CLeveledList List(bool creature, std::string name, std::uint8_t flags, int chanceNone,
                  std::vector<std::pair<int, std::string>> entries)
{
    CLeveledList list;
    list.m_bCreature = creature;
    list.m_strName = std::move(name);
    list.m_bEachItem = !creature && (flags & 1);
    list.m_bAllLevels = creature ? (flags & 1) : (flags & 2) != 0;
    list.m_nChanceNone = chanceNone;
    for (auto& [level, id] : entries)
        list.AppendEntry(level, id);
    return list;
}

std::vector<CLeveledList> SomeLists()
{
    std::vector<std::pair<int, std::string>> many;
    for (int i = 0; i < 40; ++i)
        many.emplace_back(i * 300, "id_" + std::to_string(i));
    return {
        List(false, "loot", 1, 25, {{1, "gold_001"}, {5, "bread"}}),
        List(true, "creatures", 1, 0, {{1, "rat"}, {8, "kagouti"}}),
        List(false, "", 2, 255, {{0, ""}}),
        List(false, "empty", 3, 0, {}),
        List(true, "many", 0, 10, many),
    };
}

// A list whose record is larger than 64 KiB but within the inputs the fuzz
// targets are given: 2,800 entries of 24 bytes after 63 bytes of the rest.
constexpr int kLargeEntries = 2800;
constexpr std::size_t kLargeFirstEntry = 63;
constexpr std::size_t kLargeEntrySize = 24;

CLeveledList LargeList()
{
    std::vector<std::pair<int, std::string>> entries;
    for (int i = 0; i < kLargeEntries; ++i)
        entries.emplace_back(1 + i % 30, "e" + std::to_string(1000 + i));
    return List(false, "large", 3, 0, entries);
}

void Put(const fs::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

void Put(const fs::path& path, const std::string& text) { Put(path, Bytes(text.begin(), text.end())); }

Bytes Plugin(const std::vector<CLeveledList>& lists, const Bytes& before = {})
{
    Bytes file = HeaderRecord(static_cast<std::uint32_t>(lists.size()));
    file.insert(file.end(), before.begin(), before.end());
    for (const CLeveledList& list : lists) {
        Bytes r = ListRecord(list);
        file.insert(file.end(), r.begin(), r.end());
    }
    return file;
}

void PluginSeeds(const fs::path& folder)
{
    const std::vector<CLeveledList> lists = SomeLists();
    Put(folder / "header-only", Plugin({}));
    Put(folder / "all-lists", Plugin(lists));
    for (std::size_t i = 0; i < lists.size(); ++i)
        Put(folder / ("list-" + std::to_string(i)), ListRecord(lists[i]));
    // A list record inside another record's data, and one right after an L.
    Bytes inner = ListRecord(lists[0]);
    Bytes other = {'M', 'I', 'S', 'C', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'L'};
    other.insert(other.end(), inner.begin(), inner.end());
    other[4] = static_cast<std::uint8_t>(other.size() - 16);
    Put(folder / "nested", Plugin({lists[1]}, other));

    // A list of 64 KiB and more; the same with a small list in place of an
    // entry, its size counting it (no list then, but the small one is); and
    // claiming more than the file holds.
    const Bytes large = ListRecord(LargeList());
    Put(folder / "large", Plugin({lists[0], LargeList(), lists[1]}));
    Bytes spliced = large;
    const std::size_t middle = kLargeFirstEntry + kLargeEntries / 2 * kLargeEntrySize;
    spliced.insert(spliced.begin() + static_cast<std::ptrdiff_t>(middle), inner.begin(), inner.end());
    LittleEndian::Put<std::uint32_t>(spliced.data() + 4, static_cast<std::uint32_t>(spliced.size() - 16));
    Put(folder / "large-not-a-list", Plugin({}, spliced));
    Bytes claiming = large;
    claiming.insert(claiming.end(), inner.begin(), inner.end());
    LittleEndian::Put<std::uint32_t>(claiming.data() + 4, static_cast<std::uint32_t>(claiming.size()));
    Put(folder / "large-past-the-end", Plugin({}, claiming));
}

void RecordSeeds(const fs::path& folder)
{
    std::vector<CLeveledList> lists = SomeLists();
    lists.push_back(LargeList());
    for (std::size_t i = 0; i < lists.size(); ++i) {
        Bytes r = ListRecord(lists[i]);
        Bytes seed{static_cast<std::uint8_t>(lists[i].m_bCreature ? 1 : 0)};
        seed.insert(seed.end(), r.begin() + 16, r.end());
        Put(folder / ("record-" + std::to_string(i)), seed);
    }
}

void IniSeeds(const fs::path& folder)
{
    Put(folder / "game", std::string("[General]\r\nSubtitles=0\r\n\r\n[Game Files]\r\nGameFile0=Morrowind.esm\r\n"
                                     "GameFile1=Better Loot.esp\r\nGameFile2=Wild Creatures.esp\r\n\r\n"
                                     "[Archives]\r\nArchive 0=Tribunal.bsa\r\n"));
    Put(folder / "odd", std::string("[Game Files]\nGameFile0=a.esp\rGameFile1=b.esp\nGameFile2\n"
                                    "[Game Files]\nGameFile3=c=d.esp\nGameFile4=n\0ul.esp", 97));
}

void RegistrySeeds(const fs::path& folder)
{
    const std::string head = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n";
    Put(folder / "installed",
        head + "[Software\\\\Bethesda Softworks\\\\Morrowind] 1700000000\n#time=1da0b1c2d3e4f50\n"
               "\"Installed Path\"=\"C:\\\\Games\\\\Morrowind\\\\\"\n\"Version\"=dword:00000001\n");
    Put(folder / "escapes",
        head + "[Software\\\\Wow6432Node\\\\Bethesda Softworks\\\\Morrowind] 1700000000\n#class=\"x\"\n"
               "\"Installed Path\"=str(2):\"Z:\\\\h\\xe4user\\\\\\101\\\"q\\\"\"\n@=hex:00,01\n"
               "\"Multi\"=hex(7):41,00,00,00\n");
}

void OpenMwSeeds(const fs::path& folder)
{
    Put(folder / "launcher",
        std::string("# written by the launcher\ndata-local=\"?userdata?data\"\nfallback-archive=Morrowind.bsa\n"
                    "data=\"/games/Morrowind/Data Files\"\ndata=\"/mods/Tom &\"Q&\" && Jerry\" trailing\n"
                    "config=?userconfig?profile\nreplace=content\ncontent=Morrowind.esm\ncontent=Mod.omwaddon\n"
                    "encoding=win1251\n"));
    Put(folder / "odd", std::string("  # a comment\r\n[Section]\r\n key = value \r\ndata=\"unterminated &\r\n"
                                    "=\nno equals\n"));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: make-fuzz-seeds FOLDER\n";
        return 2;
    }
    try {
        const fs::path out = argv[1];
        for (const char* target : {"scan_lists", "parse_list_record", "ini_scan", "wine_registry", "openmw_config"})
            fs::create_directories(out / target);
        PluginSeeds(out / "scan_lists");
        RecordSeeds(out / "parse_list_record");
        IniSeeds(out / "ini_scan");
        RegistrySeeds(out / "wine_registry");
        OpenMwSeeds(out / "openmw_config");
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    return 0;
}
